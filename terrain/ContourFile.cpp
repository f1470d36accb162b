// ContourFile.cpp - the contour work file: traced contour vertices kept as
// text, read back into the model's contour-vertex list in the form the
// tracer gives, so that the contour builder can draw them.
//
// Records ("L" line head, "T" table head, "3" start vertex, "2" vertex, "4"
// vertex with elevation) are told apart by their first non-blank
// character; any other first character ends the data.
#include <cmath>
#include <cwctype>
#include <string>

#include "CDtm.h"
#include "ContourPrivate.h"
#include "HostTextFile.h"
#include "PlainNumber.h"
#include "TerrainMessages.h"
#include "ZcEd.h"

namespace {

// Reads blank-separated fields from a line. A number is a field that is
// one plain decimal number whole (util/PlainNumber.h): "1.5x" or "nan" is
// none, so that a damaged record is refused, not read as what comes first.
class Fields {
public:
    explicit Fields(const wchar_t* text) : p(text) {}
    bool number(double& out)
    {
        std::wstring field;
        return word(field) && qv::text::readPlainNumber(field, out);
    }
    bool integer(long& out)
    {
        double v = 0.0;
        if (!number(v) || v != std::trunc(v) || std::fabs(v) > 2147483647.0)
            return false;
        out = static_cast<long>(v);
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
    int malformed = 0; // the line of a record that cannot be read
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
                malformed = reader.lineNumber();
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
            malformed = reader.lineNumber();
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
    if (malformed > 0)
        zcutPrintf(dtm::kMsgBadFormatLine, malformed);
    return true;
}
