;;; Loads the site-work test module, which owns the survey database.
(defun S::STARTUP ()
    (setvar "CMDECHO" 0)
    (zrxload "{bin}/SegmentTestModule.zrx")
    (setvar "CMDECHO" 1)
    (princ)
)
