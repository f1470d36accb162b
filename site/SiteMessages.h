// SiteMessages.h - every message the survey library shows or prints: its
// prompts, its errors and the reports of its point-file readers, in one
// place so that the wording stays byte-exact and the tests compare against
// the same constants. The reports of the line reader that other libraries'
// readers print too are public, in include/PointFileText.h.
//
// Texts beginning with "\n" go to the command line; the others are shown in
// message boxes or as captions. Format texts follow the host's wide-printf
// rules (%s takes a wide text).
#ifndef SITE_SITEMESSAGES_H
#define SITE_SITEMESSAGES_H

namespace site {

// ---- Every command -----------------------------------------------------------
inline constexpr const wchar_t* kMsgOutOfMemory = L"메모리가 부족합니다";
inline constexpr const wchar_t* kMsgOutOfMemoryStop = L"메모리가 부족하여 중지합니다.";
inline constexpr const wchar_t* kMsgCannotOpenFile = L"파일을 열 수 없습니다";
inline constexpr const wchar_t* kMsgNoFile = L"파일이 없습니다";
inline constexpr const wchar_t* kMsgBadFormat = L"파일 형식이 틀립니다";
inline constexpr const wchar_t* kMsgCodeNotRegistered = L" %s 코드가 등록되지 않았습니다.";
inline constexpr const wchar_t* kMsgElevMarkFailed = L"\nError in annotating Ele on the point";
inline constexpr const wchar_t* kCaptionError = L"오류";
inline constexpr const wchar_t* kCaptionConfirm = L"확인";

// ---- Point-file readers ----------------------------------------------------
// Who reports a failure a reader caught: the format by its registry name
// ("\nNEZ 파일 읽기 오류").
inline constexpr const wchar_t* kMsgReaderName = L"%s 파일 읽기";
inline constexpr const wchar_t* kMsgSkippedRecord = L"\n%d 행의 레코드를 읽을 수 없어 건너뜁니다.";
inline constexpr const wchar_t* kMsgCutAtEnd =
    L"\n%d 행이 숫자 중간에서 끝나 있어 (파일이 잘림) 읽지 않고 건너뜁니다.";
inline constexpr const wchar_t* kMsgReadStopped = L"\n%d 행에서 오류가 나서 읽기를 멈춥니다.";
inline constexpr const wchar_t* kMsgNoPosition = L"\n%d 행의 표고에 평면 좌표가 없어 건너뜁니다.";
inline constexpr const wchar_t* kMsgNotMetresLine =
    L"\n%d 행의 좌표가 m 단위가 아니어서 건너뜁니다.";
inline constexpr const wchar_t* kMsgNotCreated = L"\n%d 행의 측점을 만들 수 없습니다.";
inline constexpr const wchar_t* kMsgUnknownStation =
    L"\n%d 행: 기계점 %s 의 좌표가 없어 그 관측을 건너뜁니다.";
inline constexpr const wchar_t* kMsgWithoutCoordinates =
    L"\n좌표 없이 관측된 측점 %d 개는 측점으로 만들지 않았습니다.";
inline constexpr const wchar_t* kMsgReplacedCount = L"\n글자를 바꾸어 읽은 행이 모두 %d 개입니다.";
inline constexpr const wchar_t* kMsgNumberCut =
    L"\n%d 행의 측점 번호 '%s' 이(가) 15 자를 넘어 '%s' (으)로 줄였습니다.";
inline constexpr const wchar_t* kMsgNumbersCutCount = L"\n측점 번호를 줄인 행이 모두 %d 개입니다.";
inline constexpr const wchar_t* kMsgCreateFailed = L"\n%d점 이후 오류 발생.";
inline constexpr const wchar_t* kMsgNoPoints = L"\n파일에 측점이 없습니다.";
inline constexpr const wchar_t* kMsgAngleUnit = L"Angle unit error";
inline constexpr const wchar_t* kMsgNotMetres = L"m 단위가 아닙니다";
inline constexpr const wchar_t* kMsgFileFormat = L"File format error";
inline constexpr const wchar_t* kMsgDivisionByAngle = L"Division by angle failed";
inline constexpr const wchar_t* kCaptionEnglishError = L"Error";
inline constexpr const wchar_t* kStationPointPrompt = L"\n기계점 좌표: ";
inline constexpr const wchar_t* kStationZPrompt = L"\n기계점 Z 좌표: ";
inline constexpr const wchar_t* kMsgZeroCoordinates =
    L"\n%d 행의 좌표 레코드는 좌표(81-83)가 없거나 모두 0 이어서 측점을 만들지 않았습니다. 파일의 "
    L"다른 측점은 원점에서 멀리 있습니다.";
inline constexpr const wchar_t* kMsgObservationBeforeStation =
    L"\n%d 행의 관측 레코드가 기계점 좌표(84-86)보다 앞에 있어 측점을 만들지 않았습니다.";
inline constexpr const wchar_t* kMsgTextChanged = L"\n측점 %s 을(를) NEZ 파일에 %s(으)로 썼습니다.";

// ---- Code table --------------------------------------------------------------
inline constexpr const wchar_t* kCodeTableFilter = L"코드표 (*.txt)|*.txt|All files (*.*)|*.*||";
inline constexpr const wchar_t* kCodeTableTitle = L"코드표 열기";
inline constexpr const wchar_t* kMsgCodeTableLine = L"\n코드표 %d 행: %s";
inline constexpr const wchar_t* kMsgCodeTableNotNumber =
    L"값 %s 이(가) 숫자가 아니어서 읽지 않았습니다.";
inline constexpr const wchar_t* kMsgCodeCount = L"\n현재 코드표에 %d 개의 코드가 있습니다.";

// ---- Picking points ----------------------------------------------------------
inline constexpr const wchar_t* kPickModePrompt =
    L"\n코드별선택(C) / 일반선택(G) / 전체측점(A) / Tri측점만(T): ";
inline constexpr const wchar_t* kMsgBadOption = L"\n옵션 선택 오류.";
inline constexpr const wchar_t* kMsgNoSuchNumber = L"\n측번 %s 는 없습니다.";
inline constexpr const wchar_t* kPickReferencePrompt = L"\n참조 측점 선택(또는 코드입력): ";
inline constexpr const wchar_t* kAskAllUncoded = L"모든 코드 없는 측점을 선택 할까요?";
inline constexpr const wchar_t* kCaptionUncoded = L"코드가 없는 측점입니다";
inline constexpr const wchar_t* kMsgCodeChosen = L"\n코드 < %s > 이(가) 선택되었습니다.";
inline constexpr const wchar_t* kMsgNotMarkedDuplicate =
    L"\n측점 %s 을(를) 중복점으로 표시하지 못했습니다.";

// ---- Segments and paths ------------------------------------------------------
inline constexpr const wchar_t* kMsgNoPointAtVertex =
    L"\n(%0.3f,%0.3f) 에 측점이없습니다, 현황선에서 제외.";
inline constexpr const wchar_t* kPathKeywordPrompt =
    L"\n객체선택(S)/마지막객체취소(D)/연결한계(T)/실행취소(U)/종료(Q): ";
inline constexpr const wchar_t* kPathPickPrompt = L"\n객체를 선택하시오[종료는 ESC]: ";
inline constexpr const wchar_t* kPathLimitPrompt = L"\n연결한계 거리<%0.3f>: ";
inline constexpr const wchar_t* kMsgAlreadyTaken = L"\n선택된 객체입니다.";
inline constexpr const wchar_t* kMsgManyCrossings = L"\n교점이 한개이상입니다.";
inline constexpr const wchar_t* kMsgConnectError = L"\n연결오류";
inline constexpr const wchar_t* kAskConnect = L"연결 되지 않았습니다, 연결할까요?";

// ---- Adjustment --------------------------------------------------------------
inline constexpr const wchar_t* kCaptionMatrixError = L"Matrix error";

} // namespace site

#endif // SITE_SITEMESSAGES_H
