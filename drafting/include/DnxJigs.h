// DnxJigs.h - the drafting library's drag jigs: a block reference dragged to
// its insertion point, and a three-vertex leader with a short horizontal
// landing dragged from a fixed base point.
//
// Callers in other modules make and free the jigs only through the factory
// functions, so that allocation and release stay in this library. A jig is
// made, dragged once (doIt or doIt2) and freed; an entity it appended is the
// drawing's.
#ifndef DRAFTING_DNXJIGS_H
#define DRAFTING_DNXJIGS_H

#include "ZWDNXUtilW_export.h"
#include "ZcDbEntities.h"
#include "ZcEdJig.h"

class ZWDNXUTILW_EXPORT CBlockJig : public ZcEdJig {
public:
    CBlockJig() = default;
    explicit CBlockJig(const ZcDbObjectId& blockId) : mBlockId(blockId) {}
    ~CBlockJig() override;
    CBlockJig(const CBlockJig&) = default;
    CBlockJig& operator=(const CBlockJig&) = default;

    // Drags a new reference of the block, in the plane of the user system,
    // at "삽입점 : " and appends it where the user picks. Its id; the null id
    // (and nothing added) when the drag ends otherwise (ESC, Enter), and,
    // without a prompt, when the jig has no block of the working drawing
    // (made without an id, or the block erased).
    ZcDbObjectId doIt();
    // The same drag without adding anything: true with the picked point
    // (world coordinates), false with (0, 0, 0) when the drag ends otherwise.
    bool doIt2(double& x, double& y, double& z);

    // A cursor sample: the no-change status when the cursor has not moved
    // since the last accepted sample.
    DragStatus sampler() override;
    bool update() override;
    ZcDbEntity* entity() const override;

private:
    bool drag(ZcDbObjectId* appended);
    ZcDbObjectId mBlockId;
    ZcDbBlockReference* mEntity = nullptr;
    ZcGePoint3d mCurPt;
};

class ZWDNXUTILW_EXPORT xyzTxtJig : public ZcEdJig {
public:
    // firstValue is kept and not read by the jig; landing is the length of
    // the horizontal landing.
    xyzTxtJig(const ZcGePoint3d& base, double firstValue, double landing)
        : mBase(base), mFirstValue(firstValue), mLanding(landing)
    {
    }
    ~xyzTxtJig() override;
    xyzTxtJig(const xyzTxtJig&) = default;
    xyzTxtJig& operator=(const xyzTxtJig&) = default;

    // Drags the leader's second vertex at "\nSecond point: " (3D points
    // accepted, zero and negative answers refused), its landing pointing
    // away from the base point, and appends the leader when the user picks.
    // ESC or Enter adds nothing, nor does a base point that is not finite
    // (no prompt then).
    void doIt();

    DragStatus sampler() override;
    bool update() override;
    ZcDbEntity* entity() const override;

private:
    ZcGePoint3d mBase;
    ZcGePoint3d mCurPt;
    ZcDbPolyline* mEntity = nullptr;
    [[maybe_unused]] double mFirstValue; // kept for the callers that made the jig with it
    double mLanding;
};

// The factories: null when memory runs out. The delete functions take null.
ZWDNXUTILW_EXPORT CBlockJig* CreateCBlockJig();
ZWDNXUTILW_EXPORT CBlockJig* CreateCBlockJig(const ZcDbObjectId& blockId);
ZWDNXUTILW_EXPORT void DeleteCBlockJig(CBlockJig* jig);
ZWDNXUTILW_EXPORT xyzTxtJig* CreatexyzTxtJig(const ZcGePoint3d& base, double firstValue,
                                             double landing);
ZWDNXUTILW_EXPORT void DeletexyzTxtJig(xyzTxtJig* jig);

#endif // DRAFTING_DNXJIGS_H
