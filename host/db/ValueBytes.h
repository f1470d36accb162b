// ValueBytes.h - values of result buffers and extended data as bytes: the
// kind of value a code holds, and values put into and read from the bytes
// an object keeps them in.
#ifndef HOST_DB_VALUEBYTES_H
#define HOST_DB_VALUEBYTES_H

#include "host_drawing/DbImpl.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace host {

// The kind of an extended-data code (1000 to 1071), inline: extended data
// are walked item by item for every entity tagged, appended and read back.
inline RbKind xdataKindOf(int t)
{
    if (t <= 1003 || t == 1005)
        return RbKind::String;
    if (t == 1004)
        return RbKind::Binary;
    if (t >= 1010 && t <= 1013)
        return RbKind::Point;
    if (t >= 1020 && t <= 1042)
        return RbKind::Real;
    if (t == 1070)
        return RbKind::Int16;
    if (t == 1071)
        return RbKind::Int32;
    return RbKind::None;
}
inline RbKind kindOf(int t)
{
    return t >= 1000 && t <= 1071 ? xdataKindOf(t) : rbKindOf(t);
}

inline void putU16(std::string& b, std::uint16_t v)
{
    b.append(reinterpret_cast<const char*>(&v), 2);
}
template <class T> inline void putRaw(std::string& b, const T& v)
{
    b.append(reinterpret_cast<const char*>(&v), sizeof v);
}
template <class T> inline T getRaw(std::string_view b, std::size_t& pos)
{
    T v;
    std::memcpy(&v, b.data() + pos, sizeof v);
    pos += sizeof v;
    return v;
}

} // namespace host

#endif // HOST_DB_VALUEBYTES_H
