;;;----------------------------------------------------------------------------
(defun S::STARTUP ()
    (setvar "CMDECHO" 0)
    (zrxload "{bin}/TerrainTestModule.zrx")
    (setvar "CMDECHO" 1)
    (princ)
)
