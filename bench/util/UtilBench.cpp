// UtilBench.cpp - the hot paths of the utility library measured against a
// plain reference in the same run: the point-in-polygon test on a boundary
// of 10,000 vertices (boundaries of survey sites are traced that finely),
// asked again and again of one boundary and once of a boundary that has
// just changed; and reading, selecting and erasing the entities of one
// source code in a drawing of a million entities (what the terrain library
// does before it draws contours again).
//
// Timings vary by a quarter from run to run on shared machines: compare the
// ratio of each pair, not the absolute times.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cwchar>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "HostApp.h"
#include "HostUi.h"
#include "SiteUtil.h"
#include "ZcEd.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEast = 452000.0, kNorth = 201000.0;

// A wavy closed boundary of n vertices around a survey-sized centre: radius
// 500 m varying by 5 %, every tenth segment a slight arc.
std::vector<TPolyVertex> wavyBoundary(int n)
{
    std::vector<TPolyVertex> v;
    v.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        const double r = 500.0 * (1.0 + 0.05 * std::sin(37.0 * a));
        v.emplace_back(kEast + r * std::cos(a), kNorth + r * std::sin(a), 0.0,
                       i % 10 == 0 ? 0.05 : 0.0);
    }
    return v;
}

std::vector<ZcGePoint3d> queryPoints()
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> off(-560.0, 560.0);
    std::vector<ZcGePoint3d> pts(256);
    for (ZcGePoint3d& p : pts)
        p = ZcGePoint3d(kEast + off(random), kNorth + off(random), 0.0);
    return pts;
}

// A drawing made the working database for the length of a benchmark.
struct Drawing {
    std::unique_ptr<ZcDbDatabase> db = std::make_unique<ZcDbDatabase>();
    Drawing() { zcdbHostApplicationServices()->setWorkingDatabase(db.get()); }
    ~Drawing() { zcdbHostApplicationServices()->setWorkingDatabase(nullptr); }
};

// The boundary's questions, asked of a boundary given by id or of the
// curve held open in the given mode for the whole run.
enum class Asked { ById, OpenForRead, OpenForWrite };

void askBoundary(benchmark::State& state, Asked asked)
{
    Drawing drawing;
    ZcDbObjectId boundary;
    if (SiteUtil::createPolyline(wavyBoundary(static_cast<int>(state.range(0))), 1, L"B",
                                 srcSlopeCell, nullptr, nullptr, &boundary) != 0) {
        state.SkipWithError("the boundary was not made");
        return;
    }
    ZcDbEntity* ent = nullptr;
    if (asked != Asked::ById)
        zcdbOpenZcDbEntity(ent, boundary,
                           asked == Asked::OpenForRead ? ZcDb::kForRead : ZcDb::kForWrite);
    const ZcDbCurve* curve = ZcDbCurve::cast(ent);
    const std::vector<ZcGePoint3d> pts = queryPoints();
    std::size_t i = 0;
    for (auto _ : state) {
        int where = 0;
        const ZcGePoint3d& p = pts[i++ % pts.size()];
        benchmark::DoNotOptimize(curve ? SiteUtil::isPtInPolyline(curve, p, where, 1e-8)
                                       : SiteUtil::isPtInPolyline(boundary, p, where, 1e-8));
        benchmark::DoNotOptimize(where);
    }
    if (ent)
        ent->close();
    state.SetItemsProcessed(state.iterations());
}

void BM_IsPtInPolyline_Id(benchmark::State& state)
{
    askBoundary(state, Asked::ById);
}
BENCHMARK(BM_IsPtInPolyline_Id)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_IsPtInPolyline_OpenCurve(benchmark::State& state)
{
    askBoundary(state, Asked::OpenForRead);
}
BENCHMARK(BM_IsPtInPolyline_OpenCurve)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Reference: the unprepared path. A curve open for write may change under
// the caller, so every question converts it and walks all its segments.
void BM_Reference_IsPtInPolyline_Unprepared(benchmark::State& state)
{
    askBoundary(state, Asked::OpenForWrite);
}
BENCHMARK(BM_Reference_IsPtInPolyline_Unprepared)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The first question after the boundary changed: it is converted and
// prepared again (each iteration renews it with a write open).
void BM_IsPtInPolyline_AfterEachChange(benchmark::State& state)
{
    Drawing drawing;
    ZcDbObjectId boundary;
    if (SiteUtil::createPolyline(wavyBoundary(static_cast<int>(state.range(0))), 1, L"B",
                                 srcSlopeCell, nullptr, nullptr, &boundary) != 0) {
        state.SkipWithError("the boundary was not made");
        return;
    }
    const std::vector<ZcGePoint3d> pts = queryPoints();
    std::size_t i = 0;
    for (auto _ : state) {
        ZcDbEntity* ent = nullptr;
        zcdbOpenZcDbEntity(ent, boundary, ZcDb::kForWrite);
        ent->close();
        int where = 0;
        benchmark::DoNotOptimize(
            SiteUtil::isPtInPolyline(boundary, pts[i++ % pts.size()], where, 1e-8));
        benchmark::DoNotOptimize(where);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsPtInPolyline_AfterEachChange)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Reference: the plain crossing-number test over the vertex array, chords
// only, no tolerance, no exact orientation, no database.
void BM_Reference_PlainCrossingNumber(benchmark::State& state)
{
    const std::vector<TPolyVertex> v = wavyBoundary(static_cast<int>(state.range(0)));
    const std::vector<ZcGePoint3d> pts = queryPoints();
    std::size_t i = 0;
    for (auto _ : state) {
        const ZcGePoint3d& p = pts[i++ % pts.size()];
        bool inside = false;
        for (std::size_t k = 0, j = v.size() - 1; k < v.size(); j = k++)
            if ((v[k].y > p.y) != (v[j].y > p.y) &&
                p.x < (v[j].x - v[k].x) * (p.y - v[k].y) / (v[j].y - v[k].y) + v[k].x)
                inside = !inside;
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Reference_PlainCrossingNumber)->Arg(10000);

// A million entities: half contour lines (source 202), half TIN lines
// (source 201), interleaved, plus survey points every hundredth.
void fillMillion(int n)
{
    for (int i = 0; i < n; ++i) {
        const double x = kEast + (i % 1000), y = kNorth + (i / 1000);
        const double a[3] = {x, y, 10.0}, b[3] = {x + 0.5, y + 0.5, 11.0};
        const int made =
            i % 100 == 99 ? SiteUtil::createPoint(x, y, 10.0, L"NOCODE", L"", L"", nullptr, nullptr)
                          : SiteUtil::createLine(a, b, i % 2 ? L"CONT" : L"TRILINE",
                                                 i % 2 ? srcDtmContour : srcDtmTin);
        if (made != 0)
            throw std::runtime_error("an entity of the sample drawing was not made");
    }
}

// The live and erased entities of model space, in drawing order.
std::vector<ZcDbObjectId> modelSpace(ZcDbDatabase& db)
{
    ZcDbBlockTableRecord* space = nullptr;
    zcdbOpenObject(space, db.modelSpaceId(), ZcDb::kForRead);
    std::vector<ZcDbObjectId> ids = space->entityIds();
    space->close();
    return ids;
}

// Runs work on a fresh drawing of range(0) entities per iteration; only the
// work is timed. With a host, the drawing is the document of a running host
// (selection sets need one).
template <class Work>
void onFilledDrawing(benchmark::State& state, Work work, bool withHost = false)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        host::RecordingUi ui;
        std::unique_ptr<host::Application> app;
        std::unique_ptr<Drawing> drawing;
        if (withHost) {
            app = std::make_unique<host::Application>(ui);
            // The benchmark writes where a command would: the drawing is locked.
            zcDocManagerPtr()->lockDocument(app->newDocument());
        } else {
            drawing = std::make_unique<Drawing>();
        }
        fillMillion(n);
        ZcDbDatabase& db = *zcdbHostApplicationServices()->workingDatabase();
        state.ResumeTiming();
        benchmark::DoNotOptimize(work(db));
        state.PauseTiming();
        drawing.reset();
        app.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Reading the source code of every entity of the drawing, against opening
// each one and comparing its layer name.
void BM_GetEntSourceOfEveryEntity(benchmark::State& state)
{
    onFilledDrawing(state, [](ZcDbDatabase& db) {
        long sum = 0;
        for (const ZcDbObjectId& id : modelSpace(db))
            sum += SiteUtil::getEntSource(id);
        return sum;
    });
}
BENCHMARK(BM_GetEntSourceOfEveryEntity)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Reference: the source code read through the extended-data chain of each
// entity, as it was read before the data was visited in place.
void BM_Reference_GetEntSourceByChain(benchmark::State& state)
{
    onFilledDrawing(state, [](ZcDbDatabase& db) {
        long sum = 0;
        for (const ZcDbObjectId& id : modelSpace(db)) {
            ZcDbEntity* ent = nullptr;
            if (zcdbOpenZcDbEntity(ent, id, ZcDb::kForRead) != Zcad::eOk)
                continue;
            resbuf* chain = ent->xData(QV_APP_NAME);
            for (const resbuf* rb = chain; rb; rb = rb->rbnext)
                if (rb->restype == 1000 && rb->resval.rstring &&
                    std::wcsncmp(rb->resval.rstring, L"SOURCE=", 7) == 0) {
                    sum += std::wcstol(rb->resval.rstring + 7, nullptr, 10);
                    break;
                }
            zcutRelRb(chain);
            ent->close();
        }
        return sum;
    });
}
BENCHMARK(BM_Reference_GetEntSourceByChain)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_Reference_LayerOfEveryEntity(benchmark::State& state)
{
    onFilledDrawing(state, [](ZcDbDatabase& db) {
        long sum = 0;
        for (const ZcDbObjectId& id : modelSpace(db)) {
            ZcDbEntity* ent = nullptr;
            if (zcdbOpenZcDbEntity(ent, id, ZcDb::kForRead) != Zcad::eOk)
                continue;
            sum += ent->layerName() == L"CONT" ? 202 : 0;
            ent->close();
        }
        return sum;
    });
}
BENCHMARK(BM_Reference_LayerOfEveryEntity)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int setLength(int rc, ads_name ss)
{
    if (rc != RTNORM)
        return 0;
    std::int32_t n = 0;
    zcedSSLength(ss, &n);
    zcedSSFree(ss);
    return n;
}

// The selection set of one source code (a filter list on the type, the
// application and the tag text, then a check of each entity's first tag).
void BM_SelectEntBySource(benchmark::State& state)
{
    onFilledDrawing(
        state,
        [](ZcDbDatabase&) {
            const wchar_t* types[] = {L"LINE"};
            ads_name ss;
            return setLength(SiteUtil::selectEntBySource(types, 1, srcDtmContour, ss) > 0 ? RTNORM
                                                                                          : RTERROR,
                             ss);
        },
        true);
}
BENCHMARK(BM_SelectEntBySource)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Reference: the same entities chosen by a filter list on type and layer,
// which reads no extended data.
void BM_Reference_SelectByTypeAndLayer(benchmark::State& state)
{
    onFilledDrawing(
        state,
        [](ZcDbDatabase&) {
            resbuf* filter = zcutBuildList(RTDXF0, L"LINE", 8, L"CONT", 0);
            ads_name ss;
            int n = setLength(zcedSSGet(L"X", nullptr, nullptr, filter, ss), ss);
            zcutRelRb(filter);
            return n;
        },
        true);
}
BENCHMARK(BM_Reference_SelectByTypeAndLayer)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_DeleteEntBySource(benchmark::State& state)
{
    onFilledDrawing(state, [](ZcDbDatabase&) {
        const wchar_t* types[] = {L"LINE"};
        return SiteUtil::deleteEntBySource(types, 1, srcDtmContour);
    });
}
BENCHMARK(BM_DeleteEntBySource)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Reference: the same walk opening every entity and erasing the same ones
// chosen by their layer, without reading any extended data.
void BM_Reference_EraseByLayer(benchmark::State& state)
{
    onFilledDrawing(state, [](ZcDbDatabase& db) {
        int erased = 0;
        for (const ZcDbObjectId& id : modelSpace(db)) {
            ZcDbEntity* ent = nullptr;
            if (zcdbOpenZcDbEntity(ent, id, ZcDb::kForRead) != Zcad::eOk)
                continue;
            if (ZcDbLine::cast(ent) && ent->layerName() == L"CONT" &&
                ent->upgradeOpen() == Zcad::eOk && ent->erase() == Zcad::eOk)
                ++erased;
            ent->close();
        }
        return erased;
    });
}
BENCHMARK(BM_Reference_EraseByLayer)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
