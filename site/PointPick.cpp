// PointPick.cpp - finding survey points: the point at a picked position, by
// number, the pick-or-type prompt, the next free point number, point lists
// chosen by code, by the user, whole or for the triangulation, and the
// polygon tests on lightweight polylines.
//
// The commands of both plug-ins and the segment collectors ask for points
// by position; a position only names a point when it lies on it (callers
// snap to nodes), so the pick window merely limits the candidates.
#include "CSiteWork.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>
#include <string>
#include <cwchar>

#include "CatchReport.h"
#include "CIntVarSet.h"
#include "COpenObject.h"
#include "HostFormat.h"
#include "HostRbChain.h"
#include "SegmentPrivate.h"
#include "SiteMessages.h"
#include "SiteUtil.h"
#include "ZcApDocManager.h"
#include "ZcDbEntities.h"

namespace {

// The survey points of the drawing as a selection filter: tagged POINTs.
resbuf* surveyPointFilter(const wchar_t* app)
{
    return zcutBuildList(RTDXF0, L"POINT", 1001, qv::select::filterLiteral(app).c_str(), 0);
}

// Appends a handle to a caller's list; false after the memory message.
bool pushOrStop(std::vector<CString>& out, const CString& handle)
{
    try {
        out.push_back(handle);
    } catch (const std::bad_alloc&) {
        site::reportOutOfMemoryStop();
        return false;
    }
    return true;
}

// Appends the handles of the readable survey points of a selection; the
// number appended. Running out of memory stops with what was appended.
int appendSelected(CSiteWork& site, const HeldSelectionSet& ss, std::vector<CString>& out,
                   bool showProgress)
{
    const long n = ss.length();
    ProgressMeterGuard meter;
    if (showProgress)
        meter.start();
    int added = 0;
    for (long i = 0; i < n; ++i) {
        meter.setProgress(i + 1, n);
        ads_name ent;
        SurvPoint pt;
        if (!ss.entity(i, ent) || site.getPointData(ent, pt) != 0)
            continue;
        if (!pushOrStop(out, CString(pt.handle)))
            break;
        ++added;
    }
    return added;
}

// Appends the listed points whose code equals code (letter case aside);
// the number appended.
int appendByCode(CSiteWork& site, const wchar_t* code, std::vector<CString>& out)
{
    int added = 0;
    for (const CString& handle : site.pointHandles) {
        SurvPoint pt;
        if (site.getPointData(handle, pt) != 0 ||
            !qv::text::sameTextNoCase(pt.code, site::orEmpty(code)))
            continue;
        if (!pushOrStop(out, handle))
            break;
        ++added;
    }
    return added;
}

// Appends the readable listed points the triangulation may take; the size
// of out.
int appendTinPoints(CSiteWork& site, std::vector<CString>& out)
{
    for (const CString& handle : site.pointHandles) {
        SurvPoint pt;
        if (site.getPointData(handle, pt) != 0 || (pt.attrib & (attrNoTin | attrPurge)) != 0)
            continue;
        if (!pushOrStop(out, handle))
            break;
    }
    return static_cast<int>(out.size());
}

// The point list copied into out (earlier contents replaced); its size, or
// 0 after the memory message.
int copyWholeList(CSiteWork& site, std::vector<CString>& out)
{
    try {
        out = site.pointHandles;
    } catch (const std::bad_alloc&) {
        qv::report::noteOutOfMemory();
        MessageBoxW(nullptr, site::kMsgOutOfMemory, site::kCaptionError,
                    MB_OK | MB_ICONERROR | MB_TOPMOST);
        return 0;
    }
    return static_cast<int>(out.size());
}

// A write lock of the current document for the length of a scope.
class DocumentLock {
public:
    DocumentLock() : mDoc(zcDocManagerPtr()->curDocument())
    {
        mLocked = mDoc && zcDocManagerPtr()->lockDocument(mDoc, ZcAp::kWrite) == Zcad::eOk;
    }
    ~DocumentLock()
    {
        if (mLocked)
            zcDocManagerPtr()->unlockDocument(mDoc);
    }
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;

private:
    ZcApDocument* mDoc;
    bool mLocked = false;
};

} // namespace

// ---------------------------------------------------------------------------
// Points at a position.

std::vector<SurvPoint> site::pointsAt(CSiteWork& site, const double pt[3])
{
    std::vector<SurvPoint> found;
    host::RbChain filter(zcutBuildList(RTDXF0, L"POINT", 0));
    if (!filter)
        return found;
    // The pick box in drawing units; never narrower than the tolerance, or a
    // point on the position could fall outside a window of a close-up view.
    double screen[3] = {};
    const int pickBox = SiteUtil::getIntVar(L"PICKBOX");
    const double viewSize = SiteUtil::getRealVar(L"VIEWSIZE");
    double h = 0.0;
    if (pickBox > 0 && viewSize > 0.0 && SiteUtil::getPointVar(L"SCREENSIZE", screen) == 0 &&
        screen[1] > 0.0)
        h = pickBox * viewSize / screen[1];
    h = std::max(h, kPickTolerance);
    const double lo[3] = {pt[0] - h, pt[1] - h, 0.0}, hi[3] = {pt[0] + h, pt[1] + h, 0.0};
    HeldSelectionSet ss;
    if (ss.select(L"C", lo, hi, filter.get()) != RTNORM) {
        const double a[3] = {pt[0] - h, pt[1] + h, 0.0}, b[3] = {pt[0] + h, pt[1] - h, 0.0};
        if (ss.select(L"C", a, b, filter.get()) != RTNORM)
            return found;
    }
    std::vector<double> distances;
    const long n = ss.length();
    for (long i = 0; i < n; ++i) {
        ads_name ent;
        SurvPoint p;
        if (!ss.entity(i, ent) || site.getPointData(ent, p) != 0 ||
            (p.attrib & (attrPurge | attrPurge2)) != 0)
            continue;
        const double d = std::hypot(p.x - pt[0], p.y - pt[1]);
        if (d > kPickTolerance)
            continue;
        found.push_back(p);
        distances.push_back(d);
    }
    std::vector<std::size_t> order(found.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return distances[a] < distances[b]; });
    std::vector<SurvPoint> sorted;
    sorted.reserve(found.size());
    for (std::size_t i : order)
        sorted.push_back(found[i]);
    return sorted;
}

const SurvPoint& site::preferredPoint(const std::vector<SurvPoint>& candidates)
{
    const SurvPoint& nearest = candidates.front();
    for (const SurvPoint& p : candidates) {
        if (std::hypot(p.x - nearest.x, p.y - nearest.y) >= 1e-8)
            continue;
        if ((p.attrib & attrNoTin) == 0)
            return p;
    }
    return nearest;
}

int CSiteWork::pickPoint(const double pt[3], SurvPoint& out)
{
    try {
        const std::vector<SurvPoint> found = site::pointsAt(*this, pt);
        if (found.empty())
            return RTERROR;
        out = found.front();
        return 0;
    } catch (...) {
        qv::report::caught(L"CSiteWork::pickPoint");
        return RTERROR;
    }
}

// ---------------------------------------------------------------------------
// Points by number.

int CSiteWork::getPtByEigen(const wchar_t* pointNo, std::vector<CString>& handles, SurvPoint& out)
{
    const wchar_t* wanted = site::orEmpty(pointNo);
    for (const CString& handle : handles) {
        SurvPoint pt;
        if (getPointData(handle, pt) == 0 && qv::text::sameTextNoCase(pt.pointNo, wanted)) {
            out = pt;
            return 0;
        }
    }
    return RTERROR;
}

int CSiteWork::selectPoint(const double* basePt, const wchar_t* prompt, SurvPoint& out)
{
    try {
        DocumentLock lock;
        CIntVarSet snap(L"OSMODE", 8);
        for (;;) {
            zcedInitGet(RSG_OTHER, nullptr);
            ads_point picked = {0.0, 0.0, 0.0};
            const int rc = zcedGetPoint(basePt, site::orEmpty(prompt), picked);
            if (rc == RTNORM) {
                if (pickPoint(picked, out) == 0)
                    return 0;
                continue;
            }
            if (rc == RTKWORD) {
                wchar_t typed[64] = {};
                if (zcedGetInput(typed) != RTNORM)
                    continue;
                if (getPtByEigen(typed, pointHandles, out) == 0)
                    return 0;
                // Said as the prompt's refusal: a script whose point number
                // names no point has gone astray.
                hostRefuseAnswer(hostFormat(site::kMsgNoSuchNumber, typed).c_str());
                continue;
            }
            if (rc == RTNONE || rc == RTCAN)
                return RTCAN;
            return RTERROR;
        }
    } catch (...) {
        qv::report::caught(L"CSiteWork::selectPoint");
        return RTERROR;
    }
}

void CSiteWork::NextEigen(const wchar_t* pointNo, wchar_t* out)
{
    const std::wstring_view number = site::orEmpty(pointNo);
    std::size_t digitsAt = number.size();
    while (digitsAt > 0 && number[digitsAt - 1] >= L'0' && number[digitsAt - 1] <= L'9')
        --digitsAt;
    const std::wstring prefix(number.substr(0, digitsAt));
    unsigned long long n = 0;
    // A point number holds at most 15 characters; longer runs of digits
    // (not a number this list can hold) stop growing instead of overflowing.
    for (std::size_t i = digitsAt; i < number.size() && n < 100000000000000000ULL; ++i)
        n = n * 10 + static_cast<unsigned long long>(number[i] - L'0');

    // The numbers taken, read once; a candidate is tested in the form that
    // is handed out (cut to 15 characters), so the answer is always free.
    std::vector<std::wstring> taken;
    for (const CString& handle : pointHandles) {
        SurvPoint pt;
        if (getPointData(handle, pt) == 0)
            taken.emplace_back(pt.pointNo);
    }
    auto isFree = [&](const std::wstring& candidate) {
        for (const std::wstring& known : taken)
            if (qv::text::sameTextNoCase(known, candidate))
                return false;
        return true;
    };
    // The cut candidates (prefix + number cut to 15 characters) are tried
    // in increasing order, each once: a taken cut form moves on to the next
    // leading digits of the number. When every cut form is taken the prefix
    // gives way to the whole number instead, which always ends.
    std::wstring candidate;
    std::set<std::wstring> tried;
    for (++n;;) {
        const std::wstring digits = std::to_wstring(n);
        candidate = (prefix + digits).substr(0, 15);
        if (isFree(candidate))
            break;
        if (!tried.insert(candidate).second || prefix.size() >= 15)
            break;
        const std::size_t room = 15 - prefix.size();
        if (digits.size() <= room) {
            ++n;
            continue;
        }
        unsigned long long scale = 1;
        for (std::size_t k = room; k < digits.size(); ++k)
            scale *= 10;
        n = (n / scale + 1) * scale;
    }
    while (!isFree(candidate)) {
        const std::wstring digits = std::to_wstring(n++);
        const std::size_t room = digits.size() < 15 ? 15 - digits.size() : 0;
        candidate = prefix.substr(0, std::min(prefix.size(), room)) + digits.substr(0, 15);
    }
    if (out != nullptr) {
        std::wmemcpy(out, candidate.c_str(), candidate.size());
        out[candidate.size()] = L'\0';
    }
}

// ---------------------------------------------------------------------------
// Polygons.

bool CSiteWork::IsPtInPolygon(ZcDbPolyline* polyline, double x, double y, double tol)
{
    if (polyline == nullptr)
        return false;
    ZcGePoint3d closest;
    if (polyline->getClosestPointTo(ZcGePoint3d(x, y, 0.0), closest, false) == Zcad::eOk &&
        std::hypot(closest.x - x, closest.y - y) <= tol)
        return true;
    const unsigned n = polyline->numVerts();
    if (n == 0)
        return false;
    // Winding number over the chords between the vertices (bulges are not
    // followed), the ring closed whether the polyline is or not.
    int winding = 0;
    ZcGePoint3d prev;
    polyline->getPointAt(n - 1, prev);
    for (unsigned i = 0; i < n; ++i) {
        ZcGePoint3d cur;
        polyline->getPointAt(i, cur);
        const int turn = SiteUtil::CCW(prev.x, prev.y, cur.x, cur.y, x, y);
        if (prev.y <= y && y < cur.y && turn > 0)
            ++winding;
        else if (cur.y <= y && y < prev.y && turn < 0)
            --winding;
        prev = cur;
    }
    return winding != 0;
}

bool CSiteWork::isPolygonConvex(ZcDbObjectId polyline, bool& positiveTurns)
{
    std::vector<TPolyVertex> v;
    if (SiteUtil::getPolyVertices(polyline, v) != 0)
        return false;
    const std::size_t n = v.size();
    if (n <= 2)
        return false;
    bool positive = false, negative = false;
    for (std::size_t i = 0; i < n; ++i) {
        const TPolyVertex& a = v[(i + n - 2) % n];
        const TPolyVertex& b = v[(i + n - 1) % n];
        const TPolyVertex& c = v[i];
        const double area = SiteUtil::triArea(a.x, a.y, b.x, b.y, c.x, c.y);
        if (area > 0.0)
            positive = true;
        else if (area < 0.0)
            negative = true;
        if (positive && negative)
            return false;
    }
    if (!positive && !negative)
        return false;
    positiveTurns = positive;
    return true;
}

int CSiteWork::selectPtsInPoly(ZcDbObjectId polyline, int mode, std::vector<SurvPoint>& in,
                               std::vector<SurvPoint>& out, double tol)
{
    try {
        COpenObject open(polyline, ZcDb::kForRead);
        ZcDbPolyline* pl = open.as<ZcDbPolyline>();
        if (pl == nullptr || !pl->isClosed())
            return RTERROR;
        ProgressMeterGuard meter;
        meter.start();
        const std::size_t n = in.size();
        for (std::size_t i = 0; i < n; ++i) {
            meter.setProgress(static_cast<long long>(i + 1), static_cast<long long>(n));
            const SurvPoint& p = in[i];
            bool take = false;
            if (mode == 0) {
                ZcGePoint3d closest;
                take = pl->getClosestPointTo(ZcGePoint3d(p.x, p.y, p.z), closest, false) ==
                           Zcad::eOk &&
                       std::hypot(closest.x - p.x, closest.y - p.y) <= tol;
            } else if (mode == 1) {
                take = IsPtInPolygon(pl, p.x, p.y, tol);
            } else if (mode == -1) {
                take = !IsPtInPolygon(pl, p.x, p.y, tol);
            }
            if (take)
                out.push_back(p);
        }
        return 0;
    } catch (...) {
        qv::report::caught(L"CSiteWork::selectPtsInPoly");
        return RTERROR;
    }
}

// ---------------------------------------------------------------------------
// Point lists.

int CSiteWork::selectSurvPoints(std::vector<CString>& out)
{
    try {
        host::RbChain filter(surveyPointFilter(appName));
        HeldSelectionSet ss;
        if (!filter || ss.select(nullptr, nullptr, nullptr, filter.get()) != RTNORM)
            return 0;
        return appendSelected(*this, ss, out, true);
    } catch (...) {
        qv::report::caught(L"CSiteWork::selectSurvPoints");
        return 0;
    }
}

int CSiteWork::selectSurvPointsEx(std::vector<CString>& out, int kind, const wchar_t* code)
{
    try {
        switch (kind) {
        case 0: {
            if (pointHandles.empty())
                extractSurvPoints();
            CIntVarSet snap(L"OSMODE", 8);
            return appendByCode(*this, code, out);
        }
        case 1: {
            host::RbChain filter(surveyPointFilter(appName));
            HeldSelectionSet ss;
            const int rc = ss.select(L":S", nullptr, nullptr, filter.get());
            if (rc == RTCAN)
                return RTCAN;
            if (rc != RTNORM)
                return 0;
            return appendSelected(*this, ss, out, false);
        }
        case 2:
            return copyWholeList(*this, out);
        case 3:
            return appendTinPoints(*this, out);
        default:
            return 0;
        }
    } catch (...) {
        qv::report::caught(L"CSiteWork::selectSurvPointsEx");
        return 0;
    }
}

int CSiteWork::selectSurvPointsEx(std::vector<CString>& out)
{
    try {
        wchar_t option[16] = {};
        for (;;) {
            zcedInitGet(RSG_NONULL, L"C G A T");
            const int rc = zcedGetKword(site::kPickModePrompt, option);
            if (rc == RTCAN)
                return 0;
            if (rc == RTNORM)
                break;
            hostRefuseAnswer(site::kMsgBadOption);
        }
        const wchar_t choice =
            option[0] >= L'a' && option[0] <= L'z' ? wchar_t(option[0] - L'a' + L'A') : option[0];
        if (choice == L'G') {
            host::RbChain filter(surveyPointFilter(appName));
            HeldSelectionSet ss;
            if (ss.select(nullptr, nullptr, nullptr, filter.get()) != RTNORM)
                return 0;
            return appendSelected(*this, ss, out, false);
        }
        if (choice == L'A')
            return copyWholeList(*this, out);
        if (choice == L'T')
            return appendTinPoints(*this, out);
        if (choice != L'C')
            return 0;

        if (pointHandles.empty())
            extractSurvPoints();
        CIntVarSet snap(L"OSMODE", 8);
        int total = 0;
        for (;;) {
            zcedInitGet(RSG_OTHER, nullptr);
            ads_point picked = {0.0, 0.0, 0.0};
            const int rc = zcedGetPoint(nullptr, site::kPickReferencePrompt, picked);
            std::wstring code;
            if (rc == RTNORM) {
                SurvPoint pt;
                if (pickPoint(picked, pt) != 0)
                    continue;
                code = pt.code;
            } else if (rc == RTKWORD) {
                wchar_t typed[64] = {};
                if (zcedGetInput(typed) != RTNORM)
                    continue;
                code = typed;
            } else if (rc == RTNONE || rc == RTCAN) {
                return total;
            } else {
                continue;
            }
            if (code.empty()) {
                if (MessageBoxW(nullptr, site::kAskAllUncoded, site::kCaptionUncoded,
                                MB_YESNO | MB_TOPMOST) != IDYES)
                    continue;
            } else {
                zcutPrintf(site::kMsgCodeChosen, code.c_str());
            }
            total += appendByCode(*this, code.c_str(), out);
        }
    } catch (...) {
        qv::report::caught(L"CSiteWork::selectSurvPointsEx");
        return 0;
    }
}
