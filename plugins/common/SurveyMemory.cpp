// SurveyMemory.cpp - the survey database's lists captured, compared and
// exchanged for undo and redo.
#include "SurveyMemory.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "CSiteWork.h"
#include "ZcMem.h"

namespace plugincommon {

namespace {

// The point handles as captured: every command records the lists, and a
// million handles copied one string at a time cost as much as the command
// that reads the points; their characters in one run cost one copy.
struct PackedHandles {
    std::vector<wchar_t> chars;
    std::vector<std::size_t> ends; // end of each handle in chars

    void pack(const std::vector<CString>& handles)
    {
        std::size_t total = 0;
        for (const CString& h : handles)
            total += static_cast<std::size_t>(h.GetLength());
        chars.reserve(total);
        hostAdviseHugePages(chars.data(), chars.capacity() * sizeof(wchar_t));
        ends.reserve(handles.size());
        hostAdviseHugePages(ends.data(), ends.capacity() * sizeof(std::size_t));
        for (const CString& h : handles) {
            chars.insert(chars.end(), h.str().begin(), h.str().end());
            ends.push_back(chars.size());
        }
    }
    std::wstring_view at(std::size_t i) const
    {
        const std::size_t begin = i == 0 ? 0 : ends[i - 1];
        return {chars.data() + begin, ends[i] - begin};
    }
    bool equals(const std::vector<CString>& handles) const
    {
        if (handles.size() != ends.size())
            return false;
        for (std::size_t i = 0; i < handles.size(); ++i)
            if (at(i) != std::wstring_view(handles[i].str()))
                return false;
        return true;
    }
    std::vector<CString> unpack() const
    {
        std::vector<CString> handles;
        handles.reserve(ends.size());
        for (std::size_t i = 0; i < ends.size(); ++i)
            handles.emplace_back(at(i));
        return handles;
    }
};

struct SurveyLists {
    // Packed until the lists are first exchanged; from then on the list
    // that the survey database held.
    PackedHandles packed;
    bool isPacked = false;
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
        lists->packed.pack(site->pointHandles);
        lists->isPacked = true;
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
    const bool sameHandles = lists->isPacked ? lists->packed.equals(site->pointHandles)
                                             : site->pointHandles == lists->pointHandles;
    return site->seg3D == lists->seg3D && sameHandles &&
           sameRecords(site->segments, lists->segments) &&
           sameRecords(site->breakList, lists->breakList);
}

void SurveyListsMemory::exchange(void* state) noexcept
{
    auto* lists = static_cast<SurveyLists*>(state);
    CSiteWork* site = GetQVMain();
    if (site == nullptr)
        return;
    if (lists->isPacked) {
        try {
            lists->pointHandles = lists->packed.unpack();
            lists->packed = PackedHandles();
            lists->isPacked = false;
        } catch (const std::bad_alloc&) {
            // Without memory for the captured list the drawing's lists stay
            // as they are rather than go back half.
            return;
        }
    }
    std::swap(site->pointHandles, lists->pointHandles);
    std::swap(site->segments, lists->segments);
    std::swap(site->breakList, lists->breakList);
    std::swap(site->seg3D, lists->seg3D);
    try {
        site->handleToIndex.clear();
        auto next = site->handleToIndex.end();
        for (std::size_t i = 0; i < site->pointHandles.size(); ++i)
            next = std::next(site->handleToIndex.insert_or_assign(next, site->pointHandles[i].str(),
                                                                  static_cast<int>(i)));
    } catch (...) {
        // Without memory for the map the handles are found by no index:
        // better than indexes into another list.
        site->handleToIndex.clear();
    }
}

} // namespace plugincommon
