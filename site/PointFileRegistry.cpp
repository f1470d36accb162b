// PointFileRegistry.cpp - the one ordered list of the point-file readers.
//
// Registration is explicit (no global constructors): registerAllPointFileFormats
// lists the readers in the order identification should try them. Formats
// with a distinctive signature come first; the generic delimited text lists
// come last, because our test for them is weak (any three numbers on a line)
// and would claim the instrument files before their own readers saw them.
#include "PointFileFormats.h"

#include <cassert>
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

#include "HostPath.h"

#include "PointFileFrame.h"
#include "PointFileReaders.h"
#include "SitePrivate.h"

namespace {

std::vector<PointFileFormat>& registry()
{
    static std::vector<PointFileFormat> formats;
    return formats;
}

bool hasExtension(const wchar_t* list, std::wstring_view ext)
{
    std::wstring_view rest(list);
    while (!rest.empty()) {
        const std::size_t semi = rest.find(L';');
        if (qv::text::sameTextNoCase(rest.substr(0, semi), ext))
            return true;
        if (semi == std::wstring_view::npos)
            break;
        rest = rest.substr(semi + 1);
    }
    return false;
}

} // namespace

int registerPointFileFormat(const PointFileFormat& format)
{
    if (format.name == nullptr || format.name[0] == L'\0' || format.extensions == nullptr ||
        format.reader == nullptr || format.reader->read == nullptr)
        return 3;
    if (findPointFileFormat(format.name) != nullptr)
        return 23;
    registry().push_back(format);
    return 0;
}

void registerAllPointFileFormats()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const PointFileFormat formats[] = {
        // 1. Instrument and collector formats with their own record
        //    signatures: GSI words, SDR records and their header, M5's "For
        //    M5|", IDX sections, GT5 frames, NMEA sentences, the keywords of
        //    GT7 and RED, Leica GPS "MEAS" records, GEO's numbered labels.
        //    SDR files are of four kinds that one extension covers; which
        //    one a file is, a look at its header and first records tells.
        {L"GSI", L"gsi", L"Leica GSI (*.gsi)", 0, site::identifyGsi, &site::kGsiReader},
        {L"SDR", L"sdr", L"SDR2x (*.sdr)", 0, site::identifySdr, &site::kSdrReader},
        {L"SDR-COORD", L"sdr", L"SDR2x coordinates (*.sdr)", 0, site::identifySdrCoord,
         &site::kSdrCoordReader},
        {L"SDR33", L"sdr", L"SDR33 (*.sdr)", 0, site::identifySdr33, &site::kSdr33Reader},
        {L"SDR33-COORD", L"sdr", L"SDR33 coordinates (*.sdr)", 0, site::identifySdr33Coord,
         &site::kSdr33CoordReader},
        {L"M5", L"", L"Trimble M5", 0, site::identifyM5, &site::kM5Reader},
        {L"IDX", L"idx", L"Leica IDX (*.idx)", 0, site::identifyIdx, &site::kIdxReader},
        {L"GT5", L"gt5", L"GT5 (*.gt5)", 0, site::identifyGt5, &site::kGt5Reader},
        {L"NMEA-LLQ", L"", L"NMEA $GPLLQ", 0, site::identifyLlq, &site::kLlqReader},
        {L"GT7", L"gt7", L"GT7 (*.gt7)", 0, site::identifyGt7, &site::kGt7Reader},
        {L"RED", L"red", L"RED (*.red)", 0, site::identifyRed, &site::kRedReader},
        {L"LEICA-GPS", L"gps", L"Leica GPS (*.gps)", 0, site::identifyLeicaGps,
         &site::kLeicaGpsReader},
        {L"GEO", L"geo", L"Geodimeter (*.geo)", 0, site::identifyGeo, &site::kGeoReader},
        // 2. Formats whose test is weak without their optional header
        //    (Elta's name and coordinate lines, NKN's typed records), tried
        //    after the signatures.
        {L"ELTA", L"elt;raw", L"Elta (*.elt, *.raw)", 0, site::identifyElta, &site::kEltaReader},
        {L"NKN", L"nkn", L"NKN (*.nkn)", 0, site::identifyNkn, &site::kNknReader},

        // 3. Generic delimited text lists, tried last. NEZ also reads any
        //    file whose extension no reader claims.
        {L"NEZ", L"nez", L"NEZ 좌표 (*.nez)", kPointFileFallback | kPointFileGeneric,
         site::identifyNez, &site::kNezReader},
        {L"CSV", L"csv", L"CSV 좌표 (*.csv)", kPointFileGeneric, site::identifyCsv,
         &site::kNezReader},
        {L"ENZ", L"enz", L"ENZ 좌표 (*.enz)", kPointFileGeneric, site::identifyEnz,
         &site::kEnzReader},
    };
    for (const PointFileFormat& format : formats) {
        [[maybe_unused]] const int registered = registerPointFileFormat(format);
        assert(registered == 0 && "the suite's readers are complete and named once");
    }
}

const std::vector<PointFileFormat>& pointFileFormats()
{
    return registry();
}

const PointFileFormat* findPointFileFormat(std::wstring_view name)
{
    for (const PointFileFormat& f : registry())
        if (qv::text::sameTextNoCase(f.name, name))
            return &f;
    return nullptr;
}

namespace {

// The text after the last point of the file name (not of a folder).
std::wstring_view extensionOf(std::wstring_view path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring_view::npos ? std::wstring_view() : name.substr(dot + 1);
}

const PointFileFormat* fallbackFormat()
{
    for (const PointFileFormat& f : registry())
        if (f.flags & kPointFileFallback)
            return &f;
    return nullptr;
}

} // namespace

const PointFileFormat* pointFileFormatForPath(std::wstring_view path)
{
    const std::wstring_view ext = extensionOf(path);
    const PointFileFormat* fallback = nullptr;
    for (const PointFileFormat& f : registry()) {
        if (!ext.empty() && hasExtension(f.extensions, ext))
            return &f;
        if (fallback == nullptr && (f.flags & kPointFileFallback))
            fallback = &f;
    }
    return fallback;
}

namespace {

// The answers of the readers that take part to the head: the first that
// answers Yes, the first that answers Maybe, and the first of all.
struct Answers {
    const PointFileFormat* yes = nullptr;
    const PointFileFormat* maybe = nullptr;
    const PointFileFormat* first = nullptr;
    const PointFileFormat* best() const { return yes != nullptr ? yes : maybe; }
};

template <class TakesPart> Answers askReaders(std::string_view head, TakesPart takesPart)
{
    head = head.substr(0, std::min(head.size(), kIdentifyBytes));
    Answers a;
    for (const PointFileFormat& f : registry()) {
        if (!takesPart(f))
            continue;
        if (a.first == nullptr)
            a.first = &f;
        const PointFileMatch m = f.identify ? f.identify(head) : PointFileMatch::No;
        if (m == PointFileMatch::Yes) {
            a.yes = &f;
            break;
        }
        if (m == PointFileMatch::Maybe && a.maybe == nullptr)
            a.maybe = &f;
    }
    return a;
}

} // namespace

const PointFileFormat* identifyPointFileFormat(std::string_view head)
{
    return askReaders(head, [](const PointFileFormat&) { return true; }).best();
}

const PointFileFormat* choosePointFileFormat(std::wstring_view path, std::string_view head)
{
    const std::wstring_view ext = extensionOf(path);
    const Answers claimants = askReaders(head, [&](const PointFileFormat& f) {
        return !ext.empty() && hasExtension(f.extensions, ext);
    });
    if (claimants.best() != nullptr)
        return claimants.best();
    // The content tells what the extension did not: an M5 file named .m5, a
    // GSI file saved as .txt.
    const Answers all = askReaders(head, [](const PointFileFormat&) { return true; });
    if (all.yes != nullptr)
        return all.yes;
    if (claimants.first != nullptr)
        return claimants.first;
    return all.maybe != nullptr ? all.maybe : fallbackFormat();
}

PointFileReadResult readPointFile(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db,
                                  const PointFileFormat** chosen)
{
    registerAllPointFileFormats();
    std::string head;
    if (path != nullptr) {
        if (std::FILE* f = hostOpenFile(path, "rb")) {
            head.resize(kIdentifyBytes);
            head.resize(std::fread(head.data(), 1, head.size(), f));
            std::fclose(f);
        }
    }
    // A file that cannot be read is left to the reader of its extension,
    // which says so as its format does.
    const PointFileFormat* format =
        path == nullptr
            ? nullptr
            : (head.empty() ? pointFileFormatForPath(path) : choosePointFileFormat(path, head));
    if (chosen != nullptr)
        *chosen = format;
    if (format == nullptr) {
        PointFileReadResult none;
        none.status = RTERROR;
        return none;
    }
    return format->read(site, path, db);
}

namespace site {

PointFileReadResult readPointFileAs(std::wstring_view name, CSiteWork& site, const wchar_t* path,
                                    ZcDbDatabase* db)
{
    registerAllPointFileFormats();
    const PointFileFormat* format = findPointFileFormat(name);
    assert(format != nullptr && "the suite's readers are registered by these names");
    if (format == nullptr) {
        PointFileReadResult none;
        none.status = RTERROR;
        return none;
    }
    return format->read(site, path, db);
}

} // namespace site
