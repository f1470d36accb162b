// DxfReadRepairs.cpp - what the reading mends of what other writers leave,
// each mend told with the line of its object: a circle or arc of negative
// radius, an array of references without rows or columns, an ellipse whose
// ratio of the axes is out of range, a dimension whose picture block is
// missing, the arrowheads an R14 dimension style names.
#include "DxfBuilder.h"
#include "host_drawing/ShortestReal.h"

#include <algorithm>

namespace host::dxfread {

namespace {
// The least ratio of an ellipse's minor axis to its major one a file may
// hold.
constexpr double kLeastEllipseRatio = 1e-6;
} // namespace

// Some writers give a circle or arc a negative radius: the same curve
// seen from the other side of its plane. Read so, with the extrusion
// reversed: the plane's x axis turns round and its y axis stays, so the
// centre's x and elevation change sign and an arc runs from the mirror
// of its end angle to that of its start, through the same points.
void Builder::negativeRadius(ZcDbObject* obj, int line)
{
    auto* c = ZcDbCircle::cast(obj);
    auto* a = ZcDbArc::cast(obj);
    double r = c ? c->radius() : a ? a->radius() : 0.0;
    if (!(r < 0))
        return;
    auto* e = ZcDbEntity::cast(obj);
    UndoAccess::setOpenMode(*e, ZcDb::kForWrite);
    ZcGePoint3d centre = c ? c->center() : a->center();
    // 0 - v rather than -v: a zero stays 0, not -0, in the saved text.
    centre.set(0.0 - centre.x, centre.y, 0.0 - centre.z);
    ZcGeVector3d old = c ? c->normal() : a->normal();
    ZcGeVector3d n(0.0 - old.x, 0.0 - old.y, 0.0 - old.z);
    if (c) {
        c->setCenter(centre);
        c->setNormal(n);
        c->setRadius(-r);
    } else {
        double start = a->startAngle();
        a->setStartAngle(0.0 - a->endAngle());
        a->setEndAngle(0.0 - start);
        a->setCenter(centre);
        a->setNormal(n);
        a->setRadius(-r);
    }
    UndoAccess::setOpenMode(*e, ZcDb::kNotOpen);
    mRepairs.push_back({line, dxfTypeOf(obj) + " #" + toUtf8(obj->handle().text()) +
                                  ": negative radius " + realText(r) + "; read as " + realText(-r) +
                                  " with the extrusion reversed"});
}

// An array of block references without columns or without rows (70 or
// 71 0), which other readers open as one: read as one, and told.
void Builder::arrayCounts(ZcDbObject* obj, int line)
{
    auto* a = ZcDbMInsertBlock::cast(obj);
    if (!a || (a->columns() > 0 && a->rows() > 0))
        return;
    std::string told = a->columns() == 0 && a->rows() == 0 ? "no columns and no rows"
                       : a->columns() == 0                 ? "no columns (70 0)"
                                                           : "no rows (71 0)";
    DxfReader::setArrayCounts(*a, std::max<int>(a->columns(), 1), std::max<int>(a->rows(), 1));
    mRepairs.push_back({line, "array of block references with " + told + "; read as one"});
}

// An ellipse's ratio of minor to major axis lies between 1e-6 and 1.
// Some writers give one above 1 (the minor axis is the longer): read as
// the same curve with the axes swapped, its ratio 1/r and its parameters
// a quarter turn back. One below 1e-6 is raised to it.
void Builder::ellipseRatio(ZcDbObject* obj, int line)
{
    auto* e = ZcDbEllipse::cast(obj);
    const double r = e ? e->radiusRatio() : 1.0;
    if (r >= kLeastEllipseRatio && r <= 1.0)
        return;
    UndoAccess::setOpenMode(*e, ZcDb::kForWrite);
    std::string told;
    if (r > 1.0) {
        double s = e->startAngle(), en = e->endAngle();
        if (std::abs(en - s - 2 * M_PI) > 1e-12) {
            auto turned = [](double p) {
                p -= M_PI / 2;
                return p < 0 ? p + 2 * M_PI : p;
            };
            s = turned(s);
            en = turned(en);
        }
        const double swapped = std::max(1.0 / r, kLeastEllipseRatio);
        if (e->set(e->center(), e->normal(), e->minorAxis(), swapped, s, en) == Zcad::eOk) {
            told = " above 1; read with the axes swapped, ratio " + realText(swapped);
        } else { // a minor axis beyond any number
            DxfReader::setRatio(*e, 1.0);
            told = " above 1; read as 1";
        }
    } else {
        DxfReader::setRatio(*e, kLeastEllipseRatio);
        told = " below the least, " + realText(kLeastEllipseRatio) + "; raised to it";
    }
    UndoAccess::setOpenMode(*e, ZcDb::kNotOpen);
    mRepairs.push_back({line, "ELLIPSE #" + toUtf8(obj->handle().text()) + ": ratio of the axes " +
                                  realText(r) + told});
}

// The geometry block a dimension kept as read names (its group 2), when
// no block of the name has been read yet.
std::wstring Builder::keptPicture()
{
    for (std::size_t i = 0; i < mGroups.size(); ++i)
        if (mGroups[i].code == 2) {
            std::wstring name = mFileText.wide(mGroups[i].value);
            return name.empty() || mBlocksByName.count(upper(name)) ? std::wstring() : name;
        }
    return {};
}

// Dimensions whose geometry block the file does not hold (other
// programs make it again from the dimension): the host draws the
// picture of one it knows anew when it saves, and gives one it keeps as
// read an empty block of the name, which they fill as they open it.
void Builder::missingPictures()
{
    std::set<std::wstring> repaired;
    const std::unordered_set<const ObjectSlot*> inserted = insertedBlocks();
    for (const Picture& p : mPictures) {
        const std::wstring key = upper(p.block);
        auto it = mBlocksByName.find(key);
        const bool defined = it != mBlocksByName.end() && !mOnlyReferenced.count(key);
        if (defined || (it != mBlocksByName.end() && inserted.count(it->second.slot())))
            continue;
        std::string told;
        if (!p.dimension.isNull()) {
            mDb.dimensionState.erase(p.dimension.slot());
            told = "; its picture is drawn anew";
        } else {
            blockNamed(p.block);
            told = "; kept, with an empty block of the name for other programs to fill";
        }
        mRepairs.push_back({p.line, "dimension names block '" + toUtf8(p.block) +
                                        "', which the drawing does not define" + told});
        repaired.insert(key);
    }
    for (const std::wstring& key : repaired)
        mOnlyReferenced.erase(key);
}

// The blocks block references name (a missing block one needs is no
// dimension's to repair), in one pass over the drawing.
std::unordered_set<const ObjectSlot*> Builder::insertedBlocks() const
{
    std::unordered_set<const ObjectSlot*> out;
    for (const ObjectSlot& s : mDb.slots)
        if (auto* r = s.obj ? ZcDbBlockReference::cast(s.obj) : nullptr)
            out.insert(r->blockTableRecord().slot());
    return out;
}

// Dimension styles of files before R2000 name their arrowheads (DIMBLK,
// DIMBLK1, DIMBLK2 as groups 5, 6 and 7), where later versions point at
// the arrowheads' blocks (342, 343, 344): the names become those
// pointers, to the drawing's block of the name, or to the block of a
// standard arrowhead ("ARCHTICK": "_ARCHTICK"), made when the drawing
// lacks it. Any other name is told, and the style keeps the default
// arrowhead. Runs once every block is known.
void Builder::arrowNames()
{
    for (const auto& [id, line] : mDimStyles) {
        auto* r = mDb.object<ZcDbDimStyleTableRecord>(id);
        ObjectData* data = r ? r->hostData() : nullptr;
        if (!data)
            continue;
        std::vector<ZcDbProxyEntity::Group>& kept = data->extraRef();
        for (auto g = kept.begin(); g != kept.end();) {
            if (g->code < 5 || g->code > 7) {
                ++g;
                continue;
            }
            const std::wstring name = fromUtf8(g->value);
            const ZcDbObjectId block = name.empty() ? ZcDbObjectId() : arrowBlock(name);
            if (!block.isNull()) {
                g->code += 337;
                g->value = toUtf8(handleText(block.handle().value()));
                ++g;
                continue;
            }
            if (!name.empty())
                mRepairs.push_back({line, "dimension style '" + toUtf8(r->name()) +
                                              "': arrowhead block '" + toUtf8(name) +
                                              "' is not defined; read as the default"});
            g = kept.erase(g);
        }
        data->trim();
    }
}

// The block an arrowhead name stands for: the drawing's own of the name,
// else the standard arrowhead's, made when missing; null for neither.
ZcDbObjectId Builder::arrowBlock(const std::wstring& name)
{
    auto defined = [&](const std::wstring& n) {
        auto it = mBlocksByName.find(upper(n));
        return it != mBlocksByName.end() && !mOnlyReferenced.count(upper(n)) ? it->second
                                                                             : ZcDbObjectId();
    };
    if (ZcDbObjectId own = defined(name); !own.isNull())
        return own;
    const std::wstring standard = standardArrowBlockName(name);
    if (standard.empty())
        return {};
    if (ZcDbObjectId own = defined(standard); !own.isNull())
        return own;
    const ZcDbObjectId id = blockNamed(standard);
    auto* b = mDb.object<ZcDbBlockTableRecord>(id);
    const bool was = mDb.undoDisabled;
    mDb.undoDisabled = true;
    UndoAccess::setOpenMode(*b, ZcDb::kForWrite);
    for (ZcDbEntity* e : standardArrowGeometry(standard)) {
        if (b->appendZcDbEntity(e) == Zcad::eOk)
            e->close();
        else
            delete e;
    }
    UndoAccess::setOpenMode(*b, ZcDb::kNotOpen);
    mDb.undoDisabled = was;
    return id;
}

} // namespace host::dxfread
