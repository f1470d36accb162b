// SiteModuleFixture.h - a running host with the survey-point plug-in
// loaded from this build, its settings file, small point files, and readers
// of what the plug-in left in a drawing.
#ifndef PLUGINS_SITE_TESTS_SITEMODULEFIXTURE_H
#define PLUGINS_SITE_TESTS_SITEMODULEFIXTURE_H

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "CSiteWork.h"
#include "HostProfile.h"
#include "ZcDb.h"
#include "ZcRx.h"

inline std::wstring siteModulePath()
{
    return host::utf8ToWide(buildBin() + "/TUVLSiteWork.zrx");
}

// Three survey points: number, northing, easting, elevation, code.
inline const char* const kThreePoints = "1 100.000 200.000 10.000 GND\r\n"
                                        "2 110.000 205.000 11.500 GND\r\n"
                                        "3 120.000 190.000 12.250 EP\r\n";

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
        std::filesystem::path p = dir / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return host::utf8ToWide(p.string());
    }
    std::wstring path(const std::string& name) const
    {
        return host::utf8ToWide((dir / name).string());
    }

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
        ZcDbBlockTableRecord* ms = nullptr;
        if (zcdbOpenObject(ms, db->modelSpaceId(), ZcDb::kForRead) != Zcad::eOk)
            return out;
        std::vector<ZcDbObjectId> ids = ms->entityIds();
        ms->close();
        for (const ZcDbObjectId& id : ids) {
            ZcDbPoint* p = nullptr;
            if (id.isErased() || zcdbOpenObject(p, id, ZcDb::kForRead) != Zcad::eOk)
                continue;
            if (resbuf* xd = p->xData(L"QUARVELO")) {
                out.push_back(id.handle().text());
                zcutRelRb(xd);
            }
            p->close();
        }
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
        ZcDbDictionary* nod = nullptr;
        if (db->getNamedObjectsDictionary(nod, ZcDb::kForRead) != Zcad::eOk)
            return std::nullopt;
        ZcDbObject* obj = nullptr;
        Zcad::ErrorStatus es = nod->getAt(L"TOPO_DICTIONARY", obj, ZcDb::kForRead);
        nod->close();
        if (es != Zcad::eOk)
            return std::nullopt;
        auto* topo = ZcDbDictionary::cast(obj);
        ZcDbObject* rec = nullptr;
        es = topo ? topo->getAt(L"POINTS", rec, ZcDb::kForRead) : Zcad::eInvalidInput;
        obj->close();
        if (es != Zcad::eOk)
            return std::nullopt;
        std::vector<std::wstring> out;
        resbuf* chain = nullptr;
        if (auto* xr = ZcDbXrecord::cast(rec); xr && xr->rbChain(chain) == Zcad::eOk) {
            for (resbuf* rb = chain; rb; rb = rb->rbnext)
                if (rb->restype == 300 &&
                    std::wstring(rb->resval.rstring).rfind(L"VERSION=", 0) != 0)
                    out.push_back(rb->resval.rstring);
            zcutRelRb(chain);
        }
        rec->close();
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
    // Sets the drawing's length units (LUNITS) and precision (LUPREC).
    void setUnits(int lunits, int luprec)
    {
        resbuf v;
        v.restype = RTSHORT;
        v.resval.rint = static_cast<short>(lunits);
        ASSERT_EQ(zcedSetVar(L"LUNITS", &v), RTNORM);
        ASSERT_EQ(db()->setLuprec(static_cast<std::int16_t>(luprec)), Zcad::eOk);
    }
    std::vector<host::UiEvent> boxes() const { return ui.events(host::UiEventKind::MessageBox); }

    bool loadAtStart = true;
};

#endif // PLUGINS_SITE_TESTS_SITEMODULEFIXTURE_H
