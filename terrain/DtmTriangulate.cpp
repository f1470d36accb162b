// DtmTriangulate.cpp - the exported entry of the mesh generator.
//
// The generator itself lives in the library's internal mesh code with a
// const-correct signature; this is the form programs written against the
// platform link to.
#include "Triangulate.h"

#include "QVMesh.h"

void triangulate(wchar_t* switches, triangulateio* in, triangulateio* out, triangulateio* vorout,
                 int steinerlimit, int (*progress)(int))
{
    const wchar_t* readSwitches = switches;
    const triangulateio* readIn = in;
    triangulate(readSwitches, readIn, out, vorout, steinerlimit, progress);
}
