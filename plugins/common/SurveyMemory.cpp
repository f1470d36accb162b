// SurveyMemory.cpp - the survey database's lists captured, compared and
// exchanged for undo and redo.
#include "SurveyMemory.h"

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

#include "CSiteWork.h"

namespace siteplugin {

namespace {

struct SurveyLists {
    std::vector<CString> pointHandles;
    std::vector<ConnectData> segments;
    std::vector<ConnectData> breakList;
    bool seg3D = true;
};

// Field by field: the records' own equality lets an empty handle match any.
bool sameRecord(const ConnectData& a, const ConnectData& b)
{
    return std::wcscmp(a.lineHandle, b.lineHandle) == 0 &&
           std::wcscmp(a.pt1Handle, b.pt1Handle) == 0 &&
           std::wcscmp(a.pt2Handle, b.pt2Handle) == 0 && a.brk == b.brk;
}

bool sameRecords(const std::vector<ConnectData>& a, const std::vector<ConnectData>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameRecord);
}

} // namespace

std::shared_ptr<void> SurveyListsMemory::capture()
{
    auto lists = std::make_shared<SurveyLists>();
    if (CSiteWork* site = GetQVMain()) {
        lists->pointHandles = site->pointHandles;
        lists->segments = site->segments;
        lists->breakList = site->breakList;
        lists->seg3D = site->seg3D;
    }
    return lists;
}

bool SurveyListsMemory::matches(const void* state)
{
    const auto* lists = static_cast<const SurveyLists*>(state);
    CSiteWork* site = GetQVMain();
    if (site == nullptr)
        return true;
    return site->seg3D == lists->seg3D && site->pointHandles == lists->pointHandles &&
           sameRecords(site->segments, lists->segments) &&
           sameRecords(site->breakList, lists->breakList);
}

void SurveyListsMemory::exchange(void* state) noexcept
{
    auto* lists = static_cast<SurveyLists*>(state);
    CSiteWork* site = GetQVMain();
    if (site == nullptr)
        return;
    std::swap(site->pointHandles, lists->pointHandles);
    std::swap(site->segments, lists->segments);
    std::swap(site->breakList, lists->breakList);
    std::swap(site->seg3D, lists->seg3D);
    try {
        site->handleToIndex.clear();
        for (std::size_t i = 0; i < site->pointHandles.size(); ++i)
            site->handleToIndex.emplace(site->pointHandles[i].GetString(), static_cast<int>(i));
    } catch (...) {
        // Without memory for the map the handles are found by no index:
        // better than indexes into another list.
        site->handleToIndex.clear();
    }
}

} // namespace siteplugin
