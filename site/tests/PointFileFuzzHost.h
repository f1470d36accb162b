// PointFileFuzzHost.h - the host the point-file fuzz targets read through:
// a temporary folder of their own as the host's home, the Korean code page,
// a recording user interface and every point-file format registered. Made
// once per process; removed at exit, the application first, since modules
// hear that the host quits as it ends and may still write under the folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "HostApp.h"
#include "HostPath.h"
#include "HostText.h"
#include "HostUi.h"
#include "PointFileFormats.h"

namespace pointfuzz {

// A property that fails stops the run with what failed, for libFuzzer to
// keep the input.
inline void check(bool ok, const char* what, const std::string& detail = "")
{
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s %s\n", what, detail.c_str());
        std::abort();
    }
}

struct FuzzHost {
    std::filesystem::path dir;
    std::unique_ptr<host::RecordingUi> ui;
    std::unique_ptr<host::Application> app;
};

inline FuzzHost& fuzzHost()
{
    static FuzzHost h;
    return h;
}

// Makes /tmp/<name>-XXXXXX and the host over it; false when the folder
// cannot be made. A run that crashes keeps the folder and its input.
inline bool startFuzzHost(const std::string& name)
{
    std::string pattern = "/tmp/" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    FuzzHost& h = fuzzHost();
    h.dir = pattern;
    std::filesystem::create_directories(h.dir / "home");
    hostSetHomeDir((h.dir / "home").string());
    hostSetAnsiCodePage(949);
    h.ui = std::make_unique<host::RecordingUi>();
    host::HostOptions options;
    options.supportDir = host::utf8ToWide((h.dir / "Support").string());
    h.app = std::make_unique<host::Application>(*h.ui, options);
    registerAllPointFileFormats();
    std::atexit([] {
        FuzzHost& end = fuzzHost();
        end.app.reset();
        end.ui.reset();
        std::error_code ec;
        std::filesystem::remove_all(end.dir, ec);
    });
    return true;
}

} // namespace pointfuzz
