// Lisp.cpp - the small LISP interpreter of the start-up script and of
// expressions typed at the command prompt.
//
// It knows exactly the forms the suite's start-up script uses and a few
// companions: defun (with S::STARTUP called after the script), setvar,
// getvar, command, princ / prin1 / print / prompt / terpri, zrxload (and
// arxload), zrxunload, quote, progn, if and setq. A form that fails stops
// the evaluation with a message naming the line; a module that cannot be
// loaded is only reported (zrxload gives nil), so the other modules of the
// script still load.
//
// Reading and evaluating recurse, so a form nested deeper than kMaxDepth
// (in lists, quote marks, or evaluations that call functions and commands
// that evaluate again) is refused as an error of that form before the
// stack runs out: the session goes on.
#include <pthread.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>

#include "HostFormat.h"
#include "AppInternal.h"
#include "host/SysVars.h"

namespace host {

namespace {

// One type serves as both the source form from Reader and the result of an evaluation. Which of i,
// r, s and list holds data depends on kind; the others keep their defaults.
struct Value {
    enum class Kind { Nil, True, Int, Real, Str, Sym, List, Silent };
    Kind kind = Kind::Nil;
    long long i = 0;
    double r = 0;
    std::wstring s;
    std::vector<Value> list;
    // Set by Reader from the place where the form starts, so that an error during evaluation can
    // still name a line of the script.
    int line = 0;
    // An empty list counts as nil, so () and nil behave alike in if and command.
    bool isNil() const { return kind == Kind::Nil || (kind == Kind::List && list.empty()); }
    bool isNumber() const { return kind == Kind::Int || kind == Kind::Real; }
    // Meaningful after isNumber() has said yes; another kind yields the default of r.
    double number() const { return kind == Kind::Int ? double(i) : r; }
};

// The message is kept as UTF-8 because runtime_error holds narrow text; report() widens it again
// for display.
struct LispError : std::runtime_error {
    int line;
    LispError(const std::string& what, int l) : std::runtime_error(what), line(l) {}
};

[[noreturn]] void fail(const std::wstring& message, int line)
{
    throw LispError(wideToUtf8(message), line);
}

// Far beyond any script. The stack's room is watched as well: a level
// that passes through a command takes several times the stack of a plain
// one, the sanitizers' frames are larger, and a thread may have less stack
// than the host's own.
constexpr int kMaxDepth = 1000;
// Room in bytes (256 KiB) that must remain below the current frame before another level may start,
// so the functions a level calls still have stack to run on.
constexpr std::uintptr_t kStackReserve = 256 * 1024;
constexpr const wchar_t* kTooDeep = L"the form is nested too deeply";

// The lowest address this thread's stack may reach, 0 when the system does
// not tell.
std::uintptr_t stackLimit()
{
    pthread_attr_t attr;
    // Asks for the attributes of the running thread; once this succeeds, attr must be destroyed on
    // the way out, which happens before the result is worked out.
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return 0;
    void* low = nullptr;
    std::size_t size = 0;
    std::size_t guard = 0;
    const bool known = pthread_attr_getstack(&attr, &low, &size) == 0 &&
                       pthread_attr_getguardsize(&attr, &guard) == 0;
    pthread_attr_destroy(&attr);
    // The guard area is counted as unusable, so the limit lies above it.
    return known ? reinterpret_cast<std::uintptr_t>(low) + guard : 0;
}

// Whether one more level may go deeper: below the bound, with room left.
bool roomForDepth(int depth)
{
    // Levels count from 0, so depths 0 to 999 pass and 1000 is refused.
    if (depth >= kMaxDepth)
        return false;
    // Worked out once per thread, at its first call, because each thread has a stack of its own.
    static thread_local const std::uintptr_t limit = stackLimit();
    char here = 0;
    // The address of a local stands in for the stack pointer. The stack grows downwards, so at -
    // limit is the room left; at > limit is tested first because the unsigned subtraction would
    // otherwise wrap to a huge number.
    const auto at = reinterpret_cast<std::uintptr_t>(&here);
    return limit == 0 || (at > limit && at - limit > kStackReserve);
}

// ---- Reader.
class Reader {
public:
    // Keeps a reference to the text, not a copy: the string must outlive the reader.
    explicit Reader(const std::wstring& text) : mText(text) {}
    // The next top-level form, or nothing at the end.
    std::optional<Value> next()
    {
        // Blanks and comments after the last form are dropped here, so they count as the end of
        // the text; read() would take that end for an unfinished form.
        skip();
        if (mPos >= mText.size())
            return std::nullopt;
        mFormLine = mLine;
        return read(0);
    }

private:
    void skip()
    {
        while (mPos < mText.size()) {
            wchar_t c = mText[mPos];
            if (c == L'\n') {
                // Lines are counted here and inside string literals; both are needed for the line
                // numbers in messages.
                ++mLine;
                ++mPos;
            } else if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\f' || c == 0x1A) {
                ++mPos;
            } else if (c == L';') {
                // Stops in front of the newline, which the next pass of the loop consumes and
                // counts.
                while (mPos < mText.size() && mText[mPos] != L'\n')
                    ++mPos;
            } else {
                break;
            }
        }
    }

    // Reads one form and leaves mPos just behind it. Lists and quote marks recurse with depth + 1;
    // this count is separate from the evaluator's State::depth.
    Value read(int depth)
    {
        // Reports the line where the top-level form starts, since the innermost level says little
        // about a form that is nested too deeply.
        if (!roomForDepth(depth))
            fail(kTooDeep, mFormLine);
        skip();
        // next() and the list loop check for the end before they call, so this catches a quote
        // mark with nothing behind it.
        if (mPos >= mText.size())
            fail(L"malformed list: a closing parenthesis is missing", mLine);
        wchar_t c = mText[mPos];
        int line = mLine;
        if (c == L'(') {
            ++mPos;
            Value v;
            v.kind = Value::Kind::List;
            v.line = line;
            for (;;) {
                skip();
                // Names the line of the opening parenthesis, not the end of the text, so the user
                // is led to the list that was left open.
                if (mPos >= mText.size())
                    fail(L"malformed list: a closing parenthesis is missing", line);
                if (mText[mPos] == L')') {
                    ++mPos;
                    return v;
                }
                v.list.push_back(read(depth + 1));
            }
        }
        // The list loop consumes its own closing parenthesis, so one that arrives here has no list
        // to close: it stands at top level or directly after a quote mark.
        if (c == L')')
            fail(L"extra right parenthesis", mLine);
        // 'x is turned into the list (QUOTE x), so the evaluator needs no case for the quote mark.
        // '(1 2) becomes a list of two elements: the symbol QUOTE and the list (1 2).
        if (c == L'\'') {
            ++mPos;
            Value q;
            q.kind = Value::Kind::List;
            q.line = line;
            Value sym;
            sym.kind = Value::Kind::Sym;
            sym.s = L"QUOTE";
            q.list.push_back(sym);
            q.list.push_back(read(depth + 1));
            return q;
        }
        if (c == L'"') {
            ++mPos;
            Value v;
            v.kind = Value::Kind::Str;
            v.line = line;
            for (;;) {
                if (mPos >= mText.size())
                    fail(L"a string is not closed", line);
                wchar_t d = mText[mPos++];
                if (d == L'"')
                    return v;
                if (d == L'\n')
                    ++mLine;
                // The character after a backslash is taken at once, so \" does not end the string.
                // Characters without a meaning of their own stand for themselves: two backslashes
                // in the script give one in the value, which is how command receives its pause
                // mark.
                if (d == L'\\' && mPos < mText.size()) {
                    wchar_t e = mText[mPos++];
                    v.s += e == L'n'   ? L'\n'
                           : e == L't' ? L'\t'
                           : e == L'r' ? L'\r'
                           : e == L'e' ? wchar_t(27)
                                       : e;
                } else {
                    v.s += d;
                }
            }
        }
        std::wstring atom;
        // The delimiter is not consumed: in (a) the atom ends before the parenthesis, which the
        // list loop then sees. The atom has at least one character, since skip() and the branches
        // above have dealt with each delimiter; that is what keeps the reader moving forward.
        while (mPos < mText.size()) {
            wchar_t d = mText[mPos];
            if (d == L'(' || d == L')' || d == L'"' || d == L';' || d == L' ' || d == L'\t' ||
                d == L'\n' || d == L'\r' || d == L'\'')
                break;
            atom += d;
            ++mPos;
        }
        Value v;
        v.line = line;
        // Integers are tried before reals so that 5 stays an Int; setvar and command treat the two
        // kinds differently.
        if (std::optional<long long> n = parseInteger(atom)) {
            v.kind = Value::Kind::Int;
            v.i = *n;
        } else if (std::optional<double> r = parseReal(atom)) {
            v.kind = Value::Kind::Real;
            v.r = *r;
        } else {
            // Symbols are stored in upper case, which makes names case-insensitive and lets call()
            // compare with upper-case literals. NIL and T get kinds of their own, so setq, which
            // insists on a Sym, cannot change them.
            std::wstring up = upperCase(atom);
            if (up == L"NIL")
                v.kind = Value::Kind::Nil;
            else if (up == L"T")
                v.kind = Value::Kind::True;
            else {
                v.kind = Value::Kind::Sym;
                v.s = up;
            }
        }
        return v;
    }

    const std::wstring& mText;
    std::size_t mPos = 0;
    int mLine = 1;
    int mFormLine = 1; // where the top-level form being read starts
};

// ---- Evaluator.
struct Function {
    std::wstring source; // where it was defined, for messages
    // Parameters take the caller's arguments in order; locals, the names after the slash, start as
    // nil.
    std::vector<std::wstring> params, locals;
    // Copies of the forms, so a function remains callable after the script's text is gone.
    std::vector<Value> body;
};

// What outlives a single evaluation: an expression typed later sees the functions and globals the
// script defined. Local variables are not here but in the Evaluator.
struct State {
    Application* app = nullptr;
    std::map<std::wstring, Function> functions;
    std::map<std::wstring, Value> globals;
    // Evaluations under way, across the evaluations that command starts.
    int depth = 0;
};

State& state(Application& app)
{
    // There is one state for the process. A call with a different application starts afresh,
    // dropping functions, globals and the depth count.
    static State s;
    if (s.app != &app) {
        s = State();
        s.app = &app;
    }
    return s;
}

// With quote, strings appear in quotation marks, as prin1, print and the command line's echo want
// them; without it they appear bare, as for princ and prompt. The flag is passed down into lists.
std::wstring show(const Value& v, bool quote)
{
    switch (v.kind) {
    case Value::Kind::Nil:
        return L"nil";
    case Value::Kind::True:
        return L"T";
    case Value::Kind::Int:
        return std::to_wstring(v.i);
    case Value::Kind::Real:
        // %g drops trailing zeros, so 3.0 is shown as 3.
        return hostFormat(L"%g", v.r);
    case Value::Kind::Str:
        return quote ? L"\"" + v.s + L"\"" : v.s;
    case Value::Kind::Sym:
        return v.s;
    case Value::Kind::Silent:
        return {};
    case Value::Kind::List: {
        std::wstring s = L"(";
        for (std::size_t k = 0; k < v.list.size(); ++k) {
            if (k)
                s += L" ";
            s += show(v.list[k], quote);
        }
        return s + L")";
    }
    }
    return {};
}

// Runs the forms of one source. The stack of local frames belongs to this object, while functions,
// globals and depth are shared through State; an evaluation started by a command therefore counts
// towards the same depth but does not see the locals of the function that issued the command.
class Evaluator {
public:
    Evaluator(Application& app, State& st, std::wstring source)
        : mApp(app), mState(st), mSource(std::move(source))
    {
    }

    // Symbols are looked up, lists are called, and values of the other kinds evaluate to
    // themselves.
    Value eval(const Value& v)
    {
        switch (v.kind) {
        case Value::Kind::Sym: {
            // Scoping is dynamic: the innermost frame is searched first, then those of its
            // callers, then the globals. If F has a local X and calls G, G sees that X. A name
            // bound nowhere yields nil instead of an error.
            for (auto it = mFrames.rbegin(); it != mFrames.rend(); ++it) {
                auto f = it->find(v.s);
                if (f != it->end())
                    return f->second;
            }
            auto g = mState.globals.find(v.s);
            return g == mState.globals.end() ? Value() : g->second;
        }
        case Value::Kind::List: {
            // Must come before call(), which reads the first element without checking.
            if (v.list.empty())
                return Value();
            if (!roomForDepth(mState.depth))
                fail(kTooDeep, v.line);
            ++mState.depth;
            // Lowers the count when the scope is left by an exception too. State outlives the
            // evaluation, so a failed form would otherwise leave depth raised and use up levels of
            // later ones.
            struct Leave {
                int& depth;
                ~Leave() { --depth; }
            } leave{mState.depth};
            return call(v);
        }
        default:
            return v;
        }
    }

private:
    // The order of the cases matters: forms that decide for themselves what to evaluate come
    // first, then the arguments are evaluated, then the built-in functions are tried and last
    // those made by defun. A defun under a built-in name is stored but not reached by a call.
    Value call(const Value& form)
    {
        const Value& head = form.list[0];
        if (head.kind != Value::Kind::Sym)
            fail(L"bad function: " + show(head, true), form.line);
        const std::wstring& name = head.s;
        std::size_t n = form.list.size() - 1;
        // Evaluates argument k, counted from 0, each time it is called; the special forms use it
        // to evaluate just what they need.
        auto arg = [&](std::size_t k) { return eval(form.list[k + 1]); };

        if (name == L"QUOTE")
            return n ? form.list[1] : Value();
        if (name == L"DEFUN") {
            // The parameter list may be () or nil; the reader gives these different kinds, so both
            // are accepted. For nil the loop below has nothing to visit.
            if (n < 2 || form.list[1].kind != Value::Kind::Sym ||
                (form.list[2].kind != Value::Kind::List && form.list[2].kind != Value::Kind::Nil))
                fail(L"bad defun form", form.line);
            Function f;
            f.source = mSource;
            bool local = false;
            for (const Value& p : form.list[2].list) {
                if (p.kind != Value::Kind::Sym)
                    fail(L"bad argument list in defun", form.line);
                // The slash separates parameters from locals: (a b / c) gives the parameters A and
                // B and the local C.
                if (p.s == L"/") {
                    local = true;
                    continue;
                }
                (local ? f.locals : f.params).push_back(p.s);
            }
            // Skips defun, the name and the parameter list. The body may be empty; invoke() then
            // returns nil.
            f.body.assign(form.list.begin() + 3, form.list.end());
            mState.functions[form.list[1].s] = f;
            Value sym;
            sym.kind = Value::Kind::Sym;
            sym.s = form.list[1].s;
            return sym;
        }
        if (name == L"PROGN") {
            Value last;
            for (std::size_t k = 0; k < n; ++k)
                last = arg(k);
            return last;
        }
        if (name == L"IF") {
            if (n < 2)
                fail(L"too few arguments to if", form.line);
            // Just nil and the empty list are false, so (if 0 1 2) gives 1. The branch not taken
            // is not evaluated.
            if (!arg(0).isNil())
                return arg(1);
            return n > 2 ? arg(2) : Value();
        }
        if (name == L"SETQ") {
            Value last;
            // Walks name and value pairs: for (setq a 1 b 2) n is 4, k = 0 takes elements 1 and 2
            // of the form, k = 2 takes 3 and 4. With an odd count such as (setq a 1 b), k = 2
            // makes k + 2 exceed n = 3 and the form fails, but a has been assigned by then.
            for (std::size_t k = 0; k + 1 < n + 1; k += 2) {
                if (form.list[k + 1].kind != Value::Kind::Sym || k + 2 > n)
                    fail(L"bad setq form", form.line);
                last = arg(k + 1);
                assign(form.list[k + 1].s, last);
            }
            return last;
        }

        // From here on the arguments are evaluated once, left to right, before the name is looked
        // up; their side effects happen even if the function turns out to be undefined.
        std::vector<Value> args;
        for (std::size_t k = 0; k < n; ++k)
            args.push_back(arg(k));

        if (name == L"SETVAR")
            return setvar(args, form.line);
        if (name == L"GETVAR") {
            if (args.size() != 1 || args[0].kind != Value::Kind::Str)
                fail(L"getvar needs a variable name", form.line);
            SysValue sv;
            // Where setvar stops the evaluation for an unknown variable, getvar gives nil, so a
            // script can test the result.
            if (!getSysVar(mApp.editor(), args[0].s, sv))
                return Value();
            return fromSys(sv);
        }
        if (name == L"COMMAND")
            return command(args, form.line);
        if (name == L"PRINC" || name == L"PRIN1" || name == L"PRINT" || name == L"PROMPT") {
            // (princ) without arguments is the usual last line of a function: its Silent result
            // keeps evalLisp() from echoing a value at the command line.
            if (args.empty()) {
                Value silent;
                silent.kind = Value::Kind::Silent;
                return silent;
            }
            std::wstring text = show(args[0], name == L"PRIN1" || name == L"PRINT");
            // print puts a newline before the text and a space after it; the other three write the
            // text alone.
            mApp.ui().print(name == L"PRINT" ? L"\n" + text + L" " : text);
            return name == L"PROMPT" ? Value() : args[0];
        }
        if (name == L"TERPRI") {
            mApp.ui().print(L"\n");
            return Value();
        }
        if (name == L"ZRXLOAD" || name == L"ARXLOAD") {
            if (args.empty() || args[0].kind != Value::Kind::Str)
                fail(name + L" needs a file name", form.line);
            // A failed load is a value, not an error: the second argument if there is one, else
            // nil. That argument has been evaluated already, even when the load succeeds.
            if (mApp.loadModule(args[0].s))
                return args[0];
            return args.size() > 1 ? args[1] : Value();
        }
        if (name == L"ZRXUNLOAD" || name == L"ARXUNLOAD") {
            if (args.empty() || args[0].kind != Value::Kind::Str)
                fail(name + L" needs a file name", form.line);
            return mApp.unloadModule(args[0].s) ? args[0] : Value();
        }
        auto f = mState.functions.find(name);
        if (f == mState.functions.end())
            fail(L"no function definition: " + name, form.line);
        return invoke(f->second, args, form.line);
    }

    Value invoke(const Function& f, const std::vector<Value>& args, int line)
    {
        // The count must match exactly; the frame below relies on there being one argument per
        // parameter.
        if (args.size() != f.params.size())
            fail(L"too few or too many arguments", line);
        // Limits calls of defun functions within this evaluator, apart from kMaxDepth, which
        // counts nested forms. A function that does nothing but call itself is stopped here, well
        // before level 1000.
        if (mFrames.size() > 200)
            fail(L"the functions call each other too deeply", line);
        std::map<std::wstring, Value> frame;
        for (std::size_t k = 0; k < args.size(); ++k)
            frame[f.params[k]] = args[k];
        // Binding locals to nil up front makes a setq on them stay in this frame instead of
        // reaching a caller's variable or a global. They are set after the parameters, so a name
        // in both lists starts as nil.
        for (const std::wstring& l : f.locals)
            frame[l] = Value();
        mFrames.push_back(std::move(frame));
        Value last;
        try {
            for (const Value& form : f.body)
                last = eval(form);
        } catch (...) {
            // The frame is dropped on both ways out, so lookups do not find variables of a
            // function that has ended.
            mFrames.pop_back();
            throw;
        }
        mFrames.pop_back();
        return last;
    }

    // Searches in the same order as eval(), so setq changes the binding that a read would see,
    // even one in a caller's frame. A name bound in no frame becomes a global.
    void assign(const std::wstring& name, const Value& v)
    {
        for (auto it = mFrames.rbegin(); it != mFrames.rend(); ++it) {
            auto f = it->find(name);
            if (f != it->end()) {
                f->second = v;
                return;
            }
        }
        mState.globals[name] = v;
    }

    // Accepts a list of two or three numbers, integers and reals mixed; with two, z is 0. Anything
    // else gives nothing, and the caller decides whether that is an error.
    static std::optional<ZcGePoint3d> pointOf(const Value& v)
    {
        if (v.kind != Value::Kind::List || v.list.size() < 2 || v.list.size() > 3)
            return std::nullopt;
        for (const Value& c : v.list)
            if (!c.isNumber())
                return std::nullopt;
        return ZcGePoint3d(v.list[0].number(), v.list[1].number(),
                           v.list.size() == 3 ? v.list[2].number() : 0.0);
    }

    static Value fromSys(const SysValue& sv)
    {
        Value v;
        switch (sv.type) {
        case RTSHORT:
            v.kind = Value::Kind::Int;
            v.i = sv.i;
            break;
        case RTREAL:
            v.kind = Value::Kind::Real;
            v.r = sv.r;
            break;
        case RTSTR:
            v.kind = Value::Kind::Str;
            v.s = sv.s;
            break;
        // Types other than the three above are taken as points: RTPOINT gives a list of two reals,
        // the rest give three.
        default: {
            v.kind = Value::Kind::List;
            int dims = sv.type == RTPOINT ? 2 : 3;
            for (int k = 0; k < dims; ++k) {
                Value c;
                c.kind = Value::Kind::Real;
                c.r = sv.p[k];
                v.list.push_back(c);
            }
        }
        }
        return v;
    }

    Value setvar(const std::vector<Value>& args, int line)
    {
        if (args.size() != 2 || args[0].kind != Value::Kind::Str)
            fail(L"setvar needs a variable name and a value", line);
        SysValue sv;
        const Value& v = args[1];
        if (v.kind == Value::Kind::Int) {
            // RTSHORT carries 16 bits, so a larger integer travels as a real instead of being cut:
            // 32767 stays a short, 40000 becomes 40000.0.
            if (v.i < -32768 || v.i > 32767) {
                sv.type = RTREAL;
                sv.r = double(v.i);
            } else {
                sv.type = RTSHORT;
                sv.i = std::int16_t(v.i);
            }
        } else if (v.kind == Value::Kind::Real) {
            sv.type = RTREAL;
            sv.r = v.r;
        } else if (v.kind == Value::Kind::Str) {
            sv.type = RTSTR;
            sv.s = v.s;
        } else if (std::optional<ZcGePoint3d> p = pointOf(v)) {
            sv.type = RT3DPOINT;
            sv.p = *p;
        } else {
            fail(L"setvar cannot take the value " + show(v, true), line);
        }
        int rc = setSysVar(mApp.editor(), args[0].s, sv);
        if (rc == RTERROR)
            fail(L"unknown variable " + upperCase(args[0].s), line);
        if (rc != RTNORM)
            fail(L"variable setting rejected: " + upperCase(args[0].s) + L" " + show(v, true),
                 line);
        // Returns the value as the script gave it, not the converted one, so 40000 comes back as
        // an integer.
        return v;
    }

    // Translates the arguments into tokens and runs them in one go. The whole list is built first,
    // so an argument that cannot be used fails the form before the command has started.
    Value command(const std::vector<Value>& args, int line)
    {
        std::vector<Token> tokens;
        for (const Value& v : args) {
            Token t;
            if (v.kind == Value::Kind::Str) {
                t.text = v.s;
                // A string holding a single backslash, written as two in the script, becomes a
                // pause token instead of text.
                if (t.text == L"\\")
                    t.kind = Token::Kind::Pause;
            } else if (v.kind == Value::Kind::Int) {
                t.kind = Token::Kind::Int;
                t.integer = v.i;
            } else if (v.kind == Value::Kind::Real) {
                t.kind = Token::Kind::Real;
                t.real = v.r;
            } else if (std::optional<ZcGePoint3d> p = pointOf(v)) {
                t.kind = Token::Kind::Point;
                t.point = *p;
            } else if (v.isNil()) {
                continue;
            } else {
                fail(L"command cannot take the argument " + show(v, true), line);
            }
            tokens.push_back(t);
        }
        if (!tokens.empty())
            runTokens(mApp, std::move(tokens));
        return Value();
    }

    Application& mApp;
    State& mState;
    std::wstring mSource;
    // One map per running defun function, the innermost last.
    std::vector<std::map<std::wstring, Value>> mFrames;
};

void report(Application& app, const std::wstring& source, const LispError& e)
{
    std::wstring what = utf8ToWide(e.what());
    // The line number is left out for typed expressions. The choice hangs on this exact source
    // text, which evalLisp() compares as well, so the two must stay in step.
    if (source == L"command line")
        app.ui().print(L"\n; error: " + what);
    else
        app.ui().print(hostFormat(L"\n; error: %s, line %d: %s", source, e.line, what));
}

} // namespace

// Reads and evaluates form by form, so whatever precedes an error, even a syntax error, has
// already taken effect. The first LispError is reported and ends the run with false; exceptions of
// other types pass through to the caller.
bool evalLisp(Application& app, const std::wstring& text, const std::wstring& source)
{
    State& st = state(app);
    Evaluator ev(app, st, source);
    Reader reader(text);
    try {
        while (std::optional<Value> form = reader.next()) {
            Value v = ev.eval(*form);
            if (source == L"command line" && v.kind != Value::Kind::Silent)
                app.ui().print(L"\n" + show(v, true));
        }
    } catch (const LispError& e) {
        report(app, source, e);
        return false;
    }
    return true;
}

// Tells whether the script defined the function, not whether it succeeded: an error in it is
// reported and the result is still true.
bool callStartupFunction(Application& app)
{
    State& st = state(app);
    auto f = st.functions.find(L"S::STARTUP");
    if (f == st.functions.end())
        return false;
    // Builds the form (S::STARTUP) instead of calling invoke() directly, so the depth check and
    // argument count apply as for a call in a script.
    Value form;
    form.kind = Value::Kind::List;
    Value sym;
    sym.kind = Value::Kind::Sym;
    sym.s = L"S::STARTUP";
    form.list.push_back(sym);
    // Errors are reported under the source where the function was defined.
    Evaluator ev(app, st, f->second.source);
    try {
        ev.eval(form);
    } catch (const LispError& e) {
        report(app, f->second.source, e);
    }
    return true;
}

} // namespace host
