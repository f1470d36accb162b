// DtmModel.cpp - the terrain model object: its life, the published model,
// the small accessors, the look-ups on points, edges and triangles and the
// point-pair break lines.
//
// Everything else of CDtm lives in files of its own; this one holds what
// every other part leans on.
#include "CDtm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "CatchReport.h"
#include "CSiteWork.h"
#include "DtmPrivate.h"
#include "ZcMem.h"
#include "ZcDbEntities.h"
#include "ZcEd.h"
#include "ZcStatusBar.h"

namespace {

// The model GetQVDtm hands out, null until one is published. SetQVDtm replaces the pointer without
// deleting the earlier model, and ~CDtm compares itself with it to decide whether the message hook
// and the status bar pane go too.
CDtm* gPublished = nullptr;

} // namespace

int CDtm::MsgHookRegistered = 0;

CDtm* GetQVDtm()
{
    return gPublished;
}

void SetQVDtm(CDtm* model)
{
    gPublished = model;
    // The hook is registered by the first call, even one that passes null, and later calls only
    // swap the pointer. The flag falls back to 0 when the published model is destroyed.
    if (CDtm::MsgHookRegistered == 0) {
        zcedRegisterFilterWinMsg(&CDtm::MessageHooker);
        CDtm::MsgHookRegistered = 1;
    }
}

// ---------------------------------------------------------------------------
// Table helpers of the private header.

void dtm::freeRows(int**& rows, int count)
{
    if (!rows)
        return;
    // All rows lie in one block that starts at rows[0]. With a count of 0, allocRows has already
    // released the block and left rows[0] unset, so it must not be read.
    if (count > 0)
        zcdbFree(rows[0]);
    freeArray(rows);
}

void dtm::adviseLargeBlock(void* p, std::size_t bytes)
{
    hostAdviseHugePages(p, bytes);
}

// Makes a table of row pointers into a single block: 3 rows of width 6 start at block, block + 6
// and block + 12. The result goes back through freeRows with the same count.
int** dtm::allocRows(int count, int width)
{
    // At least one entry is asked for, so a count of 0 still gives a table and null means only
    // that memory ran out.
    int** rows = allocArray<int*>(count > 0 ? count : 1);
    int* block = allocArray<int>(static_cast<long long>(count > 0 ? count : 1) * width);
    if (!rows || !block) {
        zcdbFree(rows);
        zcdbFree(block);
        return nullptr;
    }
    for (int i = 0; i < count; ++i)
        rows[i] = block + static_cast<std::size_t>(i) * static_cast<std::size_t>(width);
    if (count <= 0)
        zcdbFree(block);
    return rows;
}

dtm::MeshOutput::~MeshOutput()
{
    // These arrays go back to the C heap with free, unlike the model's own tables, which zcdbFree
    // releases. The two kinds of block must not be mixed.
    free(io.pointlist);
    free(io.pointattributelist);
    free(io.pointmarkerlist);
    free(io.trianglelist);
    free(io.triangleattributelist);
    free(io.neighborlist);
    free(io.segmentlist);
    free(io.segmentmarkerlist);
    free(io.edgelist);
    free(io.edgemarkerlist);
    free(io.normlist);
    // holelist and regionlist are the input's.
}

void dtm::freeTin(CDtm& m)
{
    freeArray(m.triangles);
    freeArray(m.triDeleted);
    freeArray(m.boundaryEdge);
    freeArray(m.edgeUse);
    // Both row tables need the edge count to be released, so nEdges may be zeroed only after them.
    freeRows(m.edges, m.nEdges);
    freeRows(m.edgeLinks, m.nEdges);
    freeArray(m.neighbours);
    m.neighboursBusy = false;
    m.nTri = 0;
    m.nEdges = 0;
}

void dtm::rebuildSurveyIndex(CSiteWork& sw)
{
    sw.handleToIndex.clear();
    // The list is in the order the drawing handed the handles out, mostly
    // ascending: each is tried right after the one entered before it.
    auto next = sw.handleToIndex.end();
    // insert_or_assign lets the later position win when a handle is listed twice: for A, B, A the
    // index of A ends as 2.
    for (std::size_t i = 0; i < sw.pointHandles.size(); ++i)
        next = std::next(
            sw.handleToIndex.insert_or_assign(next, sw.pointHandles[i].str(), static_cast<int>(i)));
}

// ---------------------------------------------------------------------------
// Life.

CDtm::CDtm() = default;

// Plain points bring no handles, so handleIndex stays empty and getPtIndex finds none of them.
CDtm::CDtm(const std::vector<DtmPoint>& pts) : points(pts) {}

CDtm::CDtm(std::vector<CString>& handles)
{
    setPointList(handles);
}

CDtm::~CDtm()
{
    // Comes before clearMemory, which reports its own clearing to the same log.
    dtm::forgetLoggedModel(*this);
    // An exception leaving a destructor would end the program, so both stages of the teardown
    // catch and report.
    try {
        clearMemory();
    } catch (...) {
        qv::report::caught(L"CDtm::~CDtm");
    }
    // The hook and the pane are shared by all models; destroying one that is not published must
    // leave them working.
    if (gPublished != this)
        return;
    try {
        if (MsgHookRegistered) {
            zcedRemoveFilterWinMsg(&CDtm::MessageHooker);
            MsgHookRegistered = 0;
        }
        if (ElevPane) {
            // The status bar never deletes a module's pane: take it out first.
            if (ZcApStatusBar* bar = ElevPane->statusBar())
                bar->Remove(ElevPane);
            delete ElevPane;
            ElevPane = nullptr;
        }
    } catch (...) {
        qv::report::caught(L"CDtm::~CDtm");
    }
}

// Empties the model's geometry and break lines but keeps its settings, such as contour range,
// layers and colours, so a reload goes on with them.
void CDtm::clearMemory()
{
    // A log of the model's changes keeps what is cleared (nothing is freed
    // then); it needs no memory for that.
    (void)dtm::logChange(*this, true);
    points.clear();
    contVertices.clear();
    try {
        handleIndex.clear();
        dtm::freeTin(*this);
        dtm::freeArray(brkSegs);
        nBrkSegs = 0;
        nContBrkSegs = 0;
        delete hull;
        hull = nullptr;
        dtm::freeArray(ptBrklines);
        nPtBrklines = 0;
        ptBrklineCap = 0;
    } catch (...) {
        qv::report::caught(L"CDtm::clearMemory");
    }
}

// ---------------------------------------------------------------------------
// Counts and settings.

int CDtm::getNOfPts()
{
    return static_cast<int>(points.size());
}

int CDtm::getNOfTri()
{
    return nTri;
}

int CDtm::getNOfEdges()
{
    return nEdges;
}

int CDtm::GetNOfBrkline()
{
    // Adds two separate lists, the pairs from AddPtBrkline and the segments from setBrkSegList; a
    // line present in both counts twice.
    return nPtBrklines + nBrkSegs;
}

double CDtm::getDtmMinAng()
{
    return dtmMinAng;
}

void CDtm::setDtmMinAng(double degrees)
{
    dtmMinAng = degrees;
}

bool CDtm::getDigitalMap()
{
    return digitalMap;
}

void CDtm::setDigitalMap(bool on)
{
    digitalMap = on;
}

void CDtm::ShowTinProgressBar(bool show)
{
    showTinProgress = show;
}

void CDtm::setFaceColor(int first, int count)
{
    // Integer division drops the last digit: 37 becomes 30.
    faceColor = first / 10 * 10;
    nFaceColors = count;
}

int CDtm::getContD()
{
    return cont3D ? 3 : 2;
}

void CDtm::setContRange(double min, double max, double interval)
{
    contMin = min;
    contMax = max;
    contInterval = interval;
    // Index contours follow from the interval: 0.5 gives one every 2.5.
    indexInterval = 5.0 * interval;
}

void CDtm::getContRange(double& min, double& max, double& interval)
{
    min = contMin;
    max = contMax;
    interval = contInterval;
}

void CDtm::smoothingFactor(int& factor, double& spacing, double& height)
{
    // The cast truncates, so a smoothing of 0.55 is reported as 5.
    factor = static_cast<int>(smoothing * 10.0);
    spacing = labelSpacing;
    height = labelHeight;
}

void CDtm::setLayer(CString main, CString index)
{
    mainLayer = main;
    indexLayer = index;
}

CString& CDtm::getMainLayer()
{
    return mainLayer;
}

CString& CDtm::getIndexLayer()
{
    return indexLayer;
}

CString& CDtm::getLblLayer()
{
    return lblLayer;
}

void CDtm::setLblLayer(CString layer)
{
    lblLayer = layer;
}

void CDtm::setContFile(CString path)
{
    contFile = path;
}

void CDtm::presetIncBnd(ZcDbObjectId boundary)
{
    incBoundary = boundary;
}

void CDtm::clearVector(std::vector<DP4>& v)
{
    v.clear();
}

void CDtm::clearVector(std::vector<IPoint>& v)
{
    v.clear();
}

// ---------------------------------------------------------------------------
// Look-ups.

int CDtm::getPtIndex(const wchar_t* handle)
{
    if (!handle)
        return -1;
    return handleIndex.find(handle);
}

bool CDtm::getPtsOfTri(int tri, int& a, int& b, int& c)
{
    // The table holds three point numbers per triangle, counted from 1, while callers get indexes
    // from 0: triangle 2 reads entries 6 to 8, and stored 1, 4, 7 come out as 0, 3, 6. On false
    // the outputs are untouched.
    if (!triangles || tri < 0 || tri >= nTri)
        return false;
    a = triangles[3 * tri] - 1;
    b = triangles[3 * tri + 1] - 1;
    c = triangles[3 * tri + 2] - 1;
    return true;
}

bool CDtm::getPtsOfEdge(int edge, int& a, int& b)
{
    if (!edges || edge < 0 || edge >= nEdges)
        return false;
    a = edges[edge][0] - 1;
    b = edges[edge][1] - 1;
    return true;
}

int CDtm::getTriCoords(int tri, ZcGePoint3d& a, ZcGePoint3d& b, ZcGePoint3d& c)
{
    if (!triangles || tri < 0 || tri >= nTri)
        return RTERROR;
    const int n = getNOfPts();
    const int* t = triangles + 3 * tri;
    // The triangle table and the points are separate arrays, so each number is checked against the
    // present point count before any coordinate is read.
    for (int k = 0; k < 3; ++k)
        if (t[k] < 1 || t[k] > n)
            return RTERROR;
    const DtmPoint& p = points[t[0] - 1];
    const DtmPoint& q = points[t[1] - 1];
    const DtmPoint& r = points[t[2] - 1];
    a.set(p.x, p.y, p.z);
    b.set(q.x, q.y, q.z);
    c.set(r.x, r.y, r.z);
    return 0;
}

// Edge numbers count from 1 here. The record of the lower edge holds two pairs of neighbouring
// edges, slots 0-1 for the triangle in slot 4 and 2-3 for that in slot 5. For edges 7 and 3,
// edgeLinks[2] is searched for 7; found in slot 2, it yields slot 5.
int CDtm::TriNoFrom2Edges(int e1, int e2)
{
    if (!edgeLinks)
        return -1;
    const int lo = std::min(e1, e2);
    const int hi = std::max(e1, e2);
    if (lo < 1 || lo > nEdges)
        return -1;
    const int* rec = edgeLinks[lo - 1];
    if (rec[0] == hi || rec[1] == hi)
        return rec[4];
    if (rec[2] == hi || rec[3] == hi)
        return rec[5];
    return -1;
}

int CDtm::aMIDDLE(int a, int b, int c)
{
    // The median of three: for 5, 2, 9 the inner values are 2 and min(5, 9) = 5, and the larger,
    // 5, is returned.
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// ---------------------------------------------------------------------------
// Point-pair break lines.

bool CDtm::AddPtBrkline(const wchar_t* handle1, const wchar_t* handle2)
{
    const int p = getPtIndex(handle1);
    const int q = getPtIndex(handle2);
    if (p < 0 || q < 0)
        return false;
    // Capacity counts pairs, so 100 more pairs take 200 more ints. The old array is freed only
    // once the new one is filled; a failed allocation leaves the list intact.
    if (nPtBrklines >= ptBrklineCap) {
        const int cap = ptBrklineCap + 100;
        int* grown = dtm::allocArray<int>(2LL * cap);
        if (!grown)
            return false;
        if (ptBrklines && nPtBrklines > 0)
            std::memcpy(grown, ptBrklines, sizeof(int) * 2 * static_cast<std::size_t>(nPtBrklines));
        zcdbFree(ptBrklines);
        ptBrklines = grown;
        ptBrklineCap = cap;
    }
    // Logged before the pair is written: if the log refuses, the count has not moved and the list
    // reads as before.
    if (!dtm::logPtBrklineAdded(*this, p, q))
        return false;
    ptBrklines[2 * nPtBrklines] = p;
    ptBrklines[2 * nPtBrklines + 1] = q;
    ++nPtBrklines;
    return true;
}

void CDtm::ClearPtBrkList()
{
    // Tests the capacity, not the count: without an array there is nothing to clear, and the
    // drawing's record is not rewritten.
    if (ptBrklineCap <= 0 || !dtm::logPtBrklinesCleared(*this))
        return;
    dtm::freeArray(ptBrklines);
    nPtBrklines = 0;
    ptBrklineCap = 0;
    // A failed store leaves the earlier record; the list in memory is empty either way.
    (void)appendPtBrklineToDict(zcdbHostApplicationServices()->workingDatabase());
}
