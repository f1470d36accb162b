// PointFileFuzz.cpp - libFuzzer target for every point-file reader.
//
// Each input is read by every registered reader into a new drawing. Raw
// input is read as a file; most inputs instead edit one of the test
// samples (every format's) at a place they choose, which takes the fuzzer
// deep into the readers' records without a corpus. Whatever a reader makes
// must be whole: every listed point readable with finite coordinates, as
// many listed as the reader says it made, and the drawing holding exactly
// those survey points. And a reader invents nothing and passes nothing over
// in silence: a point of a coordinate list lies at numbers the file holds,
// and every line of the file is read or reported unless the read says why
// it stopped.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CSiteWork.h"
#include "HostApp.h"
#include "HostPath.h"
#include "HostText.h"
#include "HostUi.h"
#include "PointFileFuzzHost.h"
#include "ZcApDocManager.h"
#include "PlainNumber.h"
#include "PointFileFormats.h"
#include "PointFileText.h"
#include "QVTagging.h"
#include "ZcDb.h"
#include "ZcEd.h"

namespace {

std::vector<std::string> gSamples;
std::filesystem::path& gDir = pointfuzz::fuzzHost().dir;
std::unique_ptr<host::RecordingUi>& gUi = pointfuzz::fuzzHost().ui;
std::unique_ptr<host::Application>& gApp = pointfuzz::fuzzHost().app;

using pointfuzz::check;

// Survey points (POINT with the application's block) of model space.
std::size_t surveyPointsOf(ZcDbDatabase* db)
{
    std::size_t n = 0;
    ZcDbBlockTableRecord* ms = nullptr;
    if (zcdbOpenObject(ms, db->modelSpaceId(), ZcDb::kForRead) != Zcad::eOk)
        return 0;
    for (const ZcDbObjectId& id : ms->entityIds()) {
        ZcDbEntity* e = nullptr;
        if (id.isErased() || zcdbOpenObject(e, id, ZcDb::kForRead) != Zcad::eOk)
            continue;
        resbuf* rb = e->xData(QV_APP_NAME);
        if (rb != nullptr && e->isKindOf(ZcDbPoint::desc()))
            ++n;
        zcutRelRb(rb);
        e->close();
    }
    ms->close();
    return n;
}

// The numbers the text holds: every plain decimal number that starts at the
// text's start, after a character that cannot be part of a number, with a
// sign, or right where another number ended (fixed columns run numbers
// together), in order.
std::vector<double> numbersOf(const std::string& text)
{
    std::vector<double> out;
    std::size_t ended = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char before = i == 0 ? ' ' : text[i - 1];
        const bool start = i == 0 || i == ended || c == '+' || c == '-' ||
                           !((before >= '0' && before <= '9') || before == '.' || before == 'e' ||
                             before == 'E' || before == '+' || before == '-');
        if (!start)
            continue;
        double v = 0.0;
        const std::size_t used =
            qv::text::readPlainNumberPrefix(std::string_view(text).substr(i), v);
        if (used > 0) {
            out.push_back(v);
            ended = i + used;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool holds(const std::vector<double>& numbers, double v, double scale)
{
    const double want = v * scale;
    const double tolerance = scale == 1.0 ? 0.0 : 1e-9 * std::max(1.0, std::fabs(want));
    const auto it = std::lower_bound(numbers.begin(), numbers.end(), want - tolerance);
    return it != numbers.end() && *it <= want + tolerance;
}

// How the points of a reader relate to the file's numbers: as they stand (1)
// in the coordinate lists, whose numbers are separated fields; not at all (0)
// in the fixed-width and stream formats, which run their numbers together
// so that no split of the text finds them, or reduce observations, convert
// units or angles. The instrument round-trip target checks where the values
// of GSI, SDR33 and GT5 land.
double coordinateScale(const std::string& reader)
{
    return (reader == "NEZ" || reader == "ENZ" || reader == "CSV") ? 1.0 : 0.0;
}

// The lines of the text as the readers see them.
int linesOf(const std::wstring& path)
{
    site::PointFileLines lines;
    check(lines.open(path, site::PointFileLines::kNoLimit), "the input reads back");
    std::string_view line;
    site::PointFileLines::Status st;
    while ((st = lines.next(line)) != site::PointFileLines::Status::End)
        check(st != site::PointFileLines::Status::Failed, "the input reads back");
    return lines.lineNumber();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    check(pointfuzz::startFuzzHost("point-file-fuzz"), "temporary folder");
    for (const auto& e : std::filesystem::recursive_directory_iterator(SUITE_TEST_DATA_DIR)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || ext == ".points" || ext == ".answers" || ext == ".py")
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        gSamples.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    check(!gSamples.empty(), "samples");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    if (size < 6 || (data[0] & 3) == 0) {
        text.assign(reinterpret_cast<const char*>(data), size);
    } else {
        text = gSamples[data[1] % gSamples.size()];
        std::uint32_t at = 0;
        std::memcpy(&at, data + 2, 4);
        const std::size_t pos = text.empty() ? 0 : at % text.size();
        const std::string patch(reinterpret_cast<const char*>(data + 6), size - 6);
        switch (data[0] & 3) {
        case 1:
            text.replace(pos, std::min(patch.size(), text.size() - pos), patch);
            break;
        case 2:
            text.insert(pos, patch);
            break;
        default:
            text.erase(pos, std::min<std::size_t>(text.size() - pos, 1 + patch.size() * 7));
            break;
        }
    }
    const std::filesystem::path file = gDir / "input.txt";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const std::wstring path = host::utf8ToWide(file.string());

    // Every identify looks at any head without harm, and some reader reads it.
    check(choosePointFileFormat(L"input.txt", text) != nullptr, "a reader for every file");
    const std::vector<double> numbers = numbersOf(text);
    const int lines = linesOf(path);

    ZcApDocument* doc = gApp->newDocument();
    // The import command writes with its document locked; without the lock
    // every point creation is refused and the point checks below see none.
    check(zcDocManagerPtr()->lockDocument(doc) == Zcad::eOk, "the document locks");
    zcdbRegApp(QV_APP_NAME);
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    {
        CSiteWork site;
        std::size_t made = 0;
        for (const PointFileFormat& f : pointFileFormats()) {
            site.closeNez();
            const PointFileReadResult r = f.read(site, path.c_str(), db);
            const std::string name = host::wideToUtf8(f.name);
            check(r.created >= 0 && static_cast<std::size_t>(r.created) == site.pointHandles.size(),
                  "created points are listed", name);
            check(r.lines == lines || (r.stopped && !r.error.empty()),
                  "every line is read or reported",
                  name + ": " + std::to_string(r.lines) + " of " + std::to_string(lines));
            check(r.boxText.empty() || r.stopped || r.status != 0 || !r.error.empty(),
                  "a failure box comes with its reason", name);
            const double scale = coordinateScale(name);
            for (const CString& h : site.pointHandles) {
                SurvPoint pt;
                check(site.getPointData(h, pt) == 0, "a listed point reads back", name);
                check(std::isfinite(pt.x) && std::isfinite(pt.y) && std::isfinite(pt.z),
                      "finite coordinates", name);
                if (scale != 0.0 && std::wstring(pt.code) != L"Stein")
                    check(holds(numbers, pt.x, scale) && holds(numbers, pt.y, scale) &&
                              holds(numbers, pt.z, scale),
                          "a point lies at numbers the file holds", name);
            }
            made += site.pointHandles.size();
            check(surveyPointsOf(db) == made, "the drawing holds the points made", name);
        }
    }
    zcDocManagerPtr()->unlockDocument(doc);
    gApp->closeDocument(doc);
    gUi->clearTranscript();
    gUi->clearEvents();
    return 0;
}
