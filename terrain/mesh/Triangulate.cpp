// Triangulate.cpp - the entry of the mesh generator: reads the switches,
// runs the stages in order and turns every failure into an empty result.
//
// A run owns one Mesh; nothing outlives it. Failures inside the stages are
// thrown as RunFailed (or bad_alloc) and caught here, where the lists the run
// allocated are freed and the output counts zeroed, so that a caller only
// ever sees a complete result or none.
#include "Mesh.h"
#include "QVMesh.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <new>

namespace qvmesh {

namespace {

// The run of digits and points after position i (the number of a switch),
// converted as a decimal real; conversion stops where the run stops being a
// number, so a second point ends it. Returns false when there is no run.
bool readNumber(const wchar_t* s, std::size_t& i, double& value)
{
    char buf[512];
    std::size_t n = 0;
    while ((s[i + 1] >= L'0' && s[i + 1] <= L'9') || s[i + 1] == L'.') {
        if (n < sizeof(buf) - 1)
            buf[n++] = char(s[i + 1]);
        ++i;
    }
    if (n == 0)
        return false;
    value = 0.0;
    double v = 0.0;
    auto r = std::from_chars(buf, buf + n, v, std::chars_format::fixed);
    if (r.ec == std::errc())
        value = v;
    return true;
}

} // namespace

Switches parseSwitches(const wchar_t* s)
{
    Switches sw;
    bool areaLetter = false;
    for (std::size_t i = 0; s[i] != L'\0'; ++i) {
        switch (s[i]) {
        case L'p':
            sw.poly = true;
            break;
        case L'r':
            sw.rebuild = true;
            break;
        case L'q': {
            sw.quality = true;
            double v;
            sw.minAngle = readNumber(s, i, v) ? v : 20.0;
            break;
        }
        case L'a': {
            areaLetter = true;
            double v;
            if (readNumber(s, i, v)) {
                sw.fixedArea = true;
                sw.maxArea = v;
                sw.badArea = !(v > 0.0);
            } else {
                sw.varArea = true;
            }
            break;
        }
        case L'A':
            sw.regionAttrib = true;
            break;
        case L'c':
            sw.convex = true;
            break;
        case L'z':
            sw.firstNumber = 0;
            break;
        case L'e':
            sw.edgesOut = true;
            break;
        case L'v':
            sw.voronoi = true;
            break;
        case L'n':
            sw.neighbours = true;
            break;
        case L'B':
            sw.noMarkers = true;
            break;
        case L'P':
            sw.noSegmentsOut = true;
            break;
        case L'N':
            sw.noVerticesOut = true;
            break;
        case L'E':
            sw.noTrianglesOut = true;
            break;
        case L'O':
            sw.noHoles = true;
            break;
        case L'X':
            sw.plain = true;
            break;
        case L'o':
            if (s[i + 1] == L'2') {
                sw.order = 2;
                ++i;
            }
            break;
        case L'Y':
            ++sw.noBisect;
            break;
        case L'S': {
            long long v = 0;
            while (s[i + 1] >= L'0' && s[i + 1] <= L'9') {
                if (v < 1000000000LL)
                    v = v * 10 + (s[i + 1] - L'0');
                ++i;
            }
            sw.steiner = int(v);
            break;
        }
        case L'l':
            sw.verticalCuts = true;
            break;
        case L'Q':
            sw.quiet = true;
            break;
        default: // g, V and every other character: no effect
            break;
        }
    }
    sw.useSegments = sw.poly || sw.rebuild || sw.quality || areaLetter || sw.convex;
    double c = std::cos(sw.minAngle * 3.141592653589793 / 180.0);
    sw.goodAngle = c * c;
    if (!sw.rebuild && !sw.poly)
        sw.varArea = false;
    if (sw.rebuild || !sw.poly)
        sw.regionAttrib = false;
    sw.refine = sw.quality || areaLetter;
    return sw;
}

namespace {

// Debugging builds stop at the first stage that leaves a broken mesh.
inline void verifyStage([[maybe_unused]] const Mesh& m)
{
#ifdef QVMESH_VERIFY
    std::string why = m.verify();
    if (!why.empty()) {
        std::fputs(why.c_str(), stderr);
        std::abort();
    }
#endif
}

void run(const wchar_t* switches, const triangulateio& in, triangulateio& out,
         triangulateio* vorout, int steinerlimit, TriangulateProgress progress, OutputUndo& made,
         int** sides)
{
    Switches sw = parseSwitches(switches != nullptr ? switches : L"");
    if (sw.badArea) // "오류 발생:  삼각형 최대면적은 0 보다 커야합니다."
        throw RunFailed{};
    if (in.numberofpoints < 3 || in.pointlist == nullptr || in.numberofpointattributes < 0 ||
        (in.numberofpointattributes > 0 && in.pointattributelist == nullptr))
        throw RunFailed{};
    if (sw.rebuild && (in.numberoftriangleattributes < 0 ||
                       (in.numberoftriangleattributes > 0 && in.triangleattributelist == nullptr)))
        throw RunFailed{};

    Mesh m(sw, progress);
    m.steinerLeft = steinerlimit;
    m.triAttribs = sw.rebuild ? in.numberoftriangleattributes : 0;
    if (sw.regionAttrib && in.numberofregions > 0 && in.regionlist != nullptr)
        ++m.triAttribs;
    m.areaBounds = sw.varArea;

    m.loadVertices(in);
    m.initStores();
    u32 hull;
    if (sw.rebuild) {
        m.fixVertexIds(in);
        hull = m.rebuild(in);
    } else {
        hull = m.delaunay(in);
    }
    m.hullSize = hull;
    verifyStage(m);

    if (sw.useSegments) {
        m.checkSegments = true;
        if (!sw.rebuild) {
            if (sw.poly)
                m.insertSegments(in);
            verifyStage(m);
            if (sw.convex || !sw.poly)
                m.markHull();
        }
    }
    if (sw.poly && !sw.rebuild)
        m.carveHoles(in);
    verifyStage(m);
    if (sw.refine)
        m.refineMesh();
    verifyStage(m);
    m.writeOutput(in, out, vorout, made, sides);
}

// Whether the last run on this thread failed for want of memory. In the
// static thread storage: the library comes in with a plug-in loaded at run
// time, whose dynamic thread storage a sanitizer build's leak check misreads
// when its block happens to lie 16 bytes into a page (it then scans a range
// of garbage and the host crashes at exit).
[[gnu::tls_model("initial-exec")]] thread_local bool gRanOutOfMemory = false;

} // namespace

} // namespace qvmesh

bool triangulateRanOutOfMemory()
{
    return qvmesh::gRanOutOfMemory;
}

void triangulate(const wchar_t* switches, const triangulateio* in, triangulateio* out,
                 triangulateio* vorout, int steinerlimit, TriangulateProgress progress)
{
    triangulateWithSides(switches, in, out, vorout, steinerlimit, progress, nullptr);
}

void triangulateWithSides(const wchar_t* switches, const triangulateio* in, triangulateio* out,
                          triangulateio* vorout, int steinerlimit, TriangulateProgress progress,
                          int** sides)
{
    using namespace qvmesh;
    gRanOutOfMemory = false;
    if (sides != nullptr)
        *sides = nullptr;
    if (out == nullptr)
        return;
    OutputUndo made;
    bool failed = in == nullptr;
    if (!failed) {
        try {
            made.reserve(16);
            run(switches, *in, *out, vorout, steinerlimit, progress, made, sides);
        } catch (const RunFailed&) {
            failed = true;
        } catch (const std::bad_alloc&) {
            failed = true; // "Error:  Out of memory."
            gRanOutOfMemory = true;
        } catch (...) {
            failed = true;
        }
    }
    if (!failed)
        return;
    for (auto& undo : made)
        undo();
    out->numberofpoints = 0;
    out->numberoftriangles = 0;
    out->numberofsegments = 0;
    out->numberofedges = 0;
    out->numberofholes = 0;
    out->numberofregions = 0;
    out->holelist = nullptr;
    out->regionlist = nullptr;
    if (vorout != nullptr) {
        vorout->numberofpoints = 0;
        vorout->numberofedges = 0;
    }
}
