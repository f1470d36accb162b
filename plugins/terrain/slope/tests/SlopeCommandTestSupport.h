// SlopeCommandTestSupport.h - a running host for the slope commands: the
// slope library's test host (drawing, survey database, manager), a
// settings file naming the repository's frames, a host folder for the
// analysis drawing, and the per-drawing options the module shell keeps.
#ifndef PLUGINS_TERRAIN_SLOPE_TESTS_SLOPECOMMANDTESTSUPPORT_H
#define PLUGINS_TERRAIN_SLOPE_TESTS_SLOPECOMMANDTESTSUPPORT_H

#include <string>
#include <vector>

#include "DrawingReaders.h"
#include "HostProfile.h"
#include "SlopeCommands.h"
#include "SlopeTestSupport.h"

namespace slopecmdtest {

// The options record the commands read: the shell's record of the current drawing.
CDocData& testDocData();

class SlopeCommandTest : public slopetest::SlopeTest {
protected:
    void SetUp() override;

    std::wstring wide(const std::filesystem::path& p) const { return host::utf8ToWide(p.string()); }
    void setting(const wchar_t* section, const wchar_t* key, const std::wstring& value) const
    {
        WritePrivateProfileStringW(section, key, value.c_str(), ini.c_str());
    }
    std::wstring settingValue(const wchar_t* section, const wchar_t* key) const
    {
        wchar_t buffer[1024] = {};
        GetPrivateProfileStringW(section, key, L"", buffer, 1024, ini.c_str());
        return buffer;
    }
    // The plane z = 0.2 x + 0.1 y + 10 (12.6 degrees) triangulated over
    // [-10, 50] in both directions.
    void slopedTerrain() { planeModel(0.2, 0.1, 10.0, -10, -10, 50, 50, 10); }
    // Runs SlpRun with the answers.
    void slpRun(const std::vector<std::wstring>& answers)
    {
        ui.addAnswers(answers);
        cmdSlpRun(model.get());
    }
    // The live entities of model space of a DXF type (and layer when given).
    std::vector<ZcDbObjectId> entities(const wchar_t* type, const wchar_t* layer = nullptr) const
    {
        return testsupport::entitiesOfType(db(), type, layer);
    }
    // The texts of a block definition.
    std::vector<std::wstring> blockTexts(const ZcDbObjectId& block) const;

    std::wstring ini;
    std::filesystem::path acad; // the host's folder (settings AcadLocation)
    std::wstring bookPath;
};

} // namespace slopecmdtest

#endif // PLUGINS_TERRAIN_SLOPE_TESTS_SLOPECOMMANDTESTSUPPORT_H
