// CreateCore.cpp - the line, polyline and text making both families of
// creators share, and their common ending.
#include "CreateCore.h"

#include <new>

#include "SiteUtil.h"
#include "UtilPrivate.h"

namespace qv::make {

// Owns the entity from the start, so each early return deletes it. Only appendTagged, which
// receives it by move, can bring it into the drawing.
int finish(std::unique_ptr<ZcDbEntity> ent, const Ending& end)
{
    if (!ent || !end.db)
        return RTERROR;
    // Under the required rule an entity that can't be put on its layer is refused, and a null
    // layer means the current one. Under the other rule a null layer leaves the entity's layer
    // untouched.
    if (end.rule == LayerRule::required) {
        if (qv::detail::placeOnLayer(ent.get(), end.layer, end.db) != Zcad::eOk)
            return RTERROR;
    } else if (end.layer) {
        ZcDbObjectId layerId;
        // Here a layer that can't be created or set doesn't stop the append; the entity then keeps
        // the layer it has.
        if (SiteUtil::createLayer(end.layer, 7, layerId, nullptr, end.db) == 0)
            (void)ent->setLayer(layerId);
    }
    return qv::tag::appendTagged(std::move(ent), end.app, end.source, end.id, end.point, end.order,
                                 end.block, end.db, end.newId);
}

int line(const double p1[3], const double p2[3], const Ending& end)
{
    // The finite test has to come before the distance: a distance of NaN compares false with 1e-8
    // and would pass as long enough. Lines shorter than 1e-8, such as two equal points, are
    // refused.
    if (!finite3(p1) || !finite3(p2) || point3(p1).distanceTo(point3(p2)) < 1e-8)
        return RTERROR;
    std::unique_ptr<ZcDbLine> made(new (std::nothrow) ZcDbLine(point3(p1), point3(p2)));
    if (!made)
        return Zcad::eOutOfMemory;
    return finish(std::move(made), end);
}

// pts, and bulges if given, must hold n entries. Null points or n below 1 give an empty vector,
// which polyline refuses by its size test; without bulges every segment is straight.
std::vector<TPolyVertex> verticesOf(int n, const ads_point* pts, const double* bulges)
{
    std::vector<TPolyVertex> vertices;
    if (!pts || n < 1)
        return vertices;
    vertices.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        vertices.emplace_back(pts[i][0], pts[i][1], pts[i][2], bulges ? bulges[i] : 0.0);
    return vertices;
}

// The entity has a single elevation, taken from the first vertex; the z of the others must be
// finite but is otherwise dropped. The width arrays, where given, need one entry per vertex.
int polyline(const std::vector<TPolyVertex>& vertices, bool closed, const PolylineShape& shape,
             const Ending& end)
{
    if (vertices.size() < 2)
        return RTERROR;
    const double* starts = shape.startWidths;
    const double* ends = shape.endWidths;
    // All input is tested before the entity is built, widths included where they are given.
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const TPolyVertex& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) ||
            !std::isfinite(v.bulge) || (starts && !std::isfinite(starts[i])) ||
            (ends && !std::isfinite(ends[i])))
            return RTERROR;
    }
    std::unique_ptr<ZcDbPolyline> pl(new (std::nothrow)
                                         ZcDbPolyline(static_cast<unsigned>(vertices.size())));
    if (!pl)
        return Zcad::eOutOfMemory;
    // A refused vertex ends the whole creation, and the unique_ptr deletes the half-built
    // polyline.
    for (unsigned i = 0; i < vertices.size(); ++i) {
        // -1 is the host's default width.
        if (pl->addVertexAt(i, ZcGePoint2d(vertices[i].x, vertices[i].y), vertices[i].bulge,
                            starts ? starts[i] : -1.0, ends ? ends[i] : -1.0) != Zcad::eOk)
            return RTERROR;
    }
    // First z 12.5 gives elevation 12.5, whatever follows. First z 0 leaves the elevation unset
    // unless the shape asks for a zero to be written.
    if (shape.zeroElevationWritten || vertices.front().z != 0.0)
        pl->setElevation(vertices.front().z);
    pl->setClosed(closed);
    return finish(std::move(pl), end);
}

// Builds the text only: no alignment, layer, tag or append. out is emptied first, so it is null
// after any failure.
int newText(const TextShape& shape, const TextRules& rules, std::unique_ptr<ZcDbText>& out)
{
    out.reset();
    if (!finite3(shape.pt) || !shape.text || !*shape.text || !std::isfinite(shape.height) ||
        shape.height < 0.0 || !std::isfinite(shape.rotation) || !validColour(shape.colour) ||
        shape.style.isNull())
        return RTERROR;
    // With heightOfZero 2.5, a height of 0 becomes 2.5 while 3 stays 3. The rule below tests the
    // replaced value, and its negated form also refuses NaN.
    const double height = shape.height == 0.0 ? rules.heightOfZero : shape.height;
    if (rules.positiveHeight && !(height > 0.0))
        return RTERROR;
    out.reset(new (std::nothrow)
                  ZcDbText(point3(shape.pt), shape.text, shape.style, height, shape.rotation));
    // The code for failed allocation comes from the rules, as the families of creators report it
    // differently.
    if (!out)
        return rules.noMemory;
    out->setColorIndex(static_cast<std::uint16_t>(shape.colour));
    return 0;
}

int text(const TextShape& shape, const TextRules& rules, const Ending& end)
{
    const int hMode = shape.hMode, vMode = shape.vMode;
    // The ranges are tested before the modes are cast to the host's enums below. Fit text on the
    // baseline is refused only where the rules say so.
    if (hMode < 0 || hMode > 5 || vMode < 0 || vMode > 3 ||
        (rules.fitOnBaseRefused && hMode == ZcDb::kTextFit && vMode == ZcDb::kTextBase))
        return RTERROR;
    std::unique_ptr<ZcDbText> t;
    if (const int r = newText(shape, rules, t); r != 0)
        return r;
    // Aligned and fit texts stand on the baseline between two points; the
    // second one keeps the text's natural width rather than squeezing the
    // text to nothing at the first.
    const bool twoPoint = hMode == ZcDb::kTextAlign || hMode == ZcDb::kTextFit;
    t->setHorizontalMode(static_cast<ZcDb::TextHorzMode>(hMode));
    t->setVerticalMode(twoPoint && rules.twoPointOnBase ? ZcDb::kTextBase
                                                        : static_cast<ZcDb::TextVertMode>(vMode));
    const double* pt = shape.pt;
    if (twoPoint) {
        // Measured with the entity's height, not shape.height, which may be the 0 that newText
        // replaced. With w 10 at (100, 50), the second point is (110, 50) for rotation 0 and (100,
        // 60) for a quarter turn.
        const double w = host::textWidth(shape.text, t->height(), t->widthFactor());
        t->setPosition(point3(pt));
        t->setAlignmentPoint(ZcGePoint3d(pt[0] + w * std::cos(shape.rotation),
                                         pt[1] + w * std::sin(shape.rotation), pt[2]));
    } else if (hMode != ZcDb::kTextLeft || vMode != ZcDb::kTextBase) {
        // Any mode but left on the baseline is placed by its alignment point; left baseline text
        // already stands at the position given to its constructor.
        t->setAlignmentPoint(point3(pt));
    }
    return finish(std::move(t), end);
}

} // namespace qv::make
