// Edition.h - the constants that tell the four launcher builds apart.
//
// One source serves every build; each program is compiled with the name of
// its edition and picks its row here. The year selects which installed
// ZWCAD is looked up, the XB builds add the profile plug-in to the start-up
// script and keep their menu in their own folder under the host's per-user
// support folder.
#ifndef LAUNCHER_EDITION_H
#define LAUNCHER_EDITION_H

namespace launcher {

struct Edition {
    const wchar_t* name;       // program name, also the caption of its message boxes
    const wchar_t* releaseKey; // the host release's key, under the current user and the machine
    const wchar_t* menuSuffix; // appended to the host's per-user root folder for [MenuFile] Path
    bool loadsProfile;         // the start-up script loads TUVLProfile.zrx first
};

inline constexpr Edition kTUVEL2020XB{L"TUVEL2020XB", L"Software\\ZWSOFT\\ZWCAD\\2020",
                                      L"Support\\TUVEL", true};
inline constexpr Edition kTUVEL2020XD{L"TUVEL2020XD", L"Software\\ZWSOFT\\ZWCAD\\2020",
                                      L"Support\\", false};
inline constexpr Edition kTUVEL2019XB{L"TUVEL2019XB", L"Software\\ZWSOFT\\ZWCAD\\2019",
                                      L"Support\\TUVEL", true};
inline constexpr Edition kTUVEL2019XD{L"TUVEL2019XD", L"Software\\ZWSOFT\\ZWCAD\\2019",
                                      L"Support\\", false};

} // namespace launcher

#endif // LAUNCHER_EDITION_H
