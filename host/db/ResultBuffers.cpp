// ResultBuffers.cpp - result buffers: the kind of value each code holds,
// chains made, copied and freed, and groups kept as bytes read back as
// chains.
#include "ValueBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <functional>
#include <new>

namespace host {

// The kind tells which member of resval holds the value and whether the node owns memory, so
// making, copying, freeing and packing all ask here. A code moved to another kind changes what
// zcutRelRb frees and how groupPut's bytes read back. The named codes are tried before the numeric
// ranges, and a code in no range, such as 80 or 150, gives None.
RbKind rbKindOf(int t)
{
    // Extended data codes have a table of their own and never reach the ranges below.
    if (t >= 1000 && t <= 1071)
        return xdataKindOf(t);
    switch (t) {
    case RTSTR:
        return RbKind::String;
    case RTREAL:
    case RTANG:
    case RTORINT:
        return RbKind::Real;
    case RTPOINT:
    case RT3DPOINT:
        return RbKind::Point;
    case RTSHORT:
        return RbKind::Int16;
    case RTLONG:
        return RbKind::Int32;
    case RTENAME:
    case RTPICKS:
        return RbKind::Name;
    case RTDXF0:
        return RbKind::String;
    case RTLB:
    case RTLE:
    case RTDOTE:
    case RTNIL:
    case RTT:
    case RTVOID:
    case RTNONE:
        return RbKind::None;
    default:
        break;
    }
    if (t == -1 || t == -2)
        return RbKind::Name;
    // Holds no value, yet zcutBuildList accepts it as a marker, unlike other unnamed codes of this
    // kind.
    if (t == -3)
        return RbKind::None;
    if (t == -4 || t == -5)
        return RbKind::String;
    if (t >= 0 && t <= 9)
        return RbKind::String;
    // One node carries x, y and z together, so 20 or 30 stands alone only as a plain real.
    if (t >= 10 && t <= 17)
        return RbKind::Point;
    if (t >= 18 && t <= 37)
        return RbKind::Real; // follow-up coordinates
    if (t >= 38 && t <= 59)
        return RbKind::Real;
    if (t >= 60 && t <= 79)
        return RbKind::Int16;
    if (t >= 90 && t <= 99)
        return RbKind::Int32;
    if (t == 100 || t == 101 || t == 102 || t == 105)
        return RbKind::String;
    if (t >= 110 && t <= 112)
        return RbKind::Point;
    if (t >= 113 && t <= 149)
        return RbKind::Real;
    if (t >= 160 && t <= 169)
        return RbKind::Int64;
    if (t >= 170 && t <= 179)
        return RbKind::Int16;
    if (t == 210)
        return RbKind::Point;
    if (t >= 211 && t <= 239)
        return RbKind::Real;
    if (t >= 270 && t <= 299)
        return RbKind::Int16;
    if (t >= 300 && t <= 309)
        return RbKind::String;
    if (t >= 310 && t <= 319)
        return RbKind::Binary;
    if (t >= 320 && t <= 369)
        return RbKind::String;
    if (t >= 370 && t <= 389)
        return RbKind::Int16;
    if (t >= 390 && t <= 399)
        return RbKind::String;
    if (t >= 400 && t <= 409)
        return RbKind::Int16;
    if (t >= 410 && t <= 419)
        return RbKind::String;
    if (t >= 420 && t <= 429)
        return RbKind::Int32;
    if (t >= 430 && t <= 439)
        return RbKind::String;
    if (t >= 440 && t <= 459)
        return RbKind::Int32;
    if (t >= 460 && t <= 469)
        return RbKind::Real;
    if (t >= 470 && t <= 481)
        return RbKind::String;
    if (t == 999)
        return RbKind::String;
    return RbKind::None;
}

// Integers, texts, bytes and names pass unchecked; a point fails when one of its three coordinates
// is infinite or no number.
bool finiteGroup(const resbuf& rb)
{
    switch (rbKindOf(rb.restype)) {
    case RbKind::Real:
        return std::isfinite(rb.resval.rreal);
    case RbKind::Point:
        return std::isfinite(rb.resval.rpoint[0]) && std::isfinite(rb.resval.rpoint[1]) &&
               std::isfinite(rb.resval.rpoint[2]);
    default:
        return true;
    }
}

} // namespace host

// Result buffers.
using host::RbKind;

// Zeroed memory leaves the link and the value empty, so a new node can go to zcutRelRb at once. A
// text node also gets an empty text of its own, which a caller must free before putting another in
// its place. Null means no memory.
resbuf* zcutNewRb(int rtype)
{
    auto* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
    if (!rb)
        return nullptr;
    rb->restype = short(rtype);
    if (host::rbKindOf(rtype) == RbKind::String) {
        rb->resval.rstring = zcutNewString(L"");
        if (!rb->resval.rstring) {
            std::free(rb);
            return nullptr;
        }
    }
    return rb;
}

// Frees from the given node to the end of the chain; null is allowed. What to free is judged by
// restype alone, so a node whose code is changed to another kind after it was filled would leak
// its value or free something that is no pointer.
int zcutRelRb(resbuf* rb)
{
    while (rb) {
        // The link must be read before its node is freed.
        resbuf* next = rb->rbnext;
        RbKind k = host::rbKindOf(rb->restype);
        if (k == RbKind::String)
            std::free(rb->resval.rstring);
        else if (k == RbKind::Binary)
            std::free(rb->resval.rbinary.buf);
        std::free(rb);
        rb = next;
    }
    return RTNORM;
}

namespace host {

// Appends the code in 16 bits and then the value in the width of its kind: a group 70 takes 2 + 2
// bytes, a group 40 takes 2 + 8, a point 2 + 24. Texts and bytes put their count first.
// forEachGroup reads the same widths in the same order, so the two must change together.
void groupPut(std::string& blob, const resbuf& rb)
{
    const RbKind k = rbKindOf(rb.restype);
    // Left out before the code is written: forEachGroup stops at a code of these kinds and would
    // lose the groups after it.
    if (k == RbKind::None || k == RbKind::Name)
        return;
    putRaw(blob, std::int16_t(rb.restype));
    switch (k) {
    case RbKind::Int16:
        putRaw(blob, std::int16_t(rb.resval.rint));
        break;
    case RbKind::Int32:
        putRaw(blob, std::int32_t(rb.resval.rlong));
        break;
    case RbKind::Int64:
        putRaw(blob, std::int64_t(rb.resval.mnInt64));
        break;
    case RbKind::Real:
        putRaw(blob, rb.resval.rreal);
        break;
    case RbKind::Point:
        for (double c : rb.resval.rpoint)
            putRaw(blob, c);
        break;
    case RbKind::String: {
        // None is kept as the empty text, as a copy of the chain has it.
        const wchar_t* t = rb.resval.rstring ? rb.resval.rstring : L"";
        const std::size_t n = std::wcslen(t);
        // The count is in characters, not bytes, and no terminator is stored.
        putRaw(blob, std::uint32_t(n));
        blob.append(reinterpret_cast<const char*>(t), n * sizeof(wchar_t));
        break;
    }
    case RbKind::Binary: {
        // A negative length counts as none; written as it is, -1 would read back as 65535.
        const int n = rb.resval.rbinary.clen > 0 ? rb.resval.rbinary.clen : 0;
        putRaw(blob, std::uint16_t(n));
        blob.append(rb.resval.rbinary.buf ? rb.resval.rbinary.buf : "", std::size_t(n));
        break;
    }
    default:
        break;
    }
}

// Hands f one group at a time. The node and its text or bytes are borrowed: the two buffers are
// used again for the next group, so f must copy what it keeps and free nothing.
void forEachGroup(std::string_view blob, const std::function<void(const resbuf&)>& f)
{
    std::wstring text;
    std::string bytes;
    for (std::size_t at = 0; at < blob.size();) {
        resbuf rb{};
        rb.restype = getRaw<std::int16_t>(blob, at);
        switch (rbKindOf(rb.restype)) {
        case RbKind::Int16:
            rb.resval.rint = getRaw<std::int16_t>(blob, at);
            break;
        case RbKind::Int32:
            rb.resval.rlong = getRaw<std::int32_t>(blob, at);
            break;
        case RbKind::Int64:
            rb.resval.mnInt64 = getRaw<std::int64_t>(blob, at);
            break;
        case RbKind::Real:
            rb.resval.rreal = getRaw<double>(blob, at);
            break;
        case RbKind::Point:
            for (double& c : rb.resval.rpoint)
                c = getRaw<double>(blob, at);
            break;
        case RbKind::String: {
            const std::uint32_t n = getRaw<std::uint32_t>(blob, at);
            // The string keeps a terminator after its n characters, so rstring ends properly
            // though the blob holds none.
            text.resize(n);
            std::memcpy(text.data(), blob.data() + at, n * sizeof(wchar_t));
            at += n * sizeof(wchar_t);
            rb.resval.rstring = text.data();
            break;
        }
        case RbKind::Binary: {
            const std::uint16_t n = getRaw<std::uint16_t>(blob, at);
            bytes.assign(blob.data() + at, n);
            at += n;
            rb.resval.rbinary.clen = short(n);
            rb.resval.rbinary.buf = bytes.data();
            break;
        }
        default:
            return; // not written by groupPut
        }
        f(rb);
    }
}

// Turns packed groups into a chain the caller owns and frees with zcutRelRb. An empty blob gives
// null with ok true, so only ok tells it from a lack of memory.
resbuf* groupsToChain(std::string_view blob, bool& ok)
{
    ok = true;
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    forEachGroup(blob, [&](const resbuf& rb) {
        // The walk cannot be stopped from here, so after a failure the remaining groups are passed
        // over.
        if (!ok)
            return;
        resbuf one = rb;
        // zcutDupRb follows links, so the node is cut loose to copy just this group.
        one.rbnext = nullptr;
        resbuf* copy = zcutDupRb(&one);
        if (!copy) {
            ok = false;
            return;
        }
        (tail ? tail->rbnext : head) = copy;
        tail = copy;
    });
    if (!ok) {
        zcutRelRb(head);
        return nullptr;
    }
    return head;
}
} // namespace host

// Copies the chain in order, each text and run of bytes into memory of its own. Null comes back
// for an empty chain as well as for a failure.
resbuf* zcutDupRb(const resbuf* rb)
{
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (; rb; rb = rb->rbnext) {
        auto* n = static_cast<resbuf*>(std::malloc(sizeof(resbuf)));
        if (!n) {
            zcutRelRb(head);
            return nullptr;
        }
        *n = *rb;
        // The link copied from the source must go: a release after a later failure would otherwise
        // run on into the source chain.
        n->rbnext = nullptr;
        RbKind k = host::rbKindOf(rb->restype);
        // A text or bytes that find no memory make no copy: a group copied
        // without its value would read as another value.
        bool copied = true;
        if (k == RbKind::String) {
            n->resval.rstring = zcutNewString(rb->resval.rstring ? rb->resval.rstring : L"");
            copied = n->resval.rstring != nullptr;
        } else if (k == RbKind::Binary) {
            int len = rb->resval.rbinary.clen > 0 ? rb->resval.rbinary.clen : 0;
            // At least one byte is asked for, since malloc(0) may return null and would look like
            // a failure.
            n->resval.rbinary.buf = static_cast<char*>(std::malloc(std::size_t(len ? len : 1)));
            copied = n->resval.rbinary.buf != nullptr;
            if (copied && len)
                std::memcpy(n->resval.rbinary.buf, rb->resval.rbinary.buf, std::size_t(len));
        }
        if (!copied) {
            // This node is not linked yet, so releasing head would miss it.
            std::free(n);
            zcutRelRb(head);
            return nullptr;
        }
        (tail ? tail->rbnext : head) = n;
        tail = n;
    }
    return head;
}

// Takes codes, each followed by its value, up to a 0 or RTNONE. The kind of the code fixes the
// argument type read, so a real must be passed as a double, and bytes as an int length and then a
// pointer. Markers such as RTLB take no value. Null means an empty list or a failure.
resbuf* zcutBuildList(int rtype, ...)
{
    va_list ap;
    va_start(ap, rtype);
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (int t = rtype; t != 0 && t != RTNONE; t = va_arg(ap, int)) {
        // A plain 0 ends the list, so a group 0 is asked for by RTDXF0 and stored as 0; both are
        // texts.
        int type = t == RTDXF0 ? 0 : t;
        RbKind k = host::rbKindOf(t);
        // The argument after an unknown code has no known type, so the rest cannot be read and the
        // whole list is given up.
        if (k == RbKind::None &&
            !(t == RTLB || t == RTLE || t == RTDOTE || t == RTNIL || t == RTT || t == -3)) {
            zcutRelRb(head);
            head = nullptr;
            break;
        }
        resbuf* rb = zcutNewRb(type);
        if (!rb) {
            zcutRelRb(head);
            head = nullptr;
            break;
        }
        bool copied = true;
        switch (k) {
        case RbKind::String: {
            const wchar_t* s = va_arg(ap, const wchar_t*);
            // zcutNewRb has already given the node an empty text, which would leak.
            std::free(rb->resval.rstring);
            rb->resval.rstring = zcutNewString(s ? s : L"");
            copied = rb->resval.rstring != nullptr;
            break;
        }
        case RbKind::Real:
            rb->resval.rreal = va_arg(ap, double);
            break;
        case RbKind::Point: {
            const double* p = va_arg(ap, const double*);
            // RTPOINT reads two doubles and sets z to 0; the other point codes read three, so
            // their array must hold three.
            bool is2d = t == RTPOINT;
            rb->resval.rpoint[0] = p ? p[0] : 0.0;
            rb->resval.rpoint[1] = p ? p[1] : 0.0;
            rb->resval.rpoint[2] = p && !is2d ? p[2] : 0.0;
            break;
        }
        case RbKind::Int16:
            rb->resval.rint = short(va_arg(ap, int));
            break;
        case RbKind::Int32:
            rb->resval.rlong = va_arg(ap, int);
            break;
        case RbKind::Int64:
            rb->resval.mnInt64 = va_arg(ap, std::int64_t);
            break;
        case RbKind::Name: {
            const std::int64_t* n = va_arg(ap, const std::int64_t*);
            rb->resval.rlname[0] = n ? n[0] : 0;
            rb->resval.rlname[1] = n ? n[1] : 0;
            break;
        }
        case RbKind::Binary: {
            int len = va_arg(ap, int);
            const char* buf = va_arg(ap, const char*);
            // The length is kept in a short: 40000 is cut to 32767, where the bare conversion
            // would turn it negative.
            len = len < 0 ? 0 : (len > 32767 ? 32767 : len);
            rb->resval.rbinary.clen = short(len);
            rb->resval.rbinary.buf = static_cast<char*>(std::malloc(std::size_t(len ? len : 1)));
            copied = rb->resval.rbinary.buf != nullptr;
            if (copied && len && buf)
                std::memcpy(rb->resval.rbinary.buf, buf, std::size_t(len));
            break;
        }
        default:
            break;
        }
        // A value that found no memory fails the list, as a group that
        // found none does: a list is whole or none.
        if (!copied) {
            // The node is not in the chain yet, so it is released apart from head.
            zcutRelRb(rb);
            zcutRelRb(head);
            head = nullptr;
            break;
        }
        (tail ? tail->rbnext : head) = rb;
        tail = rb;
    }
    // Failures leave the loop by break instead of returning, so that va_end is still reached.
    va_end(ap);
    return head;
}
