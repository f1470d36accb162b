// ZcEdJig.h - interactive dragging of an entity until the user picks.
//
// Without a screen the cursor is scripted: drag() calls sampler() again and
// again, and each call acquires a point (or a distance or an angle) from the
// input as a prompt does. A "~move x,y" line of the input (HostUi.h) is a
// cursor sample: update() places the entity there, unless the sampler
// answered kNoChange (the cursor did not move: nothing is redrawn), and the
// drag goes on with the next sample. A typed answer is the pick that ends
// the drag with kNormal, the entity placed there (or as it was after
// kNoChange). Cancel (~esc) and the end of the input end it with kCancel,
// Enter (where allowed) with kNull, a keyword with kKW1 to kKW9; the entity
// then stays where the last sample put it. A sampler that acquires nothing
// ends the drag after one round.
//
// Points handed back by acquirePoint are world coordinates (typed answers
// are user coordinates, turned to world), and the base point of the rubber
// band is given in world coordinates.
#ifndef HOST_ZCEDJIG_H
#define HOST_ZCEDJIG_H

#include <string>

#include "ZcDbDatabase.h"
#include "host_export.h"

class HOST_EXPORT ZcEdJig {
public:
    enum DragStatus {
        kModeless = -17,
        kNoChange = -6,
        kCancel = -4,
        kOther = -3,
        kNull = -5,
        kNormal = 0,
        kKW1 = -1,
        kKW2 = -2,
        kKW3 = -7,
        kKW4 = -8,
        kKW5 = -9,
        kKW6 = -10,
        kKW7 = -11,
        kKW8 = -12,
        kKW9 = -13,
    };
    enum UserInputControls {
        kGovernedByOrthoMode = 0x0001,
        kNullResponseAccepted = 0x0002,
        kDontEchoCancelForCtrlC = 0x0004,
        kDontUpdateLastPoint = 0x0008,
        kNoDwgLimitsChecking = 0x0010,
        kNoZeroResponseAccepted = 0x0020,
        kNoNegativeResponseAccepted = 0x0040,
        kAccept3dCoordinates = 0x0080,
        kAcceptMouseUpAsPoint = 0x0100,
        kAnyBlankTerminatesInput = 0x0200,
        kInitialBlankTerminatesInput = 0x0400,
        kAcceptOtherInputString = 0x0800,
    };
    enum CursorType {
        kNoSpecialCursor = -1,
        kCrosshair = 0,
        kRectCursor,
        kRubberBand,
        kNotRotated,
        kTargetBox
    };

    ZcEdJig();
    virtual ~ZcEdJig();
    ZcEdJig(const ZcEdJig&) = default;
    ZcEdJig& operator=(const ZcEdJig&) = default;

    DragStatus drag();
    virtual DragStatus sampler();
    virtual bool update();
    virtual ZcDbEntity* entity() const;
    // Appends entity() to the current space of the working database.
    ZcDbObjectId append();

    const wchar_t* dispPrompt() const { return mPrompt.c_str(); }
    void setDispPrompt(const wchar_t* prompt) { mPrompt = prompt ? prompt : L""; }
    // Each reads one answer with the prompt set above.
    DragStatus acquirePoint(ZcGePoint3d& point);
    DragStatus acquirePoint(ZcGePoint3d& point, const ZcGePoint3d& basePoint);
    DragStatus acquireDist(double& distance);
    DragStatus acquireDist(double& distance, const ZcGePoint3d& basePoint);
    DragStatus acquireAngle(double& angle);
    DragStatus acquireAngle(double& angle, const ZcGePoint3d& basePoint);
    const wchar_t* keywordList() const { return mKeywords.c_str(); }
    void setKeywordList(const wchar_t* keywords) { mKeywords = keywords ? keywords : L""; }
    UserInputControls userInputControls() const { return mControls; }
    void setUserInputControls(UserInputControls controls) { mControls = controls; }
    CursorType specialCursorType() const { return mCursor; }
    void setSpecialCursorType(CursorType type) { mCursor = type; }

private:
    DragStatus acquire(int kind, double* value, ZcGePoint3d* point, const ZcGePoint3d* base);
    std::wstring mPrompt;
    bool mSampled = false; // the last acquisition was a cursor sample
    std::wstring mKeywords;
    UserInputControls mControls = UserInputControls(0);
    CursorType mCursor = kCrosshair;
};

#endif // HOST_ZCEDJIG_H
