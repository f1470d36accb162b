// MInsertBlock.cpp - arrays of block references (MINSERT).
#include "EntityCommon.h"

#include <array>

using namespace host;
using namespace host::entityparts;

// Repeats a block reference over a grid of columns and rows. ZcDbBlockReference handles the single
// reference, and the code here adds the grid when cloning, measuring and transforming. Spacings
// are distances along the reference's own rotated axes, so turning the array leaves them alone and
// only scale changes them.
ZCDB_DEFINE_RX(ZcDbMInsertBlock, ZcDbBlockReference, L"INSERT")
ZcDbObject* ZcDbMInsertBlock::cloneImpl() const
{
    auto* c = new ZcDbMInsertBlock;
    // This copies the reference part only. A field added to this class needs its own line below,
    // or clones lose it.
    copyReferenceTo(*c);
    c->mColumns = mColumns;
    c->mRows = mRows;
    c->mColumnSpacing = mColumnSpacing;
    c->mRowSpacing = mRowSpacing;
    return c;
}
Zcad::ErrorStatus ZcDbMInsertBlock::setColumns(std::uint16_t n)
{
    // At least one column, since arrayExtents multiplies the spacing by the count less one.
    if (n == 0 || n > 32767)
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mColumns = n;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbMInsertBlock::setRows(std::uint16_t n)
{
    if (n == 0 || n > 32767)
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mRows = n;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbMInsertBlock::setColumnSpacing(double d)
{
    if (!finiteValue(d))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mColumnSpacing = d;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbMInsertBlock::setRowSpacing(double d)
{
    if (!finiteValue(d))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mRowSpacing = d;
    return Zcad::eOk;
}
ZcDbExtents host::entityparts::arrayExtents(const ZcDbMInsertBlock& array, const ZcDbExtents& one)
{
    if (one.isEmpty())
        return one;
    // The copies stand on a lattice, each coordinate of their offsets
    // linear in the column and the row: the corner copies bound them all.
    // The lattice lies in the reference's plane, along its rotated axes.
    const ObjectPlane plane(array.normal());
    const ZcGeMatrix3d turn = ZcGeMatrix3d::rotation(array.rotation());
    const ZcGeVector3d across =
        plane.toWorld(turn * ZcGeVector3d((array.columns() - 1) * array.columnSpacing(), 0, 0));
    const ZcGeVector3d up =
        plane.toWorld(turn * ZcGeVector3d(0, (array.rows() - 1) * array.rowSpacing(), 0));
    // With no rotation in plan, 3 columns 10 apart and 2 rows 5 apart give offsets (20, 0, 0) and
    // (0, 5, 0), so a box from (0, 0, 0) to (1, 1, 0) grows to (21, 6, 0). Negative spacings work
    // too, as whole boxes are added.
    ZcDbExtents ext = one;
    for (const ZcGeVector3d& off : std::array<ZcGeVector3d, 3>{across, up, across + up})
        ext.addExt(ZcDbExtents(one.minPoint() + off, one.maxPoint() + off));
    return ext;
}

Zcad::ErrorStatus ZcDbMInsertBlock::getGeomExtents(ZcDbExtents& ext) const
{
    ZcDbExtents one;
    ZcDbBlockReference::getGeomExtents(one);
    ext = arrayExtents(*this, one);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbMInsertBlock::subTransformBy(const ZcGeMatrix3d& m)
{
    // The base goes first: if it refuses the matrix, the spacings must stay unscaled as well.
    Zcad::ErrorStatus es = ZcDbBlockReference::subTransformBy(m);
    if (es != Zcad::eOk)
        return es;
    const double s = m.scale();
    mColumnSpacing *= s;
    mRowSpacing *= s;
    return Zcad::eOk;
}
