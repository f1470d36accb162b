// DtmPointFiles.cpp - the terrain points themselves: a plain point file
// read straight into the model (openNez), the thinning of a point set to
// the points that describe its surface within a vertical tolerance
// (reduceDTMPoints), and the survey points erased where the model is flat
// around them (sievePtsByEle).
//
// A line of a point file means what it means in an imported NEZ file: one
// that gives no point is reported and passed over. A file that cannot be
// read to its end is refused whole, and so is a file of UTF-16 text or a
// log, which no line of would give a true point.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "CDtm.h"
#include "CSiteWork.h"
#include "CatchReport.h"
#include "DtmPointFile.h"
#include "DtmPrivate.h"
#include "HostPath.h"
#include "HostWindow.h"
#include "SiteUtil.h"
#include "Trigo2W.h"
#include "ZcDb.h"
#include "ZcEd.h"

namespace dtm {

// ---- Reading ----------------------------------------------------------------

PointFileScan::Opened PointFileScan::open(const wchar_t* path)
{
    // The names of the points are not kept: whether the text is UTF-8 does
    // not matter, and the file is read once.
    if (path == nullptr || *path == L'\0' ||
        !mLines.open(path, kPointLineBytes, site::PointFileLines::Hold::Blocks, false))
        return Opened::CannotOpen;
    if (const std::wstring refusal = site::utf16Message(mLines.encoding()); !refusal.empty()) {
        zcutPrintf(L"%s", refusal.c_str());
        return Opened::Refused;
    }
    const site::NezLayoutVote vote = site::voteNezLayout(mLines);
    if (vote.isLog()) {
        zcutPrintf(L"%s", site::notAListMessage(vote).c_str());
        return Opened::Refused;
    }
    mShape = vote.shape();
    return Opened::Yes;
}

PointFileScan::Step PointFileScan::next(double nez[3])
{
    std::string_view line;
    site::NezLine<char> parts;
    for (;;) {
        switch (mLines.next(line)) {
        case site::PointFileLines::Status::End:
            if (mLines.endMarkLine() > 0 && !mEndMarkTold) {
                mEndMarkTold = true;
                zcutPrintf(site::kMsgTextAfterEndMark, mLines.endMarkLine());
            }
            return Step::End;
        case site::PointFileLines::Status::Failed:
            zcutPrintf(site::kMsgReadFailed, mLines.lineNumber());
            return Step::Failed;
        case site::PointFileLines::Status::LongLine:
            mReports.report(mLines.lineNumber(),
                            hostFormat(site::kMsgLongLineDropped, mLines.lineNumber(),
                                       static_cast<int>(kPointLineBytes)));
            continue;
        case site::PointFileLines::Status::Line:
            break;
        }
        const site::NezLineKind kind = site::readNezLine(line, mShape, parts);
        switch (kind) {
        case site::NezLineKind::Comment:
        case site::NezLineKind::Blank:
            continue;
        case site::NezLineKind::DecimalComma:
            mDecimalCommas.note(mLines.lineNumber(), parts);
            continue;
        case site::NezLineKind::NoElevation:
            mDoubts.note(mLines.lineNumber(), parts.doubtful, parts.bothWays);
            [[fallthrough]];
        case site::NezLineKind::Header:
        case site::NezLineKind::NoCoordinates:
            mReports.report(mLines.lineNumber(),
                            site::noPointMessage(mLines.lineNumber(), kind, parts));
            continue;
        case site::NezLineKind::Point:
            mDoubts.note(mLines.lineNumber(), parts.doubtful, parts.bothWays);
            if (parts.furtherRecord)
                mFurtherRecords.report(mLines.lineNumber(),
                                       hostFormat(site::kMsgFurtherRecord, mLines.lineNumber()));
            if (mCut.possiblyCut(parts, mLines.lineEnded()))
                zcutPrintf(site::kMsgPossiblyCut, mLines.lineNumber());
            // A header that names the coordinates easting first is followed.
            nez[0] = eastFirst() ? parts.second : parts.first;
            nez[1] = eastFirst() ? parts.first : parts.second;
            nez[2] = parts.elevation;
            return Step::Point;
        }
    }
}

void PointFileScan::finish() const
{
    mReports.finish();
    mFurtherRecords.finish();
    if (const std::wstring message = mDecimalCommas.message(); !message.empty())
        zcutPrintf(L"%s", message.c_str());
    if (const std::wstring doubt = mDoubts.message(mShape.layout, mShape.settled); !doubt.empty())
        zcutPrintf(L"%s", doubt.c_str());
}

// ---- The thinning --------------------------------------------------------------

namespace {

struct Corner {
    double x, y, z;
};

// One triangle step of the thinning, waiting on the work stack with the
// points found inside it when its parent was split (all points for the
// four first steps, which test every point themselves).
struct Step {
    Corner t0, t1, t2;
    std::vector<int> inside;
    bool allPoints = false;
};

// The thinning over points read through at(i) (x, y, z). The steps run in
// the order of the recursive description: a step that splits its triangle
// at a point finishes the first part, with all of its own parts, before the
// second part begins; the work stack only keeps the order without the depth
// of the machine's stack.
template <class At> void thin(const At& at, int n, double tolerance, int keep[], int& kept)
{
    kept = 0;
    if (n <= 0 || !keep)
        return;
    std::fill(keep, keep + n, 0);
    // A point with a coordinate that is NaN or infinite describes no surface:
    // it is dropped, and it neither spans the box nor is the apex (a NaN
    // apex would compare false against every point and leave all of them
    // undecided).
    long long dropped = 0;
    int apex = -1;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0;
    for (int i = 0; i < n; ++i) {
        const Corner p = at(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            keep[i] = -1;
            ++dropped;
            continue;
        }
        if (apex < 0) {
            xmin = xmax = p.x;
            ymin = ymax = p.y;
            zmin = p.z;
            apex = i;
            continue;
        }
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
        zmin = std::min(zmin, p.z);
        if (p.z > at(apex).z)
            apex = i;
    }
    if (apex < 0)
        return;
    keep[apex] = 1;
    kept = 1;

    ProgressMeterGuard meter;
    meter.start();
    const double zb = zmin - 2.0 * tolerance;
    const Corner a{xmin, ymin, zb}, b{xmax, ymin, zb}, c{xmax, ymax, zb}, d{xmin, ymax, zb};
    const Corner p = at(apex);
    std::vector<Step> stack;
    for (const auto& [u, v] :
         {std::pair{d, a}, std::pair{c, d}, std::pair{b, c}, std::pair{a, b}}) {
        Step s;
        s.t0 = u;
        s.t1 = v;
        s.t2 = p;
        s.allPoints = true;
        stack.push_back(std::move(s));
    }

    std::vector<int> mine;
    while (!stack.empty()) {
        Step s = std::move(stack.back());
        stack.pop_back();
        const Corner t0 = s.t0, t1 = s.t1, t2 = s.t2;
        if (TriArea2(t0.x, t0.y, t1.x, t1.y, t2.x, t2.y) == 0.0)
            continue;
        const double det = (t0.x - t2.x) * (t1.y - t2.y) - (t0.y - t2.y) * (t1.x - t2.x);
        mine.clear();
        int best = -1;
        double bestError = 0.0;
        auto examine = [&](int i) {
            const Corner q = at(i);
            double w0 = 0.0, w1 = 0.0;
            if (det != 0.0) {
                w0 = ((q.x - t2.x) * (t1.y - t2.y) - (q.y - t2.y) * (t1.x - t2.x)) / det;
                w1 = ((q.y - t2.y) * (t0.x - t2.x) - (q.x - t2.x) * (t0.y - t2.y)) / det;
            }
            const double plane = t2.z + w0 * (t0.z - t2.z) + w1 * (t1.z - t2.z);
            const double error = std::fabs(q.z - plane);
            mine.push_back(i);
            if (best < 0 || error > bestError) {
                best = i;
                bestError = error;
            }
        };
        if (s.allPoints) {
            for (int i = 0; i < n; ++i) {
                if (keep[i] != 0)
                    continue;
                const Corner q = at(i);
                if (TriArea2(t0.x, t0.y, t1.x, t1.y, q.x, q.y) >= 0.0 &&
                    TriArea2(t1.x, t1.y, t2.x, t2.y, q.x, q.y) >= 0.0 &&
                    TriArea2(t2.x, t2.y, t0.x, t0.y, q.x, q.y) >= 0.0)
                    examine(i);
            }
        } else {
            for (const int i : s.inside)
                if (keep[i] == 0)
                    examine(i);
        }
        std::vector<int>().swap(s.inside);

        if (best >= 0 && bestError > tolerance) {
            keep[best] = 1;
            ++kept;
            // The three parts (t0, t1, q), (t1, t2, q), (t2, t0, q) and the
            // points inside each, sides included; every point lies inside
            // this triangle, so only the sides through q are left to test.
            // The orientation's sign is exact, so reversing two corners
            // reverses it.
            const Corner q = at(best);
            Step parts[3];
            const Corner corners[3][3] = {{t0, t1, q}, {t1, t2, q}, {t2, t0, q}};
            bool flat[3];
            for (int k = 0; k < 3; ++k) {
                parts[k].t0 = corners[k][0];
                parts[k].t1 = corners[k][1];
                parts[k].t2 = corners[k][2];
                flat[k] = TriArea2(corners[k][0].x, corners[k][0].y, corners[k][1].x,
                                   corners[k][1].y, q.x, q.y) == 0.0;
            }
            for (const int i : mine) {
                if (i == best)
                    continue;
                const Corner r = at(i);
                const double s0 = TriArea2(t0.x, t0.y, q.x, q.y, r.x, r.y);
                const double s1 = TriArea2(t1.x, t1.y, q.x, q.y, r.x, r.y);
                const double s2 = TriArea2(t2.x, t2.y, q.x, q.y, r.x, r.y);
                if (!flat[0] && s1 >= 0.0 && s0 <= 0.0)
                    parts[0].inside.push_back(i);
                if (!flat[1] && s2 >= 0.0 && s1 <= 0.0)
                    parts[1].inside.push_back(i);
                if (!flat[2] && s0 >= 0.0 && s2 <= 0.0)
                    parts[2].inside.push_back(i);
            }
            for (int k = 2; k >= 0; --k)
                if (!flat[k])
                    stack.push_back(std::move(parts[k]));
        } else {
            for (const int i : mine)
                keep[i] = -1;
            dropped += static_cast<long long>(mine.size());
        }
        meter.setProgress(kept + dropped, n);
    }
}

} // namespace

} // namespace dtm

// ---------------------------------------------------------------------------

int CDtm::openNez(const wchar_t* path, double minXYZ[3], double maxXYZ[3])
{
    if (!path || !*path)
        return RTERROR;
    dtm::PointFileScan file;
    switch (file.open(path)) {
    case dtm::PointFileScan::Opened::Yes:
        break;
    case dtm::PointFileScan::Opened::CannotOpen:
        AfxMessageBox(dtm::kMsgCannotOpenFile, MB_ICONERROR);
        return RTERROR;
    case dtm::PointFileScan::Opened::Refused:
        return RTERROR;
    }
    double lo[3] = {1e10, 1e10, 1e10};
    double hi[3] = {-1e10, -1e10, -1e10};
    auto report = [&] {
        if (minXYZ)
            std::copy(lo, lo + 3, minXYZ);
        if (maxXYZ)
            std::copy(hi, hi + 3, maxXYZ);
    };
    if (!dtm::logChange(*this))
        return RTERROR;
    const std::size_t before = points.size();
    // A file that cannot be read to its end takes back what this call
    // added: a model built from the first half of a file, with no word that
    // the rest is missing, looks like a survey of half the site.
    auto refuse = [&] {
        points.resize(before);
        lo[0] = lo[1] = lo[2] = 1e10;
        hi[0] = hi[1] = hi[2] = -1e10;
        report();
        return RTERROR;
    };
    try {
        ProgressMeterGuard meter;
        meter.start();
        int id = 0;
        double nez[3];
        for (;;) {
            if (zcedUsrBrk())
                break;
            const dtm::PointFileScan::Step step = file.next(nez);
            if (step == dtm::PointFileScan::Step::End)
                break;
            if (step == dtm::PointFileScan::Step::Failed)
                return refuse();
            meter.setProgress(file.position(), file.size());
            DtmPoint p;
            p.id = id++;
            p.flags = 0;
            p.x = nez[1];
            p.y = nez[0];
            p.z = nez[2];
            points.push_back(p);
            const double xyz[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], xyz[k]);
                hi[k] = std::max(hi[k], xyz[k]);
            }
        }
        file.finish();
    } catch (const std::bad_alloc&) {
        dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionConfirm);
        return refuse();
    } catch (...) {
        qv::report::caught(L"CDtm::openNez");
        return refuse();
    }
    report();
    return 0;
}

void CDtm::reduceDTMPoints(double x[], double y[], double z[], int n, double tolerance, int keep[],
                           int& kept)
{
    kept = 0;
    if (!x || !y || !z)
        return;
    try {
        dtm::thin([&](int i) { return dtm::Corner{x[i], y[i], z[i]}; }, n, tolerance, keep, kept);
    } catch (...) {
        // A step whose list could not be made decides nothing; the points
        // kept so far stay kept.
        qv::report::caught(L"CDtm::reduceDTMPoints");
    }
}

void CDtm::reduceDTMPoints(std::vector<SurvPoint>& pts, double tolerance, int keep[], int& kept)
{
    kept = 0;
    try {
        dtm::thin(
            [&](int i) {
                const SurvPoint& p = pts[static_cast<std::size_t>(i)];
                return dtm::Corner{p.x, p.y, p.z};
            },
            static_cast<int>(pts.size()), tolerance, keep, kept);
    } catch (...) {
        qv::report::caught(L"CDtm::reduceDTMPoints");
    }
}

// ---------------------------------------------------------------------------

int CDtm::sievePtsByEle(double tolerance)
{
    if (nEdges <= 0 || !edges)
        return 0;
    CSiteWork* sw = GetQVMain();
    if (!sw)
        return 0;
    const int n = getNOfPts();
    int erased = 0;
    try {
        // The neighbours of each point, from the edge list.
        std::vector<int> first(static_cast<std::size_t>(n) + 1, 0);
        for (int e = 0; e < nEdges; ++e)
            for (int k = 0; k < 2; ++k) {
                const int p = edges[e][k] - 1;
                if (p >= 0 && p < n)
                    ++first[static_cast<std::size_t>(p) + 1];
            }
        for (int i = 0; i < n; ++i)
            first[static_cast<std::size_t>(i) + 1] += first[static_cast<std::size_t>(i)];
        std::vector<int> next(first.begin(), first.end() - 1);
        std::vector<int> neighbour(static_cast<std::size_t>(first.back()));
        // Points on the model's outline keep the extent of the site.
        std::vector<char> outline(static_cast<std::size_t>(n), 0);
        for (int e = 0; e < nEdges; ++e) {
            const int p = edges[e][0] - 1;
            const int q = edges[e][1] - 1;
            if (p < 0 || p >= n || q < 0 || q >= n)
                continue;
            neighbour[static_cast<std::size_t>(next[static_cast<std::size_t>(p)]++)] = q;
            neighbour[static_cast<std::size_t>(next[static_cast<std::size_t>(q)]++)] = p;
            if (boundaryEdge && boundaryEdge[e])
                outline[static_cast<std::size_t>(p)] = outline[static_cast<std::size_t>(q)] = 1;
        }

        ProgressMeterGuard meter;
        meter.start();
        std::vector<char> marked(static_cast<std::size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            meter.setProgress(i + 1, 2LL * n);
            const std::size_t si = static_cast<std::size_t>(i);
            // A point outside the triangulation has no neighbours to stand
            // for it, and one on the outline would shrink the site.
            if (first[si] == first[si + 1] || outline[si])
                continue;
            bool flat = true;
            for (int k = first[si]; k < first[si + 1] && flat; ++k) {
                const int j = neighbour[static_cast<std::size_t>(k)];
                if (!marked[static_cast<std::size_t>(j)] &&
                    std::fabs(points[static_cast<std::size_t>(j)].z - points[si].z) > tolerance)
                    flat = false;
            }
            marked[si] = flat ? 1 : 0;
        }

        // A point that ends a segment stays: its line would end nowhere.
        std::unordered_set<std::wstring> segmentEnds;
        for (const ConnectData& s : sw->segments) {
            segmentEnds.insert(s.pt1Handle);
            segmentEnds.insert(s.pt2Handle);
        }
        ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
        for (int i = n - 1; i >= 0; --i) {
            meter.setProgress(2LL * n - i, 2LL * n);
            if (zcedUsrBrk())
                break;
            if (!marked[static_cast<std::size_t>(i)])
                continue;
            const DtmPoint& p = points[static_cast<std::size_t>(i)];
            // The id is a position in the survey list only for a point that
            // came from it, and only while the list is as it was: the point
            // found there must be this one.
            if (p.id < 0 || p.id >= sw->GetNOfPts())
                continue;
            const CString& handle = sw->pointHandles[static_cast<std::size_t>(p.id)];
            SurvPoint sp;
            if (segmentEnds.count(std::wstring(handle)) || sw->getPointData(handle, sp) != 0 ||
                std::fabs(sp.x - p.x) > 1e-6 || std::fabs(sp.y - p.y) > 1e-6 ||
                std::fabs(sp.z - p.z) > 1e-6)
                continue;
            ZcDbObjectId id;
            ads_name ent;
            if (SiteUtil::handleStrToObjId(handle, id, db) != 0 ||
                zcdbGetZdsName(ent, id) != Zcad::eOk)
                continue;
            if (zcdbEntDel(ent) == RTNORM)
                ++erased;
        }
    } catch (const std::bad_alloc&) {
        return erased;
    } catch (...) {
        qv::report::caught(L"CDtm::sievePtsByEle");
        return erased;
    }
    return erased;
}
