// DnxTexts.cpp - draw order, reading and rewriting texts, and layer colours
// and the current layer.
//
// The texts here are user data: a rewrite changes what was asked and keeps
// the rest (formatting codes of multi-line texts, characters that are no
// ASCII letters, the text after a number). Reading never opens for write,
// so that it neither fails on a locked layer nor marks the drawing changed.
#include "DNXUtil.h"

#include <cmath>
#include <cwchar>
#include <string>
#include <string_view>

#include "COpenObject.h"
#include "CatchReport.h"
#include "DnxPrivate.h"
#include "DraftingMessages.h"
#include "HostRbChain.h"
#include "PlainNumber.h"
#include "HeldSelectionSet.h"
#include "SiteUtil.h"
#include "ZcApDocManager.h"
#include "ZcEd.h"

namespace {

// The longest text the text members read or write (and their buffers' size
// less the terminator).
constexpr std::size_t kTextMax = 255;

void copyText(wchar_t* out, const std::wstring& text)
{
    const std::size_t n = text.size() < kTextMax ? text.size() : kTextMax;
    std::wmemcpy(out, text.data(), n);
    out[n] = L'\0';
}

// The plain decimal number at the start of a text, after any blanks, and
// the length it takes (blanks included); 0 when the text does not start
// with one. "Infiltration 3" (read as infinity by the C library), "1e400"
// (no value a double holds) and the hexadecimal "0x1A" hold no number; the
// "0" of "0x1A" is no number with a suffix "x1A" either.
std::size_t leadingNumber(const std::wstring& text, double& number)
{
    std::size_t from = 0;
    while (from < text.size() && (text[from] == L' ' || text[from] == L'\t'))
        ++from;
    const std::wstring_view rest = std::wstring_view(text).substr(from);
    const std::size_t length = qv::text::readPlainNumberPrefix(rest, number);
    if (length == 0)
        return 0;
    const std::wstring_view read = rest.substr(0, length);
    const std::wstring_view unsignedPart = read.substr(read[0] == L'+' || read[0] == L'-' ? 1 : 0);
    if (unsignedPart == L"0" && length < rest.size() &&
        (rest[length] == L'x' || rest[length] == L'X'))
        return 0;
    return from + length;
}

// The entity of a handle text of the drawing (at most 16 characters, as a
// buffer of 20 holds it); false when it names none.
bool entityOfHandle(const wchar_t* handle, ads_name ent)
{
    if (!handle || std::wcslen(handle) > 16)
        return false;
    return zcdbHandEnt(handle, ent) == RTNORM;
}

// The ids of the handles in the drawing, those that name no object left out.
ZcDbObjectIdArray idsOfHandles(const std::vector<CString>& handles)
{
    ZcDbObjectIdArray ids;
    ZcDbDatabase* db = qv::db::workingDb();
    for (const CString& h : handles) {
        ZcDbObjectId id;
        if (db && SiteUtil::handleStrToObjId(h.GetString(), id, db) == 0 && !id.isErased())
            ids.append(id);
    }
    return ids;
}

void moveInDrawOrder(const ZcDbObjectIdArray& ids, int mode)
{
    if (mode != 0 && mode != 1)
        return;
    ZcDbSortentsTable* table = nullptr;
    if (!DNXUtil::getOrCreateSortEntsDictionary(table))
        return;
    if (mode == 0)
        table->moveToTop(ids);
    else
        table->moveToBottom(ids);
    table->close();
}

bool isLower(wchar_t c)
{
    return c >= L'a' && c <= L'z';
}

bool isUpper(wchar_t c)
{
    return c >= L'A' && c <= L'Z';
}

// One character in a letter-case mode (2, the first lower-case letter only,
// is the caller's to count).
wchar_t caseOf(wchar_t c, int mode)
{
    switch (mode) {
    case 0:
    case 2:
        return isLower(c) ? wchar_t(c - 32) : c;
    case 1:
        return isUpper(c) ? wchar_t(c + 32) : c;
    case 3:
        return isLower(c) ? wchar_t(c - 32) : isUpper(c) ? wchar_t(c + 32) : c;
    default:
        return c;
    }
}

// The letter case applied to a run of text; mode 2 raises only its first
// lower-case letter.
void applyCase(std::wstring& text, std::size_t from, std::size_t to, int mode, bool skipCodes)
{
    bool raised = false;
    for (std::size_t i = from; i < to; ++i) {
        if (skipCodes && text[i] == L'\\') {
            ++i;
            continue;
        }
        if (mode == 2) {
            if (!raised && isLower(text[i])) {
                text[i] = caseOf(text[i], 2);
                raised = true;
            }
        } else {
            text[i] = caseOf(text[i], mode);
        }
    }
}

// The runs of a formatted multi-line string "{\f...;run}...": each from
// behind a ";" to the next "}" (or the end).
template <class F> void forEachRun(const std::wstring& text, F f)
{
    std::size_t pos = 0;
    while ((pos = text.find(L';', pos)) != std::wstring::npos) {
        const std::size_t from = pos + 1;
        std::size_t to = text.find(L'}', from);
        if (to == std::wstring::npos)
            to = text.size();
        f(from, to);
        pos = to;
    }
}

} // namespace

// ---- Draw order -------------------------------------------------------------

bool DNXUtil::getOrCreateSortEntsDictionary(ZcDbSortentsTable*& table)
{
    table = nullptr;
    ZcDbDatabase* db = qv::db::workingDb();
    if (!db)
        return false;
    ZcDbObjectId spaceId;
    {
        COpenObjectOf<ZcDbBlockTable> blocks(db->blockTableId());
        if (!blocks.isOpen()) {
            zcutPrintf(dnxmsg::kNoBlockTable);
            return false;
        }
        if (blocks->getAt(ZCDB_MODEL_SPACE, spaceId) != Zcad::eOk) {
            zcutPrintf(dnxmsg::kNoModelSpace);
            return false;
        }
    }
    COpenObjectOf<ZcDbBlockTableRecord> space(spaceId, ZcDb::kForRead);
    if (!space.isOpen()) {
        zcutPrintf(dnxmsg::kNoModelSpace);
        return false;
    }
    ZcApDocument* doc = zcDocManagerPtr() ? zcDocManagerPtr()->document(db) : nullptr;
    const bool locked = doc && zcDocManagerPtr()->lockDocument(doc) == Zcad::eOk;
    Zcad::ErrorStatus es = space->getSortentsTable(table, ZcDb::kForWrite, true);
    // Making the table needs the model space open for write.
    if (es != Zcad::eOk && space->upgradeOpen() == Zcad::eOk)
        es = space->getSortentsTable(table, ZcDb::kForWrite, true);
    space.close();
    if (locked)
        zcDocManagerPtr()->unlockDocument(doc);
    if (es != Zcad::eOk) {
        table = nullptr;
        zcutPrintf(dnxmsg::kNoSortEntsTable);
        return false;
    }
    return true;
}

void DNXUtil::LayerEntMoveToTop(const wchar_t* layer, int mode)
{
    if (!layer)
        return;
    std::wstring name(layer);
    if (!name.empty() && (name[0] == L' ' || name[0] == L'*')) {
        name.erase(0, 1);
        if (!name.empty())
            name.pop_back();
    }
    std::vector<CString> handles;
    getAllEntitiesOnLayer(name.c_str(), handles);
    moveInDrawOrder(idsOfHandles(handles), mode);
}

int DNXUtil::getAllEntitiesOnLayer(const wchar_t* layer, std::vector<CString>& handles)
{
    if (!layer || !*layer)
        return 0;
    const host::RbChain filter(zcutBuildList(8, qv::select::filterLiteral(layer).c_str(), 0));
    if (!filter)
        return 0;
    HeldSelectionSet ss;
    if (ss.select(L"X", nullptr, nullptr, filter.get()) != RTNORM)
        return 0;
    const long n = ss.length();
    for (long i = 0; i < n; ++i) {
        ads_name ent;
        wchar_t handle[17];
        if (ss.entity(i, ent) && enameToHandleStr(ent, handle) == 0)
            handles.emplace_back(handle);
    }
    return static_cast<int>(handles.size());
}

void DNXUtil::EntHandsMoveToTop(const std::vector<CString>& handles, int mode)
{
    moveInDrawOrder(idsOfHandles(handles), mode);
}

// ---- Texts --------------------------------------------------------------------

int DNXUtil::GetTextInfo(const wchar_t* handle, wchar_t* text, wchar_t* style, double& height,
                         double& insertX, double& insertY, double& alignX, double& alignY,
                         int& hJust, int& vJust)
{
    ads_name ent;
    if (!entityOfHandle(handle, ent))
        return 0;
    const host::RbChain list(zcdbEntGetX(ent, host::RbChain(zcutBuildList(RTSTR, L"*", 0)).get()));
    if (!list)
        return 0;
    std::wstring t, s;
    double h = 0.0, ix = 0.0, iy = 0.0, ax = 0.0, ay = 0.0;
    int hj = 0, vj = 0;
    bool isText = false;
    for (const resbuf* rb = list.get(); rb; rb = rb->rbnext) {
        if (rb->restype == 0) {
            isText = rb->resval.rstring && qv::text::sameTextNoCase(rb->resval.rstring, L"TEXT");
            if (!isText)
                break;
        } else if (!isText) {
            continue;
        } else if (rb->restype == 1 && rb->resval.rstring) {
            t = rb->resval.rstring;
        } else if (rb->restype == 7 && rb->resval.rstring) {
            s = rb->resval.rstring;
        } else if (rb->restype == 10) {
            ix = rb->resval.rpoint[0];
            iy = rb->resval.rpoint[1];
        } else if (rb->restype == 11) {
            ax = rb->resval.rpoint[0];
            ay = rb->resval.rpoint[1];
        } else if (rb->restype == 40) {
            h = rb->resval.rreal;
        } else if (rb->restype == 72) {
            hj = rb->resval.rint;
        } else if (rb->restype == 73) {
            vj = rb->resval.rint;
        }
    }
    if (text)
        copyText(text, t);
    if (style)
        copyText(style, s);
    height = h;
    insertX = ix;
    insertY = iy;
    alignX = ax;
    alignY = ay;
    hJust = hj;
    vJust = vj;
    return isText && !t.empty() ? 1 : 0;
}

int DNXUtil::GetTextInfo(const wchar_t* handle, wchar_t* text)
{
    ads_name ent;
    if (!text || !entityOfHandle(handle, ent))
        return 0;
    const host::RbChain list(zcdbEntGet(ent));
    if (!list)
        return 0;
    int kind = 0;
    std::wstring t;
    for (const resbuf* rb = list.get(); rb; rb = rb->rbnext) {
        if (rb->restype == 0 && rb->resval.rstring) {
            kind = qv::text::sameTextNoCase(rb->resval.rstring, L"TEXT")    ? 1
                   : qv::text::sameTextNoCase(rb->resval.rstring, L"MTEXT") ? 2
                                                                            : 0;
            if (kind == 0)
                break;
        } else if (kind && rb->restype == 1 && rb->resval.rstring) {
            t += rb->resval.rstring;
        } else if (kind == 2 && rb->restype == 3 && rb->resval.rstring) {
            // A multi-line text longer than 250 characters comes in chunks:
            // 3 for all but the last, which is 1.
            t += rb->resval.rstring;
        }
    }
    if (kind == 0 || t.empty())
        return 0;
    copyText(text, t);
    return kind;
}

int DNXUtil::GetTextInfoByObjId(const ZcDbObjectId& id, wchar_t* text)
{
    COpenObject obj(id, ZcDb::kForRead);
    if (!obj.isOpen())
        return obj.error;
    if (const ZcDbText* t = obj.as<ZcDbText>()) {
        if (text)
            copyText(text, t->textStringConst());
        return 1;
    }
    if (const ZcDbMText* m = obj.as<ZcDbMText>()) {
        if (text)
            copyText(text, m->text());
        return 2;
    }
    return RTERROR;
}

int DNXUtil::changeText(const ZcDbObjectId& id, const wchar_t* text)
{
    try {
        COpenObject obj(id, ZcDb::kForWrite);
        if (!obj.isOpen())
            return obj.error;
        const std::wstring given(text ? text : L"");
        if (ZcDbText* t = obj.as<ZcDbText>()) {
            std::wstring plain = given;
            if (!given.empty() && given[0] == L'{') {
                // A formatted multi-line string: its plain runs, a code
                // (backslash and the character after it) becoming a blank.
                plain.clear();
                forEachRun(given, [&](std::size_t from, std::size_t to) {
                    for (std::size_t i = from; i < to; ++i) {
                        if (given[i] == L'\\') {
                            plain += L' ';
                            ++i;
                        } else {
                            plain += given[i];
                        }
                    }
                });
            }
            return t->setTextString(plain.c_str());
        }
        if (ZcDbMText* m = obj.as<ZcDbMText>())
            (void)m->setContents(given.c_str()); // a multi-line text answers 0 either way
        return 0;
    } catch (...) {
        qv::report::caught(L"DNXUtil::changeText");
        return RTERROR;
    }
}

int DNXUtil::changeTextUpDn(const ZcDbObjectId& id, int mode)
{
    try {
        COpenObject obj(id, ZcDb::kForWrite);
        if (!obj.isOpen())
            return obj.error;
        if (mode < 0 || mode > 3)
            return 0;
        if (ZcDbText* t = obj.as<ZcDbText>()) {
            std::wstring text = t->textStringConst();
            applyCase(text, 0, text.size(), mode, false);
            return t->setTextString(text.c_str());
        }
        if (ZcDbMText* m = obj.as<ZcDbMText>()) {
            // The contents with their formatting codes: the codes stay, only
            // the runs of text change.
            std::wstring text = m->contentsConst();
            if (!text.empty() && text[0] == L'{')
                forEachRun(text, [&](std::size_t from, std::size_t to) {
                    applyCase(text, from, to, mode, true);
                });
            else
                applyCase(text, 0, text.size(), mode, false);
            (void)m->setContents(text.c_str()); // a multi-line text answers 0 either way
        }
        return 0;
    } catch (...) {
        qv::report::caught(L"DNXUtil::changeTextUpDn");
        return RTERROR;
    }
}

int DNXUtil::changeNumberText(const ZcDbObjectId& id, double value, int decimals, int mode)
{
    if (mode < -1 || mode > 1)
        return RTERROR;
    COpenObjectOf<ZcDbText> t(id, ZcDb::kForWrite);
    if (!t.isOpen())
        return t.error == Zcad::eNotThatKindOfClass ? RTERROR : int(t.error);
    const std::wstring text = t->textStringConst();
    double number = 0.0;
    const std::size_t numberEnd = leadingNumber(text, number);
    if (!text.empty() && numberEnd == 0)
        return RTERROR;
    if (decimals == -1) {
        // The number's own decimals: what follows its point, when the point
        // is the number's.
        const std::size_t point = text.find(L'.');
        decimals = point != std::wstring::npos && point < numberEnd
                       ? static_cast<int>(numberEnd - point - 1)
                       : 0;
    }
    const double result = mode == -1 ? number - value : mode == 0 ? value : number + value;
    // A sum beyond a double (or a value that is none) has no number to
    // write: "inf" in its place would read as a word.
    if (!std::isfinite(result))
        return RTERROR;
    CString formatted;
    if (decimals == -9)
        formatted.Format(L"%.f", result);
    else
        nFormat(formatted, result, decimals);
    formatted.Append(text.c_str() + numberEnd);
    return t->setTextString(formatted.GetString());
}

// ---- Layers -------------------------------------------------------------------

int DNXUtil::GetLayerColor(const wchar_t* layer, int& colour)
{
    colour = -1;
    ZcDbDatabase* db = qv::db::workingDb();
    if (!db || !layer)
        return -1;
    COpenObjectOf<ZcDbLayerTable> table(db->layerTableId());
    if (!table.isOpen())
        return -1;
    for (const ZcDbObjectId& id : table->recordIds()) {
        COpenObjectOf<ZcDbLayerTableRecord> record(id);
        if (!record.isOpen() || record->isErased() || record->name() == L"0")
            continue;
        if (qv::text::sameTextNoCase(record->name().c_str(), layer)) {
            colour = record->color().colorIndex();
            return colour;
        }
    }
    return -1;
}

void DNXUtil::SetLayerColor(const wchar_t* layer, int colour)
{
    ZcDbDatabase* db = qv::db::workingDb();
    if (!db || !layer)
        return;
    COpenObjectOf<ZcDbLayerTable> table(db->layerTableId());
    if (!table.isOpen())
        return;
    ZcCmColor c;
    c.setColorIndex(static_cast<std::uint16_t>(colour));
    for (const ZcDbObjectId& id : table->recordIds()) {
        COpenObjectOf<ZcDbLayerTableRecord> record(id);
        if (!record.isOpen() || record->isErased() ||
            !qv::text::sameTextNoCase(record->name().c_str(), layer))
            continue;
        record.close();
        COpenObjectOf<ZcDbLayerTableRecord> writable(id, ZcDb::kForWrite);
        if (writable.isOpen())
            (void)writable->setColor(c); // a layer refuses by-layer and by-block colours
    }
}

int DNXUtil::SetCLayer(const wchar_t* layer)
{
    if (!layer)
        return RTERROR;
    if (!IsTableObject(L"LAYER", layer)) {
        ZcDbObjectId id;
        if (createLayer(layer, 256, id, qv::db::workingDb()) != 0)
            return RTERROR;
    }
    return setStringVar(L"CLAYER", layer);
}

bool DNXUtil::IsTableObject(const wchar_t* table, const wchar_t* name)
{
    return table && name && SiteUtil::isTableObject(table, name) != 0;
}
