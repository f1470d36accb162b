;;;----------------------------------------------------------------------------
(defun S::STARTUP ()
    (setvar "CMDECHO" 0)
    (zrxload "{bin}/Missing.zrx")
    (zrxload "{bin}/HostOldModule.zrx")
    (zrxload "{bin}/HostTestModule.zrx")
    (setvar "CMDECHO" 1)
    (princ)
)
