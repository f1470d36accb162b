// DnxTextsTest.cpp - draw order, reading and rewriting texts, layer colours
// and the current layer.
#include <cmath>

#include "DnxTestSupport.h"
#include "SiteUtil.h"

namespace {

// Covers what DNXUtil does with texts and layers: arithmetic on numbers in texts, letter case,
// rewriting, reading, draw order and layer colours. A test adds an entity, lets the library change
// it through its id, and reads the outcome back. textOf() reads through the library and gives the
// plain text, while contentsOf() opens the multi-line text itself and shows its formatting codes;
// comparing with the right one matters, since a lost code is invisible in the plain text.
// drawOrder() lists entities from the bottom to the top, so the last one is drawn over the others.
class DnxTexts : public dnxtest::DnxTest {
protected:
    std::wstring textOf(const ZcDbObjectId& id)
    {
        // The buffer takes 255 characters and a terminator, so a longer text comes back cut. The
        // result code is dropped here; tests that need it call the library directly.
        wchar_t text[256] = L"";
        DNXUtil::GetTextInfoByObjId(id, text);
        return text;
    }
    std::wstring contentsOf(const ZcDbObjectId& id)
    {
        ZcDbMText* m = nullptr;
        // An entity that is not a multi-line text fails to open as one and reads as empty.
        if (zcdbOpenObject(m, id, ZcDb::kForRead) != Zcad::eOk)
            return L"";
        std::wstring c = m->contentsConst();
        m->close();
        return c;
    }
    ZcDbObjectId mtext(const wchar_t* contents)
    {
        auto* m = new ZcDbMText;
        m->setContents(contents);
        return idOf(add(m));
    }
    std::vector<ZcDbObjectId> drawOrder()
    {
        ZcDbSortentsTable* table = nullptr;
        std::vector<ZcDbObjectId> out;
        // The table comes back open and must be closed again, or a later call that has to change
        // the draw order could not open it for writing. The ids are taken out first.
        if (!DNXUtil::getOrCreateSortEntsDictionary(table))
            return out;
        ZcDbObjectIdArray ids;
        table->getFullDrawOrder(ids);
        table->close();
        for (int i = 0; i < ids.length(); ++i)
            out.push_back(ids[i]);
        return out;
    }
};

TEST_F(DnxTexts, NumbersInTextsChangeByArithmeticAndKeepTheirDecimalsAndSuffix)
{
    // For decimals, -1 keeps as many as the text has, -9 writes none, and 0 or more is the number
    // to write. For mode, 1 adds, -1 subtracts and 0 puts the value in place of the number; other
    // modes are refused.
    struct Case {
        const char* name;
        const wchar_t* before;
        double value;
        int decimals, mode;
        int result;
        const wchar_t* after;
    };
    // The number is read from the start of the text and what follows is kept: "12.50 m" plus 1.0
    // is 13.5, written with the two decimals found as "13.50 m". With -9 the sum 12.5 + 1.0 = 13.5
    // is rounded to "14 m". The sum 1.5e308 + 1.5e308 would be infinite, so it is refused like an
    // infinite operand.
    const Case cases[] = {
        {"plus, the text's own decimals", L"12.50 m", 1.0, -1, 1, 0, L"13.50 m"},
        {"minus", L"12.50 m", 0.25, -1, -1, 0, L"12.25 m"},
        {"the value in place of the number", L"12.50 m", 7.0, 2, 0, 0, L"7.00 m"},
        {"no decimals written", L"12.5 m", 1.0, -9, 1, 0, L"14 m"},
        {"a point after the number is no decimal of it", L"12 m.", 1.0, -1, 1, 0, L"13 m."},
        {"an empty text takes the value", L"", 3.456, 2, 1, 0, L"3.46"},
        {"a text that does not begin with a number", L"abc", 1.0, -1, 1, RTERROR, L"abc"},
        {"an arithmetic that does not exist", L"12.50 m", 1.0, -1, 2, RTERROR, L"12.50 m"},
        // Only plain decimal numbers are numbers: not the infinity the C
        // library reads from "Inf...", nor hexadecimal, nor a value beyond
        // a double; such texts stay as they are.
        {"a word beginning with Inf", L"Infiltration 3", 1.0, -1, 1, RTERROR, L"Infiltration 3"},
        {"hexadecimal", L"0x1A", 1.0, -1, 1, RTERROR, L"0x1A"},
        {"beyond a double", L"1e400 m", 1.0, -1, 1, RTERROR, L"1e400 m"},
        {"not a number", L"nan", 1.0, -1, 1, RTERROR, L"nan"},
        {"a sum beyond a double", L"1.5e308 m", 1.5e308, -1, 1, RTERROR, L"1.5e308 m"},
        {"a difference beyond a double", L"-1.5e308", 1.5e308, -1, -1, RTERROR, L"-1.5e308"},
        {"an infinite value in place of the number", L"12.50 m", HUGE_VAL, 2, 0, RTERROR,
         L"12.50 m"},
        {"a value that is no number", L"12.50 m", std::nan(""), 2, 1, RTERROR, L"12.50 m"},
        {"blanks before the number", L"  -2.5 m", 1.0, -1, 1, 0, L"-1.5 m"},
        {"a zero followed by a unit", L"0m", 2.0, -1, 1, 0, L"2m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZcDbObjectId id = idOf(addText(c.before[0] ? c.before : L"x"));
        // The empty case starts as "x" and is emptied afterwards, so that a real text entity
        // without characters is tested.
        if (!c.before[0]) {
            ASSERT_EQ(DNXUtil::changeText(id, L""), 0);
        }
        EXPECT_EQ(DNXUtil::changeNumberText(id, c.value, c.decimals, c.mode), c.result);
        // Checked for refused cases as well: after RTERROR the text must be exactly as before.
        EXPECT_EQ(textOf(id), c.after);
    }
    // A multi-line text is refused although its contents are a plain number.
    EXPECT_EQ(DNXUtil::changeNumberText(mtext(L"12.5"), 1.0, -1, 1), RTERROR);
}

// The entity list gives a multi-line text longer than 250 characters in
// chunks (groups 3, then 1): the text read is the whole of it from its
// start, cut only to the buffer's 255 characters.
TEST_F(DnxTexts, ALongMultiLineTextIsReadFromItsStart)
{
    std::wstring contents;
    // Counting numbers make every stretch of the text different, so a read that began at a later
    // chunk would show at once.
    for (int i = 0; contents.size() < 600; ++i)
        contents += std::to_wstring(i) + L" ";
    // 253 characters make one full chunk and a rest of 3, and still fit the buffer whole. 600 make
    // two full chunks and a rest of 100, and are cut to 255.
    for (std::size_t length : {std::size_t(253), std::size_t(600)}) {
        const std::wstring text = contents.substr(0, length);
        const ZcDbObjectId m = mtext(text.c_str());
        const std::wstring handle = m.handle().text();
        wchar_t read[256] = L"";
        ASSERT_EQ(DNXUtil::GetTextInfo(handle.c_str(), read), 2) << length;
        EXPECT_EQ(std::wstring(read), text.substr(0, 255)) << length;
    }
}

TEST_F(DnxTexts, LetterCaseChangesOnlyAsciiLetters)
{
    struct Case {
        const char* name;
        const wchar_t* before;
        int mode;
        const wchar_t* after;
    };
    // The signs next to the letters in ASCII are the trap: "{" lies 32 above "[", the same
    // distance as "a" from "A", so a range one too wide would turn one into the other. Mode 2
    // looks for the first lower-case letter, which in "Hello" is the "e".
    const Case cases[] = {
        {"upper", L"abc{|}~ 측점", 0, L"ABC{|}~ 측점"},
        {"lower", L"ABC[\\]^_", 1, L"abc[\\]^_"},
        {"first lower-case letter raised", L"hello world", 2, L"Hello world"},
        {"the first lower-case letter, not the first letter", L"Hello", 2, L"HEllo"},
        {"swapped", L"aBc{}", 3, L"AbC{}"},
        {"another mode changes nothing", L"aBc", 7, L"aBc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZcDbObjectId id = idOf(addText(c.before));
        // The result is 0 for an unknown mode as well, so it does not tell whether anything
        // changed.
        EXPECT_EQ(DNXUtil::changeTextUpDn(id, c.mode), 0);
        EXPECT_EQ(textOf(id), c.after);
    }
    // A multi-line text keeps its formatting codes; only its runs change.
    const ZcDbObjectId m = mtext(L"{\\fArial|b1;hello}{\\C1;world}");
    // Mode 2 works on each run separately, so both "hello" and "world" get a capital, while the
    // "b" in the font code stays.
    EXPECT_EQ(DNXUtil::changeTextUpDn(m, 2), 0);
    EXPECT_EQ(contentsOf(m), L"{\\fArial|b1;Hello}{\\C1;World}");
    const ZcDbObjectId plain = mtext(L"abc");
    EXPECT_EQ(DNXUtil::changeTextUpDn(plain, 0), 0);
    EXPECT_EQ(contentsOf(plain), L"ABC");
}

TEST_F(DnxTexts, TextsAreRewrittenAndReadBack)
{
    const ZcDbObjectId t = idOf(addText(L"old"));
    // A single-line text cannot hold formatting codes, so they are stripped before it is stored,
    // and a paragraph break becomes a blank.
    EXPECT_EQ(DNXUtil::changeText(t, L"{\\fArial;Hello}"), 0);
    EXPECT_EQ(textOf(t), L"Hello");
    EXPECT_EQ(DNXUtil::changeText(t, L"{\\fArial;two\\Plines}"), 0);
    EXPECT_EQ(textOf(t), L"two lines");
    const ZcDbObjectId m = mtext(L"old");
    EXPECT_EQ(DNXUtil::changeText(m, L"{\\C1;new}"), 0);
    // A multi-line text takes the same kind of string with its codes intact.
    EXPECT_EQ(contentsOf(m), L"{\\C1;new}");
    const ZcDbObjectId line = idOf(add(new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 0, 0))));
    // An entity without text is passed over and not treated as an error.
    EXPECT_EQ(DNXUtil::changeText(line, L"x"), 0);

    wchar_t text[256] = L"", style[256] = L"";
    // The result names the kind of text: 1 for single-line, 2 for multi-line, RTERROR for anything
    // else.
    EXPECT_EQ(DNXUtil::GetTextInfoByObjId(t, text), 1);
    EXPECT_EQ(DNXUtil::GetTextInfoByObjId(m, text), 2);
    EXPECT_STREQ(text, L"new");
    EXPECT_EQ(DNXUtil::GetTextInfoByObjId(line, text), RTERROR);

    // The full form reads what the entity list says of a TEXT.
    double pt[3] = {5, 6, 0};
    ASSERT_EQ(DNXUtil::createGenText(pt, L"Station", 2.0, 0.0, 2, 1, L"T", nullptr, 256, srcPlain,
                                     nullptr, nullptr, nullptr, nullptr, db()),
              0);
    const std::wstring handle = last().handle().text();
    double h = 0, ix = 0, iy = 0, ax = 0, ay = 0;
    int hj = 0, vj = 0;
    EXPECT_EQ(DNXUtil::GetTextInfo(handle.c_str(), text, style, h, ix, iy, ax, ay, hj, vj), 1);
    EXPECT_STREQ(text, L"Station");
    EXPECT_STREQ(style, L"Standard");
    EXPECT_EQ(h, 2.0);
    // The text is justified, so the point given to createGenText is read back as the alignment
    // point.
    EXPECT_EQ(ax, 5.0);
    EXPECT_EQ(ay, 6.0);
    EXPECT_EQ(hj, 2);
    EXPECT_EQ(vj, 1);
    EXPECT_EQ(DNXUtil::GetTextInfo(handle.c_str(), text), 1);
    const std::wstring mh = m.handle().text();
    EXPECT_EQ(DNXUtil::GetTextInfo(mh.c_str(), text), 2);
    // The full form handles single-line texts only; for a multi-line one it returns 0, where the
    // short form returned 2.
    EXPECT_EQ(DNXUtil::GetTextInfo(mh.c_str(), text, style, h, ix, iy, ax, ay, hj, vj), 0);
    EXPECT_STREQ(text, L"") << "not a TEXT: the outputs are emptied";
    wcscpy(text, L"kept");
    // Both failures return 0, but only an entity of the wrong kind empties the outputs; a handle
    // without an entity leaves them alone.
    EXPECT_EQ(DNXUtil::GetTextInfo(L"FFFFF", text, style, h, ix, iy, ax, ay, hj, vj), 0);
    EXPECT_STREQ(text, L"kept") << "no entity: the outputs stay";

    // A text longer than the buffers hold is cut to them.
    const std::wstring longText(400, L'x');
    const ZcDbObjectId big = idOf(addText(longText.c_str()));
    EXPECT_EQ(DNXUtil::GetTextInfoByObjId(big, text), 1);
    EXPECT_EQ(std::wstring(text), longText.substr(0, 255));
}

TEST_F(DnxTexts, ReadingATextOnALockedLayerNeitherFailsNorChangesTheDrawing)
{
    addLayer(L"LOCKED");
    const ZcDbObjectId t = idOf(add(new ZcDbText(ZcGePoint3d(0, 0, 0), L"fixed"), L"LOCKED"));
    ASSERT_EQ(SiteUtil::SetLayerState(L"LOCKED", -1, -1, 1), 0);
    // Saving comes after the layer is locked, since locking changes the drawing too. From here on
    // the modified flag can only be raised by the reads below.
    ASSERT_EQ(db()->saveAs((dir / "locked.dxf").wstring().c_str()), Zcad::eOk);
    wchar_t text[256] = L"";
    EXPECT_EQ(DNXUtil::GetTextInfoByObjId(t, text), 1);
    EXPECT_STREQ(text, L"fixed");
    EXPECT_FALSE(db()->isModifiedSinceSave());
    // Writing, unlike reading, must respect the lock, and the host's error is passed on to the
    // caller.
    EXPECT_EQ(DNXUtil::changeText(t, L"x"), Zcad::eOnLockedLayer);
}

TEST_F(DnxTexts, EntitiesOfALayerComeToTheTopOrGoToTheBottom)
{
    addLayer(L"PIPE");
    addLayer(L"W#3");
    addLayer(L"W53");
    const ZcDbObjectId first = idOf(add(new ZcDbPoint(ZcGePoint3d(0, 0, 0)), L"PIPE"));
    const ZcDbObjectId second = idOf(add(new ZcDbPoint(ZcGePoint3d(1, 0, 0))));
    const ZcDbObjectId third = idOf(add(new ZcDbPoint(ZcGePoint3d(2, 0, 0)), L"PIPE"));
    const ZcDbObjectId dotted = idOf(add(new ZcDbPoint(ZcGePoint3d(3, 0, 0)), L"W#3"));
    // Read as a wildcard pattern, "W#3" would also match W53, so this point shows up if the name
    // is not taken literally.
    idOf(add(new ZcDbPoint(ZcGePoint3d(4, 0, 0)), L"W53"));

    // Mode 1 sends to the bottom and mode 0 brings to the top. The moved entities keep their order
    // among themselves, so first stays ahead of third.
    DNXUtil::LayerEntMoveToTop(L"*PIPE*", 1);
    EXPECT_EQ(drawOrder().front(), first);
    EXPECT_EQ(drawOrder()[1], third);
    DNXUtil::LayerEntMoveToTop(L"PIPE", 0);
    EXPECT_EQ(drawOrder().back(), third);
    DNXUtil::LayerEntMoveToTop(L"PIPE", 5);
    EXPECT_EQ(drawOrder().back(), third) << "another mode changes nothing";
    // A handle that belongs to no entity is skipped and must not stop the others from moving.
    std::vector<CString> handles{second.handle().text(), L"FFFFF"};
    DNXUtil::EntHandsMoveToTop(handles, 0);
    EXPECT_EQ(drawOrder().back(), second);

    // A layer name is taken literally: "#" is no wildcard for any digit.
    std::vector<CString> found{L"already"};
    // The handles are added to the vector and the result is its new size: one entry from before
    // and one found make 2.
    EXPECT_EQ(DNXUtil::getAllEntitiesOnLayer(L"W#3", found), 2);
    EXPECT_EQ(found[1].str(), dotted.handle().text());
    found.clear();
    EXPECT_EQ(DNXUtil::getAllEntitiesOnLayer(L"NOSUCH", found), 0);
}

TEST_F(DnxTexts, LayerColoursAndTheCurrentLayer)
{
    ZcDbObjectId id;
    ASSERT_EQ(DNXUtil::createLayer(L"Contour", 3, id, db()), 0);
    int colour = 0;
    // Layer names are matched without letter case, and the colour comes back both as result and
    // through the parameter.
    EXPECT_EQ(DNXUtil::GetLayerColor(L"CONTOUR", colour), 3);
    EXPECT_EQ(colour, 3);
    EXPECT_EQ(DNXUtil::GetLayerColor(L"0", colour), -1) << "the layer 0 is never matched";
    EXPECT_EQ(DNXUtil::GetLayerColor(L"NOSUCH", colour), -1);
    DNXUtil::SetLayerColor(L"contour", 5);
    EXPECT_EQ(layerColour(L"Contour"), 5);

    // A missing layer is created before it is made current, with colour 7 as checked below.
    EXPECT_EQ(DNXUtil::SetCLayer(L"NEWLAYER"), 0);
    wchar_t* current = DNXUtil::getStringVar(L"CLAYER");
    ASSERT_NE(current, nullptr);
    EXPECT_STREQ(current, L"NEWLAYER");
    zcutDelBuffer(current);
    EXPECT_EQ(layerColour(L"NEWLAYER"), 7);
    EXPECT_TRUE(DNXUtil::IsTableObject(L"LAYER", L"newlayer"));
    EXPECT_FALSE(DNXUtil::IsTableObject(L"STYLE", L"NEWLAYER"));
    // An asterisk is not allowed in a layer name, so the layer can be neither created nor made
    // current.
    EXPECT_EQ(DNXUtil::SetCLayer(L"bad*name"), RTERROR);
}

} // namespace
