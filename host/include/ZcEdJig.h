// ZcEdJig.h - interactive dragging of an entity until the user picks.
//
// Without a screen a drag is one round: drag() calls sampler() once, which
// acquires a point (or a distance or an angle) from the input as a prompt
// does; when it gives a value, update() places the entity there and drag()
// ends with kNormal. A sampler result of kNoChange (the cursor did not move)
// also ends the drag normally, the entity as it was. Cancel and the end of
// the input end it with kCancel, Enter (where allowed) with kNull, a keyword
// with kKW1 to kKW9.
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
    std::wstring mKeywords;
    UserInputControls mControls = UserInputControls(0);
    CursorType mCursor = kCrosshair;
};

#endif // HOST_ZCEDJIG_H
