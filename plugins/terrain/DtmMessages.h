// DtmMessages.h - the texts that the terrain plug-in's shell, triangulation
// and contour recognition commands show or print, in one place so that the
// wording stays byte-exact and the tests compare against the same constants.
//
// Texts beginning with "\n" go to the command line unless a command shows
// them in a box (the refusals of Triangulate do). Format texts follow the
// host's wide-printf rules (%s takes a wide text).
#ifndef PLUGINS_TERRAIN_DTMMESSAGES_H
#define PLUGINS_TERRAIN_DTMMESSAGES_H

namespace dtmmsg {

// ---- Every command that needs the survey database ------------------------------
inline constexpr const wchar_t* kNoMainDb = L"\n메인 DB 가 없습니다.";

// ---- Triangulation ---------------------------------------------------------------
inline constexpr const wchar_t* kNoPoints = L"\n측점이 없습니다.";
inline constexpr const wchar_t* kTooFewPoints = L"\n측점이 부족합니다.";
// clang-format off
inline constexpr const wchar_t* kTinFailed =
    L"삼각망 작성 중 심각한 오류가 발생하였습니다.\r\n도면을 저장하시 후 QuarVelo를 다시 실행하세요.";
// clang-format on
inline constexpr const wchar_t* kFacesMade = L"\nTRIFACE 레이어에 곡면 생성이 완료되었습니다.";
inline constexpr const wchar_t* kFacesRemoved = L"\n곡면 제거가 완료되었습니다.";
inline constexpr const wchar_t* kDataRemoved = L"\n데이타를 삭제했습니다.";
inline constexpr const wchar_t* kDataRemoveError = L"\n데이타 삭제 오류(%d).";

// ---- Contour recognition -----------------------------------------------------------
inline constexpr const wchar_t* kPickMainContour = L"\n주곡선 지정(폴리선): ";
inline constexpr const wchar_t* kPickIndexContour = L"\n계곡선 지정(폴리선): ";
inline constexpr const wchar_t* kNotPolyline = L"\n폴리선이 아닙니다.";
inline constexpr const wchar_t* kContoursRecognised = L"\n%d개의 등고선이 인식되었습니다.";

// ---- Commands that this build does not have yet -----------------------------------
inline constexpr const wchar_t* kCommandMissing = L"\n%s 명령을 사용할 수 없습니다.";

} // namespace dtmmsg

#endif // PLUGINS_TERRAIN_DTMMESSAGES_H
