// HeaderTable.cpp - the rows of the drawing's header variables.
//
// A range is the one the drawing format gives the variable, so that a
// drawing the host writes opens elsewhere with the values it was given. A
// value outside it that a file holds is read as the default (DxfIo.cpp),
// and one that reaches a drawing in any other way is the auditor's to find.
#include "host_drawing/HeaderTable.h"

#include "EntryChecks.h"
#include "host_drawing/ShortestReal.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>

namespace host {

namespace {

bool whole(double v, double lo, double hi)
{
    return v >= lo && v <= hi && v == std::floor(v);
}

bool finite3(const HeaderNumbers& v)
{
    return finiteValue(v[0]) && finiteValue(v[1]) && finiteValue(v[2]);
}

HeaderNumbers of(const ZcGePoint3d& p)
{
    return {p.x, p.y, p.z};
}
HeaderNumbers of(const ZcGePoint2d& p)
{
    return {p.x, p.y, 0.0};
}
HeaderNumbers of(const ZcGeVector3d& v)
{
    return {v.x, v.y, v.z};
}
HeaderNumbers of(double v)
{
    return {v, 0.0, 0.0};
}

// Shorthands for the rows below.
constexpr HeaderNumbers kZero{0.0, 0.0, 0.0};

// A number variable's default is the value HeaderVars starts with: it is
// written there only.
HeaderVariable number(HeaderName name, int code, HeaderType type, bool settable, const char* range,
                      bool (*check)(const HeaderNumbers&), HeaderNumbers (*get)(const HeaderVars&),
                      void (*set)(HeaderVars&, const HeaderNumbers&))
{
    return {name.text(), code, type,    settable, get(HeaderVars()), range,       check,
            get,         set,  nullptr, nullptr,  nullptr,           name.index()};
}

HeaderVariable record(HeaderName name, int code, ZcDbObjectId HeaderVars::*id,
                      ZcDbObjectId DatabaseImpl::*table, const wchar_t* defName)
{
    return {name.text(),
            code,
            HeaderType::Record,
            false,
            kZero,
            "a record of its table",
            [](const HeaderNumbers&) { return true; },
            nullptr,
            nullptr,
            id,
            table,
            defName,
            name.index()};
}

std::vector<HeaderVariable> buildRows()
{
    using T = HeaderType;
    auto finite = [](const HeaderNumbers& v) { return finite3(v); };
    auto positive = [](const HeaderNumbers& v) { return v[0] > 0 && finiteValue(v[0]); };
    // A direction of the user system: the setter also wants the two at
    // right angles, which is a rule of the pair and stays with it.
    auto direction = [](const HeaderNumbers& v) {
        return finite3(v) && (v[0] != 0 || v[1] != 0 || v[2] != 0);
    };
    const char* finiteWords = "finite";
    return {
        number(
            "$INSBASE", 10, T::Point, true, finiteWords, finite,
            [](const HeaderVars& h) { return of(h.insbase); },
            [](HeaderVars& h, const HeaderNumbers& v) { h.insbase.set(v[0], v[1], v[2]); }),
        number(
            "$EXTMIN", 10, T::Point, false, finiteWords, finite,
            [](const HeaderVars& h) { return of(h.extmin); },
            [](HeaderVars& h, const HeaderNumbers& v) { h.extmin.set(v[0], v[1], v[2]); }),
        number(
            "$EXTMAX", 10, T::Point, false, finiteWords, finite,
            [](const HeaderVars& h) { return of(h.extmax); },
            [](HeaderVars& h, const HeaderNumbers& v) { h.extmax.set(v[0], v[1], v[2]); }),
        number(
            "$LIMMIN", 10, T::Point2d, true, finiteWords, finite,
            [](const HeaderVars& h) { return of(h.limmin); },
            [](HeaderVars& h, const HeaderNumbers& v) { h.limmin.set(v[0], v[1]); }),
        number(
            "$LIMMAX", 10, T::Point2d, true, finiteWords, finite,
            [](const HeaderVars& h) { return of(h.limmax); },
            [](HeaderVars& h, const HeaderNumbers& v) { h.limmax.set(v[0], v[1]); }),
        number(
            "$LTSCALE", 40, T::Real, true, "greater than 0", positive,
            [](const HeaderVars& h) { return of(h.ltscale); },
            [](HeaderVars& h, const HeaderNumbers& v) { h.ltscale = v[0]; }),
        number(
            "$TEXTSIZE", 40, T::Real, true, "greater than 0", positive,
            [](const HeaderVars& h) { return of(h.textsize); },
            [](HeaderVars& h, const HeaderNumbers& v) { h.textsize = v[0]; }),
        record("$CLAYER", 8, &HeaderVars::clayer, &DatabaseImpl::layerTable, L"0"),
        record("$CELTYPE", 6, &HeaderVars::celtype, &DatabaseImpl::linetypeTable, L"ByLayer"),
        // 0 by block, 256 by layer; the file holds the index of a true colour.
        number(
            "$CECOLOR", 62, T::Short, false, "0 to 256",
            [](const HeaderNumbers& v) { return whole(v[0], 0, 256); },
            [](const HeaderVars& h) { return of(h.cecolor.colorIndex()); },
            [](HeaderVars& h, const HeaderNumbers& v) {
                h.cecolor.setColorIndex(std::uint16_t(v[0]));
            }),
        record("$TEXTSTYLE", 7, &HeaderVars::textstyle, &DatabaseImpl::textStyleTable, L"Standard"),
        record("$DIMSTYLE", 2, &HeaderVars::dimstyle, &DatabaseImpl::dimStyleTable, L"Standard"),
        number(
            "$LUPREC", 70, T::Short, true, "0 to 8",
            [](const HeaderNumbers& v) { return whole(v[0], 0, 8); },
            [](const HeaderVars& h) { return of(h.luprec); },
            [](HeaderVars& h, const HeaderNumbers& v) { h.luprec = std::int16_t(v[0]); }),
        // The shape (0 to 4) plus a circle (32), a square (64) or both (96).
        number(
            "$PDMODE", 70, T::Short, true, "0 to 4, plus 32, 64 or 96",
            [](const HeaderNumbers& v) { return whole(v[0], 0, 100) && int(v[0]) % 32 <= 4; },
            [](const HeaderVars& h) { return of(h.pdmode); },
            [](HeaderVars& h, const HeaderNumbers& v) { h.pdmode = std::int16_t(v[0]); }),
        // Negative: a percentage of the view's height.
        number(
            "$PDSIZE", 40, T::Real, true, finiteWords, finite,
            [](const HeaderVars& h) { return of(h.pdsize); },
            [](HeaderVars& h, const HeaderNumbers& v) { h.pdsize = v[0]; }),
        number(
            "$TILEMODE", 70, T::Short, true, "0 or 1",
            [](const HeaderNumbers& v) { return whole(v[0], 0, 1); },
            [](const HeaderVars& h) { return of(h.tilemode ? 1.0 : 0.0); },
            [](HeaderVars& h, const HeaderNumbers& v) { h.tilemode = v[0] != 0; }),
        number(
            "$UCSORG", 10, T::Point, false, finiteWords, finite,
            [](const HeaderVars& h) { return of(h.ucsorg); },
            [](HeaderVars& h, const HeaderNumbers& v) { h.ucsorg.set(v[0], v[1], v[2]); }),
        number(
            "$UCSXDIR", 10, T::Point, false, "finite and not of length 0", direction,
            [](const HeaderVars& h) { return of(h.ucsxdir); },
            [](HeaderVars& h, const HeaderNumbers& v) { h.ucsxdir.set(v[0], v[1], v[2]); }),
        number(
            "$UCSYDIR", 10, T::Point, false, "finite and not of length 0", direction,
            [](const HeaderVars& h) { return of(h.ucsydir); },
            [](HeaderVars& h, const HeaderNumbers& v) { h.ucsydir.set(v[0], v[1], v[2]); }),
        // Units of the drawing for insertion into another, 0 unitless to 24.
        number(
            "$INSUNITS", 70, T::Short, true, "0 to 24",
            [](const HeaderNumbers& v) { return whole(v[0], 0, 24); },
            [](const HeaderVars& h) { return of(h.insunits); },
            [](HeaderVars& h, const HeaderNumbers& v) { h.insunits = std::int16_t(v[0]); }),
    };
}

std::string numberText(double v, bool integer)
{
    if (integer && std::isfinite(v))
        return std::to_string(static_cast<long long>(v));
    return realText(v);
}

} // namespace

std::string HeaderVariable::valueText(const HeaderNumbers& v) const
{
    switch (type) {
    case HeaderType::Real:
        return numberText(v[0], false);
    case HeaderType::Short:
        return numberText(v[0], true);
    case HeaderType::Point:
        return "(" + numberText(v[0], false) + ", " + numberText(v[1], false) + ", " +
               numberText(v[2], false) + ")";
    case HeaderType::Point2d:
        return "(" + numberText(v[0], false) + ", " + numberText(v[1], false) + ")";
    case HeaderType::Record:
        break;
    }
    return {};
}

std::string HeaderVariable::refusal(const HeaderNumbers& v) const
{
    return std::string(name) + " " + valueText(v) + " is not valid (must be " + range + ")";
}

const std::vector<HeaderVariable>& headerVariables()
{
    // In the order of the names, whatever the order of buildRows: a row
    // stands where its name does.
    static const std::vector<HeaderVariable> rows = [] {
        std::vector<HeaderVariable> r = buildRows();
        std::sort(r.begin(), r.end(), [](const HeaderVariable& a, const HeaderVariable& b) {
            return a.index < b.index;
        });
        assert(r.size() == kHeaderVariableNames.size() && "a row for every name");
        for (std::size_t i = 0; i < r.size(); ++i)
            assert(r[i].index == i && "one row a name");
        return r;
    }();
    return rows;
}

const HeaderVariable& headerVariable(HeaderName name)
{
    return headerVariables()[name.index()];
}

Zcad::ErrorStatus setHeaderValue(DatabaseImpl& db, const HeaderVariable& row,
                                 const HeaderNumbers& v)
{
    assert(row.set && "a number variable");
    if (!row.takes(v))
        return Zcad::eInvalidInput;
    row.set(db.headerForWrite(), v);
    return Zcad::eOk;
}

} // namespace host
