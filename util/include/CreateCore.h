// CreateCore.h - the one making of a line, a polyline and a text that the
// creators of the utility library and of the drafting library both call.
//
// The two families keep conventions of their own that stored drawings and
// callers rely on (where a missing layer, height or style comes from, the
// tag's order, what a refusal returns); each passes them here as rules, so
// that the geometry, the checks and the common ending live in one place.
#ifndef UTIL_CREATECORE_H
#define UTIL_CREATECORE_H

#include <cmath>
#include <memory>
#include <vector>

#include "QVTypes.h"
#include "SourceTag.h"
#include "ZWQVUtil_export.h"
#include "ZcDbEntities.h"

namespace qv::make {

// Three coordinates that are all numbers.
[[nodiscard]] inline bool finite3(const double* p)
{
    return p && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

[[nodiscard]] inline ZcGePoint3d point3(const double* p)
{
    return ZcGePoint3d(p[0], p[1], p[2]);
}

// A colour index an entity may carry: 0 (by block) to 256 (by layer).
[[nodiscard]] inline bool validColour(int colour)
{
    return colour >= 0 && colour <= 256;
}

// How the new entity comes to its layer.
enum class LayerRule {
    // A null or empty layer is the drawing's current one; a missing layer is
    // made with colour 7, and one that cannot be made refuses the entity.
    required,
    // A null layer leaves the entity on the layer the host gives it; a
    // missing layer is made with colour 7, and one that cannot be made
    // leaves the entity where it was.
    wished,
};

// Where the new entity goes and the tag it carries.
struct Ending {
    const wchar_t* layer = nullptr;
    LayerRule rule = LayerRule::required;
    const wchar_t* app = nullptr; // null or empty: QUARVELO
    int source = 0;
    const wchar_t* id = nullptr;
    const wchar_t* point = nullptr;
    qv::tag::Order order = qv::tag::Order::pointThenId;
    const wchar_t* block = nullptr; // null: model space
    ZcDbDatabase* db = nullptr;     // required
    ZcDbObjectId* newId = nullptr;
};

// The style record named in db; null when db has none of that name.
[[nodiscard]] ZWQVUTIL_EXPORT ZcDbObjectId textStyleNamed(ZcDbDatabase* db, const wchar_t* name);

// Puts the free entity on its layer, tags it and appends it; the entity is
// the drawing's afterwards or deleted. 0 (and newId), Zcad::eOutOfMemory when the tag cannot
// be allocated, RTERROR otherwise.
[[nodiscard]] ZWQVUTIL_EXPORT int finish(std::unique_ptr<ZcDbEntity> ent, const Ending& end);

// A line between two points at least 1e-8 apart. 0, Zcad::eOutOfMemory when it cannot be
// allocated, RTERROR for unusable points or a refusal of the ending.
[[nodiscard]] ZWQVUTIL_EXPORT int line(const double p1[3], const double p2[3], const Ending& end);

// What a polyline takes beyond its vertices.
struct PolylineShape {
    // Per-vertex widths, or null for the host's default.
    const double* startWidths = nullptr;
    const double* endWidths = nullptr;
    // Whether a first z of 0 is still written as the elevation (a -0 then
    // stays -0).
    bool zeroElevationWritten = true;
};

// The vertices of n points (x, y, z), each with its bulge (null: all 0);
// none for a null array.
[[nodiscard]] ZWQVUTIL_EXPORT std::vector<TPolyVertex> verticesOf(int n, const ads_point* pts,
                                                                  const double* bulges = nullptr);

// A lightweight polyline of at least two vertices, at the first vertex's z.
// 0, Zcad::eOutOfMemory when it cannot be allocated, RTERROR for unusable vertices or widths
// or a refusal of the ending.
[[nodiscard]] ZWQVUTIL_EXPORT int polyline(const std::vector<TPolyVertex>& vertices, bool closed,
                                           const PolylineShape& shape, const Ending& end);

// A single-line text as the caller gives it; style already looked up.
struct TextShape {
    const double* pt = nullptr;
    const wchar_t* text = nullptr;
    double height = 0.0; // 0: TextRules::heightOfZero
    double rotation = 0.0;
    int hMode = 0;
    int vMode = 0;
    ZcDbObjectId style;
    int colour = 256;
};

// The conventions a family of creators keeps for its texts.
struct TextRules {
    // The height a height of 0 stands for.
    double heightOfZero = 0.0;
    // A height that comes out 0 or less refuses the text.
    bool positiveHeight = false;
    // Fit (5) on the baseline (0) refuses the text.
    bool fitOnBaseRefused = false;
    // Aligned and fit texts stand on the baseline whatever the vertical
    // mode says.
    bool twoPointOnBase = true;
    // The result when the text cannot be allocated.
    int noMemory = Zcad::eOutOfMemory;
};

// The checked, allocated text with its colour, before any mode is set.
// 0, rules.noMemory, or RTERROR for a missing point, text or style, an empty
// text, a height or rotation that is no number, a negative height or an
// unusable colour.
[[nodiscard]] ZWQVUTIL_EXPORT int newText(const TextShape& shape, const TextRules& rules,
                                          std::unique_ptr<ZcDbText>& out);

// A text anchored by its modes at the point: left on the baseline by its
// position, aligned and fit on the baseline from the point at the text's
// natural width, every other mode by its alignment point. The results of
// newText, RTERROR for unknown modes, or those of the ending.
[[nodiscard]] ZWQVUTIL_EXPORT int text(const TextShape& shape, const TextRules& rules,
                                       const Ending& end);

} // namespace qv::make

#endif // UTIL_CREATECORE_H
