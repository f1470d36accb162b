// CommandsEdit.cpp - ZOOM, UNDO, U, REDRAW, REGEN, LIMITS, DRAWORDER,
// HATCHTOBACK, PEDIT, COPYBASE and PASTECLIP: the host commands the suite
// runs from code, usable from the command line as well.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "HostFormat.h"
#include "Commands.h"
#include "host/Selection.h"
#include "host/SysVars.h"

namespace host {

namespace {

// A view showing the box (the current height when the box has no size).
View fitView(const Box2& b)
{
    // Starts from a copy of the current view, so whatever is not set here carries over. The height
    // is the larger of the box's own height and the height its width needs at the screen's
    // proportions: with a height-to-width ratio of 0.5, a box 200 wide and 50 high needs max(50,
    // 100) = 100.
    View v = editor().doc()->view;
    v.center = ZcGePoint2d((b.minx + b.maxx) / 2, (b.miny + b.maxy) / 2);
    double h = std::max(b.maxy - b.miny, (b.maxx - b.minx) * kScreenHeight / kScreenWidth);
    // A single point gives h = 0 and an unbounded box gives infinity. Neither makes a usable
    // height, so such a box only moves the centre.
    if (h > 0 && std::isfinite(h))
        v.height = h;
    return v;
}

Box2 extentsOf(ZcDbDatabase* db, bool withLimits)
{
    Box2 b;
    // The stored extents are brought up to date before they are read, otherwise entities changed
    // since the last update would be missed.
    db->updateExt();
    ZcGePoint3d lo = db->extmin(), hi = db->extmax();
    // Extents whose minimum exceeds their maximum mean that nothing is drawn. The box then stays
    // empty, which the next test relies on.
    if (lo.x <= hi.x && lo.y <= hi.y)
        b = Box2(lo.x, lo.y, hi.x, hi.y);
    // ZOOM All merges the limits with the drawn extents. ZOOM Extents uses the limits only as a
    // fallback for a drawing without extents, so that the view still has something to fit.
    if (withLimits || b.empty()) {
        ZcGePoint2d a = db->limmin(), c = db->limmax();
        b.add(Box2(a.x, a.y, c.x, c.y));
    }
    return b;
}

Box2 entitiesBox(const std::vector<ZcDbObjectId>& ids)
{
    Box2 b;
    for (const ZcDbObjectId& id : ids) {
        Opened<ZcDbEntity> e(id, ZcDb::kForRead);
        ZcDbExtents ext;
        // Entities that do not open or have no extents add nothing, so the result may be empty and
        // the caller has to test for that before fitting a view to it.
        if (e && e->getGeomExtents(ext) == Zcad::eOk && !ext.isEmpty())
            b.add(Box2(ext.minPoint().x, ext.minPoint().y, ext.maxPoint().x, ext.maxPoint().y));
    }
    return b;
}

// "2x" and "2xp" scale the current view; a plain number scales the limits.
bool scaleView(const std::wstring& text)
{
    std::wstring t = upperCase(trimmed(text));
    bool relative = false;
    // The length tests keep a bare "XP" or "X" from being cut down to an empty string. "2xp" is
    // upper-cased to "2XP" and leaves "2" for the number parser.
    if (t.size() > 2 && t.substr(t.size() - 2) == L"XP") {
        t.resize(t.size() - 2);
        relative = true;
    } else if (t.size() > 1 && t.back() == L'X') {
        t.pop_back();
        relative = true;
    }
    std::optional<double> f = parseReal(t);
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // factors. Nothing has been changed yet at this point.
    if (!f || !(*f > 0))
        return false;
    View v = editor().doc()->view;
    // A larger factor means a smaller view height and so a bigger picture. With a height of 100,
    // "2X" gives 50; with limits 9 units high, a plain "0.5" gives 9 / 0.5 = 18 whatever the
    // current view is.
    if (relative) {
        v.height /= *f;
    } else {
        ZcDbDatabase* db = curDb();
        v.height = (db->limmax().y - db->limmin().y) / *f;
    }
    // Limits without height would produce a view of zero height. The view is set only after this
    // test, so a false return leaves it as it was.
    if (!(v.height > 0))
        return false;
    editor().setView(v);
    return true;
}

bool zoomWindow(const ZcGePoint3d& a)
{
    ZcGePoint3d b;
    // The first corner is passed as the base point of the prompt, and a bare Enter is not
    // accepted. Whatever ends the prompt without a point is reported as a cancel, so callers print
    // nothing themselves.
    if (askPoint(L"\nSpecify opposite corner: ", b, &a, RSG_NONULL) != RTNORM) {
        printCancel();
        return false;
    }
    editor().setView(fitView(Box2(a.x, a.y, b.x, b.y)));
    return true;
}

} // namespace

void cmdZoom()
{
    Editor& ed = editor();
    UserInterface& ui = app().ui();
    ZcGePoint3d p;
    std::wstring kw;
    // RSG_OTHER lets text that is neither a point nor a keyword come back in kw. That is how a
    // typed "2X" gets past the keyword tests and reaches scaleView in the last branch.
    int rc =
        askPoint(L"\nSpecify corner of window, enter a scale factor (nX or nXP), or\n"
                 L"[All/Center/Extents/Previous/Scale/Window/Object] <real time>: ",
                 p, nullptr, RSG_OTHER, L"All Center Extents Previous Scale Window Object", &kw);
    if (rc == RTCAN) {
        printCancel();
        return;
    }
    if (rc == RTNONE)
        return;
    if (rc == RTNORM) {
        zoomWindow(p);
        return;
    }
    if (kw == L"Extents" || kw == L"All") {
        ed.setView(fitView(extentsOf(curDb(), kw == L"All")));
    } else if (kw == L"Window") {
        if (askPoint(L"\nSpecify first corner: ", p, nullptr, RSG_NONULL) == RTNORM)
            zoomWindow(p);
        else
            printCancel();
    } else if (kw == L"Previous") {
        DocumentState& d = *ed.doc();
        if (d.previousViews.empty()) {
            ui.print(L"\nNo previous view saved.");
            return;
        }
        // Copied out before pop_back, which destroys the stored element. The pop also makes a
        // repeated Previous step further back through the saved views.
        View v = d.previousViews.back();
        d.previousViews.pop_back();
        ed.setView(v, false);
    } else if (kw == L"Center") {
        ZcGePoint3d c;
        if (askPoint(L"\nSpecify center point: ", c, nullptr, RSG_NONULL) != RTNORM) {
            printCancel();
            return;
        }
        View v = ed.doc()->view;
        std::wstring answer;
        if (askString(hostFormat(L"\nEnter magnification or height <%s>: ", formatLinear(v.height))
                          .c_str(),
                      answer) != RTNORM) {
            printCancel();
            return;
        }
        // An empty answer keeps the present height and only moves the centre. With a height of
        // 100, "4X" gives 25, while "4" makes the height 4: here a plain number is the height
        // itself, not a factor on the limits as in scaleView.
        std::wstring t = upperCase(trimmed(answer));
        if (!t.empty()) {
            if (t.back() == L'X') {
                std::optional<double> f = parseReal(t.substr(0, t.size() - 1));
                if (f && *f > 0)
                    v.height /= *f;
            } else if (std::optional<double> h = parseReal(t); h && *h > 0) {
                v.height = *h;
            } else {
                ed.refuseAnswer(L"\nRequires a positive height or a magnification such as 2X.");
                return;
            }
        }
        v.center = c.convert2d();
        ed.setView(v);
    } else if (kw == L"Scale") {
        std::wstring answer;
        if (askString(L"\nEnter a scale factor (nX or nXP): ", answer) != RTNORM) {
            printCancel();
            return;
        }
        if (!scaleView(answer))
            ed.refuseAnswer(L"\nRequires a positive scale factor such as 2X.");
    } else if (kw == L"Object") {
        std::vector<ZcDbObjectId> ids;
        if (!selectObjects(ids))
            return;
        Box2 b = entitiesBox(ids);
        // A selection without any extents leaves the view alone, since an empty box has no
        // meaningful centre to move to.
        if (!b.empty())
            ed.setView(fitView(b));
    } else if (!scaleView(kw)) {
        ed.refuseAnswer(L"\nRequires a point, a scale factor such as 2X, or an option keyword.");
    }
}

// ---------------------------------------------------------------------------
namespace {

// Runs f between the command's own undo group, so that marks and undo
// see what the surrounding command did so far, and reopens it afterwards.
template <class F> void outsideGroup(ZcDbDatabase* db, F f)
{
    // Only a command run from code has its group closed and reopened here; for a typed command f
    // simply runs. The state is remembered first because f itself may change it.
    bool open = db->isUndoGroupOpen() && editor().runningFromCode();
    if (open)
        db->endUndoGroup();
    f();
    // The second test avoids opening a group on top of one that f has left open.
    if (open && !db->isUndoGroupOpen())
        db->beginUndoGroup();
}

// U, REDO and UNDO Back typed inside the user's UNDO BEgin group end it
// first: the group is one step, and they take back or redo whole steps.
void endUserGroup(ZcDbDatabase* db)
{
    if (!editor().runningFromCode())
        db->endUserUndoStep();
}

void undoSteps(int n)
{
    ZcDbDatabase* db = curDb();
    // The user's group has to be closed before the first undoStep, so that it counts as one
    // complete step in the loop below.
    endUserGroup(db);
    int done = 0;
    Zcad::ErrorStatus es = Zcad::eOk;
    // done counts the steps that succeeded and es keeps the status of the one that stopped the
    // loop. All n steps run inside one outsideGroup call, so the command's group is reopened once,
    // after the last of them.
    outsideGroup(db, [&] {
        for (; done < n; ++done)
            if ((es = db->undoStep()) != Zcad::eOk)
                break;
    });
    // Specific failures are tested first, then the step limit, then the plain case of nothing
    // undone. If 5 steps are asked for and the history ends after 3 with no older steps dropped,
    // no message appears, because done is neither 5 nor 0.
    if (es == Zcad::eWasOpenForWrite)
        app().ui().print(L"\nAn object is open: nothing more can be undone now.");
    else if (es == Zcad::eOutOfMemory)
        app().ui().print(L"\nMemory ran out: nothing more can be undone now.");
    else if (es == Zcad::eInvalidInput)
        app().ui().print(L"\nAn older state of a record or of a model no longer fits the "
                         L"drawing: nothing more can be undone.");
    else if (done < n && db->olderUndoStepsDropped())
        app().ui().print(hostFormat(L"\nNothing older to undo: the drawing keeps its last %d "
                                    L"steps (UNDOLIMIT).",
                                    ZcDbDatabase::undoStepLimit()));
    else if (done == 0)
        app().ui().print(L"\nNothing to undo.");
}

} // namespace

void cmdUndo()
{
    ZcDbDatabase* db = curDb();
    UserInterface& ui = app().ui();
    std::wstring kw;
    // Zero and negative counts are turned away at the prompt, so undoSteps receives at least 1.
    // The setting applies to the next input call only and must directly precede it.
    zcedInitGet(RSG_NOZERO | RSG_NONEG, L"Auto Control BEgin End Mark Back");
    int n = 1;
    int rc = zcedGetInt(
        L"\nEnter the number of operations to undo or [Auto/Control/BEgin/End/Mark/Back] <1>: ",
        &n);
    if (rc == RTCAN) {
        printCancel();
        return;
    }
    // Enter stands for the default shown in the prompt. The count is set again here so that it
    // does not depend on what the input call did to n.
    if (rc == RTNONE)
        n = 1;
    if (rc == RTNORM || rc == RTNONE) {
        undoSteps(n);
        return;
    }
    // zcedGetInt can return only a number through its argument, so the keyword is fetched from the
    // editor's last input.
    kw = editor().lastInput();
    if (kw == L"Mark") {
        outsideGroup(db, [&] { db->setUndoMark(); });
    } else if (kw == L"Back") {
        endUserGroup(db);
        // Read before going back, because the message below concerns the state at the start of the
        // command and the undo may use up the mark.
        const bool marked = db->hasUndoMark();
        Zcad::ErrorStatus es = Zcad::eOk;
        outsideGroup(db, [&] { es = db->undoBackToMark(); });
        // The two excluded codes mean that the history ran out of marks or groups, which is an
        // expected end of going back. They fall through to the next test, which explains how far
        // it went when no mark had been set.
        if (es != Zcad::eOk && es != Zcad::eNoUndoMark && es != Zcad::eNoUndoGroup)
            ui.print(L"\nThe drawing could not be taken back to the mark.");
        else if (!marked)
            // With no mark left everything recorded is undone: the user is
            // told how far it went.
            ui.print(db->olderUndoStepsDropped()
                         ? hostFormat(L"\nNo mark is set: the drawing went back to the oldest of "
                                      L"the %d steps it keeps (UNDOLIMIT).",
                                      ZcDbDatabase::undoStepLimit())
                         : std::wstring(L"\nNo mark is set: the drawing went back to the start "
                                        L"of this session."));
    } else if (kw == L"BEgin") {
        // From code inside a command, a new group of the command's step;
        // typed, the user's group, one step whatever marks and saves come.
        if (editor().runningFromCode()) {
            // The open group is closed first so that the work before BEgin and the work after it
            // end up in separate groups.
            if (db->isUndoGroupOpen())
                db->endUndoGroup();
            db->beginUndoGroup();
        } else {
            // A user step still open from an earlier BEgin is ended first, then any ordinary
            // group, so that the new user step does not start inside either of them.
            db->endUserUndoStep();
            if (db->isUndoGroupOpen())
                db->endUndoGroup();
            db->beginUserUndoStep();
        }
    } else if (kw == L"End") {
        // A typed End closes the user's step when there is one. From code, or without such a step,
        // it closes the ordinary group, and with nothing open it does nothing.
        if (!editor().runningFromCode() && db->isUserUndoStepOpen())
            db->endUserUndoStep();
        else if (db->isUndoGroupOpen())
            db->endUndoGroup();
    } else if (kw == L"Auto") {
        std::wstring mode;
        askKeyword(L"\nEnter UNDO Auto mode [ON/OFF] <On>: ", L"ON OFF", mode);
    } else if (kw == L"Control") {
        std::wstring mode;
        askKeyword(L"\nEnter an UNDO control option [All/None/One/Combine/Layer] <All>: ",
                   L"All None One Combine Layer", mode);
    }
}

void cmdU()
{
    undoSteps(1);
}

void cmdRedo()
{
    ZcDbDatabase* db = curDb();
    // As in undoSteps, the user's group is ended before the history is touched, and the redo
    // itself runs outside the command's own group.
    endUserGroup(db);
    Zcad::ErrorStatus es = Zcad::eOk;
    outsideGroup(db, [&] { es = db->redoStep(); });
    if (es == Zcad::eWasOpenForWrite)
        app().ui().print(L"\nAn object is open: nothing can be redone now.");
    else if (es != Zcad::eOk)
        app().ui().print(L"\nNothing to redo.");
}

void cmdRedraw()
{
    editor().redraw();
}

void cmdRegen()
{
    app().ui().print(L"\nRegenerating model.");
    editor().redraw();
}

// ---------------------------------------------------------------------------
void cmdLimits()
{
    ZcDbDatabase* db = curDb();
    app().ui().print(L"\nReset Model space limits:");
    // The present corners serve twice: as the defaults shown in the prompts and as the values kept
    // when the user just presses Enter.
    ZcGePoint2d lo = db->limmin(), hi = db->limmax();
    ZcGePoint3d p;
    std::wstring kw;
    int rc = askPoint(hostFormat(L"\nSpecify lower left corner or [ON/OFF] <%s>: ",
                                 formatPoint(ZcGePoint3d(lo.x, lo.y, 0), false))
                          .c_str(),
                      p, nullptr, 0, L"ON OFF", &kw);
    if (rc == RTCAN) {
        printCancel();
        return;
    }
    // ON and OFF switch only the limits check through LIMCHECK and end the command, leaving both
    // corners as they are.
    if (rc == RTKWORD) {
        SysValue v;
        v.type = RTSHORT;
        v.i = kw == L"ON" ? 1 : 0;
        setSysVar(editor(), L"LIMCHECK", v);
        return;
    }
    ZcGePoint2d newLo = rc == RTNORM ? p.convert2d() : lo;
    rc = askPoint(hostFormat(L"\nSpecify upper right corner <%s>: ",
                             formatPoint(ZcGePoint3d(hi.x, hi.y, 0), false))
                      .c_str(),
                  p);
    if (rc == RTCAN) {
        printCancel();
        return;
    }
    ZcGePoint2d newHi = rc == RTNORM ? p.convert2d() : hi;
    // Both corners are checked as a pair before either is stored, so a refusal leaves the old
    // limits intact. Equal coordinates are refused too. With old limits (0,0) to (12,9), a new
    // lower left of (20,0) followed by Enter fails, since 12 <= 20.
    if (newHi.x <= newLo.x || newHi.y <= newLo.y) {
        app().ui().print(
            L"\nThe upper right corner must lie above and to the right of the lower left one.");
        return;
    }
    db->setLimmin(newLo);
    db->setLimmax(newHi);
}

// ---------------------------------------------------------------------------
namespace {

// The draw-order table of model space, open for write.
ZcDbSortentsTable* sortents()
{
    Opened<ZcDbBlockTableRecord> ms(curDb()->modelSpaceId(), ZcDb::kForWrite);
    ZcDbSortentsTable* table = nullptr;
    // The table comes back still open for write, while the block record closes when this function
    // returns. Callers put the pointer into an Opened object, which takes over closing it; null
    // means the order cannot be changed.
    if (!ms || ms->getSortentsTable(table, ZcDb::kForWrite, true) != Zcad::eOk)
        return nullptr;
    return table;
}

ZcDbObjectIdArray toArray(const std::vector<ZcDbObjectId>& ids)
{
    ZcDbObjectIdArray a;
    for (const ZcDbObjectId& id : ids)
        a.append(id);
    return a;
}

} // namespace

void cmdDrawOrder()
{
    std::vector<ZcDbObjectId> ids;
    if (!selectObjects(ids))
        return;
    std::wstring kw;
    int rc = askKeyword(
        L"\nEnter object ordering option [Above objects/Under objects/Front/Back] <Back>: ",
        L"Above Under Front Back", kw);
    if (rc == RTCAN) {
        printCancel();
        return;
    }
    if (rc == RTNONE)
        kw = L"Back";
    std::vector<ZcDbObjectId> refs;
    if (kw == L"Above" || kw == L"Under") {
        app().ui().print(L"\nSelect reference objects:");
        if (!selectObjects(refs))
            return;
    }
    // Opened only after every prompt has been answered, so a cancelled command never holds the
    // table for write.
    Opened<ZcDbSortentsTable> table(sortents());
    if (!table) {
        app().ui().print(L"\nThe draw order of model space cannot be changed.");
        return;
    }
    ZcDbObjectIdArray moved = toArray(ids);
    if (kw == L"Front")
        table->moveToTop(moved);
    else if (kw == L"Back")
        table->moveToBottom(moved);
    else {
        // Above the topmost reference, or under the lowest one.
        ZcDbObjectIdArray order;
        // The list runs from bottom to top. Under therefore keeps the first reference met and
        // Above the last one. With the order A, B, C, D and the references B and D, Under picks B
        // and Above picks D.
        table->getFullDrawOrder(order);
        ZcDbObjectId target;
        for (const ZcDbObjectId& id : order)
            if (std::find(refs.begin(), refs.end(), id) != refs.end()) {
                if (kw == L"Under" && target.isNull())
                    target = id;
                if (kw == L"Above")
                    target = id;
            }
        // None of the reference objects occurs in the draw order, so there is no place to move to
        // and the order stays unchanged.
        if (target.isNull())
            return;
        if (kw == L"Above")
            table->moveAbove(moved, target);
        else
            table->moveBelow(moved, target);
    }
}

void cmdHatchToBack()
{
    std::vector<ZcDbObjectId> hatches;
    // The ids are gathered first and the table is opened afterwards, so the hatches can go down in
    // a single call. Each entity is closed again before the next one is opened.
    for (const ZcDbObjectId& id : modelSpaceIds(curDb())) {
        Opened<ZcDbEntity> e(id, ZcDb::kForRead);
        if (e && ZcDbHatch::cast(e.get()))
            hatches.push_back(id);
    }
    if (!hatches.empty()) {
        Opened<ZcDbSortentsTable> table(sortents());
        if (table)
            table->moveToBottom(toArray(hatches));
    }
    app().ui().print(hostFormat(L"\n%d hatch objects sent to back.", (int)hatches.size()));
}

// ---------------------------------------------------------------------------
namespace {

// One polyline vertex, detached from the database. The bulge and the start and end widths belong
// to the segment that leaves pt, so on an open path those of the last vertex describe no drawn
// segment.
struct Vertex2 {
    ZcGePoint2d pt;
    double bulge, sw, ew;
};

std::vector<Vertex2> verticesOf(const ZcDbPolyline& pl)
{
    std::vector<Vertex2> v;
    for (unsigned k = 0; k < pl.numVerts(); ++k) {
        const ZcDbPolyline::Vertex x = pl.vertexAt(k);
        v.push_back({x.pt, x.bulge, x.startWidth, x.endWidth});
    }
    return v;
}

// The same path run backwards: each segment's bulge moves to its other
// end and changes sign.
std::vector<Vertex2> reversed(const std::vector<Vertex2>& v)
{
    std::vector<Vertex2> r;
    std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex2& src = v[n - 1 - i];
        // The segment leaving new vertex i is the old one that started at n - 2 - i. For A, B, C
        // with bulges 0.5, 0.2, 0 the result is C, B, A with -0.2, -0.5, 0. The widths swap as
        // well, so a segment tapering from 1 to 2 now runs from 2 to 1. The last vertex gets
        // zeros, which suits open paths only.
        double bulge = i + 1 < n ? -v[n - 2 - i].bulge : 0.0;
        double sw = i + 1 < n ? v[n - 2 - i].ew : 0.0, ew = i + 1 < n ? v[n - 2 - i].sw : 0.0;
        r.push_back({src.pt, bulge, sw, ew});
    }
    return r;
}

// Converts a line or arc to a lightweight polyline in its place (same
// properties and extended data); the new id, or null.
ZcDbObjectId toPolyline(const ZcDbObjectId& id)
{
    Opened<ZcDbEntity> e(id, ZcDb::kForWrite);
    if (!e)
        return {};
    // Owned here until the drawing takes it: reading the extended data may
    // run out of memory.
    auto owned = std::make_unique<ZcDbPolyline>(2);
    ZcDbPolyline* pl = owned.get();
    if (const ZcDbLine* l = ZcDbLine::cast(e.get())) {
        pl->addVertexAt(0, l->startPoint().convert2d());
        pl->addVertexAt(1, l->endPoint().convert2d());
        pl->setElevation(l->startPoint().z);
    } else if (const ZcDbArc* a = ZcDbArc::cast(e.get())) {
        ZcGePoint3d s, t;
        a->getStartPoint(s);
        a->getEndPoint(t);
        // A bulge is the tangent of a quarter of the included angle, so a half circle gives tan(45
        // degrees) = 1. It is positive because an arc runs counterclockwise from its start to its
        // end.
        pl->addVertexAt(0, s.convert2d(), std::tan(a->totalAngle() / 4));
        pl->addVertexAt(1, t.convert2d());
        pl->setElevation(a->center().z);
    } else {
        return {};
    }
    // Properties and extended data are taken while the source is still open and not yet erased.
    // The list returned by xData belongs to this function, which is why it is released after use.
    pl->setPropertiesFrom(e.get());
    resbuf* xd = e->xData(nullptr);
    if (xd)
        pl->setXData(xd);
    zcutRelRb(xd);
    e->erase();
    e.close();
    return appendToModelSpace(curDb(), owned.release());
}

// Joins the open polylines of the set whose ends meet within fuzz; the
// first of each joined chain keeps its identity. Returns the segments added.
int joinPolylines(std::vector<ZcDbObjectId>& ids, double fuzz)
{
    int added = 0;
    bool again = true;
    // Every successful join changes one path and removes another, so the search starts over from
    // the first pair. It ends because each new round has one id fewer. The caller's list shrinks
    // with it and no longer holds the polylines that were erased.
    while (again) {
        again = false;
        for (std::size_t i = 0; i < ids.size() && !again; ++i) {
            for (std::size_t j = 0; j < ids.size() && !again; ++j) {
                if (i == j)
                    continue;
                Opened<ZcDbPolyline> a(ids[i], ZcDb::kForRead);
                Opened<ZcDbPolyline> b(ids[j], ZcDb::kForRead);
                if (!a || !b || a->isClosed() || b->isClosed() || a->numVerts() < 2 ||
                    b->numVerts() < 2)
                    continue;
                // The vertices are copied so that both polylines can be closed at once. They are
                // opened for write further down, which would fail while they are still open for
                // read.
                std::vector<Vertex2> va = verticesOf(*a), vb = verticesOf(*b);
                a.close();
                b.close();
                auto near = [fuzz](const ZcGePoint2d& p, const ZcGePoint2d& q) {
                    return p.distanceTo(q) <= fuzz;
                };
                // Orient both so that a's end meets b's start.
                if (near(va.back().pt, vb.front().pt)) {
                } else if (near(va.back().pt, vb.back().pt)) {
                    vb = reversed(vb);
                } else if (near(va.front().pt, vb.back().pt)) {
                    // Swapping the vertex lists changes only the order of the path. The result is
                    // still written to ids[i], so which object survives does not depend on the
                    // direction.
                    std::swap(va, vb); // b runs first, then a
                } else if (near(va.front().pt, vb.front().pt)) {
                    va = reversed(va);
                } else {
                    continue;
                }
                if (!near(va.back().pt, vb.front().pt))
                    continue;
                std::vector<Vertex2> joined = va;
                // Only an exact match merges the two end points. The shared vertex is then taken
                // from vb, because it carries the bulge and widths of the segment that follows.
                // Joining 3 vertices to 2 gives 4 on an exact match, but 5 across a gap, where a
                // segment bridges the two ends.
                bool same = va.back().pt.distanceTo(vb.front().pt) == 0;
                if (same) {
                    joined.back() = vb.front();
                    joined.insert(joined.end(), vb.begin() + 1, vb.end());
                } else {
                    joined.insert(joined.end(), vb.begin(), vb.end());
                }
                added += int(vb.size()) - (same ? 1 : 0);
                Opened<ZcDbPolyline> keep(ids[i], ZcDb::kForWrite);
                Opened<ZcDbEntity> drop(ids[j], ZcDb::kForWrite);
                if (!keep || !drop)
                    continue;
                // The vertices are replaced inside the existing object rather than in a new one,
                // so its id stays valid for whoever holds it.
                keep->reset(false, 0);
                for (std::size_t k = 0; k < joined.size(); ++k)
                    keep->addVertexAt(unsigned(k), joined[k].pt, joined[k].bulge, joined[k].sw,
                                      joined[k].ew);
                // A chain that comes back to its start becomes a closed polyline. A square drawn
                // as four edges arrives with 5 vertices, the last on the first; the last is
                // dropped and the fourth vertex's segment closes the shape. Later rounds skip it
                // because it is closed.
                if (joined.size() > 2 && joined.front().pt.distanceTo(joined.back().pt) <= fuzz) {
                    keep->removeVertexAt(unsigned(joined.size() - 1));
                    keep->setClosed(true);
                }
                drop->erase();
                // This may shift the position of i as well, which does no harm: setting again ends
                // both loops before either index is used.
                ids.erase(ids.begin() + std::ptrdiff_t(j));
                again = true;
            }
        }
    }
    return added;
}

} // namespace

void cmdPedit()
{
    UserInterface& ui = app().ui();
    std::vector<ZcDbObjectId> ids;
    bool multiple = false;
    zcedInitGet(0, L"Multiple");
    ads_name en;
    ads_point pt;
    int rc = zcedEntSel(L"\nSelect polyline or [Multiple]: ", en, pt);
    if (rc == RTCAN) {
        printCancel();
        return;
    }
    if (rc == RTKWORD) {
        multiple = true;
        if (!selectObjects(ids))
            return;
    } else if (rc == RTNORM) {
        ZcDbObjectId id;
        zcdbGetObjectId(id, en);
        ids.push_back(id);
    } else {
        return;
    }
    // Lines and arcs become polylines when the user agrees.
    bool others = false;
    // Collects what the options will work on: polylines now, converted lines and arcs after the
    // question below. Objects of other types are left out without a message.
    std::vector<ZcDbObjectId> usable;
    for (const ZcDbObjectId& id : ids) {
        Opened<ZcDbEntity> e(id, ZcDb::kForRead);
        if (!e)
            continue;
        if (ZcDbPolyline::cast(e.get()))
            usable.push_back(id);
        else if (ZcDbLine::cast(e.get()) || ZcDbArc::cast(e.get()))
            others = true;
    }
    if (others) {
        std::wstring yes;
        int r = askKeyword(
            multiple
                ? L"\nConvert Lines and Arcs to polylines [Yes/No]? <Y>: "
                : L"\nObject selected is not a polyline\nDo you want to turn it into one? <Y>: ",
            L"Yes No", yes);
        if (r == RTCAN) {
            printCancel();
            return;
        }
        if (r == RTNONE || yes == L"Yes")
            for (const ZcDbObjectId& id : ids) {
                Opened<ZcDbEntity> e(id, ZcDb::kForRead);
                bool convert = e && (ZcDbLine::cast(e.get()) || ZcDbArc::cast(e.get()));
                // Closed before the conversion, because toPolyline opens the same object for
                // write.
                e.close();
                if (convert) {
                    ZcDbObjectId pid = toPolyline(id);
                    if (!pid.isNull())
                        usable.push_back(pid);
                }
            }
    }
    if (usable.empty()) {
        ui.print(L"\nNo polyline was selected.");
        return;
    }
    for (;;) {
        std::wstring kw;
        rc = askKeyword(L"\nEnter an option [Close/Open/Join/Reverse]: ",
                        L"Close Open Join Reverse", kw);
        if (rc == RTCAN)
            printCancel();
        // Enter, like a cancel, ends the option loop. Options already carried out are not taken
        // back here.
        if (rc != RTNORM)
            return;
        if (kw == L"Close" || kw == L"Open") {
            for (const ZcDbObjectId& id : usable) {
                Opened<ZcDbPolyline> pl(id, ZcDb::kForWrite);
                if (pl)
                    pl->setClosed(kw == L"Close");
            }
        } else if (kw == L"Reverse") {
            for (const ZcDbObjectId& id : usable) {
                Opened<ZcDbPolyline> pl(id, ZcDb::kForWrite);
                if (pl)
                    pl->reverseCurve();
            }
        } else if (kw == L"Join") {
            double fuzz = 0.0;
            // With Multiple the chosen set is joined within itself, using a gap the user may
            // enter. With a single pick the other pieces are asked for now, and lines and arcs
            // among them are converted without a question.
            if (multiple) {
                int r =
                    askDist(hostFormat(L"\nEnter fuzz distance <%s>: ", formatLinear(0.0)).c_str(),
                            fuzz, nullptr, RSG_NONEG);
                if (r == RTCAN) {
                    printCancel();
                    return;
                }
                if (r != RTNORM)
                    fuzz = 0.0;
            } else {
                std::vector<ZcDbObjectId> more;
                if (!selectObjects(more))
                    continue;
                for (const ZcDbObjectId& id : more) {
                    // An object already in the list must not enter twice: joinPolylines tells its
                    // pairs apart by position, not by id, and could join a polyline to itself.
                    if (std::find(usable.begin(), usable.end(), id) != usable.end())
                        continue;
                    Opened<ZcDbEntity> e(id, ZcDb::kForRead);
                    bool poly = e && ZcDbPolyline::cast(e.get());
                    bool convert = e && (ZcDbLine::cast(e.get()) || ZcDbArc::cast(e.get()));
                    e.close();
                    if (poly)
                        usable.push_back(id);
                    else if (convert) {
                        ZcDbObjectId pid = toPolyline(id);
                        if (!pid.isNull())
                            usable.push_back(pid);
                    }
                }
            }
            // Points that meet are the same point up to rounding.
            int added = joinPolylines(usable, std::max(fuzz, 1e-9));
            ui.print(hostFormat(L"\n%d segments added to polyline", added));
        }
    }
}

// ---------------------------------------------------------------------------
namespace {

// The copied objects live in a drawing of their own, so they outlast changes to the drawing they
// came from. A null db means that nothing has been copied yet.
struct Clipboard {
    std::unique_ptr<ZcDbDatabase> db;
    ZcGePoint3d base;
};

Clipboard& clipboard()
{
    // One instance for the whole program, created on first use, so what was copied in one drawing
    // can be pasted into another.
    static Clipboard c;
    return c;
}

} // namespace

void cmdCopyBase()
{
    ZcGePoint3d base;
    if (askPoint(L"\nSpecify base point: ", base, nullptr, RSG_NONULL) != RTNORM) {
        printCancel();
        return;
    }
    std::vector<ZcDbObjectId> ids;
    if (!selectObjects(ids))
        return;
    ZcDbDatabase* out = nullptr;
    // wblock creates a new drawing and hands it back through out. The clipboard is replaced only
    // after this test, so a failed copy leaves its former content in place.
    if (curDb()->wblock(out, toArray(ids), base) != Zcad::eOk || !out) {
        app().ui().print(L"\nThe objects could not be copied.");
        return;
    }
    // Takes ownership of the new drawing and deletes the one held before.
    clipboard().db.reset(out);
    clipboard().base = base;
}

void cmdPasteClip()
{
    Clipboard& c = clipboard();
    if (!c.db) {
        app().ui().print(L"\nThe clipboard is empty.");
        return;
    }
    ZcGePoint3d at;
    if (askPoint(L"\nSpecify insertion point: ", at, nullptr, RSG_NONULL) != RTNORM) {
        printCancel();
        return;
    }
    // The source drawing is only read, so the same content can be pasted any number of times.
    std::vector<ZcDbObjectId> src = modelSpaceIds(c.db.get());
    ZcDbObjectIdArray copies;
    if (const Zcad::ErrorStatus es =
            curDb()->copyEntitiesFrom(toArray(src), curDb()->modelSpaceId(), &copies);
        es != Zcad::eOk) {
        // Running out of memory is passed on as an exception instead of being reported as an
        // ordinary failed paste.
        if (es == Zcad::eOutOfMemory)
            throw std::bad_alloc();
        app().ui().print(L"\nThe clipboard could not be pasted.");
        // What was copied up to there goes too: a paste is whole or none.
        throw CommandTakenBack();
    }
    // The copies arrive at the coordinates they have in the clipboard drawing, so they are shifted
    // by the distance from its insertion base to the chosen point. With a base of (10,5) and a
    // point of (25,5) the shift is (15,0).
    const ZcGeVector3d offset = at - c.db->insbase();
    ZcGeMatrix3d move = ZcGeMatrix3d::translation(offset);
    // An entity of a type the host keeps as read without knowing where its
    // groups place it cannot be moved: told, not left at the base unseen.
    int stayed = 0;
    for (const ZcDbObjectId& id : copies) {
        Opened<ZcDbEntity> e(id, ZcDb::kForWrite);
        // An object that cannot be moved counts only when there was a distance to cover. With a
        // zero offset it already lies where it belongs.
        if (e && e->transformBy(move) == Zcad::eNotApplicable && !offset.isZeroLength())
            ++stayed;
    }
    if (stayed > 0)
        app().ui().print(hostFormat(L"\n%d pasted objects of types the host does not interpret "
                                    L"stay at the clipboard's place.",
                                    stayed));
}

} // namespace host
