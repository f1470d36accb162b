// OleInternal.h - what the automation run time and the spreadsheet
// application share inside the ole folder.
#ifndef HOST_OLE_OLEINTERNAL_H
#define HOST_OLE_OLEINTERNAL_H

#include "HostOle.h"

namespace host {

// True while the calling thread is inside the apartment.
bool inApartment();
// A new spreadsheet application (one reference, running: registered in the
// running-object table); null when memory runs out.
IUnknown* newSpreadsheetApplication();
// Ends every spreadsheet application still running.
void endSpreadsheetApplications();

} // namespace host

#endif // HOST_OLE_OLEINTERNAL_H
