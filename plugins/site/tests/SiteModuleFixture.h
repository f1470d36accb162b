// SiteModuleFixture.h - a running host with the survey-point plug-in
// loaded from this build, its settings file, small point files, and readers
// of what the plug-in left in a drawing.
#ifndef PLUGINS_SITE_TESTS_SITEMODULEFIXTURE_H
#define PLUGINS_SITE_TESTS_SITEMODULEFIXTURE_H

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "CSiteWork.h"
#include "DrawingReaders.h"
#include "HostProfile.h"
#include "SurveyTest.h"
#include "ZcDb.h"
#include "ZcRx.h"

inline std::wstring siteModulePath()
{
    return testsupport::modulePath("TUVLSiteWork.zrx");
}

// Three survey points: number, northing, easting, elevation, code.
inline const char* const kThreePoints = testsupport::kThreePointsNez;

class SiteModuleTest : public HostAppTest {
protected:
    void SetUp() override
    {
        HostAppTest::SetUp();
        if (loadAtStart) {
            ASSERT_TRUE(app->loadModule(siteModulePath()));
        }
    }

    CSiteWork* site() const { return GetQVMain(); }

    // Writes a file in the test's folder (bytes as given); its path.
    std::wstring writeFile(const std::string& name, const std::string& bytes) const
    {
        return scratch.write(name, bytes);
    }
    std::wstring path(const std::string& name) const { return scratch.file(name); }

    // Imports a point file with OpenSurvPointFile.
    int import(const std::string& name, const std::string& bytes = kThreePoints)
    {
        return run(L"OpenSurvPointFile", {writeFile(name, bytes)});
    }

    // The settings file the plug-in reads, with the host's folder.
    void writeSettings(const std::wstring& acadLocation) const
    {
        std::wstring ini = host::utf8ToWide(hostWindowsDir() + "/TUVEL.ini");
        WritePrivateProfileStringW(L"AcadLocation", L"Path", acadLocation.c_str(), ini.c_str());
    }

    // Handles of the survey points of a drawing (POINT with QUARVELO data), sorted.
    static std::vector<std::wstring> surveyPointHandles(ZcDbDatabase* db)
    {
        std::vector<std::wstring> out;
        for (const ZcDbObjectId& id : testsupport::entitiesOfType(db, L"POINT"))
            if (!testsupport::xdataOf(id, L"QUARVELO").empty())
                out.push_back(id.handle().text());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The survey database's point list, sorted.
    std::vector<std::wstring> listedHandles() const
    {
        std::vector<std::wstring> out;
        for (const CString& h : site()->pointHandles)
            out.emplace_back(h.GetString());
        std::sort(out.begin(), out.end());
        return out;
    }

    // The handles of the record "POINTS" of the drawing's TOPO_DICTIONARY;
    // nothing when there is no such record.
    static std::optional<std::vector<std::wstring>> storedPoints(ZcDbDatabase* db)
    {
        const auto record = testsupport::storedRecord(db, L"TOPO_DICTIONARY", L"POINTS");
        if (!record)
            return std::nullopt;
        std::vector<std::wstring> out;
        for (const testsupport::Group& g : *record)
            if (g.first == 300 && g.second.rfind(L"VERSION=", 0) != 0)
                out.push_back(g.second);
        std::sort(out.begin(), out.end());
        return out;
    }

    // Sends a host message to the loaded plug-in directly, as the host
    // would, with a packet of the test's choosing.
    int sendToModule(int message, void* packet) const
    {
        void* handle = dlopen(host::wideToUtf8(siteModulePath()).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr)
            return -1;
        auto entry = reinterpret_cast<int (*)(int, void*)>(dlsym(handle, "zcrxEntryPoint"));
        int rc = entry ? entry(message, packet) : -1;
        dlclose(handle);
        return rc;
    }

    // The transcript without the host's progress-meter events: what the
    // commands printed on the command line.
    std::wstring commandLine() const
    {
        std::wstring out = transcript();
        const std::wstring event = L"\n[Progress";
        for (std::size_t at; (at = out.find(event)) != std::wstring::npos;)
            out.erase(at, out.find(L']', at) + 1 - at);
        return out;
    }
    // Lines typed at the command prompt (commands, their answers, actions on
    // windows after "~window"), as a user works; returns at the end of them.
    void script(const std::vector<std::wstring>& lines)
    {
        ui.addAnswers(lines);
        app->runCommandLoop();
    }

    // Sets the drawing's length units (LUNITS) and precision (LUPREC).
    void setUnits(int lunits, int luprec)
    {
        resbuf v;
        v.restype = RTSHORT;
        v.resval.rint = static_cast<short>(lunits);
        ASSERT_EQ(zcedSetVar(L"LUNITS", &v), RTNORM);
        ASSERT_EQ(db()->setLuprec(static_cast<std::int16_t>(luprec)), Zcad::eOk);
    }

    bool loadAtStart = true;
};

#endif // PLUGINS_SITE_TESTS_SITEMODULEFIXTURE_H
