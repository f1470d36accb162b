// PendingCommands.cpp - the commands whose work this build does not have yet.
#include "PendingCommands.h"

#include "DtmMessages.h"
#include "ZcEd.h"

namespace {

void sayMissing(const wchar_t* command)
{
    try {
        zcutPrintf(dtmmsg::kCommandMissing, command);
    } catch (...) {
        // Nothing leaves a command, not even a failed print.
    }
}

} // namespace

// clang-format off
void runBrkline(CDtm*) { sayMissing(L"Brkline"); }
void runDelTri(CDtm*) { sayMissing(L"DelTri"); }
void runDelTriB(CDtm*) { sayMissing(L"DelTriB"); }
void runSetTri(CDtm*) { sayMissing(L"SetTri"); }

void runDelDupPts(CDtm*) { sayMissing(L"DelDupPts"); }

void runHatchTri(CDtm*) { sayMissing(L"HatchTri"); }
void runEdtHatchTri(CDtm*) { sayMissing(L"EdtHatchTri"); }
void runDelTriHatch(CDtm*) { sayMissing(L"DelTriHatch"); }
// clang-format on
