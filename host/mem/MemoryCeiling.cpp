// MemoryCeiling.cpp - the ceiling the host keeps its memory under
// (HostMemory.h): the setting, the machine's memory, holding the process to
// it and the room left.
#include "HostMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::atomic<std::size_t> gTestCeiling{0};

// A size as the setting writes it: digits, then K, M or G; nothing for
// anything else.
std::optional<std::size_t> parseSize(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
    if (digits == 0 || digits > 18)
        return std::nullopt;
    const unsigned long long n = std::strtoull(text.substr(0, digits).c_str(), nullptr, 10);
    const std::string unit = text.substr(digits);
    int shift = 0;
    if (unit.empty())
        shift = 0;
    else if (unit == "K" || unit == "k")
        shift = 10;
    else if (unit == "M" || unit == "m")
        shift = 20;
    else if (unit == "G" || unit == "g")
        shift = 30;
    else
        return std::nullopt;
    if (n > (std::numeric_limits<std::size_t>::max() >> shift))
        return std::nullopt;
    return std::size_t(n) << shift;
}

// The first number in a file (a control group's limit), nothing when it
// holds none ("max").
std::optional<std::size_t> numberIn(const std::string& path)
{
    std::ifstream in(path);
    unsigned long long n = 0;
    if (!(in >> n))
        return std::nullopt;
    return std::size_t(n);
}

// The memory the process may have: the machine's, or its control group's
// limit when lower.
std::size_t machineMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    std::size_t memory = pages > 0 && pageSize > 0 ? std::size_t(pages) * std::size_t(pageSize) : 0;
    auto lower = [&memory](std::optional<std::size_t> limit) {
        if (limit && *limit > 0 && (memory == 0 || *limit < memory))
            memory = *limit;
    };
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        // "0::/path" (version 2) or "4:memory:/path" (version 1).
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers.empty())
            lower(numberIn("/sys/fs/cgroup" + path + "/memory.max"));
        else if (controllers == "memory")
            lower(numberIn("/sys/fs/cgroup/memory" + path + "/memory.limit_in_bytes"));
    }
    return memory;
}

// A line "<key> <n> kB" of /proc/self/status, in bytes.
std::size_t statusBytes(const char* key)
{
    std::ifstream in("/proc/self/status");
    const std::size_t keyLength = std::strlen(key);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, keyLength, key) == 0)
            return std::size_t(std::strtoull(line.c_str() + keyLength, nullptr, 10)) * 1024;
    return 0;
}

// The ceiling the setting gives: nothing when it is absent or says no size.
std::optional<std::size_t> settingCeiling(const char* env)
{
    if (!env || !*env)
        return std::nullopt;
    if (std::strcmp(env, "off") == 0 || std::strcmp(env, "OFF") == 0)
        return 0;
    if (std::optional<std::size_t> set = parseSize(env); set && *set > 0)
        return set;
    return std::nullopt;
}

std::size_t defaultCeiling()
{
    static const std::size_t machine = machineMemory();
    return machine / 5 * 4;
}

} // namespace

std::size_t hostMemoryCeiling()
{
    if (const std::size_t test = gTestCeiling.load())
        return test;
    if (std::optional<std::size_t> set = settingCeiling(std::getenv("TUVEL_MEMORY_LIMIT")))
        return *set;
    return defaultCeiling();
}

std::string hostMemorySettingProblem()
{
    const char* env = std::getenv("TUVEL_MEMORY_LIMIT");
    if (!env || !*env || settingCeiling(env))
        return {};
    const std::size_t used = defaultCeiling();
    char size[64];
    std::snprintf(size, sizeof size, "%zu bytes (%.1f GB)", used,
                  double(used) / (1024.0 * 1024.0 * 1024.0));
    return std::string("TUVEL_MEMORY_LIMIT \"") + env +
           "\" is no memory size (bytes, or a number followed by K, M or G; \"off\" for "
           "none): it is ignored, and the memory limit is four fifths of the machine's memory, " +
           size + ".";
}

bool hostHoldToMemoryCeiling()
{
    const std::size_t ceiling = hostMemoryCeiling();
    if (ceiling == 0 || kSanitized)
        return false;
    rlimit limit{};
    if (getrlimit(RLIMIT_DATA, &limit) != 0)
        return false;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= ceiling)
        return false;
    rlimit held = limit;
    held.rlim_cur = limit.rlim_max == RLIM_INFINITY ? rlim_t(ceiling)
                                                    : std::min<rlim_t>(ceiling, limit.rlim_max);
    return setrlimit(RLIMIT_DATA, &held) == 0;
}

std::size_t hostMemoryRoom()
{
    std::size_t room = std::numeric_limits<std::size_t>::max();
    auto below = [&room](std::size_t limit, std::size_t used) {
        room = std::min(room, used < limit ? limit - used : 0);
    };
    // What the machine gives is what stays resident; the limits the system
    // holds the process to count its data and its address space.
    if (const std::size_t ceiling = hostMemoryCeiling())
        below(ceiling, statusBytes("VmRSS:"));
    rlimit limit{};
    if (getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        below(std::size_t(limit.rlim_cur), statusBytes("VmData:"));
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        below(std::size_t(limit.rlim_cur), statusBytes("VmSize:"));
    return room;
}

void hostSetMemoryCeiling(std::size_t bytes)
{
    gTestCeiling = bytes;
}
