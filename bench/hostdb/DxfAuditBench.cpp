// DxfAuditBench.cpp - what the audit adds to saving and opening a survey
// drawing. Every save first audits the drawing, and every open audits (and
// repairs) what it read, so the audit pass is measured against its peers in
// the same run: writing the DXF text of the same drawing, and reading that
// text back (which includes the repairing audit).
//
// A million survey points (POINT entities with the survey plug-in's
// three-string extended data) by default; BENCH_DXFAUDIT_POINTS overrides
// the count. Each round runs the audit, the write and the read in an order
// that turns from round to round; the counters give the median and the
// spread (lowest and highest) of five rounds after a warm-up round, and the
// label the machine's load average at the start and the end of the run.
// Timings on a shared machine vary by a quarter from run to run: compare
// the ratios within one run.
#include "HostDxf.h"
#include "SurveyDrawing.h"
#include "ZcDb.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

double timed(const std::function<void()>& f)
{
    auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void report(benchmark::State& state, const std::string& name, const std::vector<double>& v)
{
    state.counters[name] = median(v);
    state.counters[name + "_lo"] = *std::min_element(v.begin(), v.end());
    state.counters[name + "_hi"] = *std::max_element(v.begin(), v.end());
}

void BM_AuditAgainstWriteAndRead(benchmark::State& state)
{
    const long n = benchdb::countFromEnv("BENCH_DXFAUDIT_POINTS", 1000000);
    const std::string loadBefore = loadAverage();
    auto db = std::make_unique<ZcDbDatabase>();
    benchdb::addSurveyPoints(*db, n);
    std::string text;
    host::writeDxf(*db, text);
    std::size_t findings = 0;
    bool readFailed = false;

    auto audit = [&] {
        host::Auditor a;
        a.run(*db);
        findings += a.errors().size() + a.fixes().size();
    };
    auto write = [&] {
        std::string out;
        host::writeDxf(*db, out);
        benchmark::DoNotOptimize(out.data());
    };
    auto read = [&] {
        ZcDbDatabase back(false);
        host::DxfError err;
        readFailed |= host::readDxf(back, text, err) != Zcad::eOk;
    };
    const std::function<void()> steps[3] = {audit, write, read};

    for (auto _ : state) {
        std::vector<double> t[3], auditOverWrite, auditOverRead;
        for (const auto& f : steps)
            timed(f);
        for (int r = 0; r < kRounds; ++r) {
            double s[3];
            for (int k = 0; k < 3; ++k) {
                int i = (r + k) % 3;
                s[i] = timed(steps[i]);
            }
            for (int i = 0; i < 3; ++i)
                t[i].push_back(s[i]);
            auditOverWrite.push_back(s[0] / s[1]);
            auditOverRead.push_back(s[0] / s[2]);
        }
        state.SetIterationTime(median(t[0]));
        state.counters["points"] = double(n);
        report(state, "audit_s", t[0]);
        report(state, "write_s", t[1]);
        report(state, "read_s", t[2]);
        report(state, "audit_over_write", auditOverWrite);
        report(state, "audit_over_read", auditOverRead);
    }
    if (findings)
        state.SkipWithError("the audit found something in a clean drawing");
    if (readFailed)
        state.SkipWithError("the drawing written did not read back");
    state.SetLabel("load " + loadBefore + " -> " + loadAverage());
}
BENCHMARK(BM_AuditAgainstWriteAndRead)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
