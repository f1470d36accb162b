(defun S::STARTUP ()
    (setvar "CMDECHO" 0)
    (zrxload "{bin}/HostTestModule.zrx")
