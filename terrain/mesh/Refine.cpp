// Refine.cpp - Delaunay refinement: splitting encroached subsegments and
// inserting circumcentres of triangles whose smallest angle is too small or
// whose area is too large, within the Steiner budget of the run.
//
// Bad triangles wait in 64 first-in-first-out queues by how bad they are;
// an entry remembers the corners its triangle had, so one that has changed
// meanwhile is recognised and dropped instead of being searched for.
#include "Mesh.h"

#include <cmath>

namespace qvmesh {
namespace {

constexpr u32 kNoEntry = 0xFFFFFFFFu;

} // namespace

// ---- Encroached subsegments ----------------------------------------------------

void Mesh::queueEncroached(u32 sh)
{
    EncroachedEntry e{sh, sorg(sh), sdest(sh), true};
    if (!encroachedFree.empty()) {
        encroached[encroachedFree.back()] = e;
        encroachedFree.pop_back();
    } else {
        encroached.push_back(e);
    }
    ++encroachedLive;
}

int Mesh::checkSubsegment(u32 sh)
{
    const Vertex& o = V[sorg(sh)];
    const Vertex& d = V[sdest(sh)];
    int encroachedSides = 0;
    int sides = 0;
    for (int side = 0; side < 2; ++side) {
        u32 th = stpivot(side == 0 ? sh : ssym(sh));
        if (isOuter(th))
            continue;
        ++sides;
        const Vertex& a = V[apex(th)];
        // The angle at a exceeds a right angle: a lies inside the diametral circle.
        if (a.x * (o.x + d.x) + a.y * (o.y + d.y) > a.x * a.x + o.x * d.x + a.y * a.y + o.y * d.y)
            encroachedSides += side == 0 ? 1 : 2;
    }
    if (encroachedSides != 0 && (sw.noBisect == 0 || (sw.noBisect == 1 && sides == 2)))
        queueEncroached(encroachedSides == 1 ? sh : ssym(sh));
    return encroachedSides;
}

void Mesh::testAllSubsegments()
{
    for (u32 s = 1; s < sUsed; ++s)
        if (!subDead(s))
            checkSubsegment(s << 2);
}

// Splits the queued subsegments, walking the queue again while it is not
// empty and the budget lasts.
void Mesh::splitEncroached(bool triFlaws)
{
    while (encroachedLive > 0 && steinerLeft != 0 && !refineStopped) {
        for (std::size_t i = 0; i < encroached.size() && steinerLeft != 0; ++i) {
            if (!encroached[i].live)
                continue;
            EncroachedEntry entry = encroached[i];
            encroached[i].live = false;
            encroachedFree.push_back(u32(i));
            --encroachedLive;
            const u32 sh = entry.sh;
            // A subsegment split meanwhile is not the one that was queued.
            if (subDead(sh >> 2) || sorg(sh) != entry.o || sdest(sh) != entry.d)
                continue;
            const u32 o = entry.o, d = entry.d;

            // An end is shared when another subsegment meets it along an edge
            // of a triangle beside this one.
            bool sharedOrg = false, sharedDest = false;
            u32 t1 = stpivot(sh), t2 = stpivot(ssym(sh));
            if (!isOuter(t1)) { // t1 runs d -> o
                sharedOrg = sharedOrg || tspivot(lnext(t1)) != kNoSub;
                sharedDest = sharedDest || tspivot(lprev(t1)) != kNoSub;
            }
            if (!isOuter(t2)) { // t2 runs o -> d
                sharedDest = sharedDest || tspivot(lnext(t2)) != kNoSub;
                sharedOrg = sharedOrg || tspivot(lprev(t2)) != kNoSub;
            }
            double s = 0.5;
            if (sharedOrg != sharedDest) {
                // Split at a power of two from the shared end, so that
                // splits on segments meeting at a small angle fall on
                // common circles and cannot chase each other.
                double dx = V[d].x - V[o].x, dy = V[d].y - V[o].y;
                double len = std::sqrt(dx * dx + dy * dy);
                double p = 1.0;
                const double root2 = std::sqrt(2.0);
                while (len > root2 * p)
                    p *= 2.0;
                while (len < (root2 / 2.0) * p)
                    p *= 0.5;
                s = 0.5 * p / len;
                if (sharedDest)
                    s = 1.0 - s;
            }
            double nx = (1.0 - s) * V[o].x + s * V[d].x;
            double ny = (1.0 - s) * V[o].y + s * V[d].y;
            if ((nx == V[o].x && ny == V[o].y) || (nx == V[d].x && ny == V[d].y)) {
                refineStopped = true; // precision exhausted: "최소 각도가 너무 큽니다."
                return;
            }
            u32 v = makeVertex(nx, ny, smark(sh));
            if (vertexAttribs > 0) {
                const std::size_t na = std::size_t(vertexAttribs);
                for (std::size_t k = 0; k < na; ++k)
                    vattr[v * na + k] = (1.0 - s) * vattr[o * na + k] + s * vattr[d * na + k];
            }
            u32 h = isOuter(t1) ? t2 : t1;
            u32 newSub = 0;
            Insertion r = insertVertex(v, h, sh, triFlaws, triFlaws, &newSub);
            if (r != kSuccessful && r != kEncroaching) {
                killVertex(v);
                refineStopped = true;
                return;
            }
            if (steinerLeft > 0)
                --steinerLeft;
            checkSubsegment(sh);
            if (newSub != kNoSub)
                checkSubsegment(newSub);
        }
    }
}

// ---- Bad triangles --------------------------------------------------------------

void Mesh::enqueueBad(u32 h, double key)
{
    u32 e;
    if (!badFree.empty()) {
        e = badFree.back();
        badFree.pop_back();
    } else {
        e = u32(badPool.size());
        badPool.push_back({});
    }
    badPool[e] = BadTriangle{h, key, org(h), dest(h), apex(h), kNoEntry};
    int q = 0;
    if (key > 0.6) {
        q = int(160.0 * (key - 0.6));
        if (q > 63)
            q = 63;
    }
    if (queueHead[q] == kNoEntry)
        queueHead[q] = e;
    else
        badPool[queueTail[q]].next = e;
    queueTail[q] = e;
}

void Mesh::testTriangle(u32 h)
{
    if (!queuesReady)
        return;
    const u32 o = org(h), d = dest(h), a = apex(h);
    const Vertex& vo = V[o];
    const Vertex& vd = V[d];
    const Vertex& va = V[a];
    double dxod = vo.x - vd.x, dyod = vo.y - vd.y;
    double dxda = vd.x - va.x, dyda = vd.y - va.y;
    double dxao = va.x - vo.x, dyao = va.y - vo.y;
    double od = dxod * dxod + dyod * dyod;
    double da = dxda * dxda + dyda * dyda;
    double ao = dxao * dxao + dyao * dyao;
    double dot, len1, len2;
    u32 e1, e2; // the two edges forming the smallest angle
    if (od < da && od < ao) {
        dot = dxda * dxao + dyda * dyao; // at the apex
        len1 = da;
        len2 = ao;
        e1 = lnext(h);
        e2 = lprev(h);
    } else if (da < ao) {
        dot = dxod * dxao + dyod * dyao; // at the origin
        len1 = od;
        len2 = ao;
        e1 = h;
        e2 = lprev(h);
    } else {
        dot = dxod * dxda + dyod * dyda; // at the destination
        len1 = od;
        len2 = da;
        e1 = h;
        e2 = lnext(h);
    }
    double key = (dot * dot) / (len1 * len2);
    // An angle between two segments cannot be improved.
    if (sw.useSegments && tspivot(e1) != kNoSub && tspivot(e2) != kNoSub)
        key = 0.0;
    if (key > sw.goodAngle) {
        enqueueBad(h, key);
        return;
    }
    if (sw.fixedArea || areaBounds) {
        double area = 0.5 * (dxod * dyda - dyod * dxda);
        if (sw.fixedArea && area > sw.maxArea)
            enqueueBad(h, key);
        else if (areaBounds && tarea[tri(h)] > 0.0 && area > tarea[tri(h)])
            enqueueBad(h, key);
    }
}

void Mesh::circumcentre(u32 h, double& cx, double& cy, double& xi, double& eta, int& shortest) const
{
    const Vertex& o = V[org(h)];
    const Vertex& d = V[dest(h)];
    const Vertex& a = V[apex(h)];
    double xdo = d.x - o.x, ydo = d.y - o.y;
    double xao = a.x - o.x, yao = a.y - o.y;
    double dodist = xdo * xdo + ydo * ydo;
    double aodist = xao * xao + yao * yao;
    double dadist = (d.x - a.x) * (d.x - a.x) + (d.y - a.y) * (d.y - a.y);
    double denominator =
        pred.plain() ? 0.5 / (xdo * yao - xao * ydo) : 0.5 / orient(dest(h), apex(h), org(h));
    double dx = (yao * dodist - ydo * aodist) * denominator;
    double dy = (xdo * aodist - xao * dodist) * denominator;
    cx = o.x + dx;
    cy = o.y + dy;
    xi = (yao * dx - xao * dy) * (2.0 * denominator);
    eta = (xdo * dy - ydo * dx) * (2.0 * denominator);
    if (dodist > dadist && aodist > dadist)
        shortest = 0; // d - a
    else if (aodist > dodist)
        shortest = 2; // o - d
    else
        shortest = 1; // a - o
}

void Mesh::splitTriangle(const BadTriangle& bad)
{
    const u32 h = bad.h;
    if (triDead(tri(h)) || org(h) != bad.o || dest(h) != bad.d || apex(h) != bad.a)
        return;
    double cx, cy, xi, eta;
    int shortest;
    circumcentre(h, cx, cy, xi, eta, shortest);
    const Vertex& o = V[bad.o];
    const Vertex& d = V[bad.d];
    const Vertex& a = V[bad.a];
    if ((cx == o.x && cy == o.y) || (cx == d.x && cy == d.y) || (cx == a.x && cy == a.y))
        return; // "최소 각도가 너무 큽니다."
    u32 v = makeVertex(cx, cy, 0);
    if (vertexAttribs > 0) {
        const std::size_t na = std::size_t(vertexAttribs);
        for (std::size_t k = 0; k < na; ++k) {
            double ao = vattr[bad.o * na + k];
            vattr[v * na + k] =
                ao + xi * (vattr[bad.d * na + k] - ao) + eta * (vattr[bad.a * na + k] - ao);
        }
    }
    // The circumcentre lies to the left of the shortest edge, where the
    // walk of location starts.
    u32 start = shortest == 0 ? lnext(h) : shortest == 1 ? lprev(h) : h;
    Insertion r = insertVertex(v, start, kNoSub, true, true);
    if (r == kSuccessful) {
        if (steinerLeft > 0)
            --steinerLeft;
    } else if (r == kEncroaching) {
        deleteVertex(start);
    } else {
        killVertex(v);
    }
}

void Mesh::refineMesh()
{
    // Without a budget nothing can be inserted; classifying the mesh would
    // change nothing.
    if (steinerLeft == 0 || !sw.useSegments)
        return;
    encroached.clear();
    encroachedFree.clear();
    encroachedLive = 0;
    refineStopped = false;

    testAllSubsegments();
    while (encroachedLive > 0 && steinerLeft != 0 && !refineStopped) {
        splitEncroached(false);
        testAllSubsegments();
    }

    if (refineStopped || !(sw.minAngle > 0.0 || sw.quality || sw.fixedArea || areaBounds))
        return;
    for (int q = 0; q < 64; ++q)
        queueHead[q] = queueTail[q] = kNoEntry;
    badPool.clear();
    badFree.clear();
    queuesReady = true;
    for (u32 t = 1; t < tUsed; ++t)
        if (!triDead(t))
            testTriangle(handle(t, 0));
    while (steinerLeft != 0 && !refineStopped) {
        int q = 63;
        while (q >= 0 && queueHead[q] == kNoEntry)
            --q;
        if (q < 0)
            break;
        u32 e = queueHead[q];
        BadTriangle bad = badPool[e];
        queueHead[q] = bad.next;
        if (queueHead[q] == kNoEntry)
            queueTail[q] = kNoEntry;
        badFree.push_back(e);
        splitTriangle(bad);
        if (encroachedLive > 0)
            splitEncroached(true);
    }
}

} // namespace qvmesh
