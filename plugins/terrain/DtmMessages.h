// DtmMessages.h - every message the terrain and slope plug-in shows or
// prints (its shell, triangulation, contour, break-line, duplicate-point,
// slope-analysis and elevation-band commands and their dialogs), in one
// place so that the wording stays byte-exact, a text two commands share is
// written once, and the tests compare against the same constants. Dialog
// layouts and the texts of drawn tables and workbooks stay with their
// layouts.
//
// Texts beginning with "\n" go to the command line unless a command shows
// them in a box (the refusals of Triangulate and the duplicate check's
// result do). Format texts follow the host's wide-printf rules (%s takes a
// wide text).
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
// Our own wording, after why the survey lists do not describe the drawing
// (ListsCause.h): nothing is built on them until GetTopo reads them again.
inline constexpr const wchar_t* kListsNotTheDrawings =
    L"\r\nGetTopo 명령으로 도면을 다시 읽은 뒤 삼각망을 작성하세요.";
inline constexpr const wchar_t* kFacesMade = L"\nTRIFACE 레이어에 곡면 생성이 완료되었습니다.";
inline constexpr const wchar_t* kFacesRemoved = L"\n곡면 제거가 완료되었습니다.";
inline constexpr const wchar_t* kDataRemoved = L"\n데이타를 삭제했습니다.";
inline constexpr const wchar_t* kDataRemoveError = L"\n데이타 삭제 오류(%d).";

// ---- Every command that needs the triangulation ---------------------------------
inline constexpr const wchar_t* kNoTinData = L"삼각망 데이타가 없습니다.";
// Our own wording: the model holds the points of another drawing (%s, its
// title), which the working drawing does not hold.
// clang-format off
inline constexpr const wchar_t* kModelOfOtherDrawing =
    L"삼각망은 다른 도면(%s)의 측점으로 작성되었습니다.\r\n이 도면에서 삼각망을 다시 작성하세요.";
// clang-format on
// Triangulate in a drawing saved with its contours as break lines (SetCont)
// while the session's model does not take them: the switch is not read
// back, and the model differs from the one saved.
inline constexpr const wchar_t* kDigitalMapNotSet =
    L"\n이 도면은 등고선을 브레이크라인으로 쓰는 설정(SetCont)으로 저장되었으나 지금은 그 설정이 "
    L"꺼져 있어 등고선 없이 삼각망을 작성합니다. 저장된 삼각망과 같게 하려면 SetCont를 다시 실행한 "
    L"뒤 Triangulate 하세요.";
inline constexpr const wchar_t* kModelNotStored =
    L"\n삼각망은 다른 도면(%s)의 측점으로 작성되어 이 도면에 저장하지 않았습니다.";
// Our own wording: a save found that the terrain model names survey points
// the drawing no longer lists (deleted since the model was built), so its
// triangles are not stored with it.
inline constexpr const wchar_t* kTrianglesNotStored =
    L"\n삼각망이 지워진 측점을 사용하므로 삼각형을 저장하지 않았습니다. 삼각망을 다시 작성하세요.";
// Our own wording: a save found the drawing's stored triangulation built on
// other break lines than the drawing now has (Brkline or ImportTopo changed
// them without a new triangulation), so its triangles are not stored with
// it.
inline constexpr const wchar_t* kTrianglesNotStoredBrklines =
    L"\n삼각망 작성 후 브레이크라인이 바뀌었으므로 삼각형을 저장하지 않았습니다. 삼각망을 다시 "
    L"작성하세요.";
// Our own wording: a save met a terrain record (%s: its key) that could not
// be read, and so cannot be set against the survey list saved beside it.
inline constexpr const wchar_t* kRecordNotFitted =
    L"\n읽을 수 없는 지형 자료 %s는 측점 목록에 맞출 수 없어 저장하지 않았습니다.";
// Our own wording: the terrain records could not be written (%d: the
// store's code), so the save stops.
inline constexpr const wchar_t* kRecordsNotStored =
    L"\n삼각망 데이타를 도면에 저장하지 못했습니다(%d).";

// ---- Triangle deletion -------------------------------------------------------------
inline constexpr const wchar_t* kNoData = L"\n데이타가 없습니다";
inline constexpr const wchar_t* kAskFirstPoint = L"\n시점: ";
inline constexpr const wchar_t* kAskSecondPoint = L"\n종점: ";
inline constexpr const wchar_t* kTrianglesDeleted = L"\n삼각형 %d 개를 삭제했습니다.";
inline constexpr const wchar_t* kAskBoundary = L"\n경계선 선택: ";
inline constexpr const wchar_t* kBoundaryNotClosed = L"\n닫힌 경계선을 선택하세요.";
// Our own wording: a boundary pick where the sides of two boundaries run
// (parcels sharing a side), refused and asked again.
inline constexpr const wchar_t* kBoundariesMeet =
    L"\n두 경계선이 만나는 곳입니다. 한 경계선만 지나는 곳을 지정하세요.";
inline constexpr const wchar_t* kAskBoundarySide = L"\n경계 옵션 [내부(I)/외부(O)]: ";

// ---- Break lines -------------------------------------------------------------------
// clang-format off
inline constexpr const wchar_t* kAskBrkOption =
    L"\n브레이크 라인 설정[전체 현황선(A)/추가-연속현황선(C)/추가-개별현황선(S)/추가-측점(P)/부분 삭제(D)/전체 삭제(E)]: ";
// clang-format on
inline constexpr const wchar_t* kNoSegments = L"\n현재 현황선은 없습니다.";
inline constexpr const wchar_t* kSegmentCount = L"\n총 현황선 갯수: %d";
inline constexpr const wchar_t* kBrklineCountNow = L"\n현재의 브레이크라인 갯수: %d";
inline constexpr const wchar_t* kNoBrklineAdded = L"\n추가된 브레이크라인이 없습니다.";
inline constexpr const wchar_t* kTinRebuilt =
    L"\n브레이크라인이 변경되어서 삼각망을 재구성 하였습니다.";
inline constexpr const wchar_t* kBrklineCount = L"\n브레이크라인 갯수: %d.";
inline constexpr const wchar_t* kAskDeleteContours = L"기존 등고선을 삭제 할까요?";
inline constexpr const wchar_t* kAskSegment = L"\n현황선을 선택하시오: ";
inline constexpr const wchar_t* kNotSegment = L"\n현황선이 아닙니다";
inline constexpr const wchar_t* kAdded = L"\n추가되었습니다";
inline constexpr const wchar_t* kChainAdded = L"\n%d 개가 추가 되었습니다";
inline constexpr const wchar_t* kAskStartPoint = L"\n시점을 선택하시오:";
inline constexpr const wchar_t* kAskEndPoint = L"\n종점을 선택하시오:";
inline constexpr const wchar_t* kAddFailed = L"추가 실패,메모리 부족.";
inline constexpr const wchar_t* kAskBrkline = L"\n브레이크라인을 선택하시오: ";
inline constexpr const wchar_t* kBrklineRemoved = L"\n삭제되었습니다.";

// ---- Contour recognition -----------------------------------------------------------
inline constexpr const wchar_t* kPickMainContour = L"\n주곡선 지정(폴리선): ";
inline constexpr const wchar_t* kPickIndexContour = L"\n계곡선 지정(폴리선): ";
inline constexpr const wchar_t* kNotPolyline = L"\n폴리선이 아닙니다.";
inline constexpr const wchar_t* kContoursRecognised = L"\n%d개의 등고선이 인식되었습니다.";

// ---- Triangulation settings (SetTri) ----------------------------------------------
// Shown by the code page when the survey database holds no point (topmost).
inline constexpr const wchar_t* kSetTriNoPoints = L"측점이 없습니다.";
inline constexpr const wchar_t* kMinAngleRange = L"최소각도는 0 ~ 33도 사이의 값을 입력하세요.";

// ---- Duplicate-point check (DelDupPts) --------------------------------------------
inline constexpr const wchar_t* kCheckInput = L"입력값을 확인하세요!!";
inline constexpr const wchar_t* kNoDuplicates = L"중복점이 없습니다.";
inline constexpr const wchar_t* kDuplicatesDeleted = L"\n선택된%d 점중에 %d 점이 삭제되었습니다.";
// clang-format off
inline constexpr const wchar_t* kTriangulateAgain =
    L"\n중복점 점검전 삼각망을 작성하였다면,\r\n중복점 점검을 마친 후 바로 삼각망을 다시 작성하세요";
// clang-format on

// ---- Contours (Contour, ContD) and their settings dialog ----------------------------
inline constexpr const wchar_t* kContoursDone = L"\n등고선 작업이 완료되었습니다.";
inline constexpr const wchar_t* kNow3D = L"현재 3차원입니다.";
inline constexpr const wchar_t* kNow2D = L"현재 2차원입니다.";
inline constexpr const wchar_t* kAskDimension = L"\n등고선, 현황선[2D(2)/3D(3)]<%s>:";
inline constexpr const wchar_t* kCheckInterval = L"주곡선 간격을 확인하시오";
// Our own wording: the count of contour lines the typed interval draws
// (%s, with thousands separators).
inline constexpr const wchar_t* kContoursBeyondMemory =
    L"등고선 %s개는 메모리에 들어가지 않아 그리지 않습니다. 주곡선 간격을 조정하세요.";

// ---- Slope analysis (SlpRun, its stored analysis, its report and workbook) ---------
// clang-format off
inline constexpr const wchar_t* kGridTooLarge =
    L"격자 크기 경계선 초과.\r\n격자 폭 및 높이를 조정하세요.";
// clang-format on
inline constexpr const wchar_t* kSlopeCalcFailed = L"경사도 계산 오류.";
inline constexpr const wchar_t* kNoSlopeData = L"\n데이타가 없습니다.";
inline constexpr const wchar_t* kNoFramePath = L"경로 검색 실패";
inline constexpr const wchar_t* kRptFrameMissing = L"\n조사서 틀도면 파일 경로를 확인하세요.";
inline constexpr const wchar_t* kCalcFrameMissing = L"\n분석표 틀도면 파일 경로를 확인하세요.";
inline constexpr const wchar_t* kDrawFrameMissing = L"\n분석도 틀도면 파일 경로를 확인하세요.";
inline constexpr const wchar_t* kAskOuterBoundary = L"\n외곽 경계선 지정: ";
inline constexpr const wchar_t* kAskOtherBoundary = L"\n다른 경계선 지정 or 마침은 ESC: ";
inline constexpr const wchar_t* kAskInnerBoundary = L"\n내부 경계선(%d) 지정 없으면(ENTER): ";
inline constexpr const wchar_t* kAskInsidePoint = L"\n영역 내부점 지정: ";
inline constexpr const wchar_t* kAskAreaMode = L"\n옵션[일괄(A)/개별(S)]<%s>:";
inline constexpr const wchar_t* kAskReportPoint = L"\n리포트 삽입점 선택: ";
inline constexpr const wchar_t* kAskSaveBook = L"\n파일 저장[예(Y)/아니오(N)]: ";
inline constexpr const wchar_t* kBookFilter = L"Microsoft Excel 통합 문서(*.xlsx)|*.xlsx||";
// clang-format off
inline constexpr const wchar_t* kCannotCorrectArea =
    L"면적 보정을 할 수 없습니다.\r\n보정량이 너무 큼니다.";
// clang-format on
inline constexpr const wchar_t* kSameArea = L"현재 면적과 동일한 값입니다.";
// Our own wording for the checks the slope commands add.
inline constexpr const wchar_t* kPolylineNotClosed = L"\n닫힌 폴리선을 선택하세요.";
inline constexpr const wchar_t* kBadCellSize = L"격자 폭 및 높이는 0 보다 커야 합니다.";
// The count of cells the typed size lays (%s, with thousands separators).
inline constexpr const wchar_t* kCellsBeyondMemory =
    L"격자 %s개는 메모리에 들어가지 않아 분석하지 않습니다. 격자 폭 및 높이를 조정하세요.";
inline constexpr const wchar_t* kSlopeDwgFailed = L"\n분석도 도면을 저장하지 못했습니다: ";
// Our own wording: the report's sheets, placed at the point given, would
// lie over another report; they are not laid there, and the point is asked
// again. Over another analysis's report; over one saved before reports
// named their analysis, whose analysis cannot be told; over this
// analysis's earlier report, which stays because its layer is locked.
inline constexpr const wchar_t* kReportOverOther =
    L"\n그 자리에 다른 분석의 리포트가 있습니다. 다른 삽입점을 지정하세요.";
inline constexpr const wchar_t* kReportOverUnnamed =
    L"\n그 자리에 어느 분석의 것인지 기록되지 않은 리포트가 있습니다. 그 리포트를 지우거나 다른 "
    L"삽입점을 지정하세요.";
inline constexpr const wchar_t* kReportOverKept =
    L"\n그 자리에 있는 이 분석의 이전 리포트는 잠긴 도면층에 있어 바꿀 수 없습니다. 도면층 잠금을 "
    L"풀거나 다른 삽입점을 지정하세요.";
inline constexpr const wchar_t* kBookFailed = L"파일을 저장하지 못했습니다.\r\n";
inline constexpr const wchar_t* kBadTextSize = L"글자 크기는 0 보다 큰 숫자로 입력하세요.";
inline constexpr const wchar_t* kAreaNotNumber = L"신청 면적은 숫자로 입력하세요.";

// ---- Elevation bands (HatchTri, EdtHatchTri, DelTriHatch) --------------------------
inline constexpr const wchar_t* kBadInterval = L"간격은 0보다 커야 합니다.";
inline constexpr const wchar_t* kTinyInterval = L"간격이 너무 작습니다.";
inline constexpr const wchar_t* kBoundaryError = L"\n경계선 오류.";
inline constexpr const wchar_t* kAskBandBoundary = L"\n경계선 지정(전체는<ENTER>): ";
inline constexpr const wchar_t* kAskDeleteBoundary = L"\n경계선 지정(전체 삭제는<ENTER>): ";
inline constexpr const wchar_t* kAskLegendPoint = L"\n범례 삽입점 ";
inline constexpr const wchar_t* kLegendProgress = L"범례를 작성합니다.";

} // namespace dtmmsg

#endif // PLUGINS_TERRAIN_DTMMESSAGES_H
