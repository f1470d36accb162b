// Selection.cpp - selection by geometry and filters, the "Select objects:"
// prompt, entity picks and the selection-set functions.
#include "host/Selection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <unordered_set>

#include "HostFormat.h"
#include "ZcDbObjects.h"
#include "host/DbUtil.h"
#include "SelectionGeometry.h"
#include "SpatialIndex.h"

namespace host {

namespace {

SelectionIndexMode gIndexMode = SelectionIndexMode::Auto;

bool useIndex()
{
    switch (gIndexMode) {
    case SelectionIndexMode::Always:
        return true;
    case SelectionIndexMode::Never:
        return false;
    default:
        return dbObserversSupported();
    }
}

// Layers that are off or frozen, by layer id, looked up once per selection.
class LayerStates {
public:
    bool hidden(const ZcDbEntity& e)
    {
        ObjectSlot* slot = e.layerId().slot();
        auto it = mHidden.find(slot);
        if (it != mHidden.end())
            return it->second;
        Opened<ZcDbLayerTableRecord> layer(e.layerId(), ZcDb::kForRead);
        bool h = layer && (layer->isOff() || layer->isFrozen());
        mHidden.emplace(slot, h);
        return h;
    }

private:
    std::map<ObjectSlot*, bool> mHidden;
};

Box2 queryBox(const SelectQuery& q)
{
    if (q.kind == SelectQuery::Kind::Window || q.kind == SelectQuery::Kind::Crossing)
        return q.box;
    Box2 b;
    for (const ZcGePoint2d& p : q.points)
        b.add(p.x, p.y);
    return b;
}

bool passes(const SelectQuery& q, const Shape& s)
{
    switch (q.kind) {
    case SelectQuery::Kind::All:
        return true;
    case SelectQuery::Kind::Window:
        return shapeInsideWindow(s, q.box);
    case SelectQuery::Kind::Crossing:
        return shapeCrossesWindow(s, q.box);
    case SelectQuery::Kind::WindowPolygon:
        return shapeInsidePolygon(s, q.points);
    case SelectQuery::Kind::CrossingPolygon:
        return shapeCrossesPolygon(s, q.points);
    case SelectQuery::Kind::Fence:
        return shapeCrossesFence(s, q.points);
    }
    return false;
}

std::vector<ZcDbObjectId> candidates(Editor& ed, const Box2* area)
{
    DocumentState* doc = ed.doc();
    if (!doc || !doc->db)
        return {};
    if (area && useIndex()) {
        if (!doc->index)
            doc->index = std::make_unique<SpatialIndex>(doc->db.get());
        std::vector<ZcDbObjectId> out;
        doc->index->query(*area, out);
        return out;
    }
    return modelSpaceIds(doc->db.get());
}

} // namespace

void setSelectionIndexMode(SelectionIndexMode mode)
{
    gIndexMode = mode;
}

std::vector<ZcDbObjectId> selectEntities(Editor& ed, const SelectQuery& q, const Filter* filter)
{
    std::vector<ZcDbObjectId> out;
    bool geometric = q.kind != SelectQuery::Kind::All;
    Box2 area = queryBox(q);
    if (geometric && area.empty())
        return out;
    LayerStates layers;
    for (const ZcDbObjectId& id : candidates(ed, geometric ? &area : nullptr)) {
        Opened<ZcDbEntity> e(id, ZcDb::kForRead);
        if (!e)
            continue;
        if (geometric && (e->visibility() == ZcDb::kInvisible || layers.hidden(*e)))
            continue;
        if (filter && !filter->matches(*e))
            continue;
        if (geometric) {
            Shape s;
            if (!shapeOf(*e, s) || !passes(q, s))
                continue;
        }
        out.push_back(id);
    }
    return out;
}

namespace {

// The place of each entity in model space's draw order, as a key that
// rises from the first drawn to the last: its sort handle in the
// draw-order table, else its own handle (entities are drawn in the order
// they were made unless the table moves them). Only the table's pairs are
// read, once, not the whole draw order.
std::vector<std::uint64_t> drawKeys(ZcDbDatabase* db, const std::vector<ZcDbObjectId>& ids)
{
    std::vector<std::uint64_t> keys;
    keys.reserve(ids.size());
    for (const ZcDbObjectId& id : ids)
        keys.push_back(id.handle().value());
    Opened<ZcDbBlockTableRecord> ms(db->modelSpaceId(), ZcDb::kForRead);
    ZcDbSortentsTable* raw = nullptr;
    if (!ms || ms->getSortentsTable(raw, ZcDb::kForRead, false) != Zcad::eOk)
        return keys;
    Opened<ZcDbSortentsTable> table(raw);
    std::vector<bool> paired(ids.size(), false);
    for (const ZcDbSortentsTable::Pair& pair : table->pairs())
        for (std::size_t i = 0; i < ids.size(); ++i)
            // Where an entity is paired twice, the first pair counts.
            if (!paired[i] && pair.entity == ids[i]) {
                keys[i] = pair.sortHandle;
                paired[i] = true;
            }
    return keys;
}

// How near to each other geometry lies that a pick at p, known to knownTo,
// cannot tell apart. Geometry lying in one place far from the origin
// differs by the rounding of its coordinates.
double samePlace(const ZcGePoint2d& p, double knownTo)
{
    return knownTo + 1e-13 * (1.0 + std::fabs(p.x) + std::fabs(p.y));
}

} // namespace

std::vector<ZcDbObjectId> pickEntities(Editor& ed, const ZcGePoint2d& p, const Filter* filter,
                                       const EntityTest* accepts, double knownTo)
{
    // What the user pointed at: of the entities within the aperture, the
    // nearest drawn geometry (outlines, the marks of texts; a 3D face is its
    // edges). The inside of a fill counts only where no outline is within
    // the aperture: the boundary drawn over a slope analysis's hatched cells
    // is taken on its edge, a cell's hatch deep inside it. What lies as near
    // as the point is known (half a unit of its last typed digit) cannot be
    // told apart by it: a point typed to the centimetre beside a line takes
    // the line, as the cell line it runs on does, and draw order puts the
    // one on top first, as a screen would show it. The view bounds only how
    // far the pick reaches: what one pixel of it spans says nothing of what
    // the user meant, and after ZOOM E over a survey with a stray entity at
    // 0,0 a pixel spans hundreds of metres.
    const double r = ed.pickRadius();
    const double same = samePlace(p, knownTo);
    std::vector<ZcDbObjectId> outlines, fills;
    std::vector<double> distances;
    double nearest = std::numeric_limits<double>::infinity();
    LayerStates layers;
    // Entities within a box of reach + same, of which those at reach or
    // nearer are known to be the nearest and all that tie with them.
    const auto look = [&](double reach) {
        const double box = std::min(r, reach + same);
        Box2 area(p.x - box, p.y - box, p.x + box, p.y + box);
        outlines.clear();
        fills.clear();
        distances.clear();
        nearest = std::numeric_limits<double>::infinity();
        for (const ZcDbObjectId& id : candidates(ed, &area)) {
            Opened<ZcDbEntity> e(id, ZcDb::kForRead);
            if (!e || e->visibility() == ZcDb::kInvisible || layers.hidden(*e))
                continue;
            if (filter && !filter->matches(*e))
                continue;
            Shape s;
            if (!shapeOf(*e, s) || !s.box.intersects(area))
                continue;
            const ShapeAtPick at = shapeAtPick(s, p);
            if (at.outline > box && !at.insideFill)
                continue;
            if (accepts && !(*accepts)(*e))
                continue;
            if (at.outline <= box) {
                outlines.push_back(id);
                distances.push_back(at.outline);
                nearest = std::min(nearest, at.outline);
            } else {
                fills.push_back(id);
            }
        }
        return box;
    };
    // The aperture of a view of the whole survey spans all of it: the
    // nearest is looked for in a small box around the pick first, widened
    // until something is drawn there or the box is the aperture (where a
    // fill alone counts), so that a pick on geometry reads only what lies
    // around it. Without the spatial index every box reads the whole
    // drawing: the aperture is read once.
    double reach = useIndex() ? std::min(r, std::max(4.0 * same, r / 1024.0)) : r;
    while (look(reach) < r && nearest > reach)
        reach *= 16.0;
    std::vector<ZcDbObjectId> tied;
    for (std::size_t i = 0; i < outlines.size(); ++i)
        if (distances[i] <= nearest + same)
            tied.push_back(outlines[i]);
    if (outlines.empty())
        tied = std::move(fills);
    if (tied.size() < 2)
        return tied;
    const std::vector<std::uint64_t> keys = drawKeys(ed.doc()->db.get(), tied);
    std::vector<std::size_t> order(tied.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] > keys[b]; });
    std::vector<ZcDbObjectId> topFirst;
    topFirst.reserve(tied.size());
    for (std::size_t i : order)
        topFirst.push_back(tied[i]);
    return topFirst;
}

ZcDbObjectId pickEntity(Editor& ed, const ZcGePoint2d& p, const Filter* filter, double knownTo)
{
    const std::vector<ZcDbObjectId> found = pickEntities(ed, p, filter, nullptr, knownTo);
    return found.empty() ? ZcDbObjectId() : found.front();
}

ZcGePoint3d pointOnEntity(const ZcDbObjectId& id)
{
    Opened<ZcDbEntity> e(id, ZcDb::kForRead);
    Shape s;
    if (!e || !shapeOf(*e, s))
        return {};
    const Prim& pr = s.prims.front();
    return ZcGePoint3d(pr.a.x, pr.a.y, 0.0);
}

namespace {

// Removes the ids from the set in one pass over it (one at a time would be
// quadratic when a window takes back thousands).
int removeFrom(SelectionSet& from, const std::vector<ZcDbObjectId>& ids)
{
    std::unordered_set<const ObjectSlot*> drop;
    for (const ZcDbObjectId& id : ids)
        if (from.contains(id))
            drop.insert(id.slot());
    if (drop.empty())
        return 0;
    std::vector<ZcDbObjectId> kept;
    kept.reserve(from.size() - drop.size());
    for (const ZcDbObjectId& id : from.ids())
        if (!drop.count(id.slot()))
            kept.push_back(id);
    from = SelectionSet(std::move(kept));
    return int(drop.size());
}

// Points of a polygon or fence until Enter; false when cancelled.
bool askPolyline(const wchar_t* first, std::vector<ZcGePoint2d>& pts)
{
    ZcGePoint3d p;
    if (askPoint(first, p) != RTNORM)
        return false;
    pts.push_back(p.convert2d());
    for (;;) {
        std::wstring kw;
        ZcGePoint3d base(pts.back().x, pts.back().y, 0);
        int rc = askPoint(L"\nSpecify endpoint of line or [Undo]: ", p, &base, 0, L"Undo", &kw);
        if (rc == RTNORM)
            pts.push_back(p.convert2d());
        else if (rc == RTKWORD) {
            if (pts.size() > 1)
                pts.pop_back();
        } else if (rc == RTNONE)
            return true;
        else
            return false;
    }
}

} // namespace

int selectObjectsPrompt(Editor& ed, bool single, const Filter* filter,
                        std::vector<ZcDbObjectId>& out)
{
    out.clear();
    DocumentState* doc = ed.doc();
    if (!doc)
        return RTERROR;
    SelectionSet chosen;
    bool removing = false;
    bool first = true;
    std::vector<std::vector<ZcDbObjectId>> history; // what each choice added, for Undo
    for (;;) {
        Reply r = ed.ask(removing ? L"\nRemove objects: " : L"\nSelect objects: ");
        if (r.kind == Reply::Kind::Cancel) {
            out.clear();
            return RTCAN;
        }
        std::vector<ZcDbObjectId> found;
        bool chose = true;
        if (r.kind == Reply::Kind::Token) {
            const Token& t = r.token;
            if (t.kind == Token::Kind::Set) {
                if (SelectionSet* set = ed.selectionSet(t.name))
                    for (const ZcDbObjectId& id : set->ids()) {
                        Opened<ZcDbEntity> e(id, ZcDb::kForRead);
                        if (e && (!filter || filter->matches(*e)))
                            found.push_back(id);
                    }
            } else if (t.kind == Token::Kind::Name) {
                ZcDbObjectId id;
                if (zcdbGetObjectId(id, t.name) == Zcad::eOk && !id.isErased()) {
                    Opened<ZcDbEntity> e(id, ZcDb::kForRead);
                    if (e && (!filter || filter->matches(*e)))
                        found.push_back(id);
                }
            } else if (t.kind == Token::Kind::Point) {
                // A point handed over by code is exact.
                ZcDbObjectId id = pickEntity(ed, t.point.convert2d(), filter, 0.0);
                if (!id.isNull())
                    found.push_back(id);
            } else {
                chose = false;
            }
        } else {
            std::wstring t = upperCase(trimmed(r.text));
            if (!t.empty() && t[0] == L'_')
                t.erase(0, 1);
            if (t.empty())
                break;
            if (t == L"W" || t == L"WINDOW" || t == L"C" || t == L"CROSSING" || t == L"BOX") {
                ZcGePoint3d a, b;
                if (askPoint(L"\nSpecify first corner: ", a) != RTNORM) {
                    out.clear();
                    return RTCAN;
                }
                if (askPoint(L"\nSpecify opposite corner: ", b, &a) != RTNORM) {
                    out.clear();
                    return RTCAN;
                }
                SelectQuery q;
                q.kind = (t[0] == L'W' || (t == L"BOX" && b.x >= a.x))
                             ? SelectQuery::Kind::Window
                             : SelectQuery::Kind::Crossing;
                q.box = Box2(a.x, a.y, b.x, b.y);
                found = selectEntities(ed, q, filter);
            } else if (t == L"WP" || t == L"CP" || t == L"F" || t == L"FENCE") {
                SelectQuery q;
                q.kind = t == L"WP"   ? SelectQuery::Kind::WindowPolygon
                         : t == L"CP" ? SelectQuery::Kind::CrossingPolygon
                                      : SelectQuery::Kind::Fence;
                if (!askPolyline(q.kind == SelectQuery::Kind::Fence
                                     ? L"\nSpecify first fence point: "
                                     : L"\nFirst polygon point: ",
                                 q.points)) {
                    out.clear();
                    return RTCAN;
                }
                found = selectEntities(ed, q, filter);
            } else if (t == L"ALL") {
                SelectQuery q;
                found = selectEntities(ed, q, filter);
            } else if (t == L"L" || t == L"LAST") {
                ads_name last;
                ZcDbObjectId id;
                if (zcdbEntLast(last) == RTNORM && zcdbGetObjectId(id, last) == Zcad::eOk) {
                    Opened<ZcDbEntity> e(id, ZcDb::kForRead);
                    if (e && (!filter || filter->matches(*e)))
                        found.push_back(id);
                }
            } else if (t == L"P" || t == L"PREVIOUS") {
                for (const ZcDbObjectId& id : doc->previousSelection) {
                    Opened<ZcDbEntity> e(id, ZcDb::kForRead);
                    if (e && (!filter || filter->matches(*e)))
                        found.push_back(id);
                }
            } else if (t == L"R" || t == L"REMOVE") {
                removing = true;
                continue;
            } else if (t == L"A" || t == L"ADD") {
                removing = false;
                continue;
            } else if (t == L"U" || t == L"UNDO") {
                if (!history.empty()) {
                    removeFrom(chosen, history.back());
                    history.pop_back();
                }
                continue;
            } else if (double knownTo = 0.0; std::optional<ZcGePoint3d> p =
                                                 parsePoint(r.text, doc->lastPoint, &knownTo)) {
                ZcDbObjectId id = pickEntity(ed, p->convert2d(), filter, knownTo);
                if (!id.isNull())
                    found.push_back(id);
            } else {
                chose = false;
            }
        }
        if (!chose) {
            ed.refuseAnswer(
                L"\n*Invalid selection*\nExpects a point or "
                L"Window/Crossing/BOX/ALL/Fence/WPolygon/CPolygon/Last/Previous/Add/Remove/Undo");
            continue;
        }
        if (removing) {
            int removed = removeFrom(chosen, found);
            ed.ui().print(hostFormat(L"\n%d found, %d removed, %d total", (int)found.size(),
                                     removed, (int)chosen.size()));
        } else {
            std::vector<ZcDbObjectId> step;
            for (const ZcDbObjectId& id : found)
                if (chosen.add(id))
                    step.push_back(id);
            history.push_back(std::move(step));
            if (first)
                ed.ui().print(hostFormat(L"\n%d found", (int)found.size()));
            else
                ed.ui().print(
                    hostFormat(L"\n%d found, %d total", (int)found.size(), (int)chosen.size()));
            first = false;
        }
        if (single && chosen.size() > 0)
            break;
    }
    out = chosen.ids();
    return out.empty() ? RTERROR : RTNORM;
}

} // namespace host

// ---------------------------------------------------------------------------
using namespace host;

namespace {

// Points of a resbuf chain (RTPOINT / RT3DPOINT nodes).
bool chainPoints(const void* p, std::vector<ZcGePoint2d>& out)
{
    for (const resbuf* rb = static_cast<const resbuf*>(p); rb; rb = rb->rbnext) {
        if (rb->restype != RTPOINT && rb->restype != RT3DPOINT)
            return false;
        out.emplace_back(rb->resval.rpoint[0], rb->resval.rpoint[1]);
    }
    return !out.empty();
}

int finishSelection(Editor& ed, const std::vector<ZcDbObjectId>& ids, ads_name ss)
{
    if (ids.empty())
        return RTERROR;
    ed.newSelectionSet(ids, ss);
    if (DocumentState* doc = ed.doc())
        doc->previousSelection = ids;
    return RTNORM;
}

} // namespace

int zcedSSGet(const wchar_t* mode, const void* pt1, const void* pt2, const resbuf* filterList,
              ads_name ss)
{
    Editor* ed = currentEditor();
    if (!ed || !ss || !ed->doc())
        return RTERROR;
    ed->takeInitGet();
    std::optional<Filter> filter;
    if (filterList) {
        std::wstring error;
        filter = Filter::parse(filterList, error);
        if (!filter)
            return RTREJ;
    }
    const Filter* f = filter && !filter->empty() ? &*filter : nullptr;
    std::wstring m = upperCase(trimmed(mode ? mode : L""));
    while (!m.empty() && m[0] == L'_')
        m.erase(0, 1);

    std::vector<ZcDbObjectId> ids;
    if (m.empty() || m == L":S") {
        int rc = selectObjectsPrompt(*ed, m == L":S", f, ids);
        if (rc != RTNORM)
            return rc;
    } else if (m == L"X" || m == L"A") {
        SelectQuery q;
        ids = selectEntities(*ed, q, f);
    } else if (m == L"W" || m == L"C") {
        if (!pt1 || !pt2)
            return RTERROR;
        const double* a = static_cast<const double*>(pt1);
        const double* b = static_cast<const double*>(pt2);
        SelectQuery q;
        q.kind = m == L"W" ? SelectQuery::Kind::Window : SelectQuery::Kind::Crossing;
        q.box = Box2(a[0], a[1], b[0], b[1]);
        ids = selectEntities(*ed, q, f);
    } else if (m == L"WP" || m == L"CP" || m == L"F") {
        SelectQuery q;
        q.kind = m == L"WP"   ? SelectQuery::Kind::WindowPolygon
                 : m == L"CP" ? SelectQuery::Kind::CrossingPolygon
                              : SelectQuery::Kind::Fence;
        if (!chainPoints(pt1, q.points))
            return RTERROR;
        ids = selectEntities(*ed, q, f);
    } else if (m == L"L") {
        ads_name last;
        ZcDbObjectId id;
        if (zcdbEntLast(last) == RTNORM && zcdbGetObjectId(id, last) == Zcad::eOk) {
            Opened<ZcDbEntity> e(id, ZcDb::kForRead);
            if (e && (!f || f->matches(*e)))
                ids.push_back(id);
        }
    } else if (m == L"P") {
        for (const ZcDbObjectId& id : ed->doc()->previousSelection) {
            Opened<ZcDbEntity> e(id, ZcDb::kForRead);
            if (e && (!f || f->matches(*e)))
                ids.push_back(id);
        }
    } else if (m == L".") {
        if (!pt1)
            return RTERROR;
        const double* a = static_cast<const double*>(pt1);
        ZcDbObjectId id = pickEntity(*ed, ZcGePoint2d(a[0], a[1]), f, 0.0);
        if (!id.isNull())
            ids.push_back(id);
    } else if (m == L"I") {
        // No objects are ever preselected in the host.
        return RTERROR;
    } else {
        return RTERROR;
    }
    return finishSelection(*ed, ids, ss);
}

int zcedSSFree(const ads_name ss)
{
    Editor* ed = currentEditor();
    return ed && ed->freeSelectionSet(ss) ? RTNORM : RTERROR;
}

int zcedSSLength(const ads_name ss, std::int32_t* length)
{
    Editor* ed = currentEditor();
    SelectionSet* set = ed ? ed->selectionSet(ss) : nullptr;
    if (!set || !length)
        return RTERROR;
    *length = std::int32_t(set->size());
    return RTNORM;
}

int zcedSSLength(const ads_name ss, long* length)
{
    std::int32_t n = 0;
    int rc = zcedSSLength(ss, &n);
    if (rc == RTNORM && length)
        *length = n;
    return rc;
}

int zcedSSName(const ads_name ss, long index, ads_name entity)
{
    Editor* ed = currentEditor();
    SelectionSet* set = ed ? ed->selectionSet(ss) : nullptr;
    if (!set || !entity || index < 0 || std::size_t(index) >= set->size())
        return RTERROR;
    return zcdbGetZdsName(entity, set->ids()[std::size_t(index)]) == Zcad::eOk ? RTNORM : RTERROR;
}

int zcedSSAdd(const ads_name entity, const ads_name ss, ads_name result)
{
    Editor* ed = currentEditor();
    if (!ed || !result)
        return RTERROR;
    ZcDbObjectId id;
    if (entity && zcdbGetObjectId(id, entity) != Zcad::eOk)
        return RTERROR;
    if (!ss) {
        std::vector<ZcDbObjectId> ids;
        if (entity)
            ids.push_back(id);
        ed->newSelectionSet(ids, result);
        return RTNORM;
    }
    SelectionSet* set = ed->selectionSet(ss);
    if (!set)
        return RTERROR;
    if (entity)
        set->add(id);
    ads_name_set(ss, result);
    return RTNORM;
}

int zcedSSDel(const ads_name entity, const ads_name ss)
{
    Editor* ed = currentEditor();
    SelectionSet* set = ed ? ed->selectionSet(ss) : nullptr;
    ZcDbObjectId id;
    if (!set || !entity || zcdbGetObjectId(id, entity) != Zcad::eOk)
        return RTERROR;
    return set->remove(id) ? RTNORM : RTERROR;
}

int zcedSSMemb(const ads_name entity, const ads_name ss)
{
    Editor* ed = currentEditor();
    SelectionSet* set = ed ? ed->selectionSet(ss) : nullptr;
    ZcDbObjectId id;
    if (!set || !entity || zcdbGetObjectId(id, entity) != Zcad::eOk)
        return RTERROR;
    return set->contains(id) ? RTNORM : RTERROR;
}

namespace {

// The entity prompt of zcedEntSel and hostEntSelOfKind: RTNORM with the
// entities picked (see pickEntities) and how near to each other geometry
// lies that the pick cannot tell apart (same), or RTREJ when entities of
// other kinds alone lie there.
int askEntity(const wchar_t* prompt, const EntityTest* accepts, std::vector<ZcDbObjectId>& picked,
              ads_point pickedPoint, double* same)
{
    picked.clear();
    Editor* ed = currentEditor();
    if (!ed || !ed->doc())
        return RTERROR;
    InitGet ig = ed->takeInitGet();
    for (;;) {
        Reply r = ed->ask(prompt ? prompt : L"\nSelect object: ");
        if (r.kind == Reply::Kind::Cancel)
            return RTCAN;
        ZcGePoint3d at;
        // A point handed over by code, and an entity named, are exact.
        double knownTo = 0.0;
        bool named = false;
        if (r.kind == Reply::Kind::Token) {
            if (r.token.kind == Token::Kind::Name) {
                ZcDbObjectId id;
                if (zcdbGetObjectId(id, r.token.name) != Zcad::eOk)
                    return RTERROR;
                Opened<ZcDbEntity> e(id, ZcDb::kForRead);
                if (accepts && (!e || !(*accepts)(*e)))
                    return RTREJ;
                at = pointOnEntity(id);
                picked.push_back(id);
                named = true;
            } else if (r.token.kind == Token::Kind::Point) {
                at = r.token.point;
            } else {
                return RTERROR;
            }
        } else {
            std::wstring t = trimmed(r.text);
            if (t.empty())
                return RTNONE;
            if (std::optional<std::wstring> kw = ig.keywords.match(t)) {
                ed->setLastInput(*kw);
                return RTKWORD;
            }
            std::optional<ZcGePoint3d> p = parsePoint(t, ed->doc()->lastPoint, &knownTo);
            if (!p) {
                if (ig.flags & RSG_OTHER) {
                    ed->setLastInput(t);
                    return RTKWORD;
                }
                ed->refuseAnswer(L"\nInvalid point.");
                continue;
            }
            at = *p;
        }
        if (!named) {
            picked = pickEntities(*ed, at.convert2d(), nullptr, accepts, knownTo);
            if (picked.empty())
                return accepts && !pickEntity(*ed, at.convert2d(), nullptr, knownTo).isNull()
                           ? RTREJ
                           : RTERROR;
        }
        if (same)
            *same = samePlace(at.convert2d(), knownTo);
        if (pickedPoint) {
            pickedPoint[0] = at.x;
            pickedPoint[1] = at.y;
            pickedPoint[2] = at.z;
        }
        return RTNORM;
    }
}

} // namespace

int zcedEntSel(const wchar_t* prompt, ads_name entity, ads_point pickedPoint)
{
    if (!entity)
        return RTERROR;
    std::vector<ZcDbObjectId> picked;
    const int rc = askEntity(prompt, nullptr, picked, pickedPoint, nullptr);
    if (rc != RTNORM)
        return rc;
    return zcdbGetZdsName(entity, picked.front()) == Zcad::eOk ? RTNORM : RTERROR;
}

bool hostOutlinesCoincide(const ZcDbObjectId& a, const ZcDbObjectId& b, double within)
{
    Shape sa, sb;
    {
        Opened<ZcDbEntity> e(a, ZcDb::kForRead);
        if (!e || !shapeOf(*e, sa))
            return false;
    }
    Opened<ZcDbEntity> e(b, ZcDb::kForRead);
    return e && shapeOf(*e, sb) && shapesCoincide(sa, sb, within);
}

int hostEntSelOfKind(const wchar_t* prompt, host::FunctionRef<bool(const ZcDbEntity&)> accepts,
                     std::vector<ZcDbObjectId>& picked, ads_point pickedPoint, double* same)
{
    return askEntity(prompt, &accepts, picked, pickedPoint, same);
}
