// DimensionBlocks.cpp - the geometry block ("*D<n>") that carries what a
// dimension looks like.
//
// Other programs draw a dimension from its block, not from its points (and
// an independent audit removes a dimension without one), so the block is
// brought up to date before every save. It is rebuilt only when what it
// holds differs from what the points say, so that saving an unchanged
// drawing twice gives the same file and the same handles.
#include "host_drawing/DbImpl.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

namespace host {

namespace {
// The entities of an aligned dimension, free, in drawing order: the two
// extension lines, the dimension line, the two arrowheads, the text.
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
    auto colourByBlock = [](ZcDbEntity* e) {
        e->setColorIndex(0);
        return e;
    };
    out.push_back(colourByBlock(new ZcDbLine(p1 + n * (side * exo), a1 + n * (side * exe))));
    out.push_back(colourByBlock(new ZcDbLine(p2 + n * (side * exo), a2 + n * (side * exe))));
    out.push_back(colourByBlock(new ZcDbLine(a1, a2)));
    for (int end = 0; end < 2; ++end) {
        ZcGePoint3d tip = end == 0 ? a1 : a2;
        ZcGeVector3d back = end == 0 ? u : -u;
        ZcGePoint3d base = tip + back * asz;
        out.push_back(
            colourByBlock(new ZcDbSolid(tip, base + n * (asz / 6), base - n * (asz / 6))));
    }
    // The measured text, reading from left to right or bottom to top.
    int decimals = int(dim.dimvar(271, 2));
    if (decimals < 0 || decimals > 8)
        decimals = 2;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, dim.measurement());
    std::wstring measured(buf, buf + std::strlen(buf));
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
    out.push_back(colourByBlock(mt));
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

} // namespace host
