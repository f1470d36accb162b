// DnxJigs.cpp - the block and leader drag jigs and their factories.
//
// A drag that the user ends with ESC or Enter adds nothing: the entity being
// dragged was only a preview and is deleted. The cursor a jig last accepted
// is kept per class, so that a sample where the cursor already was redraws
// nothing; each leader drag starts without one, so that its first sample
// always places the leader.
#include "DnxJigs.h"

#include <cmath>
#include <new>

#include "DnxPrivate.h"
#include "DraftingMessages.h"

namespace {

// The cursor point the block jigs acquire into.
ZcGePoint3d gBlockCursor;
// The last cursor point a leader jig accepted, valid within one drag.
ZcGePoint3d gLeaderCursor;
bool gLeaderCursorSet = false;

// Whether id names a block definition of the working drawing.
bool blockOfDrawing(const ZcDbObjectId& id)
{
    ZcDbDatabase* db = qv::db::workingDb();
    ZcDbBlockTableRecord* block = nullptr;
    if (!db || id.isNull() || id.database() != db ||
        zcdbOpenObject(block, id, ZcDb::kForRead) != Zcad::eOk)
        return false;
    block->close();
    return true;
}

// The normal of the user system's plane.
ZcGeVector3d ucsNormal()
{
    ZcDbDatabase* db = qv::db::workingDb();
    return db ? db->ucsxdir().crossProduct(db->ucsydir()).normal() : ZcGeVector3d::kZAxis;
}

} // namespace

// ---- CBlockJig ------------------------------------------------------------------

CBlockJig::~CBlockJig() = default;

bool CBlockJig::drag(ZcDbObjectId* appended)
{
    // A reference to no block of the drawing could never be saved with it:
    // a jig made without a block (or with one another drawing holds, or
    // one erased since) places nothing.
    if (appended && !blockOfDrawing(mBlockId))
        return false;
    auto* ref = new (std::nothrow) ZcDbBlockReference(ZcGePoint3d::kOrigin, mBlockId);
    if (!ref)
        return false;
    (void)ref->setDatabaseDefaults(); // without a drawing the reference keeps the defaults
    ref->setNormal(ucsNormal());
    mEntity = ref;
    setDispPrompt(dnxmsg::kAskInsertionPoint);
    const bool picked = ZcEdJig::drag() == kNormal;
    const ZcDbObjectId id = picked && appended ? append() : ZcDbObjectId();
    // A preview that did not become part of the drawing is ours to delete.
    if (id.isNull())
        delete mEntity;
    mEntity = nullptr;
    if (appended)
        *appended = id;
    return picked;
}

ZcDbObjectId CBlockJig::doIt()
{
    ZcDbObjectId id;
    drag(&id);
    return id;
}

bool CBlockJig::doIt2(double& x, double& y, double& z)
{
    x = y = z = 0.0;
    if (!drag(nullptr))
        return false;
    x = mCurPt.x;
    y = mCurPt.y;
    z = mCurPt.z;
    return true;
}

ZcEdJig::DragStatus CBlockJig::sampler()
{
    const DragStatus status = acquirePoint(gBlockCursor);
    if (status != kNormal)
        return status;
    if (gBlockCursor.isEqualTo(mCurPt))
        return kNoChange;
    mCurPt = gBlockCursor;
    return kNormal;
}

bool CBlockJig::update()
{
    return mEntity && mEntity->setPosition(mCurPt) == Zcad::eOk;
}

ZcDbEntity* CBlockJig::entity() const
{
    return mEntity;
}

// ---- xyzTxtJig ------------------------------------------------------------------

xyzTxtJig::~xyzTxtJig() = default;

void xyzTxtJig::doIt()
{
    // A leader from a point off the number line could not be drawn, nor
    // saved with the drawing.
    if (!std::isfinite(mBase.x) || !std::isfinite(mBase.y) || !std::isfinite(mBase.z))
        return;
    auto* leader = new (std::nothrow) ZcDbPolyline(3);
    if (!leader)
        return;
    for (unsigned i = 0; i < 3; ++i)
        leader->addVertexAt(i, ZcGePoint2d(mBase.x, mBase.y));
    mEntity = leader;
    gLeaderCursorSet = false;
    setDispPrompt(dnxmsg::kAskSecondPoint);
    const ZcDbObjectId id = ZcEdJig::drag() == kNormal ? append() : ZcDbObjectId();
    if (id.isNull())
        delete mEntity;
    mEntity = nullptr;
}

ZcEdJig::DragStatus xyzTxtJig::sampler()
{
    setUserInputControls(UserInputControls(kNoZeroResponseAccepted | kNoNegativeResponseAccepted |
                                           kAccept3dCoordinates));
    const DragStatus status = acquirePoint(mCurPt, mBase);
    if (gLeaderCursorSet && gLeaderCursor.isEqualTo(mCurPt))
        return status != kNormal ? status : kNoChange;
    gLeaderCursor = mCurPt;
    gLeaderCursorSet = true;
    return status;
}

bool xyzTxtJig::update()
{
    if (!mEntity)
        return false;
    mEntity->setPointAt(1, ZcGePoint2d(mCurPt.x, mCurPt.y));
    const double landingX = mCurPt.x > mBase.x ? mCurPt.x + mLanding : mCurPt.x - mLanding;
    mEntity->setPointAt(2, ZcGePoint2d(landingX, mCurPt.y));
    return true;
}

ZcDbEntity* xyzTxtJig::entity() const
{
    return mEntity;
}

// ---- Factories ----------------------------------------------------------------

CBlockJig* CreateCBlockJig()
{
    return new (std::nothrow) CBlockJig;
}

CBlockJig* CreateCBlockJig(const ZcDbObjectId& blockId)
{
    return new (std::nothrow) CBlockJig(blockId);
}

void DeleteCBlockJig(CBlockJig* jig)
{
    delete jig;
}

xyzTxtJig* CreatexyzTxtJig(const ZcGePoint3d& base, double firstValue, double landing)
{
    return new (std::nothrow) xyzTxtJig(base, firstValue, landing);
}

void DeletexyzTxtJig(xyzTxtJig* jig)
{
    delete jig;
}
