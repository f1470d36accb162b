// BreakLineCommands.cpp - Brkline: the break lines the triangulation must
// respect, chosen among the survey segments or drawn between survey points,
// and the model brought up to date afterwards.
//
// Segment break lines live on the survey database's break list and in their
// lines' extended data ("BRK="); point break lines are the model's own and
// are stored in the drawing by it. While the command runs the lines of the
// break list are shown highlighted.
#include "TriangleEditCommands.h"

#include <array>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "CDtm.h"
#include "CIntVarSet.h"
#include "CSiteWork.h"
#include "DtmMessages.h"
#include "ErrorBox.h"
#include "DtmModule.h"
#include "HostWindow.h"
#include "ModelDrawing.h"
#include "HeldSelectionSet.h"
#include "SiteUtil.h"
#include "TriangulationCommands.h"
#include "WorkingDb.h"
#include "ZcDbDatabase.h"

namespace {

constexpr int kHighlight = 3;
constexpr int kNormal = 4;
constexpr int kPointBreakColour = 5;

// Shows the line of a break-list entry highlighted or normal, when its
// handle names an object of the drawing.
void showLine(const ConnectData& rec, int mode)
{
    ZcDbObjectId id;
    if (SiteUtil::handleStrToObjId(rec.lineHandle, id, qv::db::workingDb()) == 0)
        // A line that cannot be redrawn keeps its look; nothing else depends on it.
        (void)SiteUtil::redrawEnt(id, mode);
}

void showAll(CSiteWork& site, int mode)
{
    for (const ConnectData& rec : site.breakList)
        showLine(rec, mode);
}

bool sameHandle(const wchar_t* a, const wchar_t* b)
{
    return std::wcsncmp(a, b, 16) == 0;
}

// Picks a line, passing over everything else drawn there: the model's and
// the band map's faces lie on the segments they were made from. 0 with the
// line (the topmost of the equally near); RTREJ when only other entities
// lie there; otherwise the pick ended (nothing there, Enter, cancel).
int pickLine(const wchar_t* prompt, ads_name ent)
{
    std::vector<ZcDbObjectId> picked;
    const int rc = SiteUtil::selectEntity(prompt, SiteUtil::PickKind::Line, picked);
    if (rc != 0)
        return rc;
    return zcdbGetZdsName(ent, picked.front()) == Zcad::eOk ? 0 : RTERROR;
}

bool optionS(CSiteWork& site)
{
    bool changed = false;
    ads_name ent;
    for (int rc; (rc = pickLine(dtmmsg::kAskSegment, ent)) == 0 || rc == RTREJ;) {
        // Anything but a line is passed over silently.
        if (rc == RTREJ)
            continue;
        ConnectData rec;
        if (site.getSegmentData(ent, rec) != 0) {
            hostRefuseAnswer(dtmmsg::kNotSegment);
            continue;
        }
        if (site.addBrkSeg(rec) != 0)
            continue;
        // A failed regeneration only leaves the screen as it was.
        (void)SiteUtil::redraw();
        zcutPrintf(dtmmsg::kAdded);
        (void)SiteUtil::redrawEnt(ent, kHighlight);
        changed = true;
    }
    return changed;
}

// Sweeps over the segment list from the picked pair, taking each segment
// that meets the current end (the second point forwards, the first point
// backwards); a sweep that took one is followed by another. The number
// added.
int followChain(CSiteWork& site, const ConnectData& picked, bool forward)
{
    std::wstring first = picked.pt1Handle;
    std::wstring second = picked.pt2Handle;
    int added = 0;
    bool again = true;
    while (again) {
        again = false;
        for (std::size_t i = 0; i < site.segments.size(); ++i) {
            ConnectData rec = site.segments[i];
            if (first == rec.pt1Handle && second == rec.pt2Handle)
                continue;
            const std::wstring& end = forward ? second : first;
            if (end != rec.pt1Handle && end != rec.pt2Handle)
                continue;
            if (site.addBrkSeg(rec) != 0)
                break;
            ++added;
            again = true;
            first = rec.pt1Handle;
            second = rec.pt2Handle;
        }
    }
    return added;
}

bool optionC(CSiteWork& site)
{
    bool changed = false;
    ads_name ent;
    for (int rc; (rc = pickLine(dtmmsg::kAskSegment, ent)) == 0 || rc == RTREJ;) {
        if (rc == RTREJ || SiteUtil::getEntSource(ent) != srcSegment) {
            hostRefuseAnswer(dtmmsg::kNotSegment);
            continue;
        }
        ConnectData picked;
        if (site.getSegmentData(ent, picked) != 0)
            continue;
        ConnectData rec = picked;
        int count = site.addBrkSeg(rec) == 0 ? 1 : 0;
        count += followChain(site, picked, true);
        count += followChain(site, picked, false);
        if (count >= 1) {
            showAll(site, kHighlight);
            zcutPrintf(dtmmsg::kChainAdded, count);
            if (CWnd* view = zcedGetZcadDwgView())
                view->UpdateWindow();
            changed = true;
        }
    }
    return changed;
}

// The point break lines picked in this command, as their ends' plan points.
using PickedLines = std::vector<std::array<double, 4>>;

// The triangles drawn in place of what the screen showed of them, and the
// point break lines picked so far over them: drawn again and again without
// the screen cleared, the temporary vectors would pile up with every pick.
void drawAfresh(CDtm& model, const PickedLines& picked)
{
    zcedRedraw(nullptr, 0);
    model.drawTriangles(kTempTriangleColour);
    for (const auto& l : picked)
        SiteUtil::drawTempLineCl(l[0], l[1], l[2], l[3], kPointBreakColour);
}

// A picked location's survey point; false when none lies there.
bool pickedSurveyPoint(CSiteWork& site, const ads_point at, SurvPoint& out)
{
    const double p[3] = {at[0], at[1], at[2]};
    return site.pickPoint(p, out) == 0;
}

// Option P, after the model was found triangulated.
bool optionP(CSiteWork& site, CDtm& model)
{
    bool changed = false;
    CIntVarSet snap(L"OSMODE", 8);
    PickedLines picked;
    drawAfresh(model, picked);
    dtmplugin::ViewFilterScope filter(&model);
    bool going = true;
    while (going) {
        ads_point at;
        const int r = zcedGetPoint(nullptr, dtmmsg::kAskStartPoint, at);
        if (r == RTCAN || r == RTNONE)
            break;
        SurvPoint from;
        if (r != RTNORM || !pickedSurveyPoint(site, at, from))
            continue;
        SurvPoint to;
        while (true) {
            ads_point end;
            const int s = zcedGetPoint(at, dtmmsg::kAskEndPoint, end);
            if (s == RTCAN) {
                going = false;
                break;
            }
            // The same point again would be a break line of no length.
            if (s == RTNORM && pickedSurveyPoint(site, end, to) &&
                !sameHandle(from.handle, to.handle))
                break;
        }
        if (!going)
            break;
        if (!model.AddPtBrkline(from.handle, to.handle)) {
            plugincommon::errorBox(dtmmsg::kAddFailed);
            break;
        }
        zcutPrintf(dtmmsg::kAdded);
        picked.push_back({from.x, from.y, to.x, to.y});
        changed = true;
        drawAfresh(model, picked);
    }
    // A failed store leaves the drawing's earlier pairs; the model holds the new ones.
    (void)model.appendPtBrklineToDict(qv::db::workingDb());
    return changed;
}

bool optionD(CSiteWork& site)
{
    bool changed = false;
    ads_name ent;
    for (int rc; (rc = pickLine(dtmmsg::kAskBrkline, ent)) == 0 || rc == RTREJ;) {
        wchar_t handle[17] = {};
        if (rc == RTREJ || SiteUtil::enameToHandleStr(ent, handle) != 0)
            continue;
        for (auto it = site.breakList.begin(); it != site.breakList.end(); ++it) {
            if (!sameHandle(it->lineHandle, handle))
                continue;
            showLine(*it, kNormal);
            it->brk = false;
            // A line whose flag cannot be written keeps "BRK=1" until the next change.
            (void)site.setBrkSeg(*it);
            site.breakList.erase(it);
            zcutPrintf(dtmmsg::kBrklineRemoved);
            changed = true;
            break;
        }
    }
    return changed;
}

void optionE(CSiteWork& site, CDtm& model)
{
    for (ConnectData& rec : site.breakList) {
        rec.brk = false;
        showLine(rec, kNormal);
    }
    site.clearBrkList();
    model.ClearPtBrkList();
    // A model that holds no pairs (a drawing opened and not triangulated
    // since) leaves the stored ones alone, and the next triangulation would
    // bring them back: the drawing's list is emptied as well.
    // A failed store is seen at the next triangulation, which reloads it.
    (void)model.appendPtBrklineToDict(qv::db::workingDb());
}

// Writes the break flags and brings the model up to date: loaded, and
// rebuilt when it was triangulated. False when the rebuild failed.
bool applyChange(CSiteWork& site, CDtm& model)
{
    for (ConnectData& rec : site.breakList) {
        rec.brk = true;
        // A line whose flag cannot be written is still a break line of the list.
        (void)site.setBrkSeg(rec);
    }
    // Either way the model holds this drawing's points from here on.
    dtmplugin::setModelDrawing();
    if (model.getNOfTri() == 0) {
        model.setPointList(site.pointHandles);
        model.setBrkSegList(site.breakList, false);
        return true;
    }
    model.packSteinerPoints();
    model.setPointList(site.pointHandles);
    model.setBrkSegList(site.breakList, false);
    if (model.Tin() != 1) {
        // The lines still say "BRK=1" and the list keeps its entries: the
        // flags in memory stay as the lines have them, so that the drawing
        // and the list agree when the user triangulates again.
        showAll(site, kNormal);
        plugincommon::errorBox(dtmmsg::kTinFailed);
        return false;
    }
    drawAfresh(model, {});
    zcutPrintf(dtmmsg::kTinRebuilt);
    return true;
}

} // namespace

void cmdBrkline(CDtm* model)
{
    zcedInitGet(1, L"A C S P D E");
    wchar_t answer[32] = {};
    if (zcedGetKword(dtmmsg::kAskBrkOption, answer) != RTNORM)
        return;
    const wchar_t option = static_cast<wchar_t>(std::towupper(answer[0]));
    CSiteWork* site = dtmplugin::surveyDatabase();
    if (site == nullptr)
        return;
    if (option != L'P' && option != L'E' && site->segments.empty()) {
        plugincommon::errorBox(dtmmsg::kNoSegments);
        return;
    }
    // Without a model (it could not be made when the module started) no
    // break line can reach a triangulation.
    if (model == nullptr)
        return;
    showAll(*site, kHighlight);
    zcutPrintf(dtmmsg::kSegmentCount, static_cast<int>(site->segments.size()));
    zcutPrintf(dtmmsg::kBrklineCountNow, model->GetNOfBrkline());

    bool changed = false;
    switch (option) {
    case L'A':
        site->setAllSegBrk();
        changed = true;
        break;
    case L'C':
        changed = optionC(*site);
        break;
    case L'S':
        changed = optionS(*site);
        break;
    case L'P':
        if (model->getNOfTri() == 0) {
            plugincommon::errorBox(dtmmsg::kNoTinData);
            showAll(*site, kNormal);
            return;
        }
        // The pairs name the model's points and are stored in this drawing.
        if (!dtmplugin::modelUsableHere(model)) {
            showAll(*site, kNormal);
            return;
        }
        changed = optionP(*site, *model);
        break;
    case L'D':
        changed = optionD(*site);
        break;
    default:
        optionE(*site, *model);
        changed = true;
        break;
    }

    if (!changed) {
        zcutPrintf(dtmmsg::kNoBrklineAdded);
    } else {
        if (!applyChange(*site, *model))
            return;
        zcutPrintf(dtmmsg::kBrklineCount, model->GetNOfBrkline());
    }
    showAll(*site, kNormal);
    const wchar_t* const any[] = {nullptr};
    ads_name contours = {0, 0};
    if (SiteUtil::selectEntBySource(any, 0, srcDtmContour, contours) > 0) {
        // Only whether there are contours is asked: the set goes at once.
        HeldSelectionSet held;
        held.adopt(contours);
        held.release();
        if (AfxMessageBox(dtmmsg::kAskDeleteContours, MB_YESNO | MB_ICONQUESTION) == IDYES)
            model->DeleteAllContObj();
    }
}
