// HostTextMetrics.h - the one fixed font model of the host.
//
// Every text box, text extent and label size of the host and of the suite is
// measured here, so that legends, tables and labels lay out the same on every
// machine, whatever fonts it has. The model is a proportional font whose
// character widths (advances) are given in text heights:
//
//   characters                                              advance
//   Hangul, CJK ideographs, kana, full-width forms              1.00
//   M W                                                         0.90
//   m w                                                         0.85
//   other upper-case Latin letters                              0.75
//   I                                                           0.30
//   other lower-case Latin letters                              0.60
//   i j l                                                       0.30
//   f r t                                                       0.45
//   digits 0-9                                                  0.70
//   blank                                                       0.50
//   . , : ; ' ` ! |                                             0.30
//   ( ) [ ] { } "                                               0.40
//   -                                                           0.50
//   other ASCII symbols: + = < > * / \ # $ % & @ ^ ~ ? _         0.70
//   combining marks (U+0300-U+036F), control characters         0
//   any other character (accented Latin, Greek, degree sign)    0.70
//
// The box of a single line of text: width = the sum of the advances x height
// x width factor; height = the text height (the top of a capital above the
// baseline); descent = 0.3 x height when the text holds a character that
// reaches below the baseline (g j p q y , ; ( ) [ ] { } _ |), else 0. Line
// breaks are not interpreted here.
#ifndef HOST_HOSTTEXTMETRICS_H
#define HOST_HOSTTEXTMETRICS_H

#include <string_view>

#include "host_base_export.h"

struct HostTextBox {
    double width = 0.0;   // along the baseline, in drawing units
    double height = 0.0;  // above the baseline
    double descent = 0.0; // below the baseline, positive
};

// The advance of one character in text heights (the table above).
HOST_BASE_EXPORT double hostCharAdvance(wchar_t ch);

// The box of text at the given height and width factor. An empty text or a
// height that is not positive gives an empty box; a width factor that is not
// positive counts as 1.
HOST_BASE_EXPORT HostTextBox hostTextBox(std::wstring_view text, double height,
                                         double widthFactor = 1.0);

#endif // HOST_HOSTTEXTMETRICS_H
