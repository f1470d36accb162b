// DraftingMessages.h - every message the drafting library prints or shows,
// in one place so that the wording stays byte-exact and the tests compare
// against the same constants. Texts beginning with "\n" go to the command
// line; the others are shown in message boxes. Format texts follow the
// host's wide-printf rules (%s takes a wide text).
#ifndef DRAFTING_DRAFTINGMESSAGES_H
#define DRAFTING_DRAFTINGMESSAGES_H

namespace dnxmsg {

// ---- Work along a route ------------------------------------------------------
inline constexpr const wchar_t* kIntervalShorterThanLength =
    L"\n삽입위치 증분이 삽입길이 보다 짧습니다.";
// Takes one int, the index at which the calculation went wrong.
inline constexpr const wchar_t* kBadStrip = L"\n잘못된 계산 (IDX=%d)";
// Takes three floating values in this order: the interval, the number of stations it would give,
// and the limit. The two counts use %.0f, so a caller holding them as integers must convert them
// to double first; a plain int in a variable argument list would be misread.
inline constexpr const wchar_t* kTooManyStations =
    L"\n측점이 너무 많습니다 (간격 %g, 측점 %.0f개): %.0f개가 넘는 측점은 만들지 않습니다.";

// ---- Drag jigs ---------------------------------------------------------------
inline constexpr const wchar_t* kAskInsertionPoint = L"\n삽입점 : ";
inline constexpr const wchar_t* kAskSecondPoint = L"\nSecond point: ";

// ---- Draw order --------------------------------------------------------------
inline constexpr const wchar_t* kNoBlockTable = L"\nCouldn't get the block table";
// The second of three draw order failures, each with its own text so that the printed line shows
// which step stopped: the block table, model space or the sort table.
inline constexpr const wchar_t* kNoModelSpace =
    L"\nCouldn't get the MODEL_SPACE block record opened";
inline constexpr const wchar_t* kNoSortEntsTable =
    L"\nCouldn't get or create AcDbSortEntsTable of Model Space";

// ---- System variables --------------------------------------------------------
inline constexpr const wchar_t* kIntVarRefused =
    L"\nWARNING, SIV(%s,%d), could not setting variable";
// Both arguments are texts, the variable's name and then the refused value; the integer and real
// forms beside it take a number second, so the three are not interchangeable.
inline constexpr const wchar_t* kStringVarRefused =
    L"\nWARNING, SSV(%s,%s), could not setting variable";
// %f prints six decimals, so a refused 2.5 appears as 2.500000.
inline constexpr const wchar_t* kRealVarRefused =
    L"\nWARNING, SRV(%s,%f), could not setting variable";
// Takes the name alone; the refused coordinates are not printed.
inline constexpr const wchar_t* kPointVarRefused = L"\nWARNING, SPV(%s), could not setvar";
// The reading counterpart of the text above: GPV marks a failed read, SPV a failed write.
inline constexpr const wchar_t* kPointVarUnread = L"\nWARNING, GPV(%s), could not getvar";

// ---- Section files -----------------------------------------------------------
inline constexpr const wchar_t* kMsgSectionFileOpenError = L"TSC/ESC File Open Error";
// Begins with a line break, so it belongs on the command line, unlike the open errors around it.
inline constexpr const wchar_t* kMsgSetFileOpenError = L"\nFile Open Error.";
inline constexpr const wchar_t* kMsgAscOpenError = L"ASC File Open Error";
inline constexpr const wchar_t* kMsgLogOpenError = L"LOG File Open Error";
inline constexpr const wchar_t* kMsgEscNotWritten = L"\nESC 파일을 쓸 수 없습니다: %s";
// A file of UTF-16 text (file, its form): none of the suite's 8-bit readers
// reads it.
inline constexpr const wchar_t* kMsgUtf16File =
    L"\n%s 파일은 %s 텍스트여서 읽지 않았습니다. ANSI(코드 페이지 949)나 UTF-8 텍스트로 "
    L"저장하여 여십시오.";
inline constexpr const wchar_t* kMsgEscPathTooLong = L"\nESC 파일 경로가 너무 깁니다: %s";
// Tells the user that the output would be the input file itself and is therefore not written. The
// one argument is the file's path.
inline constexpr const wchar_t* kMsgEscIsInput =
    L"\n%s 는 입력 파일과 같은 파일이라 ESC 파일로 쓰지 않습니다.";

// ---- Section file lines passed over (file, line) -----------------------------
inline constexpr const wchar_t* kFaultNotNumber =
    L"\n%s 파일 %d 행: 숫자가 아닌 값이 있어 건너뜁니다.";
// One unreadable chainage costs more than its own line: the message says that the points belonging
// to it are passed over too.
inline constexpr const wchar_t* kFaultNoChainage =
    L"\n%s 파일 %d 행: 스테이션 값을 읽을 수 없어 그 점들을 건너뜁니다.";
inline constexpr const wchar_t* kFaultNotPoint =
    L"\n%s 파일 %d 행: 쉼표로 나뉜 옵셋과 표고가 없어 건너뜁니다.";
inline constexpr const wchar_t* kFaultNoStation =
    L"\n%s 파일 %d 행: 점이 속한 스테이션이 없어 건너뜁니다.";
// Differs from its neighbours in that the line is not dropped: the values read before the bad one
// are used.
inline constexpr const wchar_t* kFaultDesignPairs =
    L"\n%s 파일 %d 행: 계획점 값을 다 읽을 수 없어 읽은 데까지만 씁니다.";
inline constexpr const wchar_t* kFaultNoCoordinates =
    L"\n%s 파일 %d 행: 뒤따르는 좌표 행이 없어 건너뜁니다.";
inline constexpr const wchar_t* kFaultBadCoordinates =
    L"\n%s 파일 %d 행: H=, N=, E= 가 한 번씩 있지 않아 건너뜁니다.";
inline constexpr const wchar_t* kFaultNoChainageOffset =
    L"\n%s 파일 %d 행: 앞에 Chainage 와 Offset 이 없는 좌표 행이라 건너뜁니다.";
inline constexpr const wchar_t* kFaultIncompletePoint =
    L"\n%s 파일 %d 행: OFF:, Z:, No: 가 차례대로 있지 않아 건너뜁니다.";
// A warning about a last line that ends in a digit with no line end. For example, a file cut
// inside 123.45 may end in 123.4, which still reads as a number, so the user is asked to check it.
inline constexpr const wchar_t* kFaultPossiblyCut =
    L"\n%s 파일 %d 행: 줄 끝 없이 숫자로 끝나 있어 파일이 잘렸을 수 있습니다. 그 값을 "
    L"확인하십시오.";
inline constexpr const wchar_t* kFaultAfterEndMark =
    L"\n%s 파일 %d 행: 파일 끝 표시(Ctrl-Z) 뒤에 있는 글은 읽지 않았습니다.";
// The points below the bad line are passed over up to the next station line, since otherwise they
// would seem to belong to the station before.
inline constexpr const wchar_t* kFaultNotStation =
    L"\n%s 파일 %d 행: 스테이션 행으로 읽을 수 없어 건너뜁니다. 그 아래 점들은 다음 스테이션 "
    L"행까지 건너뜁니다.";
// Here %d is a count of further lines passed over, not a line number as in the texts above.
inline constexpr const wchar_t* kFaultsMore = L"\n%s 파일에서 그 밖에 %d 행을 건너뛰었습니다.";

// ---- Small section sheets ----------------------------------------------------
inline constexpr const wchar_t* kSheetNoStationList =
    L"\nESC 그리기에서 스테이션 리스트를 작성할 수 없습니다.";
inline constexpr const wchar_t* kSheetStationListEmpty =
    L"\nESC 그리기에서 스테이션 리스트가 없습니다.";
inline constexpr const wchar_t* kSheetNoRanges =
    L"\nESC 그리기에서 최대최소값을 설정할 수 없습니다.";
inline constexpr const wchar_t* kSheetBadScale =
    L"\nESC 그리기에서 축척 %g, %g 로는 그릴 수 없습니다.";
inline constexpr const wchar_t* kSheetTooLarge =
    L"\nESC 그리기에서 단면의 범위가 너무 커서 그릴 수 없습니다.";

// ---- Cross-section set -------------------------------------------------------
inline constexpr const wchar_t* kMsgWrongData = L"\n데이타 지정이 잘못되었습니다.";
// The station is a floating value printed with four decimals, so 20 appears as 20.0000.
inline constexpr const wchar_t* kMsgTooFewPoints =
    L"\n%.4f 스테이션은 데이타 량이 부족해 물량을 계산하지 않았습니다.";
inline constexpr const wchar_t* kMsgAreaFailed = L"\n%.4f 스테이션은 물량을 계산하지 못했습니다.";
// Takes four floating values: lowest and highest offset, then lowest and highest elevation.
// Swapping the pairs would still print, but with wrong labels.
inline constexpr const wchar_t* kMsgSetTooLarge =
    L"\n단면의 범위가 너무 커서 배치할 수 없습니다 (옵셋 %g ~ %g, 표고 %g ~ %g).";

// ---- Worksheet tables --------------------------------------------------------
inline constexpr const wchar_t* kMsgTableTooLarge =
    L"\n표가 너무 커서 읽지 않았습니다 (%d행 × %d열).";

// ---- Quantity tables ---------------------------------------------------------
inline constexpr const wchar_t* kNoVariableText =
    L"\nacdbGetObjectId - Failed to get Table Variable Text";
inline constexpr const wchar_t* kTblNoFile = L"\n%s 파일이 없습니다.";
inline constexpr const wchar_t* kNotTableFile = L"\n%s 는 테이블 파일이 아닙니다.";
inline constexpr const wchar_t* kNotAreaNameFile = L"\n%s 는 물량 계산명 파일 (*.TFG) 이 아닙니다.";
inline constexpr const wchar_t* kTblCannotCreate = L"\n%s 파일을 생성할 수 없습니다.";
// The file comes first and the line number second, the same order as the section file faults.
inline constexpr const wchar_t* kTblBadLine = L"\n%s 파일 형식이 틀립니다 (%d행).";
// The style name comes first and the file second. A comma is refused because it would split the
// name into two fields.
inline constexpr const wchar_t* kCommaInStyle =
    L"\n문자 스타일 이름 \"%s\"에 쉼표(,)가 있어 %s 파일에 쓸 수 없습니다.";
inline constexpr const wchar_t* kCommaInName =
    L"\n계산명 \"%s\"에 쉼표(,)가 있어 %s 파일에 쓸 수 없습니다.";
inline constexpr const wchar_t* kTblBadText = L"\n%s 파일에 쓸 수 없는 문자가 있습니다.";

// ---- Scale rods --------------------------------------------------------------
inline constexpr const wchar_t* kRodTooLong = L"\n눈금자가 너무 길어 그리지 않았습니다 (%g ~ %g).";
// Has no placeholders, so it does not tell which text could not be measured.
inline constexpr const wchar_t* kTextWidthFailed = L"\nGetTextWid ERROR";

} // namespace dnxmsg

#endif // DRAFTING_DRAFTINGMESSAGES_H
