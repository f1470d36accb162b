// SiteWorkMessages.h - every text the survey-point plug-in shows or prints, in
// one place so that the wording stays byte-exact and the tests compare
// against the same constants.
//
// Texts beginning with "\n" go to the command line; the others are shown in
// message boxes. Format texts follow the host's wide-printf rules (%s takes
// a wide text).
#ifndef PLUGINS_SITE_SITEWORKMESSAGES_H
#define PLUGINS_SITE_SITEWORKMESSAGES_H

namespace sitemsg {

// ---- Drawing load ----------------------------------------------------------
inline constexpr const wchar_t* kCollectingPoints = L"\n측점 정보를 수집합니다";
inline constexpr const wchar_t* kCollectingSegments = L"\n현황선 정보를 수집합니다";
inline constexpr const wchar_t* kCollectedCount = L"...완료(%d)";
// The lists did not describe the drawing being saved (%s: the drawing;
// %s: why, in the words of ListsCause.h): its stored survey data was left
// as it was, and the user is told how to bring the lists in step.
inline constexpr const wchar_t* kStoreNotWritten =
    L"\n도면 %s 의 측점 데이타를 저장하지 않았습니다: %s GetTopo 명령으로 도면을 다시 읽은 뒤 "
    L"저장하세요.";
// The store could not be written (%d: its code), so the save stops.
inline constexpr const wchar_t* kStoreFailed = L"\n측점 데이타를 도면에 저장하지 못했습니다(%d).";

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
inline constexpr const wchar_t* kCaptionError = L"오류";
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

// ---- Add-point window and code dialog -------------------------------------------
inline constexpr const wchar_t* kAddPtCaption = L"측점정보입력창";
inline constexpr const wchar_t* kSelCodeCaption = L"코드 선택";
inline constexpr const wchar_t* kCheckPointNo = L"측번을 확인하세요";
inline constexpr const wchar_t* kPointNoUsed = L"사용된 번호입니다.";
// The elevation is not a number.
inline constexpr const wchar_t* kCheckElevation = L"지반고를 확인하세요";
inline constexpr const wchar_t* kCheckDistance = L"거리를 확인하세요";
inline constexpr const wchar_t* kCheckAzimuth = L"방위각을 확인하세요";
inline constexpr const wchar_t* kPickBasePoint = L"\n기준점을 선택하시오: ";
inline constexpr const wchar_t* kPickNewPoint = L"\n새 측점을 입력하시오: ";
inline constexpr const wchar_t* kAddPointError = L"측점 추가 오류";
inline constexpr const wchar_t* kNoPoints = L"측점이 없습니다.";
inline constexpr const wchar_t* kSegmentLayer = L"L_%s";

// ---- Point-list palette and its grid -------------------------------------------------
inline constexpr const wchar_t* kPointListSetTitle = L"측점데이터";
inline constexpr const wchar_t* kPointListTitle = L"측점리스트";
inline constexpr const wchar_t* kSortError = L"측점 정렬 오류";
inline constexpr const wchar_t* kPickPointToFind = L"\n측점선택[종료는 ESC]:";
inline constexpr const wchar_t* kRedraw = L"REDRAW\n";
inline constexpr const wchar_t* kSheetLabel = L"Sheet%d";
inline constexpr const wchar_t* kNoCodeLayer = L"NOCODE";
inline constexpr const wchar_t* kRowNumberUsed = L"측번%s 이미 사용된 측번입니다.";
inline constexpr const wchar_t* kRowCannotDelete = L"측번%s 삭제할 수 없습니다.";
// The row's N, E or Z is not a number.
inline constexpr const wchar_t* kRowCheckCoordinates = L"측번%s 좌표를 확인하세요";
// The point could not be written (moved, renumbered): the rows before it stay done.
inline constexpr const wchar_t* kRowCannotModify = L"측번%s 변경할 수 없습니다.";
// A number or code longer than a survey point holds.
inline constexpr const wchar_t* kRowTextTooLong =
    L"측번%s 측번은 15자, 코드는 32자까지 쓸 수 있습니다.";
inline constexpr const wchar_t* kSheetLimit = L"64Sheet 이상은 추가할 수 없습니다.";
inline constexpr const wchar_t* kFindWhileDocked =
    L"고정 상태에서는 찾기 기능을 사용할 수 없습니다.";
inline constexpr const wchar_t* kFindWhileAutoHidden =
    L"자동 숨기기 상태에서는 찾기 기능을 사용할 수 없습니다.";
inline constexpr const wchar_t* kMenuFind = L"찾기";
inline constexpr const wchar_t* kMenuReplace = L"바꾸기";
inline constexpr const wchar_t* kMenuAdd = L"측점추가";
inline constexpr const wchar_t* kMenuModify = L"측점변경";
inline constexpr const wchar_t* kMenuDelete = L"측점삭제";
inline constexpr const wchar_t* kMenuAddSheet = L"Sheet추가";

} // namespace sitemsg

#endif // PLUGINS_SITE_SITEWORKMESSAGES_H
