// ConnectCode.cpp - joining survey points into segments by their codes: all
// codes of a list code by code, runs of consecutive points of one code,
// every point to the next, and the points of one code with the polyline that
// the block series are laid along.
//
// Surveyors record a feature's points in the order they walk it, so the
// list order is the order of joining. Codes are compared without regard to
// letter case everywhere here, so "W" and "w" are one feature and one line.
#include "CSiteWork.h"

#include <memory>
#include <new>
#include <string>

#include "CatchReport.h"
#include "SegmentPrivate.h"
#include "SiteUtil.h"
#include "SourceTag.h"
#include "ZcDbEntities.h"

namespace {

// Whether a point belongs to a code: by its whole code, or, for a point of
// joined codes (attrMultiCode), by one of the parts.
bool hasCode(const SurvPoint& pt, std::wstring_view code)
{
    if ((pt.attrib & attrMultiCode) == 0)
        return qv::text::sameTextNoCase(pt.code, code);
    for (const std::wstring& part : site::codeParts(pt.code))
        if (qv::text::sameTextNoCase(part, code))
            return true;
    return false;
}

bool blankCode(const SurvPoint& pt)
{
    return pt.code[0] == L'\0' || (pt.code[0] == L' ' && pt.code[1] == L'\0');
}

// How a code is joined after the code table: lining (0 = not joined) and
// closing. The entry is found by the code's root: the code itself when it
// starts with a digit, else the code without its trailing digits (W12 ->
// W). A code without entry is joined and not closed.
struct LineRule {
    int lining = 1;
    int closing = 0;
    int color = 7;
};

LineRule lineRule(const CSiteWork& site, std::wstring_view code)
{
    std::wstring_view root = code;
    if (!code.empty() && !(code[0] >= L'0' && code[0] <= L'9'))
        while (!root.empty() && root.back() >= L'0' && root.back() <= L'9')
            root.remove_suffix(1);
    for (const CCodeTemplate& e : site.codeTable)
        if (qv::text::sameTextNoCase(e.code, root))
            return {e.lining, e.closing, e.color};
    return {};
}

// The line layer of a code, "L_" + code, as a name the host accepts.
std::wstring lineLayerOf(std::wstring_view code)
{
    return site::layerNameFor(L"L_" + std::wstring(code));
}

void ensureLayer(const std::wstring& name, int color)
{
    ZcDbObjectId id;
    // A layer that cannot be made here is made by the creators, which report their own failure.
    (void)SiteUtil::createLayer(name.c_str(), color, id, nullptr,
                                zcdbHostApplicationServices()->workingDatabase());
}

// The readable points of a handle list, read once; unreadable entries hold
// ok false and are passed over by every walk.
struct ListedPoint {
    SurvPoint pt;
    bool ok = false;
};

std::vector<ListedPoint> readAll(CSiteWork& site, const std::vector<CString>& handles)
{
    std::vector<ListedPoint> points(handles.size());
    for (std::size_t i = 0; i < handles.size(); ++i)
        points[i].ok = site.getPointData(handles[i], points[i].pt) == 0;
    return points;
}

// The first readable point with a code, where joining starts; points.size()
// when there is none.
std::size_t firstCoded(const std::vector<ListedPoint>& points)
{
    std::size_t first = 0;
    while (first < points.size() && !(points[first].ok && points[first].pt.code[0] != L'\0'))
        ++first;
    return first;
}

// The QUARVELO tag of a code-connection polyline and its offset curves.
bool tagCodeLine(ZcDbEntity* ent, const wchar_t* app, const ZcDbObjectId& layerId)
{
    const host::RbChain tag = qv::tag::buildTag(app, srcCodeLine, nullptr, nullptr);
    return tag && ent->setXData(tag.get()) == Zcad::eOk && ent->setLayer(layerId) == Zcad::eOk;
}

// Appends a free entity to the drawing (closed afterwards); deletes it when
// the drawing refuses it.
void appendOrDelete(ZcDbEntity* ent)
{
    ZcDbObjectId id;
    if (SiteUtil::appendEntity(id, ent, true) != 0)
        delete ent;
}

} // namespace

int CSiteWork::connectAllCode(std::vector<CString>& handles)
{
    try {
        const std::size_t n = handles.size();
        if (n < 2)
            return 0;
        DisplayPause pause;
        ProgressMeterGuard meter;
        meter.start();
        const std::vector<ListedPoint> points = readAll(*this, handles);
        const std::size_t first = firstCoded(points);
        if (first >= n - 1)
            return 0;

        // The codes in the order they are met (the last point of the list
        // adds none), each once whatever its letter case.
        std::vector<std::wstring> codes;
        auto collect = [&](const std::wstring& code) {
            for (const std::wstring& known : codes)
                if (qv::text::sameTextNoCase(known, code))
                    return;
            codes.push_back(code);
            ensureLayer(site::layerNameFor(code), 7);
        };
        const wchar_t* previous = nullptr;
        for (std::size_t k = first; k + 1 < n; ++k) {
            meter.setPercent(static_cast<int>(k * 20 / n));
            if (!points[k].ok)
                continue;
            const SurvPoint& pt = points[k].pt;
            const bool repeat = previous && qv::text::sameTextNoCase(pt.code, previous);
            previous = pt.code;
            if (blankCode(pt) || repeat)
                continue;
            if ((pt.attrib & attrMultiCode) != 0) {
                for (const std::wstring& part : site::codeParts(pt.code))
                    collect(part);
            } else {
                collect(pt.code);
            }
        }

        int made = 0;
        const std::size_t m = codes.size();
        for (std::size_t i = 0; i < m; ++i) {
            meter.setPercent(static_cast<int>(20 + i * 80 / m));
            const std::wstring& code = codes[i];
            const std::wstring layer = lineLayerOf(code);
            ensureLayer(layer, 7);
            const LineRule rule = lineRule(*this, code);
            if (rule.lining == 0)
                continue;
            const SurvPoint* firstPt = nullptr;
            const SurvPoint* prevPt = nullptr;
            int taking = 0;
            for (const ListedPoint& lp : points) {
                const SurvPoint& pt = lp.pt;
                if (!lp.ok || blankCode(pt) || (pt.attrib & (attrNoConnect | attrPurge)) != 0 ||
                    !hasCode(pt, code))
                    continue;
                ++taking;
                if (prevPt == nullptr) {
                    firstPt = prevPt = &pt;
                    continue;
                }
                SurvPoint a = *prevPt, b = pt;
                const int rc = addSegment(a, b, layer.c_str(), false, false);
                prevPt = &pt;
                if (rc == 0) {
                    ++made;
                } else if (rc == Zcad::eOutOfMemory) {
                    site::reportOutOfMemoryStop();
                    break;
                }
            }
            // Two points are already joined by their one segment; closing
            // asks the list first so that no pair gets a second line.
            if (rule.closing == 1 && taking > 2 && firstPt != prevPt) {
                SurvPoint a = *firstPt, b = *prevPt;
                const int rc = addSegment(a, b, layer.c_str(), true, false);
                if (rc == 0) {
                    ++made;
                } else if (rc == Zcad::eOutOfMemory) {
                    site::reportOutOfMemoryStop();
                    return made;
                }
            }
        }
        return made;
    } catch (...) {
        qv::report::caught(L"CSiteWork::connectAllCode");
        return 0;
    }
}

int CSiteWork::connectContCode(std::vector<CString>& handles)
{
    int made = 0;
    try {
        const std::size_t n = handles.size();
        if (n < 2)
            return 0;
        DisplayPause pause;
        ProgressMeterGuard meter;
        meter.start();
        const std::vector<ListedPoint> points = readAll(*this, handles);
        const std::size_t first = firstCoded(points);
        if (first >= n - 1)
            return 0;

        // The current run: its code, its first and its last joined point.
        std::wstring code;
        std::wstring layer;
        const SurvPoint* runFirst = nullptr;
        const SurvPoint* runLast = nullptr;
        int runLength = 0;
        auto startRun = [&](const SurvPoint& pt) {
            code = pt.code;
            layer = lineLayerOf(code);
            ensureLayer(site::layerNameFor(code), 7);
            wchar_t root[33] = {};
            const int entry = getCodeRoot(code.c_str(), root);
            ensureLayer(layer, entry >= 0 && entry < static_cast<int>(codeTable.size())
                                   ? codeTable[std::size_t(entry)].color
                                   : 7);
            runFirst = runLast = &pt;
            runLength = 1;
        };
        // Joins a to b; false when memory ran out (the operation then ends).
        auto join = [&](const SurvPoint& a, const SurvPoint& b, bool checkDup) {
            SurvPoint p = a, q = b;
            const int rc = addSegment(p, q, layer.c_str(), checkDup, false);
            if (rc == 0)
                ++made;
            if (rc == Zcad::eOutOfMemory) {
                site::reportOutOfMemoryStop();
                return false;
            }
            return true;
        };
        // A finished run closes after its own code's entry, first to last,
        // as connectAllCode closes a code; a pair already joined is not
        // joined again.
        auto closeRun = [&]() {
            if (runLength > 2 && lineRule(*this, code).closing == 1)
                return join(*runFirst, *runLast, true);
            return true;
        };

        for (std::size_t k = first; k < n; ++k) {
            if (k > first)
                meter.setProgress(static_cast<long long>(k), static_cast<long long>(n));
            if (!points[k].ok || blankCode(points[k].pt))
                continue;
            const SurvPoint& pt = points[k].pt;
            if (lineRule(*this, pt.code).lining == 0)
                continue;
            const bool sameCode = runFirst != nullptr && qv::text::sameTextNoCase(pt.code, code);
            // A point marked to close its run joins the run's first point.
            if ((pt.attrib & attrCloseRun) != 0 && sameCode && runLength > 1 &&
                !join(*runFirst, pt, true))
                return made;
            // Points left out of connection are skipped: the run goes on
            // from its last joined point.
            if ((pt.attrib & (attrNoConnect | attrPurge)) != 0)
                continue;
            if (sameCode) {
                if (!join(*runLast, pt, false))
                    return made;
                runLast = &pt;
                ++runLength;
            } else {
                if (runFirst != nullptr && !closeRun())
                    return made;
                startRun(pt);
            }
        }
        if (runFirst != nullptr)
            closeRun();
        return made;
    } catch (...) {
        qv::report::caught(L"CSiteWork::connectContCode");
        return made;
    }
}

int CSiteWork::connectAllPoints(std::vector<CString>& handles)
{
    try {
        wchar_t* current = SiteUtil::getCLayer();
        const std::wstring layer = current ? current : L"";
        zcutDelBuffer(current);
        DisplayPause pause;
        ProgressMeterGuard meter;
        meter.start();
        const std::size_t n = handles.size();
        int made = 0;
        for (std::size_t i = 1; i < n; ++i) {
            meter.setProgress(static_cast<long long>(i), static_cast<long long>(n));
            const int rc = addSegment(handles[i - 1], handles[i], layer.c_str(), false, false);
            if (rc == 0)
                ++made;
            if (rc == Zcad::eOutOfMemory) {
                site::reportOutOfMemoryStop();
                break;
            }
            if (zcedUsrBrk())
                break;
        }
        return made;
    } catch (...) {
        qv::report::caught(L"CSiteWork::connectAllPoints");
        return 0;
    }
}

int CSiteWork::connectPointsWithCode(std::vector<CString>& handles, const wchar_t* code,
                                     bool closed, double* offset, std::vector<int>* joined)
{
    if (code == nullptr || code[0] == L'\0')
        return 0;
    int made = 0;
    try {
        DisplayPause pause;
        std::unique_ptr<ZcDbPolyline> polyline;
        if (joined != nullptr)
            polyline.reset(new ZcDbPolyline());
        const std::wstring layer = lineLayerOf(code);
        ZcDbObjectId layerId;
        // A layer that cannot be made here is made by the creators, which report their own failure.
        (void)site::ensureSegmentLayer(*this, layer.c_str(), code, layerId);

        const std::vector<ListedPoint> points = readAll(*this, handles);
        const SurvPoint* firstPt = nullptr;
        const SurvPoint* lastPt = nullptr;
        std::size_t firstIndex = 0;
        int taking = 0;
        for (std::size_t k = 0; k < points.size(); ++k) {
            const SurvPoint& pt = points[k].pt;
            if (!points[k].ok || (pt.attrib & (attrNoConnect | attrPurge)) != 0 ||
                !hasCode(pt, code))
                continue;
            if (lastPt != nullptr) {
                SurvPoint a = *lastPt, b = pt;
                const int rc = addSegment(a, b, layer.c_str(), true, false);
                if (rc == 0)
                    ++made;
                if (rc == Zcad::eOutOfMemory) {
                    site::reportOutOfMemoryStop();
                    return made;
                }
            } else {
                firstPt = &pt;
                firstIndex = k;
            }
            lastPt = &pt;
            ++taking;
            if (joined != nullptr)
                joined->push_back(static_cast<int>(k));
            if (polyline)
                polyline->addVertexAt(polyline->numVerts(), ZcGePoint2d(pt.x, pt.y), 0.0, -1.0,
                                      -1.0);
        }

        if (firstPt != nullptr && firstPt != lastPt) {
            const bool distinct = !qv::text::sameText(firstPt->handle, lastPt->handle);
            if (closed && distinct) {
                SurvPoint a = *lastPt, b = *firstPt;
                const int rc = addSegment(a, b, layer.c_str(), true, false);
                if (rc == 0)
                    ++made;
                if (joined != nullptr)
                    joined->push_back(static_cast<int>(firstIndex));
            } else if (!closed && distinct && taking > 2) {
                // A closing segment of an earlier closed run is taken away,
                // from the drawing and from both lists, so that no break
                // line is left without its line.
                site::removeSegment(*this, lastPt->handle, firstPt->handle);
                site::removeSegment(*this, firstPt->handle, lastPt->handle);
            }
        }

        if (polyline) {
            if (polyline->numVerts() < 2)
                return made;
            polyline->setClosed(closed);
            if (!tagCodeLine(polyline.get(), appName, layerId))
                return made;
            if (offset != nullptr && *offset != 0.0) {
                ZcDbVoidPtrArray curves;
                if (polyline->getOffsetCurves(*offset, curves) == Zcad::eOk)
                    for (void* p : curves) {
                        auto* curve = static_cast<ZcDbCurve*>(p);
                        if (tagCodeLine(curve, appName, layerId))
                            appendOrDelete(curve);
                        else
                            delete curve;
                    }
            }
            appendOrDelete(polyline.release());
        }
        return made;
    } catch (...) {
        qv::report::caught(L"CSiteWork::connectPointsWithCode");
        return made;
    }
}
