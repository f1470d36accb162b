// Creators.cpp - the tagged entity creators: survey points, lines,
// polylines, texts, decimal-point texts, block references, symbol drawings
// and 3D faces.
//
// Each creator only builds its entity; layer, tag and append are the common
// ending in finishCreated, so that every creator honours the same rule: an
// entity is either in the drawing with its whole tag, or not at all. Lines,
// polylines and texts are made by the core the drafting library's creators
// call too, with this library's conventions.
#include "SiteUtil.h"

#include <cmath>
#include <memory>
#include <new>

#include "COpenObject.h"
#include "CreateCore.h"
#include "SourceTag.h"
#include "UtilPrivate.h"

using namespace qv::detail;

namespace {

// Bit 0x8 of the attribute word: the code holds two codes joined by "+".
int multiCodeBit(const wchar_t* code)
{
    // The shortest code with two parts is three characters long, as in "A+B".
    if (!code || std::wcslen(code) < 3)
        return 0;
    // Only non-empty parts count: "A+B" and "A++B" give 2 and set the bit, "AB+" gives 1 and
    // doesn't.
    int parts = 0;
    const wchar_t* start = code;
    for (const wchar_t* c = code;; ++c) {
        if (*c == L'+' || *c == L'\0') {
            if (c > start)
                ++parts;
            // Tested after the count above, so that the last part, which ends at the terminator,
            // is counted too.
            if (*c == L'\0')
                break;
            start = c + 1;
        }
    }
    return parts >= 2 ? 0x8 : 0;
}

// The text style of db named style, or its current style for null or empty.
ZcDbObjectId textStyleId(ZcDbDatabase* db, const wchar_t* style)
{
    // Only a null or empty name falls back to the current style. An unknown name gives a null id
    // and makes newText refuse the text. db must not be null.
    return (!style || !*style) ? db->textstyle() : qv::make::textStyleNamed(db, style);
}

// The site library's conventions: a height of 0 is the drawing's TEXTSIZE,
// and aligned and fit texts stand on the baseline.
qv::make::TextRules siteTextRules(ZcDbDatabase* db)
{
    return {.heightOfZero = db->textsize()};
}

} // namespace

// Doesn't go through finishCreated, because its tag holds CODE, PNO and ATTRIB entries. attrib is
// read and written; handle, if given, needs room for 17 characters, 16 hexadecimal digits and the
// terminator.
int SiteUtil::createPoint(double x, double y, double z, const wchar_t* layer, const wchar_t* code,
                          const wchar_t* pointNo, int* attrib, wchar_t* handle, ZcDbDatabase* db,
                          ZcDbObjectId* newId)
{
    // Emptied before any test, so after a failure the caller finds an empty handle and not an old
    // one.
    if (handle)
        handle[0] = L'\0';
    db = targetDb(db);
    const double p[3] = {x, y, z};
    if (!db || !qv::make::finite3(p))
        return RTERROR;
    // The bit is worked out anew from the code, whatever came in: 0x9 with code "A" becomes 0x1,
    // and 0x1 with "A+B" becomes 0x9. The other bits are kept.
    int word = ((attrib ? *attrib : 0) & ~0x8) | multiCodeBit(code);
    auto* point = new (std::nothrow) ZcDbPoint(ZcGePoint3d(x, y, z));
    if (!point)
        return Zcad::eOutOfMemory;
    // Deletes the point on each return up to the append.
    std::unique_ptr<ZcDbPoint> owned(point);
    if (placeOnLayer(point, layer, db) != Zcad::eOk)
        return RTERROR;
    // A survey point's group has no SOURCE entry: its keys are its own.
    const host::RbChain tag = qv::tag::buildTag(QV_APP_NAME, srcNone, nullptr, nullptr,
                                                {std::wstring(L"CODE=") + (code ? code : L""),
                                                 std::wstring(L"PNO=") + (pointNo ? pointNo : L""),
                                                 L"ATTRIB=" + std::to_wstring(word)});
    // The application name has to be registered in db before setXData, which refuses data of an
    // unregistered application; the order of these tests matters.
    if (tag.status() != Zcad::eOk || qv::tag::ensureRegApp(db, QV_APP_NAME) != Zcad::eOk ||
        point->setXData(tag.get()) != Zcad::eOk)
        return RTERROR;
    ZcDbObjectId created;
    if (appendEntity(created, point, nullptr, db, false) != 0)
        return RTERROR;
    // After the append the database owns the point, so owned must let go of it. The wrapper keeps
    // it open until the function returns, which is why point can still be read for its handle.
    COpenObjectOf<ZcDbPoint> appended(owned.release());
    // A point just appended always has a handle.
    if (handle)
        (void)objToHandleStr(point, handle, 17);
    // attrib and newId are written only once the point is in the drawing; after a failure they
    // hold what the caller put there.
    if (attrib)
        *attrib = word;
    if (newId)
        *newId = created;
    return 0;
}

int SiteUtil::createLine(const double p1[3], const double p2[3], const wchar_t* layer, CadSrc src,
                         const wchar_t* app, ZcDbDatabase* db, ZcDbObjectId* newId)
{
    return qv::make::line(p1, p2, siteEnding(layer, app, src, nullptr, nullptr, db, newId));
}

int SiteUtil::createLine(const ZcGePoint3d& p1, const ZcGePoint3d& p2, const wchar_t* layer,
                         CadSrc src, const wchar_t* app, ZcDbDatabase* db, ZcDbObjectId* newId)
{
    const double a[3] = {p1.x, p1.y, p1.z}, b[3] = {p2.x, p2.y, p2.z};
    return createLine(a, b, layer, src, app, db, newId);
}

int SiteUtil::createPolyline(int n, const ads_point* pts, int closed, const wchar_t* layer,
                             CadSrc src, const wchar_t* app, ZcDbDatabase* db, ZcDbObjectId* newId)
{
    // Only a closed of exactly 1 closes the polyline. Null points or too few of them give a short
    // vector, which is refused further on.
    return createPolyline(qv::make::verticesOf(n, pts), closed == 1 ? 1 : 0, layer, src, app, db,
                          newId);
}

int SiteUtil::createPolyline(int n, const ZcGePoint3d* pts, int closed, const wchar_t* layer,
                             CadSrc src, const wchar_t* app, ZcDbDatabase* db, ZcDbObjectId* newId)
{
    if (!pts || n < 2)
        return RTERROR;
    std::vector<TPolyVertex> vertices;
    vertices.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        vertices.emplace_back(pts[i].x, pts[i].y, pts[i].z, 0.0);
    // closed can't be passed on as it is: the overload called here tests bit 0, so a 3 would close
    // the polyline, while here it means open.
    return createPolyline(vertices, closed == 1 ? 1 : 0, layer, src, app, db, newId);
}

int SiteUtil::createPolyline(const std::vector<TPolyVertex>& vertices, int flags,
                             const wchar_t* layer, CadSrc src, const wchar_t* app, ZcDbDatabase* db,
                             ZcDbObjectId* newId)
{
    // Only bit 0 of flags is read. The empty shape gives no widths, so the host's default width
    // applies.
    return qv::make::polyline(vertices, (flags & 1) != 0, {},
                              siteEnding(layer, app, src, nullptr, nullptr, db, newId));
}

int SiteUtil::createGenText(const double pt[3], const wchar_t* text, double height, double rotation,
                            int hMode, int vMode, const wchar_t* layer, const wchar_t* style,
                            int color, CadSrc src, const wchar_t* pointHandle, const wchar_t* id,
                            const wchar_t* app, ZcDbDatabase* db, ZcDbObjectId* newId)
{
    // Resolved before the call below, since the style and the default height are both read from
    // db.
    db = targetDb(db);
    if (!db)
        return RTERROR;
    return qv::make::text({pt, text, height, rotation, hMode, vMode, textStyleId(db, style), color},
                          siteTextRules(db),
                          siteEnding(layer, app, src, pointHandle, id, db, newId));
}

int SiteUtil::createDPText(const double pt[3], const wchar_t* text, double height, double rotation,
                           const wchar_t* layer, const wchar_t* style, int color, CadSrc src,
                           const wchar_t* pointHandle, const wchar_t* app, ZcDbDatabase* db,
                           ZcDbObjectId* newId)
{
    db = targetDb(db);
    if (!db)
        return RTERROR;
    std::unique_ptr<ZcDbText> owned;
    // Has to run before the rest: it refuses null text and a point that isn't finite, and the code
    // below reads both without a test of its own.
    if (int r = qv::make::newText({pt, text, height, rotation, 0, 0, textStyleId(db, style), color},
                                  siteTextRules(db), owned);
        r != 0)
        return r;
    ZcDbText* t = owned.get();
    // The decimal point's middle on pt: everything before it, and half the
    // point itself, lies to the left.
    const std::wstring all(text);
    const std::size_t dot = all.find(L'.');
    const double factor = t->widthFactor();
    // Without a point, find gives npos and substr returns the whole text, so its end falls on pt.
    // With several points the first one counts.
    double shift = host::textWidth(all.substr(0, dot), t->height(), factor);
    if (dot != std::wstring::npos)
        shift += host::textWidth(L".", t->height(), factor) / 2.0;
    // Moves back along the text's own direction. If "12" is 4 wide and the point 1, "12.5" has a
    // shift of 4.5 and, for pt x 100 and rotation 0, starts at 95.5.
    t->setPosition(
        ZcGePoint3d(pt[0] - shift * std::cos(rotation), pt[1] - shift * std::sin(rotation), pt[2]));
    return finishCreated(owned.release(), layer, app, src, pointHandle, nullptr, db, newId);
}

// The block must already be defined in db; externSymbol loads it from a file first.
int SiteUtil::createInsert(const wchar_t* blockName, const double pt[3], const wchar_t* layer,
                           const double scale[3], CadSrc src, const wchar_t* pointHandle,
                           double rotation, const wchar_t* app, ZcDbDatabase* db,
                           ZcDbObjectId* newId)
{
    db = targetDb(db);
    if (!db || !blockName || !*blockName || !qv::make::finite3(pt) || !std::isfinite(rotation))
        return RTERROR;
    const double unit[3] = {1.0, 1.0, 1.0};
    const double* s = scale ? scale : unit;
    // A null scale stands for 1 on each axis. Zero is refused on any axis, while negative factors,
    // which mirror the block, are let through.
    if (!qv::make::finite3(s) || s[0] == 0.0 || s[1] == 0.0 || s[2] == 0.0)
        return RTERROR;
    ZcDbObjectId blockId;
    {
        // The inner scope closes the block table before the reference is built and appended.
        COpenObjectOf<ZcDbBlockTable> blocks(db->blockTableId());
        if (!blocks.isOpen() || blocks->getAt(blockName, blockId) != Zcad::eOk)
            return RTERROR;
    }
    // Nothing owns ref until finishCreated takes it, so a return added in between would have to
    // delete it.
    auto* ref = new (std::nothrow) ZcDbBlockReference(qv::make::point3(pt), blockId);
    if (!ref)
        return Zcad::eOutOfMemory;
    ref->setScaleFactors(ZcGeScale3d(s[0], s[1], s[2]));
    ref->setRotation(rotation);
    return finishCreated(ref, layer, app, src, pointHandle, nullptr, db, newId);
}

int SiteUtil::externSymbol(const wchar_t* dwgPath, const double pt[3], const wchar_t* layer,
                           const double scale[3], CadSrc src, const wchar_t* pointHandle,
                           double rotation, const wchar_t* app, ZcDbDatabase* db,
                           ZcDbObjectId* newId)
{
    db = targetDb(db);
    if (!db || !dwgPath || !*dwgPath)
        return RTERROR;
    // The block is named after the file title.
    std::wstring name(dwgPath);
    // Either kind of slash may separate the folders; the later one counts.
    std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    std::size_t dot = name.rfind(L'.');
    // Only the last extension goes: "tree.old.dwg" becomes "tree.old". A title that starts with
    // its only dot, such as ".dwg", is kept whole.
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    // A path that ends in a slash has no title left.
    if (name.empty())
        return RTERROR;
    // A block of that name already in db is used as it is, and the file isn't read. Two files with
    // the same title in different folders therefore share one definition.
    if (!isTableObject(L"BLOCK", name.c_str(), db)) {
        // Built without the default drawing contents, because readDwgFile expects an empty
        // database.
        ZcDbDatabase side(false, true);
        if (side.readDwgFile(dwgPath) != Zcad::eOk)
            return RTERROR;
        ZcDbObjectId blockId;
        if (db->insert(blockId, name.c_str(), &side, false) != Zcad::eOk)
            return RTERROR;
    }
    return createInsert(name.c_str(), pt, layer, scale, src, pointHandle, rotation, app, db, newId);
}

int SiteUtil::createFace(int n, const ZcGePoint3d* corners, int color, const wchar_t* layer,
                         CadSrc src, const wchar_t* app, ZcDbDatabase* db, ZcDbObjectId* newId)
{
    if (!corners || (n != 3 && n != 4) || !qv::make::validColour(color))
        return RTERROR;
    for (int i = 0; i < n; ++i) {
        const double p[3] = {corners[i].x, corners[i].y, corners[i].z};
        if (!qv::make::finite3(p))
            return RTERROR;
    }
    // From here to finishCreated the face has no owner, so no return may come between without
    // deleting it.
    auto* face = n == 4 ? new (std::nothrow)
                              ZcDbFace(corners[0], corners[1], corners[2], corners[3])
                        : new (std::nothrow) ZcDbFace(corners[0], corners[1], corners[2]);
    if (!face)
        return Zcad::eOutOfMemory;
    face->setColorIndex(static_cast<std::uint16_t>(color));
    return finishCreated(face, layer, app, src, nullptr, nullptr, db, newId);
}

int SiteUtil::createFace(int n, const ads_point* corners, int color, const wchar_t* layer,
                         CadSrc src, const wchar_t* app, ZcDbDatabase* db, ZcDbObjectId* newId)
{
    // The count is tested here as well as in the overload called below, because the copy runs
    // first and p has room for only four corners.
    if (!corners || (n != 3 && n != 4))
        return RTERROR;
    ZcGePoint3d p[4];
    for (int i = 0; i < n; ++i)
        p[i] = qv::make::point3(corners[i]);
    return createFace(n, p, color, layer, src, app, db, newId);
}
