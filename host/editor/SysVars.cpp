// SysVars.cpp - the system-variable table and zcedGetVar / zcedSetVar.
#include "host/SysVars.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>

#include "HostFormat.h"
#include "ZcApDocManager.h"
#include "ZcDbDatabase.h"
#include "host/DbUtil.h"
#include "host_drawing/HeaderTable.h"

namespace host {

namespace {

// Says where a variable's value lives. App values are in the editor's map and can be used without
// a document; Doc values are in the map of the current document; Db values are read and set
// through functions on its drawing; Computed ones are worked out at each read and cannot be set. A
// name goes through find() to its Def, a new value through coerce(), and then the scope decides
// where it is read or stored.
enum class Scope { App, Doc, Db, Computed };

// One row of the table. name is a plain pointer, so its text must last as long as the table does.
struct Def {
    const wchar_t* name;
    int type;
    Scope scope;
    bool readOnly;
    double def; // default of numeric App and Doc variables
    // Inclusive limits. coerce() applies them to short variables of App and Doc scope and to real
    // ones of Doc scope; Db and Computed rows carry zeros that are not looked at.
    double min, max;
    const wchar_t* defText = nullptr; // default of string variables
    // Db and Computed variables.
    std::function<bool(const Editor&, DocumentState&, SysValue&)> get = {};
    // Returns RTNORM or RTREJ. It receives a value already brought to the variable's type, and it
    // is empty for read-only rows.
    std::function<int(Editor&, DocumentState&, const SysValue&)> set = {};
    // App variables that a lower layer holds too: given each value taken.
    void (*apply)(const SysValue&) = nullptr;
};

// Narrows to 16 bits, so the caller must pass a value that fits.
SysValue shortValue(int v)
{
    SysValue s;
    s.type = RTSHORT;
    s.i = std::int16_t(v);
    return s;
}
SysValue realValue(double v)
{
    SysValue s;
    s.type = RTREAL;
    s.r = v;
    return s;
}
SysValue stringValue(std::wstring v)
{
    SysValue s;
    s.type = RTSTR;
    s.s = std::move(v);
    return s;
}
// A two-dimensional point has its z set to 0, so that sysValueToResbuf, which writes three
// coordinates for both kinds, gives 0 as the third.
SysValue pointValue(const ZcGePoint3d& p, bool threeD = true)
{
    SysValue s;
    s.type = threeD ? RT3DPOINT : RTPOINT;
    s.p = p;
    if (!threeD)
        s.p.z = 0.0;
    return s;
}

ZcDbDatabase* dbOf(DocumentState& d)
{
    return d.db.get();
}

// The layer must exist, open for reading and not be frozen; otherwise the current layer stays as
// it was.
int setLayer(Editor&, DocumentState& d, const SysValue& v)
{
    ZcDbObjectId id = findRecord(dbOf(d), L"LAYER", v.s);
    if (id.isNull())
        return RTREJ;
    {
        // The inner block ends rec before setClayer runs, so the record is not held open while the
        // drawing changes its current layer.
        Opened<ZcDbLayerTableRecord> rec(id, ZcDb::kForRead);
        if (!rec || rec->isFrozen())
            return RTREJ;
    }
    return d.db->setClayer(id) == Zcad::eOk ? RTNORM : RTREJ;
}

int setStyle(Editor&, DocumentState& d, const SysValue& v)
{
    ZcDbObjectId id = findRecord(dbOf(d), L"STYLE", v.s);
    if (id.isNull())
        return RTREJ;
    return d.db->setTextstyle(id) == Zcad::eOk ? RTNORM : RTREJ;
}

// Gives the text that setColor takes back: the two words, or the index in decimal, such as 7 for
// index 7.
std::wstring colorText(const ZcCmColor& c)
{
    if (c.isByLayer())
        return L"BYLAYER";
    if (c.isByBlock())
        return L"BYBLOCK";
    return std::to_wstring(c.colorIndex());
}

int setColor(Editor&, DocumentState& d, const SysValue& v)
{
    ZcCmColor c;
    // Trimmed and put in upper case, so "bylayer" and "ByLayer" are both taken.
    std::wstring t = upperCase(trimmed(v.s));
    if (t == L"BYLAYER")
        c.setByLayer();
    else if (t == L"BYBLOCK")
        c.setByBlock();
    else {
        std::optional<long long> n = parseInteger(t);
        // Only whole numbers from 1 to 255 are colours here. 0 and 256 are refused; the drawing's
        // "by block" and "by layer" are asked for by word.
        if (!n || *n < 1 || *n > 255)
            return RTREJ;
        c.setColorIndex(std::uint16_t(*n));
    }
    return d.db->setCecolor(c) == Zcad::eOk ? RTNORM : RTREJ;
}

// BYLAYER and BYBLOCK take their ids straight from the database; another name must be in the
// linetype table. A null id from either way is refused.
int setLinetype(Editor&, DocumentState& d, const SysValue& v)
{
    std::wstring t = upperCase(trimmed(v.s));
    ZcDbObjectId id = t == L"BYLAYER"   ? d.db->byLayerLinetype()
                      : t == L"BYBLOCK" ? d.db->byBlockLinetype()
                                        : findRecord(dbOf(d), L"LTYPE", v.s);
    if (id.isNull())
        return RTREJ;
    return d.db->setCeltype(id) == Zcad::eOk ? RTNORM : RTREJ;
}

// Keeps the last separator, of either kind: "/work/a.dwg" gives "/work/". A bare "a.dwg" gives an
// empty string.
std::wstring folderOf(const std::wstring& path)
{
    std::size_t k = path.find_last_of(L"/\\");
    return k == std::wstring::npos ? std::wstring() : path.substr(0, k + 1);
}

// Days since the start of the Julian calendar, as DATE gives them.
double julianNow()
{
    // Time is counted in seconds from 1970-01-01 00:00 UTC, whose Julian date is 2440587.5. Half a
    // day later, at 43200 seconds, the result is 2440588.0.
    std::time_t t = std::time(nullptr);
    return 2440587.5 + double(t) / 86400.0;
}

// Packs local date and time into one number as YYYYMMDD.HHMMSS: 5 March 2024, 14:07:09 gives
// 20240305.140709. tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
// localtime_r fills the local tm and so shares no buffer with other callers.
double calendarNow()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return (tm.tm_year + 1900) * 10000.0 + (tm.tm_mon + 1) * 100.0 + tm.tm_mday +
           tm.tm_hour / 100.0 + tm.tm_min / 10000.0 + tm.tm_sec / 1000000.0;
}

// Built and sorted at the first call, then constant for the rest of the process, which is why
// find() may hand out pointers into it. A new variable needs a row here, with its name in upper
// case because find() puts the name it looks for in upper case.
const std::vector<Def>& table()
{
    static const std::vector<Def> defs = [] {
        std::vector<Def> list;
        auto app = [&](const wchar_t* n, int type, double d, double lo, double hi,
                       bool ro = false) {
            list.push_back(Def{n, type, Scope::App, ro, d, lo, hi});
        };
        auto appText = [&](const wchar_t* n, const wchar_t* d, bool ro) {
            Def x{n, RTSTR, Scope::App, ro, 0, 0, 0};
            x.defText = d;
            list.push_back(x);
        };
        auto doc = [&](const wchar_t* n, int type, double d, double lo, double hi) {
            list.push_back(Def{n, type, Scope::Doc, false, d, lo, hi});
        };
        // Rows of this kind get no limits; what they accept is up to their set function.
        auto db = [&](const wchar_t* n, int type, bool ro, auto get, auto set) {
            Def x{n, type, Scope::Db, ro, 0, 0, 0};
            x.get = get;
            x.set = set;
            list.push_back(x);
        };
        // Read-only by construction, so setSysVar turns a value away before it would look for a
        // set function.
        auto computed = [&](const wchar_t* n, int type, auto get) {
            Def x{n, type, Scope::Computed, true, 0, 0, 0};
            x.get = get;
            list.push_back(x);
        };
        using G = std::function<bool(const Editor&, DocumentState&, SysValue&)>;
        using S = std::function<int(Editor&, DocumentState&, const SysValue&)>;
        // The empty setter of the read-only drawing variables below.
        S none;

        // Application variables.
        app(L"ATTDIA", RTSHORT, 0, 0, 1);
        app(L"ATTREQ", RTSHORT, 1, 0, 1);
        app(L"BLIPMODE", RTSHORT, 0, 0, 1);
        app(L"CMDDIA", RTSHORT, 0, 0, 1);
        app(L"CMDECHO", RTSHORT, 1, 0, 1);
        app(L"COORDS", RTSHORT, 1, 0, 3);
        app(L"DRAGMODE", RTSHORT, 2, 0, 2);
        app(L"EXPERT", RTSHORT, 0, 0, 5);
        app(L"FILEDIA", RTSHORT, 0, 0, 1);
        app(L"HIGHLIGHT", RTSHORT, 1, 0, 1);
        app(L"MENUECHO", RTSHORT, 0, 0, 15);
        app(L"NOMUTT", RTSHORT, 0, 0, 1);
        app(L"OSMODE", RTSHORT, 0, 0, 32767);
        app(L"PICKADD", RTSHORT, 1, 0, 2);
        app(L"PICKAUTO", RTSHORT, 1, 0, 7);
        app(L"PICKBOX", RTSHORT, 3, 0, 50);
        app(L"PICKFIRST", RTSHORT, 1, 0, 1);
        app(L"REGENMODE", RTSHORT, 1, 0, 1);
        app(L"UNDOCTL", RTSHORT, 5, 0, 63, true);
        // The steps every drawing's undo list keeps.
        app(L"UNDOLIMIT", RTSHORT, ZcDbDatabase::kDefaultUndoStepLimit, 1, 32767);
        // list.back() is the row just added, so this line must stay directly after it. The limit
        // is held by the database class for all drawings; initAppVars passes it the default and
        // setSysVar each new value.
        list.back().apply = [](const SysValue& v) { ZcDbDatabase::setUndoStepLimit(v.i); };
        app(L"ERRNO", RTSHORT, 0, 0, 32767);
        appText(L"ZWCADVER", L"2020", true);
        appText(L"ACADVER", L"2020", true);
        appText(L"PROGRAM", L"cadhost", true);
        appText(L"PLATFORM", L"Linux", true);
        appText(L"SYSCODEPAGE", L"ANSI_949", true);

        // Document variables.
        doc(L"ANGBASE", RTREAL, 0, -1e9, 1e9);
        doc(L"ANGDIR", RTSHORT, 0, 0, 1);
        doc(L"AUNITS", RTSHORT, 0, 0, 4);
        doc(L"AUPREC", RTSHORT, 0, 0, 8);
        doc(L"DIMSCALE", RTREAL, 1, 0, 1e12);
        doc(L"ELEVATION", RTREAL, 0, -1e12, 1e12);
        doc(L"GRIDMODE", RTSHORT, 0, 0, 1);
        // The point itself is kept in the document's lastPoint; getSysVar and setSysVar treat this
        // name specially. Points are not checked against limits, so the zeros here have no effect.
        doc(L"LASTPOINT", RT3DPOINT, 0, 0, 0);
        doc(L"LIMCHECK", RTSHORT, 0, 0, 1);
        doc(L"LUNITS", RTSHORT, 2, 1, 5);
        doc(L"ORTHOMODE", RTSHORT, 0, 0, 1);
        doc(L"PLINEWID", RTREAL, 0, 0, 1e12);
        doc(L"SNAPMODE", RTSHORT, 0, 0, 1);
        doc(L"THICKNESS", RTREAL, 0, -1e12, 1e12);

        // Drawing header variables.
        db(L"CLAYER", RTSTR, false, G([](const Editor&, DocumentState& d, SysValue& out) {
               out = stringValue(recordName(d.db->clayer()));
               return true;
           }),
           S(setLayer));
        db(L"TEXTSTYLE", RTSTR, false, G([](const Editor&, DocumentState& d, SysValue& out) {
               out = stringValue(recordName(d.db->textstyle()));
               return true;
           }),
           S(setStyle));
        db(L"CECOLOR", RTSTR, false, G([](const Editor&, DocumentState& d, SysValue& out) {
               out = stringValue(colorText(d.db->cecolor()));
               return true;
           }),
           S(setColor));
        db(L"CELTYPE", RTSTR, false, G([](const Editor&, DocumentState& d, SysValue& out) {
               ZcDbObjectId id = d.db->celtype();
               out = stringValue(id == d.db->byLayerLinetype()   ? std::wstring(L"BYLAYER")
                                 : id == d.db->byBlockLinetype() ? std::wstring(L"BYBLOCK")
                                                                 : recordName(id));
               return true;
           }),
           S(setLinetype));
        // The variables whose rules are the drawing's: read and set through
        // their rows, so that SETVAR takes what the drawing's setters and
        // its file take.
        static std::deque<std::wstring> rowNames;
        for (const HeaderVariable& row : headerVariables()) {
            // A row that is not settable gets no entry from this loop.
            if (!row.settable)
                continue;
            // Both functions below keep this pointer as long as the table exists, so the rows must
            // not move or go away after this.
            const HeaderVariable* r = &row;
            // Drops the first character of the row's name and widens the rest one by one. The Def
            // points into the stored string, so the strings need a container that does not move
            // them as it grows: a deque leaves its elements in place on push_back, while a vector
            // would move them and leave earlier names dangling.
            rowNames.push_back(std::wstring(row.name + 1, row.name + std::strlen(row.name)));
            // A header type other than Real, Short or Point becomes a two-dimensional point.
            const int type = row.type == HeaderType::Real    ? RTREAL
                             : row.type == HeaderType::Short ? RTSHORT
                             : row.type == HeaderType::Point ? RT3DPOINT
                                                             : RTPOINT;
            db(rowNames.back().c_str(), type, false,
               G([r, type](const Editor&, DocumentState& d, SysValue& out) {
                   // A header value comes as three numbers. Reals and shorts use the first; a
                   // two-dimensional point loses its third in pointValue.
                   HeaderNumbers n = r->get(d.db->impl()->header);
                   out = type == RTREAL ? realValue(n[0])
                         : type == RTSHORT
                             ? shortValue(int(n[0]))
                             : pointValue(ZcGePoint3d(n[0], n[1], n[2]), type == RT3DPOINT);
                   return true;
               }),
               S([r, type](Editor&, DocumentState& d, const SysValue& v) {
                   HeaderNumbers n = type == RTREAL    ? HeaderNumbers{v.r, 0, 0}
                                     : type == RTSHORT ? HeaderNumbers{double(v.i), 0, 0}
                                                       : HeaderNumbers{v.p.x, v.p.y, v.p.z};
                   // The range check for these variables happens in setHeaderValue, since coerce()
                   // has no limits for them. Whatever it refuses is reported as RTREJ.
                   return setHeaderValue(*d.db->impl(), *r, n) == Zcad::eOk ? RTNORM : RTREJ;
               }));
        }
        // Extents are brought up to date when read, so that a zoom to the
        // extents right after drawing sees the new entities.
        db(L"EXTMIN", RT3DPOINT, true, G([](const Editor&, DocumentState& d, SysValue& out) {
               d.db->updateExt();
               out = pointValue(d.db->extmin());
               return true;
           }),
           none);
        db(L"EXTMAX", RT3DPOINT, true, G([](const Editor&, DocumentState& d, SysValue& out) {
               d.db->updateExt();
               out = pointValue(d.db->extmax());
               return true;
           }),
           none);
        db(L"UCSORG", RT3DPOINT, true, G([](const Editor&, DocumentState& d, SysValue& out) {
               out = pointValue(d.db->ucsorg());
               return true;
           }),
           none);
        db(L"UCSXDIR", RT3DPOINT, true, G([](const Editor&, DocumentState& d, SysValue& out) {
               ZcGeVector3d x = d.db->ucsxdir();
               out = pointValue(ZcGePoint3d(x.x, x.y, x.z));
               return true;
           }),
           none);
        db(L"UCSYDIR", RT3DPOINT, true, G([](const Editor&, DocumentState& d, SysValue& out) {
               ZcGeVector3d y = d.db->ucsydir();
               out = pointValue(ZcGePoint3d(y.x, y.y, y.z));
               return true;
           }),
           none);

        // Computed from the host's state.
        computed(L"VIEWSIZE", RTREAL, G([](const Editor&, DocumentState& d, SysValue& out) {
                     out = realValue(d.view.height);
                     return true;
                 }));
        // The view variables are user coordinates, as the platform's are.
        computed(L"VIEWCTR", RT3DPOINT, G([](const Editor&, DocumentState& d, SysValue& out) {
                     out = pointValue(worldToUcs(
                         d.db.get(), ZcGePoint3d(d.view.center.x, d.view.center.y, 0.0)));
                     return true;
                 }));
        computed(L"SCREENSIZE", RTPOINT, G([](const Editor&, DocumentState&, SysValue& out) {
                     out = pointValue(ZcGePoint3d(kScreenWidth, kScreenHeight, 0), false);
                     return true;
                 }));
        computed(L"VIEWDIR", RT3DPOINT, G([](const Editor&, DocumentState& d, SysValue& out) {
                     const ZcGeVector3d& v = d.view.direction;
                     out = pointValue(worldToUcs(d.db.get(), ZcGePoint3d(v.x, v.y, v.z), true));
                     return true;
                 }));
        computed(L"TARGET", RT3DPOINT, G([](const Editor&, DocumentState& d, SysValue& out) {
                     out = pointValue(worldToUcs(d.db.get(), d.view.target));
                     return true;
                 }));
        computed(L"LENSLENGTH", RTREAL, G([](const Editor&, DocumentState& d, SysValue& out) {
                     out = realValue(d.view.lens);
                     return true;
                 }));
        computed(L"VIEWTWIST", RTREAL, G([](const Editor&, DocumentState& d, SysValue& out) {
                     out = realValue(d.view.twist);
                     return true;
                 }));
        computed(L"FRONTZ", RTREAL, G([](const Editor&, DocumentState& d, SysValue& out) {
                     out = realValue(d.view.front);
                     return true;
                 }));
        computed(L"BACKZ", RTREAL, G([](const Editor&, DocumentState& d, SysValue& out) {
                     out = realValue(d.view.back);
                     return true;
                 }));
        computed(L"VIEWMODE", RTSHORT, G([](const Editor&, DocumentState& d, SysValue& out) {
                     out = shortValue(d.view.viewMode);
                     return true;
                 }));
        // The model-space viewport is number 2; 1 would be paper space.
        computed(L"CVPORT", RTSHORT, G([](const Editor&, DocumentState&, SysValue& out) {
                     out = shortValue(2);
                     return true;
                 }));
        computed(L"DWGNAME", RTSTR, G([](const Editor&, DocumentState& d, SysValue& out) {
                     out = stringValue(d.title);
                     return true;
                 }));
        // Ends with a separator, so that the drawing's name can be appended directly; empty when
        // the path has no folder.
        computed(L"DWGPREFIX", RTSTR, G([](const Editor&, DocumentState& d, SysValue& out) {
                     out = stringValue(folderOf(d.path));
                     return true;
                 }));
        // 0 as long as the document has no path, otherwise 1.
        computed(L"DWGTITLED", RTSHORT, G([](const Editor&, DocumentState& d, SysValue& out) {
                     out = shortValue(d.path.empty() ? 0 : 1);
                     return true;
                 }));
        // A plain yes or no: 1 for a drawing changed since it was saved, 0 for an unchanged one or
        // when there is no database.
        computed(L"DBMOD", RTSHORT, G([](const Editor&, DocumentState& d, SysValue& out) {
                     out = shortValue(d.db && d.db->isModifiedSinceSave() ? 1 : 0);
                     return true;
                 }));
        // Nested commands do not add up: a depth of 3 reads as 1.
        computed(L"CMDACTIVE", RTSHORT, G([](const Editor&, DocumentState& d, SysValue& out) {
                     out = shortValue(d.commandDepth > 0 ? 1 : 0);
                     return true;
                 }));
        computed(L"DATE", RTREAL, G([](const Editor&, DocumentState&, SysValue& out) {
                     out = realValue(julianNow());
                     return true;
                 }));
        computed(L"CDATE", RTREAL, G([](const Editor&, DocumentState&, SysValue& out) {
                     out = realValue(calendarNow());
                     return true;
                 }));
        // Sorted last, after all rows are in. find() searches by halves and depends on this order;
        // it is also the order in which sysVarNames lists the names.
        std::sort(list.begin(), list.end(),
                  [](const Def& a, const Def& b) { return std::wstring_view(a.name) < b.name; });
        return list;
    }();
    return defs;
}

// Looks a name up without regard to case or surrounding blanks; null when there is no such
// variable.
const Def* find(std::wstring_view name)
{
    std::wstring up = upperCase(trimmed(name));
    const std::vector<Def>& t = table();
    auto it = std::lower_bound(t.begin(), t.end(), up, [](const Def& d, const std::wstring& n) {
        return std::wstring_view(d.name) < n;
    });
    // lower_bound gives the first name not less than the one asked for, which may be a different
    // one, so the names are compared once more.
    if (it == t.end() || up != it->name)
        return nullptr;
    return &*it;
}

// The starting value of an App or Doc variable in the variable's own type. Points start at the
// origin and a string without a default text starts empty.
SysValue defaultOf(const Def& d)
{
    switch (d.type) {
    case RTSHORT:
        return shortValue(int(d.def));
    case RTREAL:
        return realValue(d.def);
    case RTSTR:
        return stringValue(d.defText ? d.defText : L"");
    case RTPOINT:
        return pointValue(ZcGePoint3d(), false);
    default:
        return pointValue(ZcGePoint3d());
    }
}

// Brings a value to the variable's type; nothing when it does not fit.
std::optional<SysValue> coerce(const Def& d, const SysValue& v)
{
    // Every new value passes through here before it is stored or given to a set function, so those
    // see the variable's own type. Shorts and reals convert into each other where nothing is lost;
    // text and points convert to no other kind.
    SysValue out;
    out.type = d.type;
    switch (d.type) {
    case RTSHORT: {
        double x;
        // A real is taken for a short variable only when it is whole: 3.0 becomes 3, while 2.5 is
        // refused. NaN fails the comparison with its own floor, and an infinity fails the range
        // check below.
        if (v.type == RTSHORT)
            x = v.i;
        else if (v.type == RTREAL && v.r == std::floor(v.r))
            x = v.r;
        else
            return std::nullopt;
        // Drawing variables check their own range in their setters; their
        // table entry carries none.
        if (x < -32768 || x > 32767)
            return std::nullopt;
        // The variable's own limits, after the 16-bit range: PICKBOX takes 50 and refuses 51.
        if ((d.scope == Scope::App || d.scope == Scope::Doc) && (x < d.min || x > d.max))
            return std::nullopt;
        // Exact, as x is whole and within 16 bits by now.
        out.i = std::int16_t(x);
        return out;
    }
    case RTREAL:
        if (v.type == RTREAL)
            out.r = v.r;
        else if (v.type == RTSHORT)
            out.r = v.i;
        else
            return std::nullopt;
        // Infinities and NaN are refused whatever the scope. The limits count for document
        // variables only: DIMSCALE refuses -1, whereas a drawing variable leaves its range to its
        // setter.
        if (!std::isfinite(out.r) || (d.scope == Scope::Doc && (out.r < d.min || out.r > d.max)))
            return std::nullopt;
        return out;
    case RTSTR:
        if (v.type != RTSTR)
            return std::nullopt;
        out.s = v.s;
        return out;
    case RTPOINT:
    case RT3DPOINT:
        // Either kind of point suits either kind of variable. For a two-dimensional variable z is
        // dropped, so (1, 2, 3) is stored as (1, 2, 0).
        if (v.type != RTPOINT && v.type != RT3DPOINT)
            return std::nullopt;
        out.p = v.p;
        if (d.type == RTPOINT)
            out.p.z = 0.0;
        return out;
    default:
        return std::nullopt;
    }
}

} // namespace

// Sets each App variable to its default, read-only ones included, replacing what was there. The
// lower layer is told as well, so that it starts with the same value the table shows.
void initAppVars(Editor& editor)
{
    for (const Def& d : table())
        if (d.scope == Scope::App) {
            editor.appVars()[d.name] = defaultOf(d);
            if (d.apply)
                d.apply(editor.appVars()[d.name]);
        }
}

// Gives a document its own set of Doc variables at their defaults. The LASTPOINT entry supplies
// only the type later on; its point comes from the document's lastPoint.
void initDocVars(DocumentState& doc)
{
    for (const Def& d : table())
        if (d.scope == Scope::Doc)
            doc.vars[d.name] = defaultOf(d);
}

// False for an unknown name, for a variable that needs a document when there is none, and when a
// get function says so. App variables come first because they can be read without a document.
bool getSysVar(const Editor& editor, std::wstring_view name, SysValue& out)
{
    const Def* d = find(name);
    if (!d)
        return false;
    if (d->scope == Scope::App) {
        // The cast is needed only to reach appVars() from a const editor. The map is searched with
        // find, which adds no entry, so reading changes nothing.
        auto& vars = const_cast<Editor&>(editor).appVars();
        auto it = vars.find(d->name);
        out = it == vars.end() ? defaultOf(*d) : it->second;
        return true;
    }
    DocumentState* doc = editor.doc();
    if (!doc)
        return false;
    if (d->scope == Scope::Doc) {
        auto it = doc->vars.find(d->name);
        out = it == doc->vars.end() ? defaultOf(*d) : it->second;
        // The host may move the last point without going through setSysVar, so the document's
        // lastPoint replaces the point stored in the map.
        if (std::wstring_view(d->name) == L"LASTPOINT")
            out.p = doc->lastPoint;
        return true;
    }
    return d->get(editor, *doc, out);
}

// RTERROR means that the variable cannot be reached (unknown name, or no document for one that
// needs it); RTREJ means that it is read-only or the value is refused. A refused App or Doc value
// leaves the old one in place.
int setSysVar(Editor& editor, std::wstring_view name, const SysValue& value)
{
    const Def* d = find(name);
    if (!d)
        return RTERROR;
    if (d->readOnly)
        return RTREJ;
    // From here on the converted value is used, so the maps hold each variable in its own type:
    // THICKNESS set to the short 2 is stored as the real 2.0.
    std::optional<SysValue> v = coerce(*d, value);
    if (!v)
        return RTREJ;
    if (d->scope == Scope::App) {
        editor.appVars()[d->name] = *v;
        if (d->apply)
            d->apply(*v);
        return RTNORM;
    }
    DocumentState* doc = editor.doc();
    if (!doc)
        return RTERROR;
    if (d->scope == Scope::Doc) {
        // LASTPOINT is written to both places, the map and the document's lastPoint, as readers
        // take the point from the latter.
        doc->vars[d->name] = *v;
        if (std::wstring_view(d->name) == L"LASTPOINT")
            doc->lastPoint = v->p;
        return RTNORM;
    }
    // A row without a set function refuses the value instead of calling an empty function, which
    // would throw.
    return d->set ? d->set(editor, *doc, *v) : RTREJ;
}

// RTNONE stands for an unknown name; zcedSetVar uses this to test whether a variable exists.
int sysVarType(std::wstring_view name)
{
    const Def* d = find(name);
    return d ? d->type : RTNONE;
}

// False also for an unknown name, so it does not show that the variable exists.
bool sysVarReadOnly(std::wstring_view name)
{
    const Def* d = find(name);
    return d && d->readOnly;
}

std::vector<std::wstring> sysVarNames()
{
    std::vector<std::wstring> names;
    for (const Def& d : table())
        names.push_back(d.name);
    return names;
}

// quoteStrings puts quotes around text, which parseSysValue takes off again; quotes inside the
// text are left as they are. A type not listed gives an empty string.
std::wstring formatSysValue(const SysValue& v, bool quoteStrings)
{
    switch (v.type) {
    case RTSHORT:
        return std::to_wstring(v.i);
    case RTREAL:
        return formatLinear(v.r);
    case RTSTR:
        return quoteStrings ? L"\"" + v.s + L"\"" : v.s;
    case RTPOINT:
        return formatPoint(v.p, false);
    case RT3DPOINT:
        return formatPoint(v.p, true);
    default:
        return {};
    }
}

// Reads text as a value of the given type, or gives nothing when it is not one. It knows no
// variable, so limits such as PICKBOX's 0 to 50 are left to setSysVar.
std::optional<SysValue> parseSysValue(int type, const std::wstring& text)
{
    SysValue v;
    v.type = type;
    switch (type) {
    case RTSHORT: {
        std::optional<long long> n = parseInteger(text);
        // Checked before the cast below, which would otherwise turn 40000 into a negative number.
        if (!n || *n < -32768 || *n > 32767)
            return std::nullopt;
        v.i = std::int16_t(*n);
        return v;
    }
    case RTREAL: {
        std::optional<double> r = parseReal(text);
        if (!r)
            return std::nullopt;
        v.r = *r;
        return v;
    }
    case RTSTR: {
        std::wstring t = trimmed(text);
        // Takes off one pair of quotes. The length test keeps a lone quote mark as text; without
        // it, the same character would count as both ends and size() - 2 would wrap around.
        if (t.size() >= 2 && t.front() == L'"' && t.back() == L'"')
            t = t.substr(1, t.size() - 2);
        v.s = t;
        return v;
    }
    case RTPOINT:
    case RT3DPOINT: {
        std::optional<ZcGePoint3d> p = parsePoint(text, ZcGePoint3d());
        if (!p)
            return std::nullopt;
        // z is kept even for a two-dimensional type; coerce() clears it when the value is set.
        v.p = *p;
        return v;
    }
    default:
        return std::nullopt;
    }
}

// Fills in the type and value of rb, which must not be null, and leaves its link to a next buffer
// alone.
void sysValueToResbuf(const SysValue& v, resbuf* rb)
{
    rb->restype = short(v.type);
    switch (v.type) {
    case RTSHORT:
        rb->resval.rint = v.i;
        break;
    case RTREAL:
        rb->resval.rreal = v.r;
        break;
    case RTSTR:
        // A new copy that belongs to rb, so whoever owns the buffer has to free the string.
        rb->resval.rstring = zcutNewString(v.s.c_str());
        break;
    default:
        // Reached by both kinds of point; all three coordinates are written.
        rb->resval.rpoint[0] = v.p.x;
        rb->resval.rpoint[1] = v.p.y;
        rb->resval.rpoint[2] = v.p.z;
        break;
    }
}

// The reverse of sysValueToResbuf, taking a few more types. Nothing comes back for a null buffer
// or a type that no variable can hold.
std::optional<SysValue> sysValueFromResbuf(const resbuf* rb)
{
    if (!rb)
        return std::nullopt;
    SysValue v;
    switch (rb->restype) {
    case RTSHORT:
        v.type = RTSHORT;
        v.i = rb->resval.rint;
        return v;
    case RTLONG:
        // A long is taken as a short when it fits, so 100 passes and 40000 is refused instead of
        // being cut to 16 bits.
        if (rb->resval.rlong < -32768 || rb->resval.rlong > 32767)
            return std::nullopt;
        v.type = RTSHORT;
        v.i = std::int16_t(rb->resval.rlong);
        return v;
    // Distances, angles and orientations all arrive as plain reals.
    case RTREAL:
    case RTANG:
    case RTORINT:
        v.type = RTREAL;
        v.r = rb->resval.rreal;
        return v;
    case RTSTR:
        v.type = RTSTR;
        // A null string pointer is read as empty text; building a wide string from null would be
        // undefined.
        v.s = rb->resval.rstring ? rb->resval.rstring : L"";
        return v;
    case RTPOINT:
        v.type = RTPOINT;
        // The third coordinate of a two-dimensional point is not read, as the sender need not have
        // set it.
        v.p = ZcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], 0.0);
        return v;
    case RT3DPOINT:
        v.type = RT3DPOINT;
        v.p = ZcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
        return v;
    default:
        return std::nullopt;
    }
}

} // namespace host

// ---------------------------------------------------------------------------
int zcedGetVar(const wchar_t* name, resbuf* result)
{
    // result is written only once the value has been read, so after RTERROR it is as the caller
    // left it. For a text variable the caller then owns the string in it.
    host::Editor* ed = host::currentEditor();
    if (!ed || !name || !result)
        return RTERROR;
    host::SysValue v;
    if (!host::getSysVar(*ed, name, v))
        return RTERROR;
    host::sysValueToResbuf(v, result);
    return RTNORM;
}

int zcedSetVar(const wchar_t* name, const resbuf* value)
{
    host::Editor* ed = host::currentEditor();
    if (!ed || !name)
        return RTERROR;
    // The name is tested before the value, so an unknown variable gives RTERROR even when the
    // value is unusable too. For a known one, a null or unsuitable buffer gives RTREJ.
    if (host::sysVarType(name) == RTNONE)
        return RTERROR;
    std::optional<host::SysValue> v = host::sysValueFromResbuf(value);
    if (!v)
        return RTREJ;
    return host::setSysVar(*ed, name, *v);
}
