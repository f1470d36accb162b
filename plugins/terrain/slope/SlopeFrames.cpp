// SlopeFrames.cpp - frame drawings inserted as blocks, and the fillers that
// replace their placeholder texts with the analysis results.
//
// Values the analysis never computed (a cell without a slope, a cell
// without its lowest and highest point) are written as empty texts rather
// than as the library's "unset" marker; shares of an analysis without
// effective area are 0 rather than the result of a division by zero.
#include "SlopeReport.h"

#include <cmath>
#include <cwctype>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "COpenObject.h"
#include "CSlopeManager.h"
#include "HostCrt.h"
#include "HostFormat.h"
#include "SiteUtil.h"
#include "SlopeCommands.h"
#include "SlopeSettings.h"
#include "ZcDbEntities.h"
#include "ZcDbObjects.h"

namespace slopecmd {

namespace {

// The comparison with desc() asks for exactly this class: an object of a derived class, or
// multi-line text, gives null. The static_cast relies on that test, and e must not be null.
ZcDbText* asText(ZcDbEntity* e)
{
    return e->isA() == ZcDbText::desc() ? static_cast<ZcDbText*>(e) : nullptr;
}
ZcDbPolyline* asPolyline(ZcDbEntity* e)
{
    return e->isA() == ZcDbPolyline::desc() ? static_cast<ZcDbPolyline*>(e) : nullptr;
}

ZcDbObjectId blockOf(const ZcDbObjectId& reference)
{
    if (reference.isNull())
        return ZcDbObjectId::kNull;
    COpenObjectOf<ZcDbBlockReference> ref(reference, ZcDb::kForRead);
    return ref.isOpen() ? ref->blockTableRecord() : ZcDbObjectId::kNull;
}

// Calls fn on each live entity of the frame's block definition, opened in
// mode. False when the reference or its block cannot be read.
bool walkFrame(const ZcDbObjectId& reference, ZcDb::OpenMode mode,
               const std::function<void(ZcDbEntity*)>& fn)
{
    const ZcDbObjectId block = blockOf(reference);
    if (block.isNull())
        return false;
    // The ids are copied and the block record is closed before the first entity is opened. The
    // callback therefore runs without the block being held open, and entities added later are not
    // visited.
    std::vector<ZcDbObjectId> ids;
    {
        COpenObjectOf<ZcDbBlockTableRecord> btr(block, ZcDb::kForRead);
        if (!btr.isOpen())
            return false;
        ids = btr->entityIds();
    }
    for (const ZcDbObjectId& id : ids) {
        if (id.isErased())
            continue;
        COpenObjectOf<ZcDbEntity> e(id, mode);
        // An entity that cannot be opened in the wanted mode is passed over without notice, so a
        // true result means that the block could be read, not that each entity was handled.
        if (e.isOpen())
            fn(e.get());
    }
    return true;
}

// Appends entities to the frame's block definition (they are closed).
void appendToFrame(const ZcDbObjectId& reference, std::vector<ZcDbEntity*>& entities)
{
    // Takes over the entities: those appended belong to the drawing afterwards, and those that
    // could not be appended, or all of them when the block does not open, are deleted. The list is
    // emptied so that the caller keeps no pointer to either kind.
    const ZcDbObjectId block = blockOf(reference);
    COpenObjectOf<ZcDbBlockTableRecord> btr(block, ZcDb::kForWrite);
    for (ZcDbEntity* e : entities) {
        if (btr.isOpen() && btr->appendZcDbEntity(e) == Zcad::eOk) {
            COpenObjectOf<ZcDbEntity> appended(e); // closes what the append left open
        } else {
            delete e;
        }
    }
    entities.clear();
}

struct Extent {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};
// The box spans the vertices alone; the bulge of an arc segment is not counted. A polyline without
// vertices has no box, which callers treat as if the polyline were absent.
std::optional<Extent> polylineExtent(const ZcDbPolyline* pl)
{
    if (pl->numVerts() == 0)
        return std::nullopt;
    Extent x;
    for (unsigned i = 0; i < pl->numVerts(); ++i) {
        ZcGePoint2d p;
        pl->getPointAt(i, p);
        // The first vertex seeds all four limits; otherwise the initial zeros would pull the
        // origin into the box.
        if (i == 0) {
            x.minX = x.maxX = p.x;
            x.minY = x.maxY = p.y;
        }
        x.minX = std::min(x.minX, p.x);
        x.maxX = std::max(x.maxX, p.x);
        x.minY = std::min(x.minY, p.y);
        x.maxY = std::max(x.maxY, p.y);
    }
    return x;
}

// The number that follows a placeholder's prefix, when the text carries
// one (a digit right there).
std::optional<int> indexAt(const std::wstring& s, std::size_t at)
{
    // Asking for a digit first keeps out signs and blanks, which _wtoi would accept, and tells a
    // real 0 from text that is no number. Reading ends at the first other character: "RATIO_12"
    // read at 6 gives 12.
    if (at >= s.size() || !std::iswdigit(s[at]))
        return std::nullopt;
    return _wtoi(s.c_str() + at);
}

bool contains(const std::wstring& s, const wchar_t* part)
{
    return s.find(part) != std::wstring::npos;
}

// "AREA_<i>" (at least 6 characters, "A" first, "_" fifth) and
// "RATIO_<i>" (at least 7, "R" first, "_" sixth) with a class of 0..17.
std::optional<int> areaIndex(const std::wstring& s)
{
    // The length is tested before s[0] and s[4] are read. "AREA_17" gives 17, whereas "AREA_18"
    // gives nothing, so its text is left in the frame as it is.
    if (!contains(s, L"AREA_") || s.size() < 6 || s[0] != L'A' || s[4] != L'_')
        return std::nullopt;
    std::optional<int> i = indexAt(s, 5);
    return i && *i < 18 ? i : std::nullopt;
}
std::optional<int> ratioIndex(const std::wstring& s)
{
    if (!contains(s, L"RATIO_") || s.size() < 7 || s[0] != L'R' || s[5] != L'_')
        return std::nullopt;
    std::optional<int> i = indexAt(s, 6);
    return i && *i < 18 ? i : std::nullopt;
}

// The 18 classes of 5 degrees rounded to 2 decimals, the applied area and
// the shares of it, as the analysis sheet and its graph show them.
struct ClassShares {
    std::vector<double> areas;
    std::vector<double> shares;
    double total = 0.0;
};
ClassShares classShares(const SlopeStats& stats)
{
    // The two lists have 18 entries whatever the length of stats.areas, missing classes counting
    // as 0, so callers may index them with whatever areaIndex and ratioIndex return. reportClasses
    // is called for the total it writes to c.total, and must run before the shares are formed.
    ClassShares c;
    for (std::size_t i = 0; i < 18; ++i)
        c.areas.push_back(SiteUtil::round(i < stats.areas.size() ? stats.areas[i] : 0.0, 2));
    // The same denominator as the report's and the workbook's shares.
    reportClasses(stats.areas, c.total);
    for (double a : c.areas)
        c.shares.push_back(sharePercent(a, c.total));
    return c;
}

std::vector<int> classColours(const std::wstring& ini)
{
    std::vector<int> colours;
    for (int i = 0; i < 18; ++i)
        colours.push_back(readClassColor(ini, i, 128));
    return colours;
}

// Texts of the three slope methods (m = calcMethod).
const wchar_t* methodText(int m, const wchar_t* contour, const wchar_t* tin, const wchar_t* minMax)
{
    // A method outside 0 to 2 gives an empty text, so the placeholder disappears without a formula
    // or heading being claimed.
    return m == 0 ? contour : m == 1 ? tin : m == 2 ? minMax : L"";
}

void setText(ZcDbText* t, const std::wstring& value)
{
    t->setTextString(value.c_str());
}

} // namespace

namespace {
// The block name a drawing file gives: its title cut at the first ".",
// "_1", "_2", ... added while the name is taken; empty when the block table
// cannot be read.
std::wstring blockNameFor(const std::wstring& path)
{
    // The folder is cut off first, then everything from the first dot on: "frames\A3.v2.dwg"
    // becomes "A3". A file title that starts with a dot leaves nothing, and FRAME stands in for
    // it.
    std::wstring name = path.substr(
        path.find_last_of(L"\\/") == std::wstring::npos ? 0 : path.find_last_of(L"\\/") + 1);
    name = name.substr(0, name.find(L'.'));
    if (name.empty())
        name = L"FRAME";
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    std::wstring candidate = name;
    COpenObjectOf<ZcDbBlockTable> table(db->blockTableId());
    if (!table.isOpen())
        return {};
    // With A3 and A3_1 taken, the result is A3_2. Each insertion needs its own block because the
    // fillers rewrite the texts inside the block definition; two frames sharing one definition
    // would show the same values.
    for (int i = 1; table->has(candidate.c_str()); ++i)
        candidate = name + hostFormat(L"_%d", i);
    return candidate;
}

// The side drawing as the block name, and one reference of it; the side
// drawing gives up its entities to the block.
bool insertSide(ZcDbDatabase& side, const std::wstring& name, const double scale[3],
                const double point[3], const wchar_t* layer, ZcDbObjectId& reference)
{
    // The block goes into the working database, the same one blockNameFor searched for a free
    // name. The caller's reference is written after both steps succeed; if creating the reference
    // fails, the new block definition is already in the drawing.
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    ZcDbObjectId blockId;
    if (db->insert(blockId, name.c_str(), &side, false) != Zcad::eOk)
        return false;
    ZcDbObjectId id;
    if (SiteUtil::createInsert(name.c_str(), point, layer, scale, srcPlain, nullptr, 0.0, nullptr,
                               nullptr, &id) != 0)
        return false;
    reference = id;
    return true;
}
} // namespace

bool InsertFrameDwg(const std::wstring& path, const double scale[3], const double point[3],
                    const wchar_t* layer, ZcDbObjectId& reference)
{
    // The name is settled before the file is read, so that a block table that cannot be opened
    // ends the call early.
    const std::wstring name = blockNameFor(path);
    if (name.empty())
        return false;
    // The side database is made without default contents, as readDwgFile needs an empty one to
    // fill, and is not tied to a document. The unique_ptr frees it on each way out, the exception
    // included.
    auto side = std::make_unique<ZcDbDatabase>(false, true);
    const Zcad::ErrorStatus read = side->readDwgFile(filePath(path).c_str(), 0, false, nullptr);
    // Memory that runs out while a frame is read is the command's failure,
    // taken back whole by its guard; no frame path is at fault.
    if (read == Zcad::eOutOfMemory)
        throw std::bad_alloc();
    if (read != Zcad::eOk)
        return false;
    return insertSide(*side, name, scale, point, layer, reference);
}

bool InsertWrittenDwg(std::unique_ptr<ZcDbDatabase> written, const std::wstring& path,
                      const double scale[3], const double point[3], const wchar_t* layer,
                      ZcDbObjectId& reference)
{
    // The drawing is already in memory here and path serves just to name the block. The call owns
    // the drawing, so it is freed on return even when nothing could be inserted; a null drawing
    // gives false.
    const std::wstring name = blockNameFor(path);
    return written && !name.empty() && insertSide(*written, name, scale, point, layer, reference);
}

// The count is the span of the numbers, not the number of texts: No_0 to No_19 give 20, and a gap
// between them still counts as rows. A frame without such texts gives 1, an unreadable one -1. It
// must run before FillCalcFrame, which overwrites these placeholders.
int CountFrameRows(const ZcDbObjectId& reference)
{
    // The starting values are crossed on purpose: lowest stays above highest until a row text is
    // found, which is how the end of the method recognises a frame without rows.
    int lowest = std::numeric_limits<int>::max(), highest = std::numeric_limits<int>::min();
    const bool read = walkFrame(reference, ZcDb::kForRead, [&](ZcDbEntity* e) {
        ZcDbText* t = asText(e);
        if (!t)
            return;
        const std::wstring s = t->textStringConst();
        if (!contains(s, L"No_") || s.size() < 4 || s[0] != L'N' || s[2] != L'_')
            return;
        const int n = _wtoi(s.c_str() + 3);
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
    });
    if (!read)
        return -1;
    return lowest > highest ? 1 : highest - lowest + 1;
}

// The size is in the units of the block definition, before the scale of the reference. When
// several polylines lie on the layer, the last one read decides; when there is none, width and
// height are left as they were.
bool GetFrameSize(const ZcDbObjectId& reference, const wchar_t* layer, double& width,
                  double& height)
{
    bool found = false;
    walkFrame(reference, ZcDb::kForRead, [&](ZcDbEntity* e) {
        ZcDbPolyline* pl = asPolyline(e);
        if (!pl || pl->layerName() != layer)
            return;
        if (std::optional<Extent> x = polylineExtent(pl)) {
            width = x->maxX - x->minX;
            height = x->maxY - x->minY;
            found = true;
        }
    });
    return found;
}

// A scale of 500 is written as 1/500, with decimals rounded away. The placeholder is consumed by
// this, so a second call on the same frame finds nothing to change.
void SetFrameScale(const ZcDbObjectId& reference, double n)
{
    walkFrame(reference, ZcDb::kForWrite, [&](ZcDbEntity* e) {
        if (ZcDbText* t = asText(e); t && std::wstring(t->textStringConst()) == L"SCALE")
            setText(t, hostFormat(L"1/%0.0f", n));
    });
}

void FillRptFrame(const ZcDbObjectId& reference, const CSlopeManager& manager,
                  const std::wstring& ini)
{
    // The statistics and class areas are formed once before the walk, so that the total in AREA is
    // also the denominator of the RATIO_ shares.
    const SlopeStats stats = slopeStatistics(manager);
    double total = 0.0;
    const std::vector<double> classes = reportClasses(stats.areas, total);
    const std::wstring date = todayText();
    struct Whole {
        const wchar_t* placeholder;
        std::wstring value;
    };
    const Whole wholes[] = {
        {L"SITEADDRESS", readSetting(ini, L"SlopeInfo", L"SiteAdress")},
        {L"AREA", hostFormat(L"%0.2f㎡", total)},
        {L"SLOPE", hostFormat(L"%0.2f°", stats.mean)},
        {L"DATE", date},
        {L"SUBMIT", readSetting(ini, L"SlopeInfo", L"Submit")},
        {L"WORKER", readSetting(ini, L"SlopeInfo", L"Worker")},
        {L"ADMIT", readSetting(ini, L"SlopeInfo", L"Admit")},
        {L"AVERAGE", hostFormat(L"%0.2f°", stats.mean)},
    };
    walkFrame(reference, ZcDb::kForWrite, [&](ZcDbEntity* e) {
        ZcDbText* t = asText(e);
        if (!t)
            return;
        const std::wstring s = t->textStringConst();
        // Whole placeholders are compared for equality, so "AREA" does not catch "AREA_3", which
        // goes on to the class lookup below. A text that matches neither kind keeps its wording.
        for (const Whole& w : wholes)
            if (s == w.placeholder) {
                setText(t, w.value);
                return;
            }
        // areaIndex and ratioIndex let 0 to 17 through, so reportClasses has to return at least 18
        // entries for this indexing to hold.
        if (std::optional<int> i = areaIndex(s))
            setText(t, hostFormat(L"%0.2f", classes[std::size_t(*i)]));
        else if (std::optional<int> j = ratioIndex(s))
            setText(t, hostFormat(L"%0.2f", sharePercent(classes[std::size_t(*j)], total)));
    });
}

// first is the index of the page's first cell in activeCells and rows the number of rows a page
// holds. Each text is matched against the placeholder kinds in turn, and the first match ends its
// handling.
void FillCalcFrame(const ZcDbObjectId& reference, const CSlopeManager& manager,
                   const CDocData& options, int first, int rows, int pages)
{
    const int m = options.calcMethod;
    const int n = manager.GetNOfAllCells();
    walkFrame(reference, ZcDb::kForWrite, [&](ZcDbEntity* e) {
        ZcDbText* t = asText(e);
        if (!t)
            return;
        const std::wstring s = t->textStringConst();
        if (contains(s, L"No_")) {
            // The printed number adds the numbering start, the page's first cell and the row: with
            // firstNumber 1 and first 20, No_3 becomes 24.
            if (s.size() >= 4 && s[0] == L'N' && s[2] == L'_')
                setText(t, hostFormat(L"%d", manager.firstNumber + first + _wtoi(s.c_str() + 3)));
            return;
        }
        if (s == L"PAGE") {
            // With 20 rows a page and first at 40 this is page 3, as 40 / 20 + 1. A row count of 0
            // gives page 1 and so avoids the division.
            setText(t, hostFormat(L"(%d/%d)", (rows > 0 ? first / rows : 0) + 1, pages));
            return;
        }
        if (s == L"HEAD" || s == L"HEAD1" || s == L"HEAD2" || s == L"HEAD3") {
            static const wchar_t* const kHeads[4][3] = {{L"등고선", L"삼각형", L"높이(m)"},
                                                        {L"간격(m)", L"개수", L"최고"},
                                                        {L"개수", L"∑면적x경사", L"최저"},
                                                        {L"거리", L"총면적", L"거리"}};
            // The rows of kHeads are the headings and its columns the slope methods. The plain
            // HEAD has no digit and takes row 0; HEAD2 takes row 2.
            const int h = s == L"HEAD" ? 0 : s[4] - L'0';
            setText(t, methodText(m, kHeads[h][0], kHeads[h][1], kHeads[h][2]));
            return;
        }
        if (s == L"NETSIZE") {
            setText(t, hostFormat(L"%0.0f M x %0.0f M", manager.cellWidth, manager.cellHeight));
            return;
        }
        if (s == L"SLOPEMETHOD") {
            setText(t, methodText(m, L"경사도 = ArcTan((등고선 간격 x 등고선 개수) / 거리)",
                                  L"경사도 = ∑면적 x 경사/ 총면적",
                                  L"경사도 = ArcTan((최고 높이 - 최저 높이) / 거리)"));
            return;
        }
        int column = 0;
        for (int c = 1; c <= 5; ++c)
            if (contains(s, hostFormat(L"DATA%d_", c).c_str()))
                column = c;
        if (column == 0 || s.size() < 7 || s[0] != L'D' || s[5] != L'_')
            return;
        // "DATA3_12" is column 3 of row 12 on this page, the row number starting at position 6. An
        // index beyond the cells leaves cell null, which is how the unused rows of the last page
        // are told apart from cells whose result is missing.
        const int index = first + _wtoi(s.c_str() + 6);
        const CCell* cell =
            index >= 0 && index < n ? &manager.activeCells[std::size_t(index)] : nullptr;
        double slope = 0.0;
        // sloped and points tell whether slope, lo and hi were really filled in; the zeros they
        // start with must not be printed as results for an existing cell. The slope is an angle in
        // radians, converted where it is written.
        const bool sloped = cell && cell->GetSlopeData(m, slope);
        double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        const bool points = cell && cell->GetMinMaxPts(lo, hi);
        // Past the last cell every value is 0 in its column's format; a
        // cell whose value was never computed shows nothing.
        std::wstring value;
        // The meaning of a column depends on the method m. value stays empty unless a branch fills
        // it, which is how a missing result becomes an empty text. The contour interval and the
        // cell width come from the options, so with method 0 columns 1 and 3 show them on rows
        // past the last cell too.
        switch (column) {
        case 1:
            if (m == 0)
                value = hostFormat(L"%0.1f", options.mainContInter);
            else if (m == 1)
                value = hostFormat(L"%d", cell ? cell->GetNOfTri() : 0);
            else if (m == 2 && (!cell || points))
                value = hostFormat(L"%0.2f", SiteUtil::round(hi[2], 2));
            break;
        case 2:
            if (m == 0)
                value = hostFormat(L"%d", cell ? cell->GetNOfCont() : 0);
            else if (m == 1) {
                // This column shows the sum of area times slope. The slope of method 1 is that sum
                // divided by the total area, so multiplying by the area gives it back: 50 at 12
                // degrees prints 600.00.
                double tinSlope = 0.0;
                const bool tinSloped = cell && cell->GetSlopeData(1, tinSlope);
                if (!cell || tinSloped)
                    value =
                        hostFormat(L"%0.2f", cell ? cell->GetTriArea() * toDegrees(tinSlope) : 0.0);
            } else if (m == 2 && (!cell || points))
                value = hostFormat(L"%0.2f", SiteUtil::round(lo[2], 2));
            break;
        // With method 2 the distance is the horizontal one, from x and y alone: a lowest point at
        // (0, 0) and a highest at (3, 4) give 5.00 whatever their heights.
        case 3:
            if (m == 0)
                value = hostFormat(L"%0.1f", options.cellWidth);
            else if (m == 1)
                value = hostFormat(L"%0.2f", cell ? cell->GetTriArea() : 0.0);
            else if (m == 2 && (!cell || points))
                value = hostFormat(L"%0.2f",
                                   SiteUtil::round(std::hypot(hi[0] - lo[0], hi[1] - lo[1]), 2));
            break;
        case 4:
            // Without a cell, or with a method outside 0 to 2, the column prints 0.00; a cell that
            // has no slope under a known method leaves it empty.
            if (!cell || sloped || m < 0 || m > 2)
                value = hostFormat(L"%0.2f", sloped ? SiteUtil::round(toDegrees(slope), 2) : 0.0);
            break;
        // column is between 1 and 5 here, so this is column 5, the effective area, which does not
        // depend on the method.
        default:
            value = hostFormat(L"%0.2f", cell ? SiteUtil::round(cell->GetEffectiveArea(), 2) : 0.0);
            break;
        }
        // The text is written even when value is empty, so that no DATA placeholder remains
        // visible in the finished table.
        setText(t, value);
    });
}

// One walk fills the texts, recolours the legend hatches and measures the rectangle meant for the
// plan. The six references at the end receive that rectangle and its ratios to the data extent;
// they are untouched when the result is false, that is, when no usable polyline lies on OMD_VPORT.
bool FillDrawFrame(const ZcDbObjectId& reference, const CSlopeManager& manager,
                   const CDocData& options, const std::wstring& ini, double minX, double minY,
                   double maxX, double maxY, double& rx, double& ry, double& vw, double& vh,
                   double& vx, double& vy)
{
    const SlopeStats stats = slopeStatistics(manager);
    // Both heights are rounded before their difference is taken, so that the three printed figures
    // agree: 120.12 and 80.05 give 40.07.
    const double lowest = SiteUtil::round(stats.lowest, 2);
    const double highest = SiteUtil::round(stats.highest, 2);
    const bool coloured = options.colorBySlope == 1;
    const ClassShares classes = classShares(stats);
    // The list is empty without colouring. The hatch branch below returns before it indexes the
    // list in that case, and that order has to be kept.
    const std::vector<int> colours = coloured ? classColours(ini) : std::vector<int>();
    const int m = options.calcMethod;
    const double dataW = maxX - minX, dataH = maxY - minY;
    const double inf = std::numeric_limits<double>::infinity();
    bool viewport = false;
    struct Info {
        const wchar_t* placeholder;
        std::wstring value;
    };
    const Info infos[] = {
        {L"SLOPEMETHOD", methodText(m, L"경사도 = ArcTan((등고선 간격 x 등고선 개수) / 거리)",
                                    L"경사도 = ∑면적 x 경사 / 총면적",
                                    L"경사도 = ArcTan((최고 높이 - 최저 높이) / 거리)")},
        {L"CELLSLOPEMETHOD",
         methodText(m, L"[경사도] = ArcTan((지도상 등고선 간격 x 등고선 개수) / 격자 한변의 길이)",
                    L"[경사도] = ∑각 삼각형의 경사 x 각 삼각형의 면적 / 삼각형의 총면적",
                    L"[경사도] = ArcTan((최고 높이 - 최저 높이) / 최고점과 최저점의 거리)")},
        {L"SLOPEMIN", hostFormat(L"%0.2f", lowest)},
        {L"SLOPEMAX", hostFormat(L"%0.2f", highest)},
        {L"SLOPEGAP", hostFormat(L"%0.2f", highest - lowest)},
        {L"COMPANY", readSetting(ini, L"SlopeInfo", L"Company")},
        {L"REGISTER", readSetting(ini, L"SlopeInfo", L"Register")},
        {L"COMPANYADDRESS", readSetting(ini, L"SlopeInfo", L"CompanyAdress")},
        {L"TEL", readSetting(ini, L"SlopeInfo", L"Tel")},
        {L"FAX", readSetting(ini, L"SlopeInfo", L"Fax")},
    };
    walkFrame(reference, ZcDb::kForWrite, [&](ZcDbEntity* e) {
        if (e->isA() == ZcDbHatch::desc()) {
            if (!coloured)
                return;
            const std::wstring layer = e->layerName();
            // The layer carries the upper limit of its class in degrees: OMD_SLOPE_5 is class 0
            // and OMD_SLOPE_90 is class 17.
            for (int i = 0; i < 18; ++i)
                if (layer == hostFormat(L"OMD_SLOPE_%d", 5 * (i + 1)))
                    e->setColorIndex(std::uint16_t(colours[std::size_t(i)]), true);
            return;
        }
        if (ZcDbPolyline* pl = asPolyline(e)) {
            if (pl->layerName() != L"OMD_VPORT")
                return;
            if (std::optional<Extent> x = polylineExtent(pl)) {
                // vx and vy are the upper left corner, hence the smallest x with the largest y.
                vx = x->minX;
                vy = x->maxY;
                vw = x->maxX - x->minX;
                vh = x->maxY - x->minY;
                // The ratio is frame units per drawing unit: a rectangle 400 wide for data 2000
                // wide gives 0.2. Data without width or height gives infinity in place of a
                // division by zero, so the smaller of rx and ry is then set by the other
                // direction.
                rx = dataW > 0.0 ? vw / dataW : inf;
                ry = dataH > 0.0 ? vh / dataH : inf;
                viewport = true;
            }
            return;
        }
        ZcDbText* t = asText(e);
        if (!t)
            return;
        const std::wstring s = t->textStringConst();
        for (const Info& info : infos)
            if (s == info.placeholder) {
                setText(t, info.value);
                return;
            }
        // Areas and shares by class belong to the coloured legend; without colouring their
        // placeholders are blanked.
        if (std::optional<int> i = areaIndex(s))
            setText(t, coloured ? hostFormat(L"%0.2f", classes.areas[std::size_t(*i)])
                                : std::wstring());
        else if (std::optional<int> j = ratioIndex(s))
            setText(t, coloured ? hostFormat(L"%0.2f", classes.shares[std::size_t(*j)])
                                : std::wstring());
    });
    return viewport;
}

double graphAxisTop(double c)
{
    // Takes the first multiple of 5 strictly above c and adds one more step, so the tallest bar
    // has room for its label: 23 gives 30 and 25 gives 35. At 100 or more no multiple qualifies
    // and the axis ends at 100. The result is not zero, which the division in DrawSlopeGraph
    // relies on.
    for (int k = 5; k <= 100; k += 5)
        if (k > c)
            return k + 5;
    return 100.0;
}

void DrawSlopeGraph(const ZcDbObjectId& reference, const CSlopeManager& manager,
                    const CDocData& options, const std::wstring& ini)
{
    const ClassShares classes = classShares(slopeStatistics(manager));
    double c = 0.0;
    for (double s : classes.shares)
        c = std::max(c, s);
    // The axis is fitted to the real shares even when colouring is off and the bars are drawn
    // flat, so its scale does not depend on that option.
    const double d = graphAxisTop(c);
    const bool coloured = options.colorBySlope == 1;
    // Without colouring all shares are 0, so no bar gets a hatch and the 7s merely keep the list
    // the same length.
    const std::vector<int> colours = coloured ? classColours(ini) : std::vector<int>(18, 7);
    const std::vector<double> shares = coloured ? classes.shares : std::vector<double>(18, 0.0);

    // The graph area: its lowest y is the 0 % line, its height the axis.
    std::optional<Extent> area;
    // A pass of its own, because the base line and the height must be known before bars and labels
    // can be placed. Without a polyline on GRAPH0 the method returns with the frame unchanged.
    walkFrame(reference, ZcDb::kForRead, [&](ZcDbEntity* e) {
        if (ZcDbPolyline* pl = asPolyline(e); pl && pl->layerName() == L"GRAPH0")
            if (std::optional<Extent> x = polylineExtent(pl))
                area = x;
    });
    if (!area)
        return;
    const double f = area->minY, e = area->maxY - area->minY, g = area->minX;
    // Maps a percentage to a height in the block: with d = 30, e = 60 and f = 10, a share of 15
    // lies at 15 / 30 * 60 + 10 = 40.
    auto yOf = [&](double share) { return share / d * e + f; };

    struct Template {
        double x = 0, height = 0;
        ZcDb::TextHorzMode horz = ZcDb::kTextLeft;
        ZcDb::TextVertMode vert = ZcDb::kTextBase;
        ZcDbObjectId style;
    };
    std::optional<Template> label;
    // New entities are gathered here and appended together at the end, once the walk has closed
    // the frame's own entities. Until then these raw pointers are owned by this method.
    std::vector<ZcDbEntity*> added;
    walkFrame(reference, ZcDb::kForWrite, [&](ZcDbEntity* ent) {
        const std::wstring layer = ent->layerName();
        if (ZcDbText* t = asText(ent); t && layer == L"GRAPH1") {
            const std::wstring s = t->textStringConst();
            if (s.size() < 4 || s[0] != L'G' || s[2] != L'_')
                return;
            if (s[1] == L'1' && indexAt(s, 3)) {
                // The first G1_ text lends its place, height, alignment and style to the axis
                // labels made below. All G1_ texts are then blanked, since their number and
                // spacing may not fit the new axis.
                if (!label) {
                    const bool byPosition = t->isDefaultAlignment();
                    label =
                        Template{(byPosition ? t->position() : t->alignmentPoint()).x, t->height(),
                                 t->horizontalMode(), t->verticalMode(), t->textStyle()};
                }
                setText(t, L"");
            } else if (s[1] == L'3') {
                const std::optional<int> i = indexAt(s, 3);
                if (!i || *i > 17)
                    return;
                const double share = shares[std::size_t(*i)];
                setText(t, share > 0.0 ? hostFormat(L"%0.2f%%", share) : std::wstring());
                // The share label moves to half its height above the top of its bar. The new y
                // must go to the point that governs the text: the position for default alignment,
                // the alignment point otherwise.
                const double y = yOf(share) + 0.5 * t->height();
                if (t->isDefaultAlignment()) {
                    ZcGePoint3d p = t->position();
                    t->setPosition(ZcGePoint3d(p.x, y, p.z));
                } else {
                    ZcGePoint3d p = t->alignmentPoint();
                    t->setAlignmentPoint(ZcGePoint3d(p.x, y, p.z));
                }
            }
            return;
        }
        ZcDbPolyline* bar = asPolyline(ent);
        // The layer name ties a bar to its class and must have at least five characters, so class
        // 5 is found on GR_05. The first four vertices are needed for the corners below.
        if (!bar || layer.size() < 5 || layer.compare(0, 3, L"GR_") != 0 || bar->numVerts() < 4)
            return;
        const std::optional<int> i = indexAt(layer, 3);
        if (!i || *i > 17)
            return;
        const double top = yOf(shares[std::size_t(*i)]);
        ZcGePoint2d p[4];
        for (unsigned k = 0; k < 4; ++k)
            bar->getPointAt(k, p[k]);
        // Vertices 1 and 2 are taken as the upper corners and are moved to the share's height,
        // while 0 and 3 keep the base. The polyline in the frame has to be drawn in that order.
        p[1].y = top;
        p[2].y = top;
        bar->setPointAt(1, p[1]);
        bar->setPointAt(2, p[2]);
        // A bar without height gets no hatch, as its boundary would enclose no area.
        if (top - f > 0.0001) {
            auto* h = new ZcDbHatch();
            h->setLayer(layer.c_str());
            h->setColorIndex(std::uint16_t(colours[std::size_t(*i)]));
            h->setNormal(ZcGeVector3d(0, 0, 1));
            h->setElevation(0.0);
            h->setAssociative(false);
            h->setPattern(ZcDbHatch::kPreDefined, L"SOLID");
            h->setHatchStyle(ZcDbHatch::HatchStyle(2));
            ZcGePoint2dArray loop;
            for (const ZcGePoint2d& q : p)
                loop.append(q);
            // The boundary is closed by repeating its first point. The hatch is not associative,
            // so changing the bar later does not reshape it.
            loop.append(p[0]);
            h->appendLoop(ZcDbHatch::kExternal, loop, ZcGeDoubleArray());
            added.push_back(h);
        }
    });

    // A frame without ticks or labels of its own may lack their layers.
    ZcDbObjectId layerId;
    // A layer that cannot be made here is made by the creators, which report their own failure.
    (void)SiteUtil::createLayer(L"GRAPH0", 7, layerId);
    (void)SiteUtil::createLayer(L"GRAPH1", 7, layerId);
    // Ticks stand at each 5 % strictly between the base line and the top: for d = 30 at 5, 10, 15,
    // 20 and 25. They start at the left edge of the graph area and are one unit long.
    for (int o = 5; o < d; o += 5) {
        auto* tick = new ZcDbLine(ZcGePoint3d(g, yOf(o), 0), ZcGePoint3d(g + 1, yOf(o), 0));
        tick->setLayer(L"GRAPH0");
        added.push_back(tick);
    }
    if (label) {
        // Labels come every 10 % from 0 and stay below the top: d = 30 gives 0, 10 and 20. A frame
        // that had no G1_ text to copy from gets ticks but no labels.
        for (int t = 0; t < d; t += 10) {
            const ZcGePoint3d at(label->x, yOf(t), 0);
            auto* text =
                new ZcDbText(at, hostFormat(L"%d%%", t).c_str(), label->style, label->height, 0.0);
            text->setLayer(L"GRAPH1");
            text->setHorizontalMode(label->horz);
            text->setVerticalMode(label->vert);
            // The alignment modes are set first and decide which point places the text. Baseline
            // text in left, align or fit mode keeps the position given to the constructor; the
            // other modes need the alignment point, without which the label would not land at its
            // tick.
            const bool byPosition =
                label->vert == ZcDb::kTextBase &&
                (label->horz == ZcDb::kTextLeft || label->horz == ZcDb::kTextAlign ||
                 label->horz == ZcDb::kTextFit);
            if (!byPosition)
                text->setAlignmentPoint(at);
            added.push_back(text);
        }
    }
    // Hands over ownership of the hatches, ticks and labels; none of them may be used after this
    // call.
    appendToFrame(reference, added);
}

} // namespace slopecmd
