// HeaderTable.h - the drawing's header variables, one row each: the name
// the file gives it, its group, its type, its default and the values it may
// hold.
//
// The file's reader and writer, the database's setters, the system
// variables and the auditor all take a variable's rules from its row, so
// that a value one of them accepts is one the others accept too.
#ifndef HOST_DRAWING_HEADERTABLE_H
#define HOST_DRAWING_HEADERTABLE_H

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "host_drawing/DbImpl.h"

namespace host {

enum class HeaderType {
    Real,    // one real group
    Short,   // one 16-bit group holding a whole number
    Point,   // x, y, z: the row's code, code + 10, code + 20
    Point2d, // x, y
    Record,  // the name of a symbol-table record
};

// The header variables the database keeps, as the file names them, in the
// order of the file: one row each.
inline constexpr std::array<std::string_view, 20> kHeaderVariableNames = {
    "$INSBASE", "$EXTMIN",   "$EXTMAX",  "$LIMMIN",    "$LIMMAX",   "$LTSCALE", "$TEXTSIZE",
    "$CLAYER",  "$CELTYPE",  "$CECOLOR", "$TEXTSTYLE", "$DIMSTYLE", "$LUPREC",  "$PDMODE",
    "$PDSIZE",  "$TILEMODE", "$UCSORG",  "$UCSXDIR",   "$UCSYDIR",  "$INSUNITS"};

// The name of a header variable, found in the list when the program is
// built: a name the list lacks does not compile, so a row looked up by name
// is always the row of that name.
class HeaderName {
public:
    consteval HeaderName(const char* name) : mIndex(indexOf(name)) {}
    std::size_t index() const { return mIndex; }
    const char* text() const { return kHeaderVariableNames[mIndex].data(); }

private:
    static consteval std::size_t indexOf(std::string_view name)
    {
        for (std::size_t i = 0; i < kHeaderVariableNames.size(); ++i)
            if (kHeaderVariableNames[i] == name)
                return i;
        // Reached only for a name the list lacks, where it stops the build.
        throw "a header variable the list lacks";
    }
    std::size_t mIndex;
};

// A number variable's value: a real or a whole number in [0], the
// coordinates of a point in [0] to [2] (z 0 for a 2D point).
using HeaderNumbers = std::array<double, 3>;

struct HOST_DRAWING_EXPORT HeaderVariable {
    const char* name; // as the file has it ("$INSUNITS"); the system variable is without "$"
    int code;
    HeaderType type;
    // Whether the editor offers the variable as a system variable that
    // SETVAR sets through this row (the others it answers in its own way).
    bool settable;
    HeaderNumbers def;
    // What the check takes, in words that follow "must be" ("0 to 24").
    const char* range;
    bool (*check)(const HeaderNumbers&);
    HeaderNumbers (*get)(const HeaderVars&);
    void (*set)(HeaderVars&, const HeaderNumbers&);
    // Record rows: where the id is kept, the table it names a record of, and
    // the record that stands in for a name the table lacks.
    ZcDbObjectId HeaderVars::*record;
    ZcDbObjectId DatabaseImpl::*table;
    const wchar_t* defName;
    // Where the name stands in kHeaderVariableNames.
    std::size_t index;

    bool takes(const HeaderNumbers& v) const { return check(v); }
    // The value as a message shows it: "99", "2.5", "(1.0, nan, 0.0)".
    std::string valueText(const HeaderNumbers& v) const;
    // "$INSUNITS 99 is not valid (must be 0 to 24)", for a value the check
    // refuses.
    std::string refusal(const HeaderNumbers& v) const;
};

// Every header variable the database keeps, in the order of the file.
HOST_DRAWING_EXPORT const std::vector<HeaderVariable>& headerVariables();
// The row of a name.
HOST_DRAWING_EXPORT const HeaderVariable& headerVariable(HeaderName name);

// Stores a number variable's value when its row takes it, as one change of
// the undo group open; eInvalidInput with nothing changed otherwise.
HOST_DRAWING_EXPORT Zcad::ErrorStatus setHeaderValue(DatabaseImpl& db, const HeaderVariable& row,
                                                     const HeaderNumbers& v);

} // namespace host

#endif // HOST_DRAWING_HEADERTABLE_H
