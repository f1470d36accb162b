// Command.cpp - running commands from code (zcedCommand, zcedCmd).
#include <cstdarg>
#include <cstdint>

#include "ZcEd.h"
#include "AppInternal.h"
#include "host/Editor.h"

using namespace host;

namespace {

// One argument of the list; false for a type the list cannot carry.
bool tokenOf(int type, const void* value, double real, long long integer, Token& t)
{
    switch (type) {
    case RTSTR: {
        const wchar_t* s = static_cast<const wchar_t*>(value);
        t.kind = Token::Kind::Text;
        t.text = s ? s : L"";
        // Only a string that is exactly one backslash becomes a Pause. A longer string that merely
        // contains one, such as a file path, stays Text.
        if (t.text == L"\\")
            t.kind = Token::Kind::Pause;
        return true;
    }
    case RTSHORT:
    case RTLONG:
        t.kind = Token::Kind::Int;
        t.integer = integer;
        return true;
    case RTREAL:
    case RTANG:
    case RTORINT:
        t.kind = Token::Kind::Real;
        t.real = real;
        return true;
    case RTPOINT:
    case RT3DPOINT: {
        const double* p = static_cast<const double*>(value);
        if (!p)
            return false;
        t.kind = Token::Kind::Point;
        // The third number is read only for RT3DPOINT, because the array behind an RTPOINT may
        // hold just two. Such a point gets z = 0.
        t.point = ZcGePoint3d(p[0], p[1], type == RT3DPOINT ? p[2] : 0.0);
        return true;
    }
    case RTENAME:
    case RTPICKS: {
        const std::int64_t* n = static_cast<const std::int64_t*>(value);
        if (!n)
            return false;
        t.kind = type == RTENAME ? Token::Kind::Name : Token::Kind::Set;
        t.name[0] = n[0];
        t.name[1] = n[1];
        return true;
    }
    default:
        return false;
    }
}

// Common end of zcedCommand and zcedCmd. Nothing is run unless the whole list was converted: one
// bad argument, an empty list or no current application gives RTERROR. Otherwise the result is
// that of runTokens.
int run(std::vector<Token> tokens, bool ok)
{
    Application* app = Application::current();
    if (!app || !ok || tokens.empty())
        return RTERROR;
    return runTokens(*app, std::move(tokens));
}

} // namespace

int zcedCommand(int rtype, ...)
{
    va_list ap;
    va_start(ap, rtype);
    std::vector<Token> tokens;
    bool ok = true;
    // Type codes and values alternate in the argument list, and its length is not known here. The
    // caller must therefore end it with RTNONE or 0.
    for (int type = rtype; ok && type != RTNONE && type != 0; type = va_arg(ap, int)) {
        Token t;
        switch (type) {
        case RTSTR:
        case RTPOINT:
        case RT3DPOINT:
        case RTENAME:
        case RTPICKS:
            ok = tokenOf(type, va_arg(ap, const void*), 0, 0, t);
            break;
        case RTSHORT:
        case RTLONG:
            // A short passed through "..." is promoted to int, so RTSHORT has to be read as int
            // too.
            ok = tokenOf(type, nullptr, 0, va_arg(ap, int), t);
            break;
        case RTREAL:
        case RTANG:
        case RTORINT:
            ok = tokenOf(type, nullptr, va_arg(ap, double), 0, t);
            break;
        default:
            ok = false;
            break;
        }
        if (ok)
            tokens.push_back(t);
    }
    va_end(ap);
    return run(std::move(tokens), ok);
}

// Builds the same tokens as zcedCommand, but from a linked list that ends at a null rbnext. A null
// list yields no tokens and so RTERROR.
int zcedCmd(const resbuf* list)
{
    std::vector<Token> tokens;
    bool ok = true;
    for (const resbuf* rb = list; ok && rb; rb = rb->rbnext) {
        Token t;
        switch (rb->restype) {
        case RTSTR:
            ok = tokenOf(RTSTR, rb->resval.rstring, 0, 0, t);
            break;
        case RTPOINT:
        case RT3DPOINT:
            ok = tokenOf(rb->restype, rb->resval.rpoint, 0, 0, t);
            break;
        case RTENAME:
        case RTPICKS:
            ok = tokenOf(rb->restype, rb->resval.rlname, 0, 0, t);
            break;
        case RTSHORT:
            ok = tokenOf(RTSHORT, nullptr, 0, rb->resval.rint, t);
            break;
        case RTLONG:
            ok = tokenOf(RTLONG, nullptr, 0, rb->resval.rlong, t);
            break;
        case RTREAL:
        case RTANG:
        case RTORINT:
            ok = tokenOf(rb->restype, nullptr, rb->resval.rreal, 0, t);
            break;
        case RTNONE:
            // An RTNONE node is passed over and the walk goes on, whereas in zcedCommand that code
            // ends the list. The continue also skips the push_back below, which would otherwise
            // add an empty token.
            continue;
        default:
            ok = false;
            break;
        }
        if (ok)
            tokens.push_back(t);
    }
    return run(std::move(tokens), ok);
}
