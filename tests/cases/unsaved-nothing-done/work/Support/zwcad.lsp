;;;----------------------------------------------------------------------------
(defun S::STARTUP ()
    (setvar "CMDECHO" 0)
    (zrxload "{bin}/TUVLSiteWork.zrx")
    (zrxload "{bin}/TUVLDtm.zrx")
    (setvar "CMDECHO" 1)
    (princ)
)
