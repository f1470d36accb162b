// Containment.cpp - where a point lies against the region of a curve, asked
// once (containment) or many times of one curve (PreparedContainment).
//
// Both ask the same questions of the same primitives: the outline, closed
// by its chord when the curve is open, each primitive with its box. A single
// question looks at every primitive; a prepared curve keeps the primitives
// with a centred interval tree of their boxes' y ranges, and a question
// visits only the primitives level with the point. A primitive can only
// hold the point within the tolerance, or cross the horizontal ray from it,
// or have it in its arc's segment, when its box reaches the point's height,
// so the answers are the same.
#include "ZcCurveKernel.h"

#include "CurvePrim.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace host::curve {

using namespace detail;

struct PreparedContainment::Impl {
    struct Box {
        V2 lo, hi;
    };
    // One interval of the tree's lists: a y bound and its primitive.
    struct Bound {
        double y;
        std::uint32_t prim;
    };
    // The primitives whose y range holds centre: byLo[first, first + count)
    // by rising lower bound, byHi[...] by falling upper bound.
    struct Node {
        double center = 0.0;
        std::uint32_t first = 0, count = 0;
        std::int32_t below = -1, above = -1;
    };

    V2 origin;
    double magnitude = 0.0;
    std::vector<Prim> loop;
    std::vector<Box> boxes;
    V2 lo{kInf, kInf}, hi{-kInf, -kInf};
    std::vector<Node> nodes;
    std::vector<Bound> byLo, byHi;
    std::int32_t root = -1;

    // The outline of a valid curve and the boxes.
    explicit Impl(const Curve& c);
    void buildIndex();
    std::int32_t buildNode(std::vector<std::uint32_t>& items);
    // Calls f(i) for every primitive whose y range meets [qa, qb] (and
    // possibly a few more); stops when f returns true, and returns whether
    // it did.
    template <class F> bool visit(std::int32_t n, double qa, double qb, F& f) const;
    // The answer, looking at every primitive or at those the index gives.
    Status answer(const ZcGePoint3d& point, Containment& where, const ZcGeTol& tol,
                  bool indexed) const;
};

PreparedContainment::Impl::Impl(const Curve& c)
{
    Geom g = buildGeom(c, curveOrigin(c), false, false, ZcGeContext::gTol);
    origin = g.origin;
    magnitude = curveMagnitude(c);
    loop = std::move(g.prims);
    if (!g.closed) {
        Prim chord;
        chord.a = loop.back().b;
        chord.b = loop.front().a;
        loop.push_back(chord);
    }
    boxes.reserve(loop.size());
    for (const Prim& p : loop) {
        Box b;
        primBox(p, b.lo, b.hi);
        boxes.push_back(b);
        lo = V2(std::min(lo.x, b.lo.x), std::min(lo.y, b.lo.y));
        hi = V2(std::max(hi.x, b.hi.x), std::max(hi.y, b.hi.y));
    }
}

void PreparedContainment::Impl::buildIndex()
{
    std::vector<std::uint32_t> items(loop.size());
    for (std::uint32_t i = 0; i < items.size(); ++i)
        items[i] = i;
    nodes.reserve(items.size() / 2 + 1);
    byLo.reserve(items.size());
    byHi.reserve(items.size());
    root = buildNode(items);
}

std::int32_t PreparedContainment::Impl::buildNode(std::vector<std::uint32_t>& items)
{
    if (items.empty())
        return -1;
    // The median of the midpoints: each side gets at most half of the
    // primitives, so the tree is about log2(n) deep.
    std::vector<double> mids;
    mids.reserve(items.size());
    for (std::uint32_t i : items)
        mids.push_back(0.5 * (boxes[i].lo.y + boxes[i].hi.y));
    auto mid = mids.begin() + std::ptrdiff_t(mids.size() / 2);
    std::nth_element(mids.begin(), mid, mids.end());
    const double center = *mid;
    std::vector<std::uint32_t> below, above, here;
    for (std::uint32_t i : items) {
        if (boxes[i].hi.y < center)
            below.push_back(i);
        else if (boxes[i].lo.y > center)
            above.push_back(i);
        else
            here.push_back(i);
    }
    items.clear();
    items.shrink_to_fit();
    Node node;
    node.center = center;
    node.first = std::uint32_t(byLo.size());
    node.count = std::uint32_t(here.size());
    std::size_t start = byLo.size();
    for (std::uint32_t i : here) {
        byLo.push_back({boxes[i].lo.y, i});
        byHi.push_back({boxes[i].hi.y, i});
    }
    std::stable_sort(byLo.begin() + std::ptrdiff_t(start), byLo.end(),
                     [](const Bound& a, const Bound& b) { return a.y < b.y; });
    std::stable_sort(byHi.begin() + std::ptrdiff_t(start), byHi.end(),
                     [](const Bound& a, const Bound& b) { return a.y > b.y; });
    std::int32_t index = std::int32_t(nodes.size());
    nodes.push_back(node);
    std::int32_t b = buildNode(below);
    std::int32_t a = buildNode(above);
    nodes[std::size_t(index)].below = b;
    nodes[std::size_t(index)].above = a;
    return index;
}

template <class F>
bool PreparedContainment::Impl::visit(std::int32_t n, double qa, double qb, F& f) const
{
    while (n >= 0) {
        const Node& node = nodes[std::size_t(n)];
        const std::uint32_t end = node.first + node.count;
        if (qb < node.center) {
            for (std::uint32_t k = node.first; k < end && byLo[k].y <= qb; ++k)
                if (f(byLo[k].prim))
                    return true;
            n = node.below;
        } else if (qa > node.center) {
            for (std::uint32_t k = node.first; k < end && byHi[k].y >= qa; ++k)
                if (f(byHi[k].prim))
                    return true;
            n = node.above;
        } else {
            for (std::uint32_t k = node.first; k < end; ++k)
                if (f(byLo[k].prim))
                    return true;
            if (visit(node.below, qa, qb, f))
                return true;
            n = node.above;
        }
    }
    return false;
}

Status PreparedContainment::Impl::answer(const ZcGePoint3d& point, Containment& where,
                                         const ZcGeTol& tol, bool indexed) const
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return Status::kInvalidInput;
    V2 q(point.x - origin.x, point.y - origin.y);
    double e = std::max(effectiveTol(tol, magnitude),
                        effectiveTol(tol, std::max(std::fabs(point.x), std::fabs(point.y))));
    // Far outside the outline's box: outside without more ado.
    if (boxDistance(lo, hi, q) > e) {
        where = Containment::kOutside;
        return Status::kOk;
    }
    // On the boundary when any primitive (or the chord) lies within e;
    // otherwise the winding number of the polygon of chords, then each arc's
    // or ellipse's segment between it and its chord (the segment lies in the
    // arc's box).
    int winding = 0;
    auto onBoundary = [&](std::uint32_t i) {
        const Prim& p = loop[i];
        const double d = boxDistance(boxes[i].lo, boxes[i].hi, q);
        if (d <= e && primDistance(p, q, 0.0, 1.0) <= e)
            return true;
        if (p.a.y <= q.y) {
            if (p.b.y > q.y && orient2d(p.a, p.b, q) > 0)
                ++winding;
        } else if (p.b.y <= q.y && orient2d(p.a, p.b, q) < 0) {
            --winding;
        }
        if (p.type != PrimType::kSeg && d == 0.0)
            winding += primLoopWinding(p, q);
        return false;
    };
    bool boundary = false;
    if (indexed) {
        // Twice the tolerance and a few units of round-off of q.y: a box that
        // misses this band is farther than e from q and below or above it.
        const double band = 2.0 * e + 4.0 * DBL_EPSILON * std::fabs(q.y);
        boundary = visit(root, q.y - band, q.y + band, onBoundary);
    } else {
        for (std::uint32_t i = 0; i < loop.size() && !boundary; ++i)
            boundary = onBoundary(i);
    }
    if (boundary)
        where = Containment::kOnBoundary;
    else
        where = winding != 0 ? Containment::kInside : Containment::kOutside;
    return Status::kOk;
}

PreparedContainment::PreparedContainment() = default;
PreparedContainment::~PreparedContainment() = default;
PreparedContainment::PreparedContainment(PreparedContainment&&) noexcept = default;
PreparedContainment& PreparedContainment::operator=(PreparedContainment&&) noexcept = default;

PreparedContainment::PreparedContainment(const Curve& c)
{
    if (!isValid(c))
        return;
    mImpl = std::make_unique<Impl>(c);
    mImpl->buildIndex();
}

bool PreparedContainment::valid() const
{
    return mImpl != nullptr;
}

std::size_t PreparedContainment::memoryBytes() const
{
    if (!mImpl)
        return 0;
    return sizeof(Impl) + mImpl->loop.capacity() * sizeof(Prim) +
           mImpl->boxes.capacity() * sizeof(Impl::Box) +
           mImpl->nodes.capacity() * sizeof(Impl::Node) +
           (mImpl->byLo.capacity() + mImpl->byHi.capacity()) * sizeof(Impl::Bound);
}

Status PreparedContainment::containment(const ZcGePoint3d& point, Containment& where,
                                        const ZcGeTol& tol) const
{
    if (!mImpl)
        return Status::kInvalidInput;
    return mImpl->answer(point, where, tol, true);
}

Status containment(const Curve& c, const ZcGePoint3d& point, Containment& where, const ZcGeTol& tol)
{
    if (!isValid(c) || !std::isfinite(point.x) || !std::isfinite(point.y) ||
        !std::isfinite(point.z))
        return Status::kInvalidInput;
    return PreparedContainment::Impl(c).answer(point, where, tol, false);
}

} // namespace host::curve
