// TextMetricsTest.cpp - the fixed font model measures every text the same way.
#include "HostTextMetrics.h"

#include <gtest/gtest.h>

// Runs a table of texts through hostTextBox and compares width, height and descent with sums
// worked by hand, reporting a mismatch under the row's name.
TEST(HostTextMetrics, BoxesFollowTheDocumentedWidths)
{
    // Wanted widths add up one share per character, then scale by height and width factor: "1.5"
    // at height 2 gives 1.7 * 2 = 3.4. The factor touches the width alone.
    struct Row {
        const char* name;
        const wchar_t* text;
        double height, widthFactor;
        HostTextBox want;
    } rows[] = {
        {"digits and a point", L"1.5", 2.0, 1.0, {(0.7 + 0.3 + 0.7) * 2.0, 2.0, 0.0}},
        {"Hangul is one height wide", L"측점", 1.0, 0.8, {2.0 * 0.8, 1.0, 0.0}},
        {"capitals with I, M and W", L"IMWA", 1.0, 1.0, {0.3 + 0.9 + 0.9 + 0.75, 1.0, 0.0}},
        {"descenders add 0.3 of the height below", L"gy", 10.0, 1.0, {12.0, 10.0, 3.0}},
        {"blanks and brackets", L" (x)", 1.0, 1.0, {0.5 + 0.4 + 0.6 + 0.4, 1.0, 0.3}},
        {"symbols and other characters", L"%\u00B0\u00E9", 1.0, 1.0, {2.1, 1.0, 0.0}},
        {"a width factor of 0 counts as 1", L"A", 1.0, 0.0, {0.75, 1.0, 0.0}},
        {"control characters take no room", L"A\t\n", 1.0, 1.0, {0.75, 1.0, 0.0}},
        {"empty text", L"", 1.0, 1.0, {0.0, 0.0, 0.0}},
        {"no height", L"abc", 0.0, 1.0, {0.0, 0.0, 0.0}},
    };
    for (const Row& r : rows) {
        HostTextBox b = hostTextBox(r.text, r.height, r.widthFactor);
        // Sums of decimal fractions round differently by order of addition, hence the tolerance.
        EXPECT_NEAR(b.width, r.want.width, 1e-12) << r.name;
        EXPECT_DOUBLE_EQ(b.height, r.want.height) << r.name;
        EXPECT_NEAR(b.descent, r.want.descent, 1e-12) << r.name;
    }
}
