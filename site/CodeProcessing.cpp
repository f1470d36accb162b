// CodeProcessing.cpp - turning the feature-code table into drawing content
// for a list of survey points: a symbol and the elevation at each point,
// the lines that join the points of a code, and the symbols repeated along
// such a line or laid as a band beside it (block series).
//
// Symbols come from the drawing's block table when it defines them, else
// from the symbol drawings of the symbol folder, which are read into the
// drawing at their first use. The sizes along the line are measured on the
// symbol itself, so that the table gives spacings in drawing units whatever
// the symbol's own size.
#include "CSiteWork.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "CIntVarSet.h"
#include "COpenObject.h"
#include "CatchReport.h"
#include "CodePrivate.h"
#include "HostDxf.h"
#include "HostPath.h"
#include "HostRbChain.h"
#include "HostText.h"
#include "SiteUtil.h"
#include "SourceTag.h"
#include "SurvAdjust.h"
#include "TrigoAngle.h"
#include "ZcDbEntities.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The entry of a code that the table does not know: its elevation is
// written, nothing else.
CCodeTemplate unregisteredEntry()
{
    CCodeTemplate entry;
    entry.eleMark = 1;
    entry.scaleX = 1.0;
    entry.scaleY = 1.0;
    entry.color = 7;
    return entry;
}

bool seriesEntry(const CCodeTemplate& entry)
{
    return entry.interval > 0.0 || entry.lineOffset != 0.0;
}

// The rotation of the table (packed degrees) in radians.
double tableRotation(double rotate)
{
    return DMSToDEG(rotate) * kPi / 180.0;
}

// A rotation in degrees brought into (0, 360] from above and [0, 360) from
// below, as 360 taken away or added until it fits would give, but in one
// step, so that no value keeps the loop going.
double normalisedDegrees(double degrees)
{
    if (degrees > 360.0) {
        const double r = std::fmod(degrees, 360.0);
        return r == 0.0 ? 360.0 : r;
    }
    if (degrees < 0.0) {
        const double r = std::fmod(degrees, 360.0);
        // -0.0 becomes 0.0, as the repeated addition would give.
        return r < 0.0 ? r + 360.0 : r + 0.0;
    }
    return degrees;
}

} // namespace

// ---------------------------------------------------------------------------
// Shared helpers.

std::wstring site::symbolPath(const CSiteWork& site, const wchar_t* block)
{
    return std::wstring(site.symbolDir) + orEmpty(block) + L".dwg";
}

bool site::symbolFileOpens(const std::wstring& path)
{
    std::FILE* f = hostOpenFile(host::drawingPath(path), "rb");
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

int site::insertSymbol(const CSiteWork& site, const wchar_t* block, const double pt[3],
                       const wchar_t* layer, const double scale[3], CadSrc src, const wchar_t* link,
                       double rotation, ZcDbObjectId* newId)
{
    if (block == nullptr || block[0] == L'\0')
        return RTERROR;
    if (SiteUtil::isTableObject(L"BLOCK", block))
        return SiteUtil::createInsert(block, pt, layer, scale, src, link, rotation, site.appName,
                                      nullptr, newId);
    CIntVarSet units(L"INSUNITS", kSymbolInsUnits);
    return SiteUtil::externSymbol(symbolPath(site, block).c_str(), pt, layer, scale, src, link,
                                  rotation, site.appName, nullptr, newId);
}

void site::ensureLayer(const wchar_t* name, int color, const wchar_t* linetype)
{
    if (name == nullptr || name[0] == L'\0')
        return;
    ZcDbObjectId id;
    (void)SiteUtil::createLayer(name, color, id,
                                linetype != nullptr && linetype[0] != L'\0' ? linetype : nullptr,
                                zcdbHostApplicationServices()->workingDatabase());
}

std::wstring site::pointLinkOf(const ZcDbObject* obj)
{
    std::wstring link;
    // Every application's strings, through the one walk over tags.
    qv::tag::visitTagStrings(obj, L"*", [&](std::string_view entry) {
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos || !qv::text::sameTextNoCase(entry.substr(0, eq), "POINT"))
            return true;
        const std::string_view value = entry.substr(eq + 1);
        link = hostUtf8ToWideLossy(value.substr(0, value.find('\n')));
        return false;
    });
    return link;
}

bool site::selectPointMarks(const wchar_t* app, HeldSelectionSet& set)
{
    // The application is a name of the drawing, not a pattern.
    host::RbChain filter(zcutBuildList(-4, L"<OR", RTDXF0, L"TEXT", RTDXF0, L"INSERT", -4, L"OR>",
                                       1001, qv::select::filterLiteral(app).c_str(), 0));
    return filter && set.select(L"X", nullptr, nullptr, filter.get()) == RTNORM;
}

void site::placeSeriesSymbols(CSiteWork& site, const std::vector<CString>& handles,
                              const std::vector<int>& joined, CCodeTemplate& entry,
                              const wchar_t* layer)
{
    for (std::size_t i = 0; i + 1 < joined.size(); ++i) {
        SurvPoint a, b;
        if (site.getPointData(handles[std::size_t(joined[i])], a) != 0 ||
            site.getPointData(handles[std::size_t(joined[i + 1])], b) != 0)
            continue;
        const double p1[3] = {a.x, a.y, a.z}, p2[3] = {b.x, b.y, b.z};
        // A leg whose symbol cannot be measured gets none; the other legs
        // still get theirs.
        (void)site.createInsertSeries(p1, p2, entry, layer, srcSymbol);
    }
}

// ---------------------------------------------------------------------------
// The members.

int CSiteWork::processCodeTemplate(std::vector<CString>& handles)
{
    try {
        const double textHeight = SiteUtil::getRealVar(L"TEXTSIZE");
        ProgressMeterGuard meter;
        meter.start();
        DisplayPause pause;
        if (handles.empty())
            return 0;

        // Symbols and elevations at the points, and the codes met.
        std::vector<std::wstring> codes;
        const std::size_t n = handles.size();
        for (std::size_t i = 0; i < n; ++i) {
            meter.setProgress(static_cast<long long>(i + 1), static_cast<long long>(n));
            SurvPoint pt;
            if (getPointData(handles[i], pt) != 0 || pt.code[0] == L'\0' ||
                (pt.attrib & attrMultiCode) != 0)
                continue;
            wchar_t root[33] = {};
            const int index = getCodeRoot(pt.code, root);
            const CCodeTemplate entry =
                index >= 0 ? codeTable[std::size_t(index)] : unregisteredEntry();
            (void)codeProcessAPt(pt, entry, textHeight);
            bool known = false;
            for (const std::wstring& c : codes)
                known = known || qv::text::sameTextNoCase(c, pt.code);
            if (!known)
                codes.emplace_back(pt.code);
        }

        // Lines and series, code by code.
        meter.start();
        for (std::size_t c = 0; c < codes.size(); ++c) {
            meter.setProgress(static_cast<long long>(c + 1), static_cast<long long>(codes.size()));
            const wchar_t* code = codes[c].c_str();
            wchar_t root[33] = {};
            const int index = getCodeRoot(code, root);
            if (index < 0) {
                connectPointsWithCode(handles, code, false, nullptr, nullptr);
                zcutPrintf(site::kMsgCodeNotRegistered, root);
                continue;
            }
            CCodeTemplate& entry = codeTable[std::size_t(index)];
            if (entry.lining == 0)
                continue;
            double offset = entry.lineOffset;
            const bool closed = entry.closing != 0;
            if (!seriesEntry(entry)) {
                connectPointsWithCode(handles, code, closed, &offset, nullptr);
                continue;
            }
            site::NewEntities since;
            std::vector<int> joined;
            connectPointsWithCode(handles, code, closed, &offset, &joined);
            if (joined.size() < 2)
                continue;
            const std::wstring name = std::wstring(site::kSeriesPrefix) + code;
            const std::wstring layer = site::seriesLayerOf(name);
            site::ensureLayer(layer.c_str(), entry.color, entry.linetype);
            site::placeSeriesSymbols(*this, handles, joined, entry, layer.c_str());
            const std::vector<ZcDbObjectId> made = since.made();
            if (made.empty())
                continue;
            std::vector<std::wstring> joinedHandles;
            for (int k : joined)
                joinedHandles.push_back(handles[std::size_t(k)].str());
            const std::wstring group = site::freeSeriesName(*this, name);
            // A series whose group cannot be written keeps its entities; the
            // other codes are still processed.
            (void)site::writeSeriesGroup(*this, group, entry, code, joinedHandles, made,
                                         site::seriesLayerOf(group).c_str(), false);
        }
        return 1;
    } catch (...) {
        qv::report::caught(L"CSiteWork::processCodeTemplate");
        return RTERROR;
    }
}

int CSiteWork::codeProcessAPt(SurvPoint point, CCodeTemplate entry, double textHeight)
{
    try {
        site::ensureLayer(layerSymbol, 7);
        const double at[3] = {point.x, point.y, point.z};
        // A block the drawing already defines is placed also when its
        // drawing is not in the symbol folder (any more).
        const bool defined =
            entry.symbol[0] != L'\0' && SiteUtil::isTableObject(L"BLOCK", entry.symbol) != 0;
        const int result =
            defined || site::symbolFileOpens(site::symbolPath(*this, entry.symbol)) ? 0 : -1;
        if (result == 0 && !seriesEntry(entry)) {
            const double scale[3] = {entry.scaleX, entry.scaleY, 1.0};
            // A symbol that cannot be placed is not reported further.
            (void)site::insertSymbol(*this, entry.symbol, at, layerSymbol, scale, srcSymbol,
                                     point.handle, tableRotation(entry.rotate), nullptr);
        }
        if (entry.eleMark == 1) {
            site::ensureLayer(layerElevMark, 7);
            const std::wstring text = SiteUtil::nFormat(point.z, 2);
            (void)SiteUtil::createDPText(at, text.c_str(), textHeight, 0.0, layerElevMark, nullptr,
                                         256, srcAnnotElevMark, point.handle, appName);
        }
        return result;
    } catch (...) {
        qv::report::caught(L"CSiteWork::codeProcessAPt");
        return -1;
    }
}

int CSiteWork::createInsertSeries(const double p1[3], const double p2[3], CCodeTemplate& entry,
                                  const wchar_t* layer, CadSrc /*source*/)
{
    try {
        if (entry.lineOffset != 0.0 && !(entry.symbolWidth > 0.0))
            return RTERROR;
        double unit[3], lo[3], hi[3], base[3];
        if (getBlockInfo(entry.symbol, unit, 0.0, lo, hi, base) != 0)
            return RTERROR;
        wchar_t root[33] = {};
        const int index = getCodeRoot(entry.code, root);
        site::ensureLayer(layer, index >= 0 ? codeTable[std::size_t(index)].color : 7);

        const double length = Dist2(p1[0], p1[1], p2[0], p2[1]);
        const double theta = std::atan2(p2[1] - p1[1], p2[0] - p1[0]);
        const double ux = std::cos(theta), uy = std::sin(theta);

        if (entry.lineOffset == 0.0) {
            // On the line: the first symbol's base lies one symbol length
            // from the first point, then every interval, while the whole
            // symbol stays on the leg.
            const double ahead = std::fabs((hi[0] - base[0]) * entry.scaleX);
            const double behind = std::fabs((base[0] - lo[0]) * entry.scaleX);
            const double scale[3] = {entry.scaleX, entry.scaleY, 1.0};
            const double rotation = tableRotation(entry.rotate) + theta;
            for (double s = ahead + behind; s + ahead <= length;) {
                const double at[3] = {p1[0] + s * ux, p1[1] + s * uy, 0.0};
                (void)site::insertSymbol(*this, entry.symbol, at, layer, scale, srcSymbol, nullptr,
                                         rotation, nullptr);
                // An interval that does not move on (0 or less, or too small
                // to change the position) places no further symbol.
                const double next = s + entry.interval;
                if (!(next > s))
                    break;
                s = next;
            }
            return 0;
        }

        // In a band beside the line: each symbol's box is stretched over
        // symbolWidth along the line and |lineOffset| across it.
        const double width = hi[0] - lo[0], height = hi[1] - lo[1];
        // A symbol without extent across or along cannot be stretched.
        if (!(width > 0.0) || !(height > 0.0))
            return RTERROR;
        const double scale[3] = {entry.symbolWidth / width, std::fabs(entry.lineOffset) / height,
                                 1.0};
        double rotation = tableRotation(entry.rotate) + theta;
        entry.rotate = normalisedDegrees(entry.rotate);
        if ((entry.lineOffset > 0.0 && entry.rotate < 180.0) ||
            (entry.lineOffset < 0.0 && entry.rotate >= 180.0))
            rotation += kPi;
        const double nx = std::cos(theta + kPi / 2.0), ny = std::sin(theta + kPi / 2.0);
        const double across = entry.lineOffset;
        const double boxX[4] = {lo[0], hi[0], hi[0], lo[0]};
        const double boxY[4] = {lo[1], lo[1], hi[1], hi[1]};
        for (double s = std::fabs(entry.lineOffset), e = s + entry.symbolWidth; e <= length;) {
            const double sx = p1[0] + s * ux, sy = p1[1] + s * uy;
            const double ex = p1[0] + e * ux, ey = p1[1] + e * uy;
            const double toX[4] = {sx, ex, ex - across * nx, sx - across * nx};
            const double toY[4] = {sy, ey, ey - across * ny, sy - across * ny};
            double map[6];
            double x = 0.0, y = 0.0;
            if (Affine2D(4, boxX, boxY, toX, toY, map) == 1 &&
                Affine2DTrans(map, base[0], base[1], x, y) == 1) {
                const double at[3] = {x, y, 0.0};
                (void)site::insertSymbol(*this, entry.symbol, at, layer, scale, srcSymbol, nullptr,
                                         rotation, nullptr);
            }
            const double next = s + entry.interval + entry.symbolWidth;
            if (!(next > s))
                break;
            s = next;
            e = s + entry.symbolWidth;
        }
        return 0;
    } catch (...) {
        qv::report::caught(L"CSiteWork::createInsertSeries");
        return RTERROR;
    }
}

int CSiteWork::getBlockInfo(const wchar_t* block, double scale[3], double rotation, double min[3],
                            double max[3], double base[3])
{
    try {
        const double origin[3] = {0.0, 0.0, 0.0}, unit[3] = {1.0, 1.0, 1.0};
        ZcDbObjectId id;
        if (site::insertSymbol(*this, block, origin, L"0", unit, srcNone, nullptr, rotation, &id) !=
            0)
            return RTERROR;
        int result = RTERROR;
        COpenObject open(id, ZcDb::kForWrite);
        if (const ZcDbBlockReference* ref = open.as<ZcDbBlockReference>()) {
            ZcDbExtents extents;
            if (ref->geomExtentsBestFit(extents) == Zcad::eOk && !extents.isEmpty()) {
                const ZcGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
                const ZcGePoint3d at = ref->position();
                const ZcGeScale3d s = ref->scaleFactors();
                min[0] = lo.x, min[1] = lo.y, min[2] = lo.z;
                max[0] = hi.x, max[1] = hi.y, max[2] = hi.z;
                base[0] = at.x, base[1] = at.y, base[2] = at.z;
                scale[0] = s.sx, scale[1] = s.sy, scale[2] = s.sz;
                result = 0;
            }
        }
        // The measuring insert never stays.
        if (open.isOpen())
            open.pObj->erase();
        else
            (void)SiteUtil::deleteEntity(id);
        return result;
    } catch (...) {
        qv::report::caught(L"CSiteWork::getBlockInfo");
        return RTERROR;
    }
}
