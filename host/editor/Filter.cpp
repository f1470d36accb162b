// Filter.cpp - parsing and evaluation of selection filter lists.
#include "host/Filter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <unordered_map>

#include "HostText.h"
#include "host/DbUtil.h"
#include "host/Editor.h"

namespace host {

// ---------------------------------------------------------------------------
// Wildcards.
namespace {

// Case folding goes through upper case, one character at a time, so a comparison holds when both
// sides are folded the same way. With ignoreCase false the character comes back unchanged.
wchar_t fold(wchar_t c, bool ignoreCase)
{
    return ignoreCase ? wchar_t(std::towupper(c)) : c;
}

// Matches one alternative (no top-level "," and no leading "~").
bool matchOne(std::wstring_view t, std::wstring_view p, bool ic)
{
    // ti and pi walk the text and the pattern together. Both move on after a match; on a mismatch
    // they go back to the last "*" seen, or the match fails when there was none.
    std::size_t ti = 0, pi = 0;
    // starP is the place of the latest "*" and starT the first text position after what it
    // swallows so far. Earlier stars need no record: whatever they took, the latest one can still
    // absorb the rest.
    std::size_t starP = std::wstring_view::npos, starT = 0;
    // k moves only when a closing bracket was found. On nullopt it still points at "[", which lets
    // the caller treat that bracket as an ordinary character.
    auto classMatch = [&](std::size_t& k, wchar_t c) -> std::optional<bool> {
        // p[k] is '['; returns whether c is in the class and moves k past ']'.
        std::size_t j = k + 1;
        bool negate = false;
        // A "~" right after the bracket inverts the class: "[~AB]" takes one character that is
        // neither A nor B.
        if (j < p.size() && p[j] == L'~') {
            negate = true;
            ++j;
        }
        bool found = false;
        // A "]" in first place is a member of the class and does not close it, so "[]A]" accepts
        // "]" or "A". This holds after the "~" too.
        bool first = true;
        while (j < p.size() && (p[j] != L']' || first)) {
            wchar_t lo = p[j];
            if (lo == L'`' && j + 1 < p.size())
                lo = p[++j];
            // A range needs a character after the dash that is not the closing bracket. In "[A-C]"
            // the index goes from A past C in one step of 3, while in "[A-]" the dash is a plain
            // member.
            if (j + 2 < p.size() && p[j + 1] == L'-' && p[j + 2] != L']') {
                wchar_t hi = p[j + 2];
                if (fold(c, ic) >= fold(lo, ic) && fold(c, ic) <= fold(hi, ic))
                    found = true;
                j += 3;
            } else {
                if (fold(c, ic) == fold(lo, ic))
                    found = true;
                ++j;
            }
            first = false;
        }
        if (j >= p.size())
            return std::nullopt; // no closing bracket: the pattern is taken literally
        k = j + 1;
        // Inverts the answer for a negated class: found and negate being equal means the character
        // is refused.
        return found != negate;
    };
    while (ti < t.size()) {
        bool advanced = false;
        if (pi < p.size()) {
            wchar_t pc = p[pi];
            wchar_t c = t[ti];
            // The star first swallows nothing; a later mismatch makes it longer. "A*BC" on "ABBC"
            // tries the star empty, fails on C against the second B, lets the star take one B and
            // then matches to the end.
            if (pc == L'*') {
                starP = pi++;
                starT = ti;
                continue;
            }
            // k is where the pattern continues if this character matches. It is kept apart from pi
            // so that a failed comparison leaves the pattern position untouched.
            std::size_t k = pi;
            bool ok = false;
            if (pc == L'?')
                ok = true, k = pi + 1;
            else if (pc == L'#')
                ok = std::iswdigit(c) != 0, k = pi + 1;
            else if (pc == L'@')
                ok = std::iswalpha(c) != 0, k = pi + 1;
            else if (pc == L'.')
                ok = !std::iswalnum(c), k = pi + 1;
            else if (pc == L'[') {
                std::optional<bool> m = classMatch(k, c);
                if (m)
                    ok = *m;
                else
                    ok = fold(c, ic) == L'[', k = pi + 1;
            } else if (pc == L'`' && pi + 1 < p.size())
                ok = fold(c, ic) == fold(p[pi + 1], ic), k = pi + 2;
            else
                ok = fold(c, ic) == fold(pc, ic), k = pi + 1;
            if (ok) {
                pi = k;
                ++ti;
                advanced = true;
            }
        }
        // The star takes one more character and the pattern restarts just behind it. starT grows
        // on each such retry, which is what ends the loop.
        if (!advanced) {
            if (starP == std::wstring_view::npos)
                return false;
            pi = starP + 1;
            ti = ++starT;
        }
    }
    // The text is used up, so remaining stars can match nothing and are skipped. Anything else
    // left in the pattern makes the match fail.
    while (pi < p.size() && p[pi] == L'*')
        ++pi;
    return pi == p.size();
}

} // namespace

bool wildcardMatch(std::wstring_view text, std::wstring_view pattern, bool ignoreCase)
{
    // Split at top-level commas (not escaped, not inside brackets).
    std::size_t start = 0;
    // Tracks whether the scan is between brackets, where a comma is a member of the class: "[A,B]"
    // is one alternative, not two.
    bool inClass = false;
    for (std::size_t i = 0; i <= pattern.size(); ++i) {
        // An index equal to the size skips the character checks, so the end of the pattern closes
        // an alternative just as a comma does.
        if (i < pattern.size()) {
            wchar_t c = pattern[i];
            // The escaped character is stepped over as well, so an escaped comma does not split
            // and an escaped bracket does not open a class. The backquote stays in the
            // alternative, where matchOne interprets it.
            if (c == L'`') {
                ++i;
                continue;
            }
            if (c == L'[')
                inClass = true;
            else if (c == L']')
                inClass = false;
            if (c != L',' || inClass)
                continue;
        }
        std::wstring_view alt = pattern.substr(start, i - start);
        // The "~" counts for its own alternative, and one satisfied alternative is enough. Text
        // "A" against "~A,~B" is refused by the first but accepted by the second, so the result is
        // true.
        bool negate = !alt.empty() && alt[0] == L'~';
        if (negate)
            alt.remove_prefix(1);
        if (matchOne(text, alt, ignoreCase) != negate)
            return true;
        start = i + 1;
    }
    return false;
}

namespace {

// The pattern as UTF-8 when it is ASCII and holds none of the characters
// that make wildcardMatch more than a comparison; nullopt otherwise.
std::optional<std::string> plainAscii(std::wstring_view pattern)
{
    std::string out;
    for (wchar_t c : pattern) {
        // wcschr also finds the terminating zero, so a zero character in the pattern is refused
        // here along with the wildcards.
        if (c >= 0x80 || std::wcschr(L"#@.*?~[]`,", c))
            return std::nullopt;
        out += char(c);
    }
    return out;
}

// wildcardMatch of UTF-8 text against a plain ASCII pattern; nullopt when
// the answer needs the decoded text (a non-ASCII text ignoring case).
std::optional<bool> literalMatch(std::string_view text, const std::string& literal, bool ic)
{
    // With case respected, equal characters mean equal bytes in UTF-8, so the bytes decide without
    // decoding, whatever the text holds.
    if (!ic)
        return text == literal;
    // Different lengths rule out a match between ASCII strings. A non-ASCII character takes
    // several bytes and may fold to another character, so its byte length proves nothing and the
    // decision is left to the decoded text.
    if (text.size() != literal.size())
        return std::any_of(text.begin(), text.end(), [](char c) { return std::uint8_t(c) >= 0x80; })
                   ? std::nullopt
                   : std::optional<bool>(false);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::uint8_t(text[i]) >= 0x80)
            return std::nullopt;
        // A difference met before the first non-ASCII byte settles the answer, because the
        // characters up to here correspond one to one.
        if (fold(wchar_t(text[i]), true) != fold(wchar_t(literal[i]), true))
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// The filter tree.
struct Filter::Node {
    // Groups use kids and leave the value fields alone; a Test uses code, op and the one value
    // field that valueKind selects, and has no kids.
    enum class Kind { And, Or, Xor, Not, Test };
    Kind kind = Kind::And;
    std::vector<Node> kids;
    int code = 0;
    // Stays "=" unless a relational test precedes the value in the list. For points it may hold
    // several operators separated by commas, which testNode splits.
    std::wstring op = L"=";
    RbKind valueKind = RbKind::None;
    std::wstring text;
    long long integer = 0;
    double real = 0.0;
    double point[3] = {0, 0, 0};
    // Answers of the type, layer and linetype tests by class or record: one
    // selection asks the same question of many entities.
    mutable std::unordered_map<const void*, bool> cache;
    // An extended-data text being tested, kept to reuse its storage.
    mutable std::wstring scratch;
    // The text in UTF-8 when it is plain ASCII without wildcards (then a
    // stored text is compared as it is kept, without decoding it).
    std::optional<std::string> literal;
};

// These members are defaulted here and not in the class because mRoot owns a Node, and destroying
// or replacing it needs the complete Node type defined above.
Filter::Filter() = default;
Filter::~Filter() = default;
Filter::Filter(Filter&&) noexcept = default;
Filter& Filter::operator=(Filter&&) noexcept = default;

bool Filter::empty() const
{
    // A default-constructed filter has no root, while one parsed from an empty list has a root
    // without kids. Both count as empty, and matches() accepts every entity for both.
    return !mRoot || mRoot->kids.empty();
}

namespace {

// Texts of these groups are compared ignoring case. Pattern "walls" on group 8 finds layer WALLS,
// whereas on group 1 it does not find the text WALLS.
bool isNameCode(int code)
{
    return code == 0 || code == 2 || code == 3 || code == 6 || code == 7 || code == 8 ||
           code == 410 || code == 1001;
}

// Checks a single operator. A comma list such as "<,>,*" has to be split by the caller first, and
// an empty piece is refused.
bool validOp(const std::wstring& op)
{
    static const wchar_t* ops[] = {L"*",  L"=", L"!=", L"/=", L"<>", L"<",
                                   L"<=", L">", L">=", L"&",  L"&="};
    for (const wchar_t* o : ops)
        if (op == o)
            return true;
    return false;
}

} // namespace

std::optional<Filter> Filter::parse(const resbuf* list, std::wstring& error)
{
    Filter f;
    f.mRoot = std::make_unique<Node>();
    // Holds the open groups from the root to the innermost. The pointers lead into kids vectors
    // and stay valid because a parent receives no new kid while one of its kids is open.
    std::vector<Node*> stack{f.mRoot.get()};
    // Runs parallel to stack, with the closing word each group expects. The empty entry belongs to
    // the root, which no word in the list can close.
    std::vector<std::wstring> closers{L""};
    // An operator read from a -4 group waits here for the value that follows it.
    std::wstring pendingOp;
    for (const resbuf* rb = list; rb; rb = rb->rbnext) {
        int code = rb->restype;
        if (code == -4) {
            std::wstring op = upperCase(trimmed(rb->resval.rstring ? rb->resval.rstring : L""));
            if (op == L"<AND" || op == L"<OR" || op == L"<XOR" || op == L"<NOT") {
                if (!pendingOp.empty()) {
                    error = L"a relational test must be followed by a group, not by " + op;
                    return std::nullopt;
                }
                // The list "<OR", layer A, layer B, "OR>" becomes one Or node with two Test kids
                // under the root. The root itself is an And, so items at the top level must all
                // hold.
                Node n;
                n.kind = op == L"<AND"   ? Node::Kind::And
                         : op == L"<OR"  ? Node::Kind::Or
                         : op == L"<XOR" ? Node::Kind::Xor
                                         : Node::Kind::Not;
                stack.back()->kids.push_back(std::move(n));
                stack.push_back(&stack.back()->kids.back());
                // The closing word is derived from the opening one: "<AND" loses its first
                // character and gains ">" to become "AND>".
                closers.push_back(op.substr(1) + L">");
                continue;
            }
            if (op == L"AND>" || op == L"OR>" || op == L"XOR>" || op == L"NOT>") {
                // A size below 2 means that just the root is open. Comparing with the innermost
                // closer also refuses groups that overlap, such as "<AND", "<OR", "AND>".
                if (closers.size() < 2 || closers.back() != op) {
                    error = L"\"" + op + L"\" closes no open group";
                    return std::nullopt;
                }
                Node* g = stack.back();
                // evalNode indexes kids[0] for Not and kids[0] and kids[1] for Xor without looking
                // at the size, so these counts must be enforced here.
                if ((g->kind == Node::Kind::Not && g->kids.size() != 1) ||
                    (g->kind == Node::Kind::Xor && g->kids.size() != 2) || g->kids.empty()) {
                    error = L"wrong number of operands in " + op;
                    return std::nullopt;
                }
                stack.pop_back();
                closers.pop_back();
                continue;
            }
            // A relational test, for each coordinate of a point: "<,>,*".
            std::wstring ops = op;
            std::size_t start = 0;
            for (;;) {
                std::size_t comma = ops.find(L',', start);
                // On the last piece comma is npos and the count becomes larger than what is left;
                // substr cuts it at the end of the string.
                std::wstring one = trimmed(std::wstring_view(ops).substr(start, comma - start));
                if (!validOp(one)) {
                    error = L"unknown operator \"" + op + L"\"";
                    return std::nullopt;
                }
                if (comma == std::wstring::npos)
                    break;
                start = comma + 1;
            }
            pendingOp = op;
            continue;
        }
        // -3 only marks where the extended-data groups begin.
        if (code == -3)
            continue;
        Node t;
        t.kind = Node::Kind::Test;
        t.code = code;
        if (!pendingOp.empty())
            t.op = pendingOp;
        t.valueKind = rbKindOf(code);
        switch (t.valueKind) {
        case RbKind::String:
            // A missing string is read as an empty one.
            t.text = rb->resval.rstring ? rb->resval.rstring : L"";
            // An empty result means that the text has wildcards or non-ASCII characters, and
            // testNode then goes through wildcardMatch.
            t.literal = plainAscii(t.text);
            break;
        case RbKind::Int16:
            t.integer = rb->resval.rint;
            break;
        case RbKind::Int32:
            t.integer = rb->resval.rlong;
            break;
        case RbKind::Int64:
            t.integer = rb->resval.mnInt64;
            break;
        case RbKind::Real:
            t.real = rb->resval.rreal;
            break;
        case RbKind::Point:
            for (int k = 0; k < 3; ++k)
                t.point[k] = rb->resval.rpoint[k];
            break;
        // A kind without a case above is an error at parse time, so testNode later meets value
        // kinds it can compare.
        default:
            error = L"group code " + std::to_wstring(code) + L" cannot be filtered";
            return std::nullopt;
        }
        // Text has no order and no bits to test, so it takes equality, inequality or "*". The
        // whole operator string is compared, which refuses comma lists on text as well.
        if (t.valueKind == RbKind::String && t.op != L"=" && t.op != L"*" && t.op != L"!=" &&
            t.op != L"/=" && t.op != L"<>") {
            error = L"relational test \"" + t.op + L"\" on text of group " + std::to_wstring(code);
            return std::nullopt;
        }
        // An operator governs one value; the next value falls back to "=" unless it brings its
        // own.
        pendingOp.clear();
        stack.back()->kids.push_back(std::move(t));
    }
    // Anything beyond the root means a group was left open, and the last closer names the
    // innermost one.
    if (stack.size() != 1) {
        error = L"\"" + closers.back() + L"\" missing at the end of the filter list";
        return std::nullopt;
    }
    if (!pendingOp.empty()) {
        error = L"relational test \"" + pendingOp + L"\" without a value";
        return std::nullopt;
    }
    return f;
}

// ---------------------------------------------------------------------------
// Values of an entity by group code.
namespace {

// The values an entity has for one group code. A code may give several values, and a test passes
// when one of them satisfies it. With no values every test fails, "!=" and "*" included.
struct Values {
    std::vector<std::wstring> texts;
    std::vector<long long> ints;
    std::vector<double> reals;
    std::vector<ZcGePoint3d> points;
};

void pointValues(const ZcDbEntity& e, int code, Values& v)
{
    auto add = [&](const ZcGePoint3d& p) { v.points.push_back(p); };
    if (const ZcDbPoint* e1 = ZcDbPoint::cast(&e)) {
        if (code == 10)
            add(e1->position());
    } else if (const ZcDbLine* e2 = ZcDbLine::cast(&e)) {
        add(code == 10 ? e2->startPoint() : e2->endPoint());
    } else if (const ZcDbCircle* e3 = ZcDbCircle::cast(&e)) {
        if (code == 10)
            add(e3->center());
    } else if (const ZcDbArc* e4 = ZcDbArc::cast(&e)) {
        if (code == 10)
            add(e4->center());
    } else if (const ZcDbEllipse* e5 = ZcDbEllipse::cast(&e)) {
        if (code == 10)
            add(e5->center());
        // The major axis is a vector; adding it to the origin turns it into a point with the same
        // coordinates, so the value is relative to the center and not a place on the ellipse.
        if (code == 11)
            add(ZcGePoint3d() + e5->majorAxis());
    } else if (const ZcDbPolyline* e6 = ZcDbPolyline::cast(&e)) {
        // Each vertex is a value of its own, so a point test finds the polyline when one vertex
        // fits. The vertices are flat, and the elevation supplies their z.
        if (code == 10)
            for (unsigned k = 0; k < e6->numVerts(); ++k) {
                const ZcGePoint2d vx = e6->vertexAt(k).pt;
                add(ZcGePoint3d(vx.x, vx.y, e6->elevation()));
            }
    } else if (const ZcDbText* e7 = ZcDbText::cast(&e)) {
        add(code == 10 ? e7->position() : e7->alignmentPoint());
    } else if (const ZcDbMText* e8 = ZcDbMText::cast(&e)) {
        if (code == 10)
            add(e8->location());
    } else if (const ZcDbBlockReference* e9 = ZcDbBlockReference::cast(&e)) {
        if (code == 10)
            add(e9->position());
    } else if (const ZcDbFace* e10 = ZcDbFace::cast(&e)) {
        ZcGePoint3d p;
        // Codes 10 to 13 map to corners 0 to 3. A corner that cannot be read adds no value.
        if (code <= 13 && e10->getVertexAt(std::uint16_t(code - 10), p) == Zcad::eOk)
            add(p);
    } else if (const ZcDbSolid* e11 = ZcDbSolid::cast(&e)) {
        ZcGePoint3d p;
        if (code <= 13 && e11->getPointAt(std::uint16_t(code - 10), p) == Zcad::eOk)
            add(p);
    } else if (const ZcDbLeader* e12 = ZcDbLeader::cast(&e)) {
        if (code == 10)
            for (int i = 0; i < e12->numVertices(); ++i)
                add(e12->vertexAt(i));
    }
}

// An entity without the asked quantity adds nothing, so a test on its radius or angle fails
// instead of comparing with zero.
void realValues(const ZcDbEntity& e, int code, Values& v)
{
    if (code == 40) {
        if (const ZcDbCircle* e13 = ZcDbCircle::cast(&e))
            v.reals.push_back(e13->radius());
        else if (const ZcDbArc* e14 = ZcDbArc::cast(&e))
            v.reals.push_back(e14->radius());
        else if (const ZcDbText* e15 = ZcDbText::cast(&e))
            v.reals.push_back(e15->height());
        else if (const ZcDbMText* e16 = ZcDbMText::cast(&e))
            v.reals.push_back(e16->textHeight());
    } else if (code == 38) {
        if (const ZcDbPolyline* e17 = ZcDbPolyline::cast(&e))
            v.reals.push_back(e17->elevation());
    } else if (code == 50) {
        if (const ZcDbArc* e18 = ZcDbArc::cast(&e))
            v.reals.push_back(e18->startAngle());
        else if (const ZcDbText* e19 = ZcDbText::cast(&e))
            v.reals.push_back(e19->rotation());
        else if (const ZcDbBlockReference* e20 = ZcDbBlockReference::cast(&e))
            v.reals.push_back(e20->rotation());
    } else if (code == 51) {
        if (const ZcDbArc* e21 = ZcDbArc::cast(&e))
            v.reals.push_back(e21->endAngle());
    } else if (code == 48) {
        v.reals.push_back(e.linetypeScale());
    }
}

// Numbers of extended data, read where the database keeps them.
void xdataNumbers(const ZcDbEntity& e, int code, Values& v)
{
    // The callback answers true to go on visiting, so values of the wanted code are collected
    // throughout.
    e.visitXData(nullptr, [&](int c, std::string_view value) {
        if (c != code)
            return true;
        // The bytes are copied because value may not be aligned for a number. A value too short
        // for the read leaves x as it was, which is zero here.
        auto get = [&](auto& x, std::size_t at) {
            if (value.size() >= at + sizeof x)
                std::memcpy(&x, value.data() + at, sizeof x);
        };
        switch (rbKindOf(code)) {
        case RbKind::Int16: {
            std::int16_t x = 0;
            get(x, 0);
            v.ints.push_back(x);
            break;
        }
        case RbKind::Int32: {
            std::int32_t x = 0;
            get(x, 0);
            v.ints.push_back(x);
            break;
        }
        case RbKind::Real: {
            double x = 0.0;
            get(x, 0);
            v.reals.push_back(x);
            break;
        }
        // A point is stored as three doubles in a row, at byte offsets 0, 8 and 16.
        case RbKind::Point: {
            double x = 0.0, y = 0.0, z = 0.0;
            get(x, 0);
            get(y, 8);
            get(z, 16);
            v.points.emplace_back(x, y, z);
            break;
        }
        default:
            break;
        }
        return true;
    });
}

// Groups the editor does not read directly come from the entity's
// definition list (numbers of its extended data for 1000..1071; their
// texts are tested in place by testNode).
void listValues(const ZcDbEntity& e, int code, Values& v)
{
    if (code >= 1000) {
        xdataNumbers(e, code, v);
        return;
    }
    ads_name en;
    if (zcdbGetZdsName(en, e.objectId()) != Zcad::eOk)
        return;
    // The list is built for this call and released at the end. Strings are copied into v, so
    // nothing in v points into the list afterwards.
    resbuf* chain = zcdbEntGet(en);
    for (resbuf* rb = chain; rb; rb = rb->rbnext) {
        // Going through the whole list collects repeated groups, not just the first one.
        if (rb->restype != code)
            continue;
        switch (rbKindOf(code)) {
        case RbKind::String:
            v.texts.push_back(rb->resval.rstring ? rb->resval.rstring : L"");
            break;
        case RbKind::Int16:
            v.ints.push_back(rb->resval.rint);
            break;
        case RbKind::Int32:
            v.ints.push_back(rb->resval.rlong);
            break;
        case RbKind::Int64:
            v.ints.push_back(rb->resval.mnInt64);
            break;
        case RbKind::Real:
            v.reals.push_back(rb->resval.rreal);
            break;
        case RbKind::Point:
            v.points.emplace_back(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
            break;
        default:
            break;
        }
    }
    zcutRelRb(chain);
}

Values valuesOf(const ZcDbEntity& e, int code)
{
    Values v;
    switch (code) {
    case 0: {
        // A proxy stands in for an object of another class, so its own class name would not tell
        // what the entity is; the original name is used.
        if (const ZcDbProxyEntity* p = ZcDbProxyEntity::cast(&e))
            v.texts.push_back(p->originalDxfName());
        else
            v.texts.push_back(e.isA()->dxfName());
        break;
    }
    case 8:
        v.texts.push_back(e.layerName());
        break;
    case 6:
        v.texts.push_back(e.linetypeName());
        break;
    case 62:
        v.ints.push_back(e.colorIndex());
        break;
    case 60:
        // Group 60 is 1 for an invisible entity and 0 for a visible one.
        v.ints.push_back(e.visibility() == ZcDb::kInvisible ? 1 : 0);
        break;
    case 67:
        v.ints.push_back(0);
        break;
    case 410:
        v.texts.push_back(L"Model");
        break;
    case 7:
        if (const ZcDbText* e22 = ZcDbText::cast(&e))
            v.texts.push_back(recordName(e22->textStyle()));
        else if (const ZcDbMText* e23 = ZcDbMText::cast(&e))
            v.texts.push_back(recordName(e23->textStyle()));
        break;
    case 2:
        if (const ZcDbBlockReference* e24 = ZcDbBlockReference::cast(&e))
            v.texts.push_back(recordName(e24->blockTableRecord()));
        else if (const ZcDbHatch* e25 = ZcDbHatch::cast(&e))
            v.texts.push_back(e25->patternName());
        else
            listValues(e, code, v);
        break;
    case 1:
        if (const ZcDbText* e26 = ZcDbText::cast(&e))
            v.texts.push_back(e26->textStringConst());
        else if (const ZcDbMText* e27 = ZcDbMText::cast(&e))
            v.texts.push_back(e27->contentsConst());
        else
            listValues(e, code, v);
        break;
    case 10:
    case 11:
    case 12:
    case 13:
        pointValues(e, code, v);
        break;
    case 38:
    case 40:
    case 48:
    case 50:
    case 51:
        realValues(e, code, v);
        break;
    default:
        listValues(e, code, v);
        break;
    }
    return v;
}

bool compareNumber(const std::wstring& op, double a, double b, bool integral)
{
    // The tolerance grows with the filter's value and is at least 1e-10: for b = 1000 it is 1e-7,
    // so 1000.00000005 still counts as equal. Integers are compared exactly.
    double fuzz = integral ? 0.0 : 1e-10 * std::max(1.0, std::fabs(b));
    if (op == L"*")
        return true;
    if (op == L"=")
        return std::fabs(a - b) <= fuzz;
    if (op == L"!=" || op == L"/=" || op == L"<>")
        return std::fabs(a - b) > fuzz;
    // The strict comparisons take no tolerance, while "<=" and ">=" widen their limit by it, so a
    // value that passes "=" passes both of them too.
    if (op == L"<")
        return a < b;
    if (op == L"<=")
        return a <= b + fuzz;
    if (op == L">")
        return a > b;
    if (op == L">=")
        return a >= b - fuzz;
    // "&" wants at least one common bit, "&=" wants all bits of b. With b = 6, a = 5 passes "&" (5
    // & 6 is 4) but not "&="; a = 7 passes both.
    if (op == L"&")
        return (static_cast<long long>(a) & static_cast<long long>(b)) != 0;
    if (op == L"&=")
        return (static_cast<long long>(a) & static_cast<long long>(b)) == static_cast<long long>(b);
    return false;
}

// A text test over the texts that forEach hands, one at a time, to the
// function it gets (which answers true to stop): "*" wants any text, "="
// one that matches, "!=" some text and none that matches.
// matches(text, ignoreCase) tells whether one of them matches the pattern.
template <class ForEach, class Matches>
bool testTexts(const Filter::Node& n, ForEach forEach, Matches matches)
{
    const bool ic = isNameCode(n.code);
    const bool negate = n.op == L"!=" || n.op == L"/=" || n.op == L"<>";
    const bool anyText = n.op == L"*";
    // seen separates an entity without such text from one whose text does not match: "!=" fails
    // for the first and passes for the second.
    bool seen = false, matched = false;
    forEach([&](const auto& t) {
        seen = true;
        if (anyText)
            return true;
        matched = matches(t, ic);
        return matched;
    });
    if (anyText)
        return seen;
    return negate ? seen && !matched : matched;
}

// String groups from 1000 up are matched while the extended data is visited; the other groups are
// first gathered by valuesOf. In both cases one fitting value is enough, except that "!=" on text
// needs all texts to differ.
bool testNode(const Filter::Node& n, const ZcDbEntity& e)
{
    if (n.valueKind == RbKind::String && n.code >= 1000) {
        // Applications (1001) and texts of extended data, read where the
        // database keeps them: a filter on a tag reads every entity's.
        return testTexts(
            n,
            [&](auto&& take) {
                e.visitXData(nullptr, [&](int code, std::string_view value) {
                    // take answers true to stop while the visitor expects true to go on, hence the
                    // negation. Values of other codes are passed over without calling take.
                    return code != n.code || !take(value);
                });
            },
            [&n](std::string_view value, bool ic) {
                // The stored bytes are compared first, and they settle most of the plain patterns;
                // a missing answer falls through to the decoded comparison.
                if (n.literal)
                    if (std::optional<bool> m = literalMatch(value, *n.literal, ic))
                        return *m;
                // The strict conversion is tried first. Text it refuses is converted with losses,
                // so it is still tested and not dropped.
                if (!hostUtf8ToWide(value, n.scratch))
                    n.scratch = hostUtf8ToWideLossy(value);
                return wildcardMatch(n.scratch, n.text, ic);
            });
    }
    Values v = valuesOf(e, n.code);
    switch (n.valueKind) {
    case RbKind::String:
        return testTexts(
            n,
            [&](auto&& take) {
                for (const std::wstring& t : v.texts)
                    if (take(t))
                        return;
            },
            [&n](const std::wstring& t, bool ic) { return wildcardMatch(t, n.text, ic); });
    case RbKind::Int16:
    case RbKind::Int32:
    case RbKind::Int64:
        for (long long x : v.ints)
            if (compareNumber(n.op, double(x), double(n.integer), true))
                return true;
        return false;
    case RbKind::Real:
        for (double x : v.reals)
            if (compareNumber(n.op, x, n.real, false))
                return true;
        return false;
    case RbKind::Point: {
        // Pieces are trimmed again because parse checked trimmed copies but stored the operator
        // string as a whole.
        std::vector<std::wstring> ops;
        std::size_t start = 0;
        for (;;) {
            std::size_t comma = n.op.find(L',', start);
            ops.push_back(trimmed(std::wstring_view(n.op).substr(start, comma - start)));
            if (comma == std::wstring::npos)
                break;
            start = comma + 1;
        }
        for (const ZcGePoint3d& p : v.points) {
            bool ok = true;
            // One operator applies to every coordinate, or one per coordinate.
            for (std::size_t k = 0; k < 3 && ok; ++k) {
                // When operators run out the last one is repeated. With "<,>" and the filter point
                // (5,1,0), the point (3,2,4) passes: 3 < 5, 2 > 1 and 4 > 0.
                const std::wstring& o = k < ops.size() ? ops[k] : ops.back();
                ok = compareNumber(o, p[int(k)], n.point[k], false);
            }
            if (ok)
                return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// The key under which a test's answer holds for every entity sharing it.
const void* cacheKey(const Filter::Node& n, const ZcDbEntity& e)
{
    // Null means that the answer must not be shared. Proxies have one class in common but may
    // carry different original names, so an answer for one would be wrong for another.
    if (n.valueKind != RbKind::String || ZcDbProxyEntity::cast(&e))
        return nullptr;
    switch (n.code) {
    case 0:
        return e.isA();
    case 8:
        return e.layerId().slot();
    case 6:
        return e.linetypeId().slot();
    default:
        return nullptr;
    }
}

// Evaluates a test at most once per key. The first entity on a layer pays for the comparison and
// later ones on that layer reuse it.
bool cachedTest(const Filter::Node& n, const ZcDbEntity& e)
{
    const void* key = cacheKey(n, e);
    if (!key)
        return testNode(n, e);
    // The cache belongs to the node, so the key needs no code, operator or pattern. A stored
    // answer stays for the life of the node.
    auto it = n.cache.find(key);
    if (it != n.cache.end())
        return it->second;
    bool r = testNode(n, e);
    n.cache.emplace(key, r);
    return r;
}

bool evalNode(const Filter::Node& n, const ZcDbEntity& e)
{
    switch (n.kind) {
    case Filter::Node::Kind::Test:
        return cachedTest(n, e);
    case Filter::Node::Kind::And:
        // Stops at the first kid that fails, so cheap tests placed early in the list spare the
        // later ones. Without kids the answer is true, which makes an empty filter accept
        // everything.
        for (const auto& k : n.kids)
            if (!evalNode(k, e))
                return false;
        return true;
    case Filter::Node::Kind::Or:
        for (const auto& k : n.kids)
            if (evalNode(k, e))
                return true;
        return false;
    case Filter::Node::Kind::Xor:
        // Both operands are needed to decide, so there is no short cut here; parse has made sure
        // that there are exactly two.
        return evalNode(n.kids[0], e) != evalNode(n.kids[1], e);
    case Filter::Node::Kind::Not:
        return !evalNode(n.kids[0], e);
    }
    return false;
}

} // namespace

// Although const, this fills the caches and scratch texts of the nodes, so one Filter must not be
// evaluated from two threads at once.
bool Filter::matches(const ZcDbEntity& entity) const
{
    return !mRoot || evalNode(*mRoot, entity);
}

} // namespace host
