// ContourFile.cpp - the contour work file: traced contour vertices kept as
// text, read back into the model's contour-vertex list in the form the
// tracer gives, so that the contour builder can draw them.
//
// Records ("L" line head, "T" table head, "3" start vertex, "2" vertex, "4"
// vertex with elevation) are told apart by their first non-blank
// character; any other first character ends the data.
#include <cwchar>
#include <cwctype>
#include <string>

#include "CDtm.h"
#include "ContourPrivate.h"
#include "HostTextFile.h"
#include "TerrainMessages.h"
#include "ZcEd.h"

namespace {

// Reads blank-separated fields from a line.
class Fields {
public:
    explicit Fields(const wchar_t* text) : p(text) {}
    bool number(double& out)
    {
        wchar_t* end = nullptr;
        out = std::wcstod(p, &end);
        if (end == p)
            return false;
        p = end;
        return true;
    }
    bool integer(long& out)
    {
        wchar_t* end = nullptr;
        out = std::wcstol(p, &end, 10);
        if (end == p)
            return false;
        p = end;
        return true;
    }
    bool word(std::wstring& out)
    {
        while (*p && std::iswspace(static_cast<wint_t>(*p)))
            ++p;
        const wchar_t* start = p;
        while (*p && !std::iswspace(static_cast<wint_t>(*p)))
            ++p;
        out.assign(start, p);
        return !out.empty();
    }

private:
    const wchar_t* p;
};

} // namespace

bool CDtm::MakeCont2Obj(const wchar_t* path)
{
    contVertices.clear();
    if (!path)
        return false;
    AnsiLineReader reader;
    if (!reader.open(path, 255))
        return false;
    double elevation = 0.0;
    bool index = false;
    long ring = 0;
    long previousEdge = 0;
    std::wstring line;
    bool malformed = false;
    while (reader.next(line) == AnsiLineReader::Status::Line) {
        std::size_t first = 0;
        while (first < line.size() && std::iswspace(static_cast<wint_t>(line[first])))
            ++first;
        if (first >= line.size())
            break;
        const wchar_t kind = line[first];
        Fields f(line.c_str() + first + 1);
        if (kind == L'L') {
            std::wstring ignored, layer;
            double z = 0.0;
            long n = 0;
            if (!f.word(ignored) || !f.number(z) || !f.word(layer) || !f.integer(n)) {
                malformed = true;
                break;
            }
            elevation = z;
            index = layer == indexLayer.GetString();
            ring = n;
            continue;
        }
        if (kind == L'T')
            continue;
        if (kind != L'2' && kind != L'3' && kind != L'4')
            break;
        double x = 0.0, y = 0.0;
        long edge = 0;
        bool ok = f.number(x) && f.number(y);
        if (ok && kind == L'4') {
            double ignored = 0.0, z = 0.0;
            ok = f.number(ignored) && f.number(z);
            if (ok)
                elevation = z;
        }
        ok = ok && f.integer(edge);
        if (!ok) {
            malformed = true;
            break;
        }
        ContourVertex v;
        v.x = x;
        v.y = y;
        v.z = elevation;
        v.isIndex = index ? 1 : 0;
        if (kind == L'3') {
            v.triangle = -1;
            v.code = static_cast<int>(10 * ring + 3);
        } else {
            v.triangle =
                edgeLinks ? TriNoFrom2Edges(static_cast<int>(edge), static_cast<int>(previousEdge))
                          : -1;
            v.code = kind == L'2' ? 2 : 4;
            if (v.triangle >= 1 && v.triangle <= nTri && triDeleted && triDeleted[v.triangle - 1])
                v.code = 3;
        }
        previousEdge = edge;
        contVertices.push_back(v);
    }
    if (malformed)
        zcutPrintf(dtm::kMsgBadFormat);
    return true;
}
