// WindowTextTest.cpp - text fitted into a rectangle and rotated text, drawn
// on a recording surface with a simple font model.
#include "TrigoText.h"

#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

// A surface whose fonts are numbered records. A text's extent is
// length * (cell width + overhang) wide and cell height * tallness high;
// the font the caller had current is number 1 and must never be freed.
class RecordingSurface : public CTextSurface {
public:
    // The numbering starts here: created fonts count up from 2, and 0 is the answer of a failed
    // creation, so the three can't be confused.
    static constexpr FontId kCallerFont = 1;

    // One output call. textOut fills the point and the alignment, drawText the rectangle and the
    // format; what a call does not take keeps its default.
    struct Drawn {
        std::wstring text;
        int x = 0, y = 0;
        TextRect rect;
        unsigned format = 0;
        TextFont font;
        unsigned alignment = 0;
    };

    // Added to every character's width, so that a text measures wider than its cell width promises
    // and the fitting search has something to correct.
    int overhang = 0;
    int fixedWidth = 0; // when set, every text is this wide
    double tallness = 1.0;
    // Counts down with each creation asked for: 0 refuses the first one, 1 lets one through and
    // refuses the second.
    int creationsAllowed = 1000;
    bool metricsReadable = true;
    // The leading ratios expected of rotated text rest on these values: 26 / 20 = 1.3 for
    // tyTextOut and 26 / 16 = 1.625 for tyTextOut2.
    TextMetrics metrics{20, 16, 4, 2};
    int dpi = 96;

    FontId current = kCallerFont;
    unsigned alignment = 7; // the caller's own
    // Holds only the fonts still alive, while created keeps a copy of each one made, so tries can
    // be counted after their fonts are freed.
    std::map<FontId, TextFont> fonts;
    std::vector<TextFont> created;
    std::vector<Drawn> drawn;
    bool freedCallerFont = false;

    FontId createFont(const TextFont& font) override
    {
        // A refused font is entered in neither list, so the clean-state check does not wait for it
        // to be freed.
        if (creationsAllowed-- <= 0)
            return 0;
        const FontId id = mNext++;
        fonts[id] = font;
        created.push_back(font);
        return id;
    }
    FontId selectFont(FontId font) override
    {
        const FontId previous = current;
        current = font;
        return previous;
    }
    void deleteFont(FontId font) override
    {
        // The flag stays set once raised. The next check keeps the order of calls: another font
        // has to be selected before the current one is freed, and erasing first would leave
        // current naming no record.
        freedCallerFont |= font == kCallerFont;
        EXPECT_NE(font, current) << "a current font is freed";
        fonts.erase(font);
    }
    TextSize textExtent(std::wstring_view text) override
    {
        // Measuring needs a created font to be selected; with the caller's font current, at()
        // throws because that font has no record.
        const TextFont& f = fonts.at(current);
        if (fixedWidth != 0)
            return {fixedWidth, static_cast<int>(f.height * tallness)};
        return {static_cast<int>(text.size()) * (f.width + overhang),
                static_cast<int>(f.height * tallness)};
    }
    bool textMetrics(TextMetrics& m) override
    {
        // The values are handed over even when the answer is false, so a caller that ignored the
        // answer would show the scaled height -20 instead of -16.
        m = metrics;
        return metricsReadable;
    }
    int pixelsPerInchY() override { return dpi; }
    unsigned setTextAlign(unsigned flags) override
    {
        const unsigned previous = alignment;
        alignment = flags;
        return previous;
    }
    void textOut(int x, int y, std::wstring_view text) override
    {
        Drawn d;
        d.text = text;
        d.x = x;
        d.y = y;
        // Copied at the time of drawing, because the font is normally freed before a test looks at
        // it.
        d.font = currentFont();
        d.alignment = alignment;
        drawn.push_back(d);
    }
    void drawText(std::wstring_view text, const TextRect& rect, unsigned format) override
    {
        Drawn d;
        d.text = text;
        d.rect = rect;
        d.format = format;
        d.font = currentFont();
        drawn.push_back(d);
    }

    // Every font made was freed, the caller's font is current again and
    // was never freed.
    void expectCleanState() const
    {
        EXPECT_TRUE(fonts.empty()) << fonts.size() << " fonts left";
        EXPECT_EQ(current, kCallerFont);
        EXPECT_FALSE(freedCallerFont);
    }

private:
    TextFont currentFont() const
    {
        // Unlike textExtent this accepts the caller's font and gives a default record, so drawing
        // after a failed creation can still be recorded.
        const auto it = fonts.find(current);
        return it == fonts.end() ? TextFont{} : it->second;
    }
    FontId mNext = 2;
};

} // namespace

TEST(TextInRectangle, FindsTheLargestCellThatFits)
{
    // Five letters in 100 units start at 100 / 5 = 20. With overhang 1 they measure 5 * 21 = 105,
    // and 19 gives exactly 100. With tallness 1.25 a height of 17 measures 21, still over 20, and
    // 16 measures 20. Three letters get 100 / 3 = 33.
    const struct {
        const char* name;
        const wchar_t* text;
        TextRect rect;
        int overhang;
        double tallness;
        int width, height;
    } cases[] = {
        {"fits at once", L"ABCDE", {0, 0, 100, 20}, 0, 1.0, 20, 20},
        {"too wide shrinks the width only", L"ABCDE", {0, 0, 100, 20}, 1, 1.0, 19, 20},
        {"too tall shrinks the height only", L"ABCDE", {0, 0, 100, 20}, 0, 1.25, 20, 16},
        {"reversed rectangle is measured by its size", L"ABCDE", {100, 20, 0, 0}, 0, 1.0, 20, 20},
        {"width truncated", L"ABC", {10, 5, 110, 45}, 0, 1.0, 33, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSurface surface;
        surface.overhang = c.overhang;
        surface.tallness = c.tallness;
        int w = 0, h = 0;
        DrawTextInRect(surface, c.text, c.rect, w, h, 0);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        ASSERT_EQ(surface.drawn.size(), 1u);
        const auto& d = surface.drawn[0];
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.format, 549u) << "centred on a single line";
        // The rectangle is passed on as given, even when reversed: that case expects left 100 and
        // bottom 0 here.
        EXPECT_EQ(d.rect.left, c.rect.left);
        EXPECT_EQ(d.rect.bottom, c.rect.bottom);
        EXPECT_EQ(d.font.face, L"Arial");
        // The text must be drawn in the very cell size reported to the caller, not in that of an
        // earlier try.
        EXPECT_EQ(d.font.width, c.width);
        EXPECT_EQ(d.font.height, c.height);
        surface.expectCleanState();
    }
}

TEST(TextInRectangle, MeasureOnlyDrawsNothing)
{
    RecordingSurface surface;
    int w = 0, h = 0;
    DrawTextInRect(surface, L"ABCDE", {0, 0, 100, 20}, w, h, 1);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 20);
    EXPECT_TRUE(surface.drawn.empty());
    surface.expectCleanState();
}

TEST(TextInRectangle, NothingToFitGivesMinusOne)
{
    // Ten letters in 5 units leave 5 / 10 = 0 for the width. In the last case the start is 6 / 2 =
    // 3, but with overhang 40 even width 1 measures 2 * 41 = 82, so no cell fits.
    const struct {
        const char* name;
        const wchar_t* text;
        TextRect rect;
        int overhang;
    } cases[] = {
        {"empty text", L"", {0, 0, 100, 20}, 0},
        {"no text", nullptr, {0, 0, 100, 20}, 0},
        {"rectangle without height", L"AB", {0, 7, 100, 7}, 0},
        {"narrower than a character", L"ABCDEFGHIJ", {0, 0, 5, 20}, 0},
        {"cell shrinks to nothing", L"AB", {0, 0, 6, 20}, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSurface surface;
        surface.overhang = c.overhang;
        // Starting from 0 shows that both outputs are really set to -1.
        int w = 0, h = 0;
        DrawTextInRect(surface, c.text, c.rect, w, h, 0);
        EXPECT_EQ(w, -1);
        EXPECT_EQ(h, -1);
        EXPECT_TRUE(surface.drawn.empty());
        surface.expectCleanState();
    }
}

TEST(TextInRectangle, SearchStopsAfter101Tries)
{
    // A text that is always one unit too wide: each try takes one unit
    // off, and the 101st try's reduction is the answer.
    RecordingSurface surface;
    // One letter in 1000 units starts at width 1000, and 1000 - 101 = 899. Measuring only, the
    // call makes no drawing font, so the fonts created are exactly the tries.
    surface.fixedWidth = 1001;
    int w = 0, h = 0;
    DrawTextInRect(surface, L"W", {0, 0, 1000, 50}, w, h, 1);
    EXPECT_EQ(surface.created.size(), 101u);
    EXPECT_EQ(w, 899);
    EXPECT_EQ(h, 50);
    surface.expectCleanState();
}

TEST(TextInRectangle, FontThatCannotBeMadeIsReported)
{
    for (int allowed : {0, 1}) { // the trial font, then the drawing font
        SCOPED_TRACE(allowed);
        trigo_test::MessageRecorder recorder;
        RecordingSurface surface;
        surface.creationsAllowed = allowed;
        int w = 0, h = 0;
        // This text fits at the first try, which makes the second creation the drawing font. Its
        // failure must replace the size 20 by 20 already found with -1.
        DrawTextInRect(surface, L"ABCDE", {0, 0, 100, 20}, w, h, 0);
        EXPECT_EQ(w, -1);
        EXPECT_EQ(h, -1);
        ASSERT_EQ(recorder.boxes().size(), 1u);
        EXPECT_EQ(recorder.boxes()[0].caption, L"Error");
        EXPECT_EQ(recorder.boxes()[0].text, L"Font creation failed");
        EXPECT_TRUE(surface.drawn.empty());
        surface.expectCleanState();
    }
}

TEST(RotatedText, MiddleLineThroughThePoint)
{
    // The shift comes from the unscaled 16 pixels, so it is 8 with or without readable metrics. At
    // thirty degrees 200 + 6.93 is cut to 206; upright, the whole shift goes to x.
    const struct {
        const char* name;
        int angle;
        bool metricsReadable;
        int height, escapement, x, y;
    } cases[] = {
        // 12 points at 96 dpi are 16 pixels; the leading ratio (20 + 2 + 4) / 20
        // makes the character height -20.8, truncated to -20.
        {"level", 0, true, -20, 0, 100, 208},
        // Half of -16 moved below the text: (sin 30, cos 30) * 8, each
        // truncated (sin 30 * 8 comes out a hair below 4).
        {"thirty degrees", 30, true, -20, 300, 103, 206},
        {"upright", 90, true, -20, 900, 108, 200},
        {"metrics not readable", 0, false, -16, 0, 100, 208},
        {"beyond a full turn keeps the direction", 390, true, -20, 300, 103, 206},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSurface surface;
        surface.metricsReadable = c.metricsReadable;
        tyTextOut(surface, 100, 200, L"굴림", 12, c.angle, L"측점");
        ASSERT_EQ(surface.drawn.size(), 1u);
        const auto& d = surface.drawn[0];
        EXPECT_EQ(d.text, L"측점");
        EXPECT_EQ(d.x, c.x);
        EXPECT_EQ(d.y, c.y);
        EXPECT_EQ(d.alignment, kTextAlignBaseline | kTextAlignLeft);
        EXPECT_EQ(d.font.height, c.height);
        // Font angles are in tenths of a degree, and whole turns are dropped: 390 degrees become
        // 300, not 3900.
        EXPECT_EQ(d.font.escapement, c.escapement);
        EXPECT_EQ(d.font.orientation, c.escapement);
        EXPECT_EQ(d.font.face, L"굴림");
        EXPECT_EQ(surface.alignment, 7u) << "the caller's alignment is back";
        surface.expectCleanState();
    }
}

TEST(RotatedText, CallerAlignmentAndCellHeight)
{
    // Heights here are positive and not converted from points: 10 * 1.625 = 16.25 gives 16, and
    // the minimum 2 * 1.625 = 3.25 gives 3. NaN has its own case because every ordered comparison
    // with it is false, so a plain "less than 2" test would let it pass.
    const struct {
        const char* name;
        double height;
        int cell;
    } cases[] = {
        // Ratio (20 + 2 + 4) / 16 = 1.625.
        {"cell height scaled by the leading ratio", 10.0, 16},
        {"below 2 counts as 2", 1.0, 3},
        {"not a number counts as 2", std::numeric_limits<double>::quiet_NaN(), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSurface surface;
        tyTextOut2(surface, 40, 50, L"Arial", c.height, 45, L"EL 12.5",
                   kTextAlignCenter | kTextAlignBottom);
        ASSERT_EQ(surface.drawn.size(), 1u);
        const auto& d = surface.drawn[0];
        // With the alignment chosen by the caller, the point is used unmoved, even at 45 degrees.
        EXPECT_EQ(d.x, 40);
        EXPECT_EQ(d.y, 50);
        EXPECT_EQ(d.alignment, kTextAlignCenter | kTextAlignBottom);
        EXPECT_EQ(d.font.height, c.cell);
        EXPECT_EQ(d.font.escapement, 450);
        EXPECT_EQ(surface.alignment, 7u);
        surface.expectCleanState();
    }
}

TEST(RotatedText, LongFaceNamesAreCutAndFailedFontsLeaveTheCallersFont)
{
    RecordingSurface surface;
    const std::wstring face = L"An extraordinarily long face name of a font";
    tyTextOut(surface, 0, 0, face.c_str(), 10, 0, L"x");
    ASSERT_EQ(surface.created.size(), 1u);
    // A Windows font record has room for 32 characters of face name including the terminator,
    // which leaves 31.
    EXPECT_EQ(surface.created[0].face, face.substr(0, 31));

    RecordingSurface failing;
    failing.creationsAllowed = 0;
    tyTextOut2(failing, 1, 2, L"Arial", 10.0, 0, L"x", kTextAlignLeft);
    // The text is still drawn when its font cannot be made.
    ASSERT_EQ(failing.drawn.size(), 1u);
    EXPECT_EQ(failing.current, RecordingSurface::kCallerFont);
    failing.expectCleanState();
}
