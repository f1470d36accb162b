// Jig.cpp - dragging without a screen: scripted cursor samples move the
// entity until a pick, ESC or the end of the input ends the drag.
#include "ZcEdJig.h"

#include "HostUi.h"
#include "host/DbUtil.h"
#include "host/Editor.h"

using namespace host;

namespace {

// Cursor samples are read only for the length of a drag, and a drag inside
// a drag leaves the outer one's setting as it found it.
class SamplingScope {
public:
    // The interface is remembered so that the destructor restores the same one, even if another
    // has become current by then. Without an interface both ends do nothing.
    SamplingScope() : mUi(currentUi())
    {
        if (mUi) {
            mWas = mUi->cursorSampling();
            mUi->setCursorSampling(true);
        }
    }
    ~SamplingScope()
    {
        if (mUi)
            mUi->setCursorSampling(mWas);
    }
    // A copy would restore the setting a second time, possibly in the middle of an outer drag.
    SamplingScope(const SamplingScope&) = delete;
    SamplingScope& operator=(const SamplingScope&) = delete;

private:
    UserInterface* mUi;
    bool mWas = false;
};

} // namespace

ZcEdJig::ZcEdJig() = default;
ZcEdJig::~ZcEdJig() = default;

ZcEdJig::DragStatus ZcEdJig::sampler()
{
    return kNormal;
}
bool ZcEdJig::update()
{
    return true;
}
ZcDbEntity* ZcEdJig::entity() const
{
    return nullptr;
}

// Runs sampler() and update() for as long as the answers are cursor samples. The first answer that
// is not a sample is the pick, and it is applied before the drag ends.
ZcEdJig::DragStatus ZcEdJig::drag()
{
    SamplingScope sampling;
    for (;;) {
        // Cleared before each pass because acquire() sets it. A sampler that asks for nothing
        // leaves it false, and the drag ends after one pass.
        mSampled = false;
        DragStatus s = sampler();
        // kNoChange skips the update but lets the drag go on; other statuses, such as a cancel or
        // a keyword, end it at once with the entity as last updated.
        if (s == kNormal)
            update();
        else if (s != kNoChange)
            return s;
        if (!mSampled)
            return kNormal;
    }
}

ZcDbObjectId ZcEdJig::append()
{
    Editor* ed = currentEditor();
    ZcDbEntity* e = entity();
    if (!ed || !ed->db() || !e)
        return {};
    // An entity that already has an id is in a database, so its id is returned and it is not
    // appended again.
    if (!e->objectId().isNull())
        return e->objectId();
    Opened<ZcDbBlockTableRecord> space(ed->db()->currentSpaceId(), ZcDb::kForWrite);
    ZcDbObjectId id;
    if (!space || space->appendZcDbEntity(id, e) != Zcad::eOk)
        return {};
    e->close();
    return id;
}

// kind 0 point, 1 distance, 2 angle.
ZcEdJig::DragStatus ZcEdJig::acquire(int kind, double* value, ZcGePoint3d* point,
                                     const ZcGePoint3d* base)
{
    int flags = 0;
    // The null flag works the other way round from the next two: an empty answer is refused unless
    // the jig accepts it.
    if (!(mControls & kNullResponseAccepted))
        flags |= RSG_NONULL;
    if (mControls & kNoZeroResponseAccepted)
        flags |= RSG_NOZERO;
    if (mControls & kNoNegativeResponseAccepted)
        flags |= RSG_NONEG;
    zcedInitGet(flags, mKeywords.empty() ? nullptr : mKeywords.c_str());
    Editor* ed = currentEditor();
    const ZcDbDatabase* db = ed ? ed->db() : nullptr;
    ads_point b{0, 0, 0}, r{0, 0, 0};
    if (base) {
        // Callers give and receive world coordinates while the prompt works in the user coordinate
        // system, so the base is converted here and the answer is converted back below.
        const ZcGePoint3d user = worldToUcs(db, *base);
        b[0] = user.x;
        b[1] = user.y;
        b[2] = user.z;
    }
    int rc;
    if (kind == 0)
        rc = zcedGetPoint(base ? b : nullptr, mPrompt.c_str(), r);
    else if (kind == 1)
        rc = zcedGetDist(base ? b : nullptr, mPrompt.c_str(), value);
    else
        rc = zcedGetAngle(base ? b : nullptr, mPrompt.c_str(), value);
    UserInterface* ui = currentUi();
    // A sample must also be a normal answer; a keyword or an empty answer therefore stops the loop
    // in drag().
    mSampled = rc == RTNORM && ui && ui->lastAnswerIsSample();
    switch (rc) {
    case RTNORM:
        if (kind == 0 && point)
            *point = ucsToWorld(
                db, ZcGePoint3d(r[0], r[1], (mControls & kAccept3dCoordinates) ? r[2] : 0.0));
        return kNormal;
    case RTNONE:
        return kNull;
    case RTKWORD: {
        // The keyword's position in the list gives kKW1 .. kKW9.
        std::wstring word = ed ? ed->lastInput() : std::wstring();
        std::wstring list = mKeywords;
        int index = 0, n = 0;
        std::wstring cur;
        // The added space closes the last keyword. With the list "Exit Undo" and the answer
        // "undo", n reaches 2 at the match and the result is kKW2.
        for (wchar_t c : list + L" ") {
            if (c == L' ') {
                if (!cur.empty()) {
                    ++n;
                    // The test on index keeps the first match when a keyword is listed twice.
                    if (equalsNoCase(cur, word) && !index)
                        index = n;
                }
                cur.clear();
            } else {
                cur += c;
            }
        }
        static const DragStatus kws[9] = {kKW1, kKW2, kKW3, kKW4, kKW5, kKW6, kKW7, kKW8, kKW9};
        // An unlisted word leaves index at 0 and gives kOther, as does a keyword beyond the ninth.
        return index >= 1 && index <= 9 ? kws[index - 1] : kOther;
    }
    default:
        return kCancel;
    }
}

ZcEdJig::DragStatus ZcEdJig::acquirePoint(ZcGePoint3d& point)
{
    return acquire(0, nullptr, &point, nullptr);
}
ZcEdJig::DragStatus ZcEdJig::acquirePoint(ZcGePoint3d& point, const ZcGePoint3d& base)
{
    return acquire(0, nullptr, &point, &base);
}
ZcEdJig::DragStatus ZcEdJig::acquireDist(double& distance)
{
    return acquire(1, &distance, nullptr, nullptr);
}
ZcEdJig::DragStatus ZcEdJig::acquireDist(double& distance, const ZcGePoint3d& base)
{
    return acquire(1, &distance, nullptr, &base);
}
ZcEdJig::DragStatus ZcEdJig::acquireAngle(double& angle)
{
    return acquire(2, &angle, nullptr, nullptr);
}
ZcEdJig::DragStatus ZcEdJig::acquireAngle(double& angle, const ZcGePoint3d& base)
{
    return acquire(2, &angle, nullptr, &base);
}
