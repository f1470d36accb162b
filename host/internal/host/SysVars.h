// SysVars.h - the host's table of system variables: names, types,
// defaults, where each value lives and which values are accepted.
//
// Values live in one of four places: the application (CMDECHO, OSMODE,
// PICKBOX ...: the same for every drawing), the document (LUNITS, LASTPOINT
// ...: kept while the drawing is open, not written to its file), the
// drawing's header (CLAYER, TEXTSIZE, INSUNITS, LUPREC, EXTMIN ...: saved
// with it), or computed from the state of the host (VIEWSIZE, VIEWCTR,
// SCREENSIZE, DWGNAME ...: read-only).
#ifndef HOST_SYSVARS_H
#define HOST_SYSVARS_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Editor.h"

namespace host {

// Sets the application variables to their defaults.
void initAppVars(Editor& editor);
// Sets a new document's own variables to their defaults.
void initDocVars(DocumentState& doc);

// False for a name that is no system variable (or needs a document that is
// not open).
bool getSysVar(const Editor& editor, std::wstring_view name, SysValue& out);
// RTNORM, RTERROR for an unknown name, RTREJ for a read-only variable or a
// value of the wrong type or out of range.
int setSysVar(Editor& editor, std::wstring_view name, const SysValue& value);
// RTNONE for an unknown name, else the value type (RTSHORT, RTREAL, ...).
int sysVarType(std::wstring_view name);
bool sysVarReadOnly(std::wstring_view name);
// Names of all variables in alphabetical order.
std::vector<std::wstring> sysVarNames();

// As the command line shows a value: integers plain, reals with LUPREC
// decimals, points "x,y[,z]", strings in double quotes when quoted.
std::wstring formatSysValue(const SysValue& v, bool quoteStrings = true);
// A typed value for a variable of the given type; nothing when malformed.
std::optional<SysValue> parseSysValue(int type, const std::wstring& text);
// resbuf conversions; a string result is allocated with zcutNewString.
void sysValueToResbuf(const SysValue& v, resbuf* rb);
std::optional<SysValue> sysValueFromResbuf(const resbuf* rb);

} // namespace host

#endif // HOST_SYSVARS_H
