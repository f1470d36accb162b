// TerrainMessages.h - every message the terrain library prints or shows,
// in one place so that the wording stays byte-exact and the tests compare
// against the same constants. Texts beginning with "\n" go to the command
// line; the others are shown in message boxes. Format texts follow the
// host's wide-printf rules (%s takes a wide text).
#ifndef TERRAIN_TERRAINMESSAGES_H
#define TERRAIN_TERRAINMESSAGES_H

namespace dtm {

// ---- The model -------------------------------------------------------------
inline constexpr const wchar_t* kMsgOutOfMemory = L"메모리가 부족합니다";
inline constexpr const wchar_t* kMsgOutOfMemoryStop = L"메모리가 부족하여 중지합니다.";
inline constexpr const wchar_t* kMsgTooFewPoints = L"측점이 부족합니다";
inline constexpr const wchar_t* kMsgNoMainDb = L"\n메인 DB 가 없습니다.";
inline constexpr const wchar_t* kMsgTinFailed = L"삼각망 구성 실패";
inline constexpr const wchar_t* kMsgDeletionsApplied =
    L"\n삭제 리스트를 적용하여 %d개의 삼각형이 삭제되었습니다.";
inline constexpr const wchar_t* kMsgBrklineLeftOut =
    L"\n브레이크라인 (%0.3f,%0.3f)-(%0.3f,%0.3f)을 삼각망에 넣지 못했습니다.";
inline constexpr const wchar_t* kMsgCrossingHeights =
    L"\n브레이크라인 교차점 (%0.3f,%0.3f)의 표고가 서로 다릅니다: %0.3f, %0.3f (평균 %0.3f 적용)";
inline constexpr const wchar_t* kMsgBrklineThroughPoint =
    L"\n브레이크라인이 지나는 측점 (%0.3f,%0.3f)의 표고가 다릅니다: 측점 %0.3f, 브레이크라인 %0.3f "
    L"(측점 표고 적용)";
inline constexpr const wchar_t* kMsgBadRecord =
    L"\n도면의 지형 자료 %s가 손상되어 읽지 않았습니다.";
inline constexpr const wchar_t* kCaptionError = L"오류";
inline constexpr const wchar_t* kCaptionConfirm = L"확인";
inline constexpr const wchar_t* kMsgNoTin = L"\n삼각망이 없습니다.";
inline constexpr const wchar_t* kMsgBoundaryError = L"\n경계선 오류.";

// ---- Contours --------------------------------------------------------------
inline constexpr const wchar_t* kMsgTraceFailed = L"NSCotour failed";
inline constexpr const wchar_t* kMsgObjectsFailed = L"Making contour lines object2";
inline constexpr const wchar_t* kMsgContourFailed = L"등고선 계산 실패";
inline constexpr const wchar_t* kMsgCheckInterval = L"주곡선 간격을 확인하시오";
inline constexpr const wchar_t* kMsgContourOutOfMemory = L"\nOut of memory.";
inline constexpr const wchar_t* kMsgNoElevationHere = L"\n지반고를 계산할 수 없는 지점입니다.";
inline constexpr const wchar_t* kCaptionEnglishError = L"Error";
inline constexpr const wchar_t* kMsgBadFormatLine = L"\n%d 행: 파일 형식이 틀립니다";

// ---- Point files -----------------------------------------------------------
inline constexpr const wchar_t* kMsgCannotOpenFile = L"파일을 열 수 없습니다";
inline constexpr const wchar_t* kMsgCannotOpenFileLine = L"\n%s 파일을 열 수 없습니다.";
inline constexpr const wchar_t* kMsgSameFile = L"\n입력 파일과 출력 파일이 같아 작업하지 않습니다.";
inline constexpr const wchar_t* kMsgWriteFailed = L"\n%s 파일을 끝까지 쓰지 못했습니다.";
inline constexpr const wchar_t* kMsgThinned = L"\n%d 점에서 %d 점이 선택되었습니다";

} // namespace dtm

#endif // TERRAIN_TERRAINMESSAGES_H
