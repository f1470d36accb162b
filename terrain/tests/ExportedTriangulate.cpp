// ExportedTriangulate.cpp - a program written against the platform's
// interface: it links the terrain library alone and triangulates through
// the exported entry with the platform's argument types.
//
// Exit status 0 when every check holds; each failed check is printed.
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "Triangulate.h"

// The exact signature programs are written against.
static_assert(
    std::is_same_v<decltype(&triangulate), void (*)(wchar_t*, triangulateio*, triangulateio*,
                                                    triangulateio*, int, int (*)(int))>);

namespace {

int failures = 0;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

int calls = 0;
int count(int)
{
    ++calls;
    return 1;
}
int cancel(int)
{
    return 0;
}

void release(triangulateio& io)
{
    std::free(io.pointlist);
    std::free(io.pointmarkerlist);
    std::free(io.trianglelist);
    std::free(io.segmentlist);
    std::free(io.segmentmarkerlist);
    std::free(io.edgelist);
    std::free(io.edgemarkerlist);
    io = triangulateio{};
}

} // namespace

int main()
{
    // A square with its centre, and one break segment across it.
    double points[] = {0, 0, 10, 0, 10, 10, 0, 10, 5, 5};
    int segments[] = {0, 2};

    triangulateio in{};
    in.pointlist = points;
    in.numberofpoints = 5;
    in.segmentlist = segments;
    in.numberofsegments = 1;

    wchar_t switches[] = L"pzecQ";
    triangulateio out{};
    triangulate(switches, &in, &out, nullptr, 0, &count);
    check(out.numberofpoints == 5, "every vertex written back");
    check(out.numberoftriangles == 4, "four triangles around the centre");
    check(out.numberofedges == 8, "four sides and four spokes");
    check(out.trianglelist != nullptr && out.edgelist != nullptr, "the lists are allocated");
    check(calls > 0, "the progress callback was told");
    check(in.pointlist == points && points[8] == 5.0, "the input is only read");
    release(out);

    // A cancel ends the run as a failed one: an empty result.
    triangulate(switches, &in, &out, nullptr, 0, &cancel);
    check(out.numberoftriangles == 0 && out.trianglelist == nullptr, "a cancelled run is empty");
    release(out);

    if (failures == 0)
        std::printf("1 passed, 0 failed\n");
    return failures == 0 ? 0 : 1;
}
