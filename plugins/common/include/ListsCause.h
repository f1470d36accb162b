// ListsCause.h - why the survey database's lists do not describe the
// drawing, in the words both plug-ins use: the save, which then leaves the
// drawing's survey store as it was, and Triangulate, which then builds
// nothing on them. Either way GetTopo reads the lists from the drawing again.
#ifndef PLUGINS_COMMON_LISTSCAUSE_H
#define PLUGINS_COMMON_LISTSCAUSE_H

#include "CSiteWork.h"

namespace plugincommon {

inline constexpr const wchar_t* kListsNameErasedPoints = L"측점 목록에 지워진 측점이 있습니다.";
inline constexpr const wchar_t* kListsLackPoints = L"도면에 측점 목록에 없는 측점이 있습니다.";
inline constexpr const wchar_t* kListsNameErasedLines = L"측점 목록에 지워진 현황선이 있습니다.";
inline constexpr const wchar_t* kListsNameOtherLines =
    L"현황선의 측점이나 브레이크라인 표시가 측점 목록과 다릅니다.";
inline constexpr const wchar_t* kListsOutOfStep = L"측점 목록이 도면의 측점과 맞지 않습니다.";

// The sentence for a fit other than kSame (empty for kSame).
inline const wchar_t* listsCause(site::ListsFit fit)
{
    switch (fit) {
    case site::ListsFit::kSame:
        return L"";
    case site::ListsFit::kErasedPoints:
        return kListsNameErasedPoints;
    case site::ListsFit::kUnlistedPoints:
        return kListsLackPoints;
    case site::ListsFit::kErasedLines:
        return kListsNameErasedLines;
    case site::ListsFit::kOtherLines:
        return kListsNameOtherLines;
    case site::ListsFit::kBrokenList:
        break;
    }
    return kListsOutOfStep;
}

} // namespace plugincommon

#endif // PLUGINS_COMMON_LISTSCAUSE_H
