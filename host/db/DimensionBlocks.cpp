// DimensionBlocks.cpp - the geometry block ("*D<n>") that carries what a
// dimension looks like.
//
// Other programs draw a dimension from its block, not from its points (and
// an independent audit removes a dimension without one), so the block is
// brought up to date before every save. It is rebuilt only when what it
// holds differs from what the points say, so that saving an unchanged
// drawing twice gives the same file and the same handles.
#include "host_drawing/DbImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

namespace host {

namespace {
// A variable of the dimension's style that the host keeps as read (its
// texts and blocks: DIMPOST, DIMBLK ...), or null.
const std::string* styleGroup(const ZcDbDimension& dim, int code)
{
    const ObjectSlot* s = dim.dimensionStyle().slot();
    const ObjectData* data = s && s->obj && !s->erased ? s->obj->hostData() : nullptr;
    if (!data)
        return nullptr;
    for (const ZcDbProxyEntity::Group& g : data->extra())
        if (g.code == code)
            return &g.value;
    return nullptr;
}

// A dimension's measurement as its style writes it: scaled (DIMLFAC),
// rounded (DIMRND), with its decimals (DIMDEC), zeros suppressed (DIMZIN),
// its decimal separator (DIMDSEP) and its prefix and suffix (DIMPOST).
std::wstring dimensionMeasureText(const ZcDbDimension& dim, double measurement)
{
    // Scaled (DIMLFAC) and rounded (DIMRND) before it is written with its
    // decimals (DIMDEC).
    double v = measurement * dim.dimvar(144, 1.0);
    if (const double rounding = dim.dimvar(45, 0.0); rounding > 0 && std::isfinite(rounding))
        v = std::round(v / rounding) * rounding;
    int decimals = int(dim.dimvar(271, 2));
    if (decimals < 0 || decimals > 8)
        decimals = 2;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string text = buf;
    // Zeros the style suppresses (DIMZIN 4 leading, 8 trailing); a value
    // of zero reads "0" then.
    const int zeros = int(dim.dimvar(78, 0));
    if ((zeros & 12) != 0) {
        if (std::strtod(text.c_str(), nullptr) == 0.0) {
            text = "0";
        } else {
            const std::string sign = text[0] == '-' ? "-" : "";
            std::string digits = text.substr(sign.size());
            if (zeros & 4)
                digits.erase(0, digits.find_first_not_of('0'));
            if ((zeros & 8) && digits.find('.') != std::string::npos) {
                digits.erase(digits.find_last_not_of('0') + 1);
                if (!digits.empty() && digits.back() == '.')
                    digits.pop_back();
            }
            text = sign + digits;
        }
    }
    std::wstring out = fromUtf8(text);
    // Its decimal separator (DIMDSEP, a character's code).
    if (const double sep = dim.dimvar(278, '.'); sep >= 32 && sep < 0x110000 && sep != '.')
        std::replace(out.begin(), out.end(), L'.', wchar_t(sep));
    // Its prefix and suffix (DIMPOST: around "<>", or a suffix alone).
    if (const std::string* post = styleGroup(dim, 3); post && !post->empty()) {
        const std::wstring around = fromUtf8(*post);
        if (const std::size_t at = around.find(L"<>"); at != std::wstring::npos)
            out = around.substr(0, at) + out + around.substr(at + 2);
        else
            out += around;
    }
    return out;
}

// The entities of an arrowhead with its tip at tip, pointing along dir, of
// size: the block the style names for that end (DIMBLK, or DIMBLK1 and
// DIMBLK2 with DIMSAH) inserted there, an oblique tick (DIMTSZ), or the
// closed filled arrow; free, in drawing order.
void arrowhead(const ZcDbDimension& dim, bool first, const ZcGePoint3d& tip,
               const ZcGeVector3d& dir, const ZcGeVector3d& n, double size,
               std::vector<ZcDbEntity*>& out)
{
    const double scale = dim.dimscale() > 0 ? dim.dimscale() : 1.0;
    if (const double tick = dim.dimvar(142, 0.0) * scale; tick > 0) {
        const ZcGeVector3d half = (dir + n) * (tick / 2);
        out.push_back(new ZcDbLine(tip - half, tip + half));
        return;
    }
    const int code = dim.dimvar(173, 0) != 0 ? (first ? 343 : 344) : 342;
    const std::string* named = styleGroup(dim, code);
    std::uint64_t h = 0;
    const ObjectSlot* block = nullptr;
    if (DatabaseImpl* d = implOf(dim.database()); d && named && parseHandleText(*named, h))
        block = d->find(h);
    if (block && block->obj && !block->erased && ZcDbBlockTableRecord::cast(block->obj)) {
        auto* r = new ZcDbBlockReference(tip, ZcDbObjectId(const_cast<ObjectSlot*>(block)));
        r->setScaleFactors(ZcGeScale3d(size, size, size));
        r->setRotation(std::atan2(dir.y, dir.x));
        out.push_back(r);
        return;
    }
    const ZcGePoint3d base = tip - dir * size;
    out.push_back(new ZcDbSolid(tip, base + n * (size / 6), base - n * (size / 6)));
}

// The entities of an aligned dimension, free, in drawing order: the two
// extension lines, the dimension line, the two arrowheads, the text, in its
// style's sizes, arrowheads and form of the measurement.
std::vector<ZcDbEntity*> alignedGeometry(const ZcDbAlignedDimension& dim)
{
    std::vector<ZcDbEntity*> out;
    ZcGePoint3d p1 = dim.xLine1Point(), p2 = dim.xLine2Point();
    ZcGeVector3d along = p2 - p1;
    along.z = 0;
    if (along.isZeroLength())
        return out;
    ZcGeVector3d u = along.normal();
    ZcGeVector3d n(-u.y, u.x, 0);
    double offset = (dim.dimLinePoint() - p1).dotProduct(n);
    double side = offset < 0 ? -1.0 : 1.0;
    double scale = dim.dimscale() > 0 ? dim.dimscale() : 1.0;
    double exo = dim.dimexo() * scale, exe = dim.dimexe() * scale, asz = dim.dimasz() * scale;
    double txt = dim.dimtxt() * scale, gap = dim.dimgap() * scale;
    ZcGePoint3d a1 = p1 + n * offset, a2 = p2 + n * offset;
    out.push_back(new ZcDbLine(p1 + n * (side * exo), a1 + n * (side * exe)));
    out.push_back(new ZcDbLine(p2 + n * (side * exo), a2 + n * (side * exe)));
    out.push_back(new ZcDbLine(a1, a2));
    arrowhead(dim, true, a1, -u, n, asz, out);
    arrowhead(dim, false, a2, u, n, asz, out);
    // The measured text, reading from left to right or bottom to top.
    const std::wstring measured = dimensionMeasureText(dim, dim.measurement());
    std::wstring text = dim.dimensionTextConst();
    if (text.empty())
        text = measured;
    else if (auto at = text.find(L"<>"); at != std::wstring::npos)
        text.replace(at, 2, measured);
    double angle = std::atan2(u.y, u.x);
    if (angle > M_PI / 2 + 1e-9 || angle <= -M_PI / 2 + 1e-9)
        angle += angle > 0 ? -M_PI : M_PI;
    auto* mt = new ZcDbMText;
    ZcGePoint3d mid = a1 + (a2 - a1) * 0.5 + n * (side * (gap + txt / 2));
    mt->setLocation(mid);
    mt->setTextHeight(txt > 0 ? txt : 2.5);
    mt->setAttachment(ZcDbMText::kMiddleCenter);
    mt->setRotation(angle);
    mt->setContents(text.c_str());
    out.push_back(mt);
    for (ZcDbEntity* e : out)
        e->setColorIndex(0);
    return out;
}

} // namespace

std::string dimensionDefinition(const ZcDbDimension& dim)
{
    std::string s;
    char buf[40];
    auto num = [&](double v) {
        std::snprintf(buf, sizeof buf, "%.17g ", v);
        s += buf;
    };
    if (auto* a = ZcDbAlignedDimension::cast(&dim)) {
        for (const ZcGePoint3d& p :
             {a->xLine1Point(), a->xLine2Point(), a->dimLinePoint(), a->textPosition()})
            for (int i = 0; i < 3; ++i)
                num(p[i]);
        num(a->oblique());
    }
    s += toUtf8(dim.dimensionTextConst()) + "\n" +
         std::to_string(dim.dimensionStyle().handle().value()) + " ";
    for (const auto& [code, value] : dim.dimvarOverrides()) {
        s += std::to_string(code) + "=";
        num(value);
    }
    return s;
}

void updateDimensionBlocks(DatabaseImpl& d,
                           const std::function<std::string(ZcDbEntity*)>& signature)
{
    auto* bt = d.object<ZcDbBlockTable>(d.blockTable);
    if (!bt)
        return;
    // Dimensions of every block, and the numbers "*D<n>" already taken.
    std::vector<ZcDbAlignedDimension*> dims;
    int next = 1;
    for (const ZcDbObjectId& bid : bt->recordIds()) {
        auto* b = d.object<ZcDbBlockTableRecord>(bid);
        if (!b || bid.isErased())
            continue;
        const std::wstring& name = b->name();
        if (name.size() > 2 && (name[1] == L'D' || name[1] == L'd') && name[0] == L'*')
            next = std::max(next, std::atoi(toUtf8(name.substr(2)).c_str()) + 1);
        for (const ZcDbObjectId& eid : b->entityIds())
            if (!eid.isErased())
                if (auto* dim = d.object<ZcDbAlignedDimension>(eid))
                    dims.push_back(dim);
    }
    bool was = d.undoDisabled;
    d.undoDisabled = true;
    std::set<const ObjectSlot*> used;
    for (ZcDbAlignedDimension* dim : dims) {
        // A block made from (or read with) the same definition stays as it is.
        std::string definition = dimensionDefinition(*dim);
        ZcDbObjectId current = dim->dimBlockId();
        auto known = d.dimensionState.find(dim->hostSlot());
        if (known != d.dimensionState.end() && known->second == definition &&
            d.object<ZcDbBlockTableRecord>(current) && !current.isErased() &&
            !used.count(current.slot())) {
            used.insert(current.slot());
            continue;
        }
        d.dimensionState[dim->hostSlot()] = definition;
        std::vector<ZcDbEntity*> geometry = alignedGeometry(*dim);
        std::string wanted;
        for (ZcDbEntity* e : geometry)
            wanted += signature(e);
        ZcDbObjectId bid = dim->dimBlockId();
        auto* block = d.object<ZcDbBlockTableRecord>(bid);
        bool shared = block && used.count(bid.slot());
        if (block && !bid.isErased() && !shared) {
            std::string have;
            for (const ZcDbObjectId& eid : block->entityIds())
                if (!eid.isErased())
                    have += signature(d.object<ZcDbEntity>(eid));
            used.insert(bid.slot());
            if (have == wanted) {
                for (ZcDbEntity* e : geometry)
                    delete e;
                continue;
            }
            for (const ZcDbObjectId& eid : block->entityIds())
                if (!eid.isErased())
                    eid.slot()->erased = true;
        } else {
            block = new ZcDbBlockTableRecord;
            block->setName((L"*D" + std::to_wstring(next++)).c_str());
            UndoAccess::setOpenMode(*bt, ZcDb::kForWrite);
            bt->add(bid, block);
            UndoAccess::setOpenMode(*bt, ZcDb::kNotOpen);
            used.insert(bid.slot());
            UndoAccess::setOpenMode(*dim, ZcDb::kForWrite);
            dim->setDimBlockId(bid);
            UndoAccess::setOpenMode(*dim, ZcDb::kNotOpen);
        }
        UndoAccess::setOpenMode(*block, ZcDb::kForWrite);
        for (ZcDbEntity* e : geometry) {
            block->appendZcDbEntity(e);
            e->close();
        }
        block->close();
    }
    d.undoDisabled = was;
}

namespace {
// The standard arrowheads, by the names of their blocks, at size 1: lines
// (x1 y1 x2 y2), circles (x y r), filled dots (x y r), filled polygons
// (three or four corners) and a stroke (x1 y1 x2 y2 width [bulge]).
struct ArrowPart {
    enum Kind { Line, Circle, Dot, Fill, Stroke } kind;
    std::vector<double> v;
};
const std::vector<std::pair<const wchar_t*, std::vector<ArrowPart>>>& standardArrows()
{
    using P = ArrowPart;
    const double t = 1.0 / 6.0, o30 = 0.2679491924311227, r3 = 0.5773502691896258;
    const P axis{P::Line, {-1, 0, 0, 0}};
    static const std::vector<std::pair<const wchar_t*, std::vector<ArrowPart>>> arrows = {
        {L"_CLOSEDFILLED", {{P::Fill, {0, 0, -1, t, -1, -t}}}},
        {L"_CLOSEDBLANK",
         {{P::Line, {0, 0, -1, t}}, {P::Line, {-1, t, -1, -t}}, {P::Line, {-1, -t, 0, 0}}}},
        {L"_CLOSED",
         {{P::Line, {0, 0, -1, t}}, {P::Line, {-1, t, -1, -t}}, {P::Line, {-1, -t, 0, 0}}, axis}},
        {L"_OPEN", {{P::Line, {-1, t, 0, 0}}, {P::Line, {0, 0, -1, -t}}, axis}},
        {L"_OPEN90", {{P::Line, {-0.5, 0.5, 0, 0}}, {P::Line, {0, 0, -0.5, -0.5}}, axis}},
        {L"_OPEN30", {{P::Line, {-1, o30, 0, 0}}, {P::Line, {0, 0, -1, -o30}}, axis}},
        {L"_DOT", {{P::Dot, {0, 0, 0.25}}, {P::Line, {-1, 0, -0.25, 0}}}},
        {L"_DOTSMALL", {{P::Dot, {0, 0, 1.0 / 16}}}},
        {L"_DOTBLANK", {{P::Circle, {0, 0, 0.5}}, {P::Line, {-1, 0, -0.5, 0}}}},
        {L"_SMALL", {{P::Circle, {0, 0, 1.0 / 16}}}},
        {L"_ORIGIN", {{P::Circle, {0, 0, 0.5}}, axis}},
        {L"_ORIGIN2", {{P::Circle, {0, 0, 0.5}}, {P::Circle, {0, 0, 0.25}}, axis}},
        {L"_NONE", {}},
        {L"_OBLIQUE", {{P::Line, {-0.5, -0.5, 0.5, 0.5}}}},
        {L"_ARCHTICK", {{P::Stroke, {-0.5, -0.5, 0.5, 0.5, 0.15}}}},
        {L"_BOXFILLED",
         {{P::Fill, {-0.5, -0.5, 0.5, -0.5, -0.5, 0.5, 0.5, 0.5}}, {P::Line, {-1, 0, -0.5, 0}}}},
        {L"_BOXBLANK",
         {{P::Line, {-0.5, -0.5, 0.5, -0.5}},
          {P::Line, {0.5, -0.5, 0.5, 0.5}},
          {P::Line, {0.5, 0.5, -0.5, 0.5}},
          {P::Line, {-0.5, 0.5, -0.5, -0.5}},
          {P::Line, {-1, 0, -0.5, 0}}}},
        {L"_DATUMFILLED", {{P::Fill, {0, r3, 0, -r3, -1, 0}}}},
        {L"_DATUMBLANK",
         {{P::Line, {0, r3, 0, -r3}}, {P::Line, {0, -r3, -1, 0}}, {P::Line, {-1, 0, 0, r3}}}},
        // The integral sign: two quarter curves meeting at the tip.
        {L"_INTEGRAL",
         {{P::Stroke, {-0.45, -0.45, 0, 0, 0, 0.4}}, {P::Stroke, {0, 0, 0.45, 0.45, 0, 0.4}}}},
    };
    return arrows;
}
} // namespace

std::wstring standardArrowBlockName(const std::wstring& arrow)
{
    std::wstring name = upper(arrow);
    if (!name.empty() && name[0] != L'_')
        name = L"_" + name;
    for (const auto& [block, parts] : standardArrows())
        if (name == block)
            return name;
    return {};
}

std::vector<ZcDbEntity*> standardArrowGeometry(const std::wstring& blockName)
{
    std::vector<ZcDbEntity*> out;
    for (const auto& [block, parts] : standardArrows()) {
        if (blockName != block)
            continue;
        for (const ArrowPart& p : parts) {
            const std::vector<double>& v = p.v;
            auto at = [&](std::size_t i) { return ZcGePoint3d(v[i], v[i + 1], 0); };
            switch (p.kind) {
            case ArrowPart::Line:
                out.push_back(new ZcDbLine(at(0), at(2)));
                break;
            case ArrowPart::Circle:
                out.push_back(new ZcDbCircle(at(0), ZcGeVector3d::kZAxis, v[2]));
                break;
            case ArrowPart::Dot: {
                // A closed polyline of two half circles as wide as the dot.
                auto* pl = new ZcDbPolyline(2);
                pl->addVertexAt(0, ZcGePoint2d(v[0] - v[2] / 2, v[1]), 1.0);
                pl->addVertexAt(1, ZcGePoint2d(v[0] + v[2] / 2, v[1]), 1.0);
                pl->setClosed(true);
                pl->setConstantWidth(v[2]);
                out.push_back(pl);
                break;
            }
            case ArrowPart::Fill:
                out.push_back(v.size() == 6 ? new ZcDbSolid(at(0), at(2), at(4))
                                            : new ZcDbSolid(at(0), at(2), at(4), at(6)));
                break;
            case ArrowPart::Stroke: {
                auto* pl = new ZcDbPolyline(2);
                pl->addVertexAt(0, ZcGePoint2d(v[0], v[1]), v.size() > 5 ? v[5] : 0.0);
                pl->addVertexAt(1, ZcGePoint2d(v[2], v[3]), 0.0);
                if (v[4] > 0)
                    pl->setConstantWidth(v[4]);
                out.push_back(pl);
                break;
            }
            }
        }
        for (ZcDbEntity* e : out)
            e->setColorIndex(0);
    }
    return out;
}

} // namespace host
