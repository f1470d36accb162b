// SheetAppValues.h - what the objects of the in-process spreadsheet
// application say about places and values: addresses as the application
// writes and reads them, values to and from variants, alignments, line
// styles and the text a cell shows.
#ifndef HOST_OLE_SHEETAPPVALUES_H
#define HOST_OLE_SHEETAPPVALUES_H

#include <string>

#include "Dispatch.h"
#include "SheetModel.h"

namespace host::sheetapp {

using namespace host::ole;
using namespace host::sheet;

std::wstring fileNameOf(const std::wstring& path);

std::wstring cellAddress(int r, int c);

std::wstring areaAddress(const Area& a);

// "A1", "$A$1:$B$3", "A:C", "3:5"; false for anything else.
bool parseArea(const std::wstring& text, Area* area);

// Values and styles.

Value valueFromVariant(const VARIANT& in, const std::wstring& numberFormat);

void valueToVariant(const Value& v, VARIANT* result);

int normalHAlign(long a);

int normalVAlign(long a);

int checkedLineStyle(long s);

int checkedWeight(long w);

// Width of a text's longest line in characters of the default font (7
// pixels of 96 to the inch), measured with the host's font model at the
// cell's font size.
double textWidthChars(const std::wstring& s, double fontSize);

std::wstring displayText(const Sheet& sheet, const Cell& cell);

} // namespace host::sheetapp

#endif // HOST_OLE_SHEETAPPVALUES_H
