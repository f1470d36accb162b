// SiteMessages.h - every text the survey-point plug-in shows or prints, in
// one place so that the wording stays byte-exact and the tests compare
// against the same constants.
//
// Texts beginning with "\n" go to the command line; the others are shown in
// message boxes. Format texts follow the host's wide-printf rules (%s takes
// a wide text).
#ifndef PLUGINS_SITE_SITEMESSAGES_H
#define PLUGINS_SITE_SITEMESSAGES_H

namespace sitemsg {

// ---- Drawing load ----------------------------------------------------------
inline constexpr const wchar_t* kCollectingPoints = L"\n측점 정보를 수집합니다";
inline constexpr const wchar_t* kCollectingSegments = L"\n현황선 정보를 수집합니다";
inline constexpr const wchar_t* kCollectedCount = L"...완료(%d)";
// The lists did not belong to the drawing being saved: its stored survey
// data was left as it was.
inline constexpr const wchar_t* kStoreNotWritten =
    L"\n측점 목록이 도면 %s 의 측점과 달라 측점 데이타를 저장하지 않았습니다.";

// ---- Initialisation ----------------------------------------------------------
inline constexpr const wchar_t* kSettingsPathTooLong =
    L"\n설정 파일 경로가 너무 길어 사용할 수 없습니다: %s";
inline constexpr const wchar_t* kProgramFolderTooLong =
    L"\n프로그램 폴더 경로가 너무 길어 사용할 수 없습니다: %s";

// ---- Point files and stored data ---------------------------------------------
inline constexpr const wchar_t* kPointsExist = L"측점이 있습니다.";
inline constexpr const wchar_t* kPointsImported = L"\n%d 측점이 입력되었습니다.";
inline constexpr const wchar_t* kOpenPointFileTitle = L"측점 파일 열기";
inline constexpr const wchar_t* kOpenNezTitle = L"NEZ 파일 열기";
inline constexpr const wchar_t* kSaveNezTitle = L"NEZ 파일 저장";
inline constexpr const wchar_t* kPointFileFilter = L"NEZ files(*.nez)|*.nez|"
                                                   L"ENZ files (*.enz)|*.enz|"
                                                   L"CSV files(*.csv)|*.csv|"
                                                   L"ELT files (*.elt)|*.elt|"
                                                   L"RAW files (*.raw)|*.raw|"
                                                   L"Leica GSI files (*.gsi)|*.gsi|"
                                                   L"Leica IDX files (*.idx)|*.idx|"
                                                   L"LeicaGPS files (*.gps)|*.gps|"
                                                   L"SDR files (*.sdr)|*.sdr|"
                                                   L"GEO files (*.geo)|*.geo|"
                                                   L"NKN files (*.nkn)|*.nkn|"
                                                   L"GT5 files (*.gt5)|*.gt5|"
                                                   L"GT7 files (*.gt7)|*.gt7|"
                                                   L"RED files (*.red)|*.red|"
                                                   L"AND files (*.and)|*.and|"
                                                   L"All files (*.*)|*.*||";
inline constexpr const wchar_t* kOpenNezFilter = L"NEZ files (*.nez)|*.nez|All files (*.*)|*.*||";
inline constexpr const wchar_t* kSaveNezFilter = L"Nez files (*.nez)|*.nez||";
inline constexpr const wchar_t* kImportedPointsCount = L"...완료(측점=%d)";
inline constexpr const wchar_t* kImportedSegmentsCount = L"...완료(현황선=%d)";
inline constexpr const wchar_t* kNoPointData = L"측점 데이타가 없습니다.";
inline constexpr const wchar_t* kDataStored = L"\n데이타를 DB에 삽입했습니다.";
inline constexpr const wchar_t* kDataStoreError = L"\n데이타 삽입 오류(%d).";
inline constexpr const wchar_t* kDataRemoved = L"\n데이타를 삭제했습니다.";
inline constexpr const wchar_t* kDataRemoveError = L"\n데이타 삭제 오류(%d).";
inline constexpr const wchar_t* kNoMainDb = L"\n메인 DB 가 없습니다.";
inline constexpr const wchar_t* kNoTopoData = L"\nTopo 데이타가 없습니다.";
inline constexpr const wchar_t* kTopoDataCounts = L"\n측점=%d, 현황선=%d, 브레이크라인=%d.";

// ---- Point deletion and small commands -----------------------------------------
inline constexpr const wchar_t* kDelPtsPrompt =
    L"\n측점 선택 [코드 선택(C)/사용자 선택(G)/전체(A)]: ";
inline constexpr const wchar_t* kDelPtsKeywords = L"C G A";
inline constexpr const wchar_t* kNoPointChosen = L"선택된 측점이 없습니다.";
inline constexpr const wchar_t* kPointsDeleted = L"\n선택된%d 점중에 %d 점이 삭제되었습니다.";
inline constexpr const wchar_t* kRebuildTinAdvice =
    L"\n측점삭제전 삼각망을 작성하였다면,\r\n삼각망을 지금 다시 작성하세요";
inline constexpr const wchar_t* kCommandLine = L"\n %s";
inline constexpr const wchar_t* kPickEntity = L"\n객체 선택: ";

// ---- Windows that this build does not have yet -------------------------------------
inline constexpr const wchar_t* kCodeDialogMissing =
    L"\n코드 선택 창을 사용할 수 없어 코드로 측점을 고를 수 없습니다.";
inline constexpr const wchar_t* kAddPointWindowMissing = L"\n측점정보입력창을 사용할 수 없습니다.";
inline constexpr const wchar_t* kPointListMissing = L"\n측점 목록 창을 사용할 수 없습니다.";

} // namespace sitemsg

#endif // PLUGINS_SITE_SITEMESSAGES_H
