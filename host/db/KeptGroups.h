// KeptGroups.h - reading the groups of an entity kept as read: the part of
// one subclass, and a group's value as a number.
#ifndef HOST_DB_KEPTGROUPS_H
#define HOST_DB_KEPTGROUPS_H

#include "ZcDbEntities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace host::keptgroups {
using Group = ZcDbProxyEntity::Group;

// The range of groups of the type's own part: from its subclass marker to
// the next marker, or every group of a file that wrote no markers; empty
// when the groups have markers but not this one.
inline std::pair<std::size_t, std::size_t> ownPart(const std::vector<Group>& groups,
                                                   const char* subclass)
{
    const auto marker = [](const Group& g) { return g.code == 100; };
    if (std::none_of(groups.begin(), groups.end(), marker))
        return {0, groups.size()};
    std::size_t begin = 0;
    while (begin < groups.size() && !(groups[begin].code == 100 && groups[begin].value == subclass))
        ++begin;
    if (begin == groups.size())
        return {0, 0};
    std::size_t end = begin + 1;
    while (end < groups.size() && groups[end].code != 100)
        ++end;
    return {begin + 1, end};
}

// The value of group i as a number (0 for no group, i < 0); false for a
// text that is not a finite one.
inline bool numberAt(const std::vector<Group>& groups, long i, double& v)
{
    v = 0.0;
    if (i < 0)
        return true;
    const std::string& t = groups[std::size_t(i)].value;
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    return end != t.c_str() && std::isfinite(v);
}

// The place of the first group of the code in the subclass's part (see
// ownPart), or -1.
inline long groupIn(const std::vector<Group>& groups, const char* subclass, int code)
{
    const auto [begin, end] = ownPart(groups, subclass);
    for (std::size_t i = begin; i < end; ++i)
        if (groups[i].code == code)
            return long(i);
    return -1;
}

// Whether a kept entity is a dimension of any kind, whose picture block and
// style its common part names (2, 3).
inline bool isDimension(const ZcDbProxyEntity& p)
{
    const std::wstring& type = p.originalDxfName();
    return type == L"DIMENSION" || type == L"ARC_DIMENSION" || type == L"LARGE_RADIAL_DIMENSION";
}
} // namespace host::keptgroups

#endif // HOST_DB_KEPTGROUPS_H
