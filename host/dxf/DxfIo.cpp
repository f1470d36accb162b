// DxfIo.cpp - the two-way filer: number formatting, group look-up by
// subclass section, and values checked with the line they came from.
#include "dxf/DxfIo.h"

#include <charconv>
#include <cstring>

namespace host {

std::string formatReal(double v)
{
    if (!std::isfinite(v))
        v = 0.0;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".en") == std::string::npos)
        s += ".0";
    return s;
}

void TextSink::codeLine(int code)
{
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, code);
    std::size_t n = std::size_t(r.ptr - buf);
    // Codes right-aligned in three columns, as CAD programs write them.
    for (std::size_t i = n; i < 3; ++i)
        mOut += ' ';
    mOut.append(buf, n);
    mOut += '\n';
}
void TextSink::str(int code, const std::string& s)
{
    codeLine(code);
    // A line break inside a value would end the value: written as "^J".
    for (char c : s) {
        if (c == '\n')
            mOut += "^J";
        else if (c != '\r')
            mOut += c;
    }
    mOut += '\n';
}
void TextSink::real(int code, double v)
{
    codeLine(code);
    mOut += formatReal(v);
    mOut += '\n';
}
void TextSink::i16(int code, int v)
{
    codeLine(code);
    mOut += std::to_string(v);
    mOut += '\n';
}
void TextSink::i32(int code, long long v)
{
    codeLine(code);
    mOut += std::to_string(v);
    mOut += '\n';
}
void TextSink::handle(int code, std::uint64_t h)
{
    codeLine(code);
    mOut += toUtf8(handleText(h));
    mOut += '\n';
}
void TextSink::point(int code, const ZcGePoint3d& p, int dims)
{
    real(code, p.x);
    real(code + 10, p.y);
    if (dims == 3)
        real(code + 20, p.z);
}
void TextSink::raw(int code, const std::string& value)
{
    codeLine(code);
    mOut += value;
    mOut += '\n';
}

double stableRadians(double deg)
{
    double r = deg * M_PI / 180.0;
    if (!std::isfinite(r))
        return 0.0;
    for (int i = 0; i < 8 && r * 180.0 / M_PI != deg; ++i)
        r = std::nextafter(r, r * 180.0 / M_PI < deg ? INFINITY : -INFINITY);
    return r;
}

// ---------------------------------------------------------------------------
void Io::enterAll()
{
    mUsed.assign(mGroups->size(), false);
    mBegin = 0;
    mEnd = mGroups->size();
    // Before any subclass marker: the common groups.
    for (std::size_t i = 0; i < mGroups->size(); ++i)
        if ((*mGroups)[i].code == 100) {
            mEnd = i;
            break;
        }
}

void Io::subclass(const char* name)
{
    if (!reading()) {
        mSink->str(100, name);
        return;
    }
    // The section runs from the marker to the next marker.
    const auto& g = *mGroups;
    for (std::size_t i = 0; i < g.size(); ++i) {
        if (g[i].code == 100 && g[i].value == name && !mUsed[i]) {
            mUsed[i] = true;
            mBegin = i + 1;
            mEnd = g.size();
            for (std::size_t k = i + 1; k < g.size(); ++k)
                if (g[k].code == 100) {
                    mEnd = k;
                    break;
                }
            return;
        }
    }
    // No such marker: look-ups find nothing and defaults stay.
    mBegin = mEnd = g.size();
}

long Io::find(int code)
{
    for (std::size_t i = mBegin; i < mEnd; ++i)
        if ((*mGroups)[i].code == code && !mUsed[i])
            return long(i);
    return -1;
}

void Io::fail(std::size_t i, const std::string& msg) const
{
    throw ReadError(i < mGroups->size() ? (*mGroups)[i].line : 0, msg);
}

double Io::realAt(std::size_t i) const
{
    const std::string& s = (*mGroups)[i].value;
    const char* b = s.c_str();
    while (*b == ' ')
        ++b;
    double v = 0;
    auto r = std::from_chars(b, s.c_str() + s.size(), v);
    if (r.ec != std::errc() || !std::isfinite(v))
        fail(i, "invalid number '" + s.substr(0, 40) + "' for group code " + std::to_string((*mGroups)[i].code));
    return v;
}

long long Io::intAt(std::size_t i) const
{
    const std::string& s = (*mGroups)[i].value;
    const char* b = s.c_str();
    while (*b == ' ')
        ++b;
    long long v = 0;
    auto r = std::from_chars(b, s.c_str() + s.size(), v);
    if (r.ec != std::errc())
        fail(i, "invalid integer '" + s.substr(0, 40) + "' for group code " + std::to_string((*mGroups)[i].code));
    return v;
}

std::uint64_t Io::handleAt(std::size_t i) const
{
    std::uint64_t h = ZcDbHandle((*mGroups)[i].value.c_str()).value();
    if ((*mGroups)[i].value != "0" && h == 0)
        fail(i, "invalid handle '" + (*mGroups)[i].value.substr(0, 40) + "'");
    return h;
}

void Io::str(int code, std::wstring& v)
{
    if (!reading()) {
        mSink->str(code, toUtf8(v));
        return;
    }
    long i = find(code);
    if (i < 0)
        return;
    take(std::size_t(i));
    std::wstring s = strAt(std::size_t(i));
    // "^J" written for a line break.
    std::wstring out;
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (s[k] == L'^' && k + 1 < s.size() && s[k + 1] == L'J') {
            out += L'\n';
            ++k;
        } else {
            out += s[k];
        }
    }
    v = out;
}
void Io::strOpt(int code, std::wstring& v, const std::wstring& def)
{
    if (!reading() && v == def)
        return;
    str(code, v);
}
void Io::real(int code, double& v)
{
    if (!reading()) {
        mSink->real(code, v);
        return;
    }
    long i = find(code);
    if (i >= 0) {
        take(std::size_t(i));
        v = realAt(std::size_t(i));
    }
}
void Io::realOpt(int code, double& v, double def)
{
    if (!reading() && v == def)
        return;
    real(code, v);
}
void Io::angle(int code, double& v)
{
    if (!reading()) {
        mSink->real(code, v * 180.0 / M_PI);
        return;
    }
    long i = find(code);
    if (i >= 0) {
        take(std::size_t(i));
        v = stableRadians(realAt(std::size_t(i)));
    }
}
void Io::angleOpt(int code, double& v, double def)
{
    if (!reading() && v == def)
        return;
    angle(code, v);
}
void Io::i16(int code, int& v)
{
    if (!reading()) {
        mSink->i16(code, v);
        return;
    }
    long i = find(code);
    if (i >= 0) {
        take(std::size_t(i));
        long long x = intAt(std::size_t(i));
        if (x < -32768 || x > 32767)
            fail(std::size_t(i), "16-bit value out of range for group code " + std::to_string(code));
        v = int(x);
    }
}
void Io::i16Opt(int code, int& v, int def)
{
    if (!reading() && v == def)
        return;
    i16(code, v);
}
void Io::i32(int code, long long& v)
{
    if (!reading()) {
        mSink->i32(code, v);
        return;
    }
    long i = find(code);
    if (i >= 0) {
        take(std::size_t(i));
        v = intAt(std::size_t(i));
    }
}
void Io::point(int code, ZcGePoint3d& p, int dims)
{
    if (!reading()) {
        mSink->point(code, p, dims);
        return;
    }
    long i = find(code);
    if (i < 0)
        return;
    take(std::size_t(i));
    p.x = realAt(std::size_t(i));
    // The y and z groups follow their x.
    for (int k = 1; k < dims; ++k) {
        std::size_t j = std::size_t(i) + std::size_t(k);
        if (j < mEnd && at(j).code == code + 10 * k) {
            take(j);
            p[k] = realAt(j);
        } else if (k == 1) {
            fail(std::size_t(i), "point group " + std::to_string(code) + " without its y");
        }
    }
}
void Io::pointOpt(int code, ZcGePoint3d& p, const ZcGePoint3d& def)
{
    if (!reading() && p.x == def.x && p.y == def.y && p.z == def.z)
        return;
    point(code, p);
}
void Io::normal(ZcGeVector3d& n)
{
    ZcGePoint3d p(n.x, n.y, n.z);
    pointOpt(210, p, ZcGePoint3d(0, 0, 1));
    n.set(p.x, p.y, p.z);
}
void Io::ref(int code, ZcDbObjectId& id)
{
    if (!reading()) {
        mSink->handle(code, id.handle().value());
        return;
    }
    long i = find(code);
    if (i < 0)
        return;
    take(std::size_t(i));
    std::uint64_t h = handleAt(std::size_t(i));
    id = h ? ZcDbObjectId(mDb->slotForHandle(h, true)) : ZcDbObjectId();
}
void Io::name(int code, ZcDbObjectId& id, const ZcDbObjectId& table, const std::wstring& def)
{
    if (!reading()) {
        auto* r = mDb ? mDb->object<ZcDbSymbolTableRecord>(id) : (id.slot() && id.slot()->obj ? ZcDbSymbolTableRecord::cast(id.slot()->obj) : nullptr);
        mSink->str(code, toUtf8(r ? r->name() : def));
        return;
    }
    long i = find(code);
    std::wstring n = def;
    if (i >= 0) {
        take(std::size_t(i));
        n = strAt(std::size_t(i));
    }
    if (n.empty())
        return;
    id = mDb->findRecord(table, n);
}

} // namespace host
