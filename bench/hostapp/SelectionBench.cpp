// SelectionBench.cpp - selection by crossing window and by filter list over
// one million entities, each measured against a plain linear scan in the
// same run, and selection sets built one entity at a time against a plain
// list of the same ids (timings on shared machines vary by a quarter
// between runs; the ratio within one run is what counts).
//
// The drawing: 600,000 lines, 300,000 points and 100,000 circles spread at
// random (fixed seed) over 10 km x 10 km, on ten layers. A query window is
// 50 m x 50 m at a random place.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "HostApp.h"
#include "ZcDb.h"
#include "ZcEd.h"

namespace {

constexpr int kEntities = 1000000;
constexpr double kSize = 10000.0;
constexpr double kWindow = 50.0;

struct Drawing {
    host::RecordingUi ui;
    std::unique_ptr<host::Application> app;
    Drawing()
    {
        app = std::make_unique<host::Application>(ui);
        // The benchmark writes where a command would: the drawing is locked.
        zcDocManagerPtr()->lockDocument(app->newDocument());
        ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
        ZcDbLayerTable* layers = nullptr;
        db->getLayerTable(layers, ZcDb::kForWrite);
        for (int i = 0; i < 10; ++i) {
            auto* rec = new ZcDbLayerTableRecord();
            rec->setName((L"L" + std::to_wstring(i)).c_str());
            layers->add(rec);
            rec->close();
        }
        layers->close();
        std::mt19937_64 rng(20240501);
        std::uniform_real_distribution<double> pos(0.0, kSize), len(-5.0, 5.0), rad(0.5, 3.0);
        ZcDbBlockTableRecord* ms = nullptr;
        zcdbOpenObject(ms, db->modelSpaceId(), ZcDb::kForWrite);
        for (int i = 0; i < kEntities; ++i) {
            double x = pos(rng), y = pos(rng);
            ZcDbEntity* e;
            if (i % 10 < 6)
                e = new ZcDbLine(ZcGePoint3d(x, y, 0), ZcGePoint3d(x + len(rng), y + len(rng), 0));
            else if (i % 10 < 9)
                e = new ZcDbPoint(ZcGePoint3d(x, y, 0));
            else
                e = new ZcDbCircle(ZcGePoint3d(x, y, 0), ZcGeVector3d(0, 0, 1), rad(rng));
            e->setLayer((L"L" + std::to_wstring(i % 10)).c_str());
            ms->appendZcDbEntity(e);
            e->close();
        }
        ms->close();
    }
};

Drawing& drawing()
{
    static Drawing d;
    return d;
}

// The first n entities of the drawing's model space.
std::vector<ZcDbObjectId> firstEntities(std::size_t n)
{
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    ZcDbBlockTableRecord* ms = nullptr;
    zcdbOpenObject(ms, db->modelSpaceId(), ZcDb::kForRead);
    const std::vector<ZcDbObjectId>& all = ms->entityIds();
    std::vector<ZcDbObjectId> ids(all.begin(),
                                  all.begin() + std::ptrdiff_t(std::min(n, all.size())));
    ms->close();
    return ids;
}

std::vector<std::pair<double, double>> windows()
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> pos(0.0, kSize - kWindow);
    std::vector<std::pair<double, double>> w(256);
    for (auto& p : w)
        p = {pos(rng), pos(rng)};
    return w;
}

int crossing(double x, double y)
{
    ads_point a{x, y, 0}, b{x + kWindow, y + kWindow, 0};
    ads_name ss;
    if (zcedSSGet(L"C", a, b, nullptr, ss) != RTNORM)
        return 0;
    std::int32_t n = 0;
    zcedSSLength(ss, &n);
    zcedSSFree(ss);
    return n;
}

void BM_CrossingWindowIndexed(benchmark::State& state)
{
    drawing();
    host::setSelectionIndexMode(host::SelectionIndexMode::Always);
    auto w = windows();
    crossing(0, 0); // builds the index outside the measurement
    std::size_t i = 0;
    long found = 0;
    for (auto _ : state) {
        auto [x, y] = w[i++ % w.size()];
        found += crossing(x, y);
    }
    state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CrossingWindowIndexed)->Unit(benchmark::kMicrosecond);

void BM_CrossingWindowScanned(benchmark::State& state)
{
    drawing();
    host::setSelectionIndexMode(host::SelectionIndexMode::Never);
    auto w = windows();
    std::size_t i = 0;
    long found = 0;
    for (auto _ : state) {
        auto [x, y] = w[i++ % w.size()];
        found += crossing(x, y);
    }
    state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
    host::setSelectionIndexMode(host::SelectionIndexMode::Auto);
}
BENCHMARK(BM_CrossingWindowScanned)->Unit(benchmark::kMillisecond)->Iterations(5);

// The reference: every entity opened and its box compared, nothing else.
void BM_PlainScanOfBoxes(benchmark::State& state)
{
    drawing();
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    auto w = windows();
    std::size_t i = 0;
    long found = 0;
    for (auto _ : state) {
        auto [x, y] = w[i++ % w.size()];
        ZcDbBlockTableRecord* ms = nullptr;
        zcdbOpenObject(ms, db->modelSpaceId(), ZcDb::kForRead);
        std::vector<ZcDbObjectId> ids = ms->entityIds();
        ms->close();
        for (const ZcDbObjectId& id : ids) {
            ZcDbEntity* e = nullptr;
            if (zcdbOpenObject(e, id, ZcDb::kForRead) != Zcad::eOk)
                continue;
            ZcDbExtents ext;
            if (e->getGeomExtents(ext) == Zcad::eOk && ext.minPoint().x <= x + kWindow &&
                ext.maxPoint().x >= x && ext.minPoint().y <= y + kWindow && ext.maxPoint().y >= y)
                ++found;
            e->close();
        }
    }
    state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlainScanOfBoxes)->Unit(benchmark::kMillisecond)->Iterations(5);

// Filter lists: every line of one layer, through zcedSSGet "X" and by a
// plain loop comparing the type and the layer name.
void BM_FilterListSelection(benchmark::State& state)
{
    drawing();
    long found = 0;
    for (auto _ : state) {
        resbuf* filter = zcutBuildList(RTDXF0, L"LINE", 8, L"L3", 0);
        ads_name ss;
        if (zcedSSGet(L"X", nullptr, nullptr, filter, ss) == RTNORM) {
            std::int32_t n = 0;
            zcedSSLength(ss, &n);
            found += n;
            zcedSSFree(ss);
        }
        zcutRelRb(filter);
    }
    state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FilterListSelection)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainScanOfTypeAndLayer(benchmark::State& state)
{
    drawing();
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    long found = 0;
    for (auto _ : state) {
        ZcDbBlockTableRecord* ms = nullptr;
        zcdbOpenObject(ms, db->modelSpaceId(), ZcDb::kForRead);
        std::vector<ZcDbObjectId> ids = ms->entityIds();
        ms->close();
        for (const ZcDbObjectId& id : ids) {
            ZcDbEntity* e = nullptr;
            if (zcdbOpenObject(e, id, ZcDb::kForRead) != Zcad::eOk)
                continue;
            if (ZcDbLine::cast(e) && e->layerName() == L"L3")
                ++found;
            e->close();
        }
    }
    state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlainScanOfTypeAndLayer)->Unit(benchmark::kMillisecond)->Iterations(5);

// The index as selections meet it by default: the drawing changes between
// queries (one entity moved each time) and the index takes up the change.
void BM_CrossingWindowAfterAMove(benchmark::State& state)
{
    drawing();
    host::setSelectionIndexMode(host::SelectionIndexMode::Auto);
    std::vector<ZcDbObjectId> ids = firstEntities(1000);
    auto w = windows();
    crossing(0, 0);
    std::size_t i = 0;
    long found = 0;
    for (auto _ : state) {
        ZcDbEntity* e = nullptr;
        if (zcdbOpenObject(e, ids[i % ids.size()], ZcDb::kForWrite) == Zcad::eOk) {
            e->transformBy(ZcGeMatrix3d::translation(ZcGeVector3d(i % 2 ? 1.0 : -1.0, 0, 0)));
            e->close();
        }
        auto [x, y] = w[i++ % w.size()];
        found += crossing(x, y);
    }
    state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CrossingWindowAfterAMove)->Unit(benchmark::kMicrosecond);

// A selection set of range(0) entities built with zcedSSAdd one at a time,
// as plug-ins do in a loop; each add tests membership first.
void BM_SSAddOneAtATime(benchmark::State& state)
{
    drawing();
    std::vector<ZcDbObjectId> ids = firstEntities(std::size_t(state.range(0)));
    for (auto _ : state) {
        ads_name ss, result, en;
        zcedSSAdd(nullptr, nullptr, ss);
        for (const ZcDbObjectId& id : ids) {
            zcdbGetZdsName(en, id);
            zcedSSAdd(en, ss, result);
        }
        std::int32_t n = 0;
        zcedSSLength(ss, &n);
        benchmark::DoNotOptimize(n);
        zcedSSFree(ss);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SSAddOneAtATime)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same names put in a plain list, each one first searched for in the
// list when searched is set (as sets answered membership before they hashed
// their members: quadratic in the length of the set).
void namesIntoAList(benchmark::State& state, bool searched)
{
    drawing();
    std::vector<ZcDbObjectId> ids = firstEntities(std::size_t(state.range(0)));
    for (auto _ : state) {
        std::vector<ZcDbObjectId> list;
        ads_name en;
        for (const ZcDbObjectId& id : ids) {
            zcdbGetZdsName(en, id);
            ZcDbObjectId back;
            zcdbGetObjectId(back, en);
            if (!searched || std::find(list.begin(), list.end(), back) == list.end())
                list.push_back(back);
        }
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Reference: no set and no membership.
void BM_Reference_NamesIntoAList(benchmark::State& state)
{
    namesIntoAList(state, false);
}
BENCHMARK(BM_Reference_NamesIntoAList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Reference: membership by a search of the list.
void BM_Reference_SSAddLinearMembership(benchmark::State& state)
{
    namesIntoAList(state, true);
}
BENCHMARK(BM_Reference_SSAddLinearMembership)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
