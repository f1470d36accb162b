// LocateTest.cpp - point location, vertex insertion and the stores, on the
// working mesh of a run.
#include "Mesh.h"
#include "MeshCheck.h"
#include "TestData.h"

#include <gtest/gtest.h>

namespace {

using qvmesh::Mesh;
using qvmesh::Switches;
using qvmesh::u32;

// A Delaunay mesh of the points, built by the stages of a run.
struct Built {
    Mesh mesh;
    meshcheck::Input in;

    Built(std::vector<double> points, const wchar_t* switches)
        : mesh(qvmesh::parseSwitches(switches), nullptr)
    {
        in.points = std::move(points);
        const triangulateio& io = in.record();
        mesh.loadVertices(io);
        mesh.initStores();
        mesh.hullSize = mesh.delaunay(io);
        mesh.checkSegments = mesh.sw.useSegments;
        if (mesh.sw.convex)
            mesh.markHull();
    }

    // A vertex id by its input number.
    u32 vertex(int n) const { return mesh.idOf[std::size_t(n)]; }

    // Local Delaunay test across every edge that holds no subsegment.
    bool delaunay() const
    {
        const Mesh& m = mesh;
        for (u32 t = 1; t < m.tUsed; ++t) {
            if (m.triDead(t))
                continue;
            for (int o = 0; o < 3; ++o) {
                u32 h = Mesh::handle(t, o), nb = m.sym(h);
                if (Mesh::isOuter(nb) || (m.sw.useSegments && m.tspivot(h) != qvmesh::kNoSub))
                    continue;
                if (m.incircle(m.org(h), m.dest(h), m.apex(h), m.apex(nb)) > 0.0)
                    return false;
            }
        }
        return true;
    }
};

TEST(Locate, FindsVerticesEdgesAndTheOutside)
{
    Built b({0, 0, 4, 0, 4, 4, 0, 4, 1, 2}, L"Qz");
    Mesh& m = b.mesh;
    u32 h = m.hullHandle();
    ASSERT_EQ(m.locate(4, 4, h), Mesh::kOnVertex);
    EXPECT_EQ(m.org(h), b.vertex(2));

    // The midpoint of the inner edge from (1, 2) to (4, 4).
    h = m.hullHandle();
    EXPECT_EQ(m.locate(2.5, 3, h), Mesh::kOnEdge);
    const qvmesh::Vertex& o = m.vtx(m.org(h));
    const qvmesh::Vertex& d = m.vtx(m.dest(h));
    EXPECT_EQ(m.orientPt(m.org(h), m.dest(h), 2.5, 3), 0.0);
    EXPECT_TRUE((o.x == 1 && d.x == 4) || (o.x == 4 && d.x == 1));

    h = m.hullHandle();
    EXPECT_EQ(m.locate(3, 1, h), Mesh::kInTriangle);
    h = m.hullHandle();
    EXPECT_EQ(m.locate(9, 9, h), Mesh::kOutside);
}

TEST(Locate, InsertionKeepsTheMeshDelaunay)
{
    Built b(meshcheck::randomPoints(500, 41), L"Qz");
    Mesh& m = b.mesh;
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> u(100, 900);
    for (int k = 0; k < 200; ++k) {
        u32 v = m.makeVertex(u(rng), u(rng), 0);
        u32 h = qvmesh::kDeadTri;
        ASSERT_EQ(m.insertVertex(v, h, qvmesh::kNoSub, false, false), Mesh::kSuccessful);
        EXPECT_EQ(m.org(h), v);
    }
    EXPECT_EQ(m.verify(), "");
    EXPECT_TRUE(b.delaunay());

    // A point on a vertex is a duplicate and changes nothing.
    u32 before = m.tLive;
    u32 v = m.makeVertex(m.vtx(b.vertex(7)).x, m.vtx(b.vertex(7)).y, 0);
    u32 h = qvmesh::kDeadTri;
    EXPECT_EQ(m.insertVertex(v, h, qvmesh::kNoSub, false, false), Mesh::kDuplicate);
    EXPECT_EQ(m.tLive, before);
}

TEST(Locate, PointOnASegmentIsNotInserted)
{
    // With c the hull edges are segments: a point on one is refused.
    Built b({0, 0, 4, 0, 4, 4, 0, 4, 1, 2}, L"Qzc");
    Mesh& m = b.mesh;
    u32 before = m.tLive;
    u32 v = m.makeVertex(2, 0, 0);
    u32 h = qvmesh::kDeadTri;
    EXPECT_EQ(m.insertVertex(v, h, qvmesh::kNoSub, false, false), Mesh::kViolating);
    EXPECT_EQ(m.tLive, before);
    EXPECT_EQ(m.verify(), "");
}

TEST(Locate, DeletionUndoesAnInsertion)
{
    Built b(meshcheck::randomPoints(300, 43), L"Qzc");
    Mesh& m = b.mesh;
    u32 triangles = m.tLive;
    u32 v = m.makeVertex(500.5, 499.25, 0);
    u32 h = qvmesh::kDeadTri;
    ASSERT_EQ(m.insertVertex(v, h, qvmesh::kNoSub, false, false), Mesh::kSuccessful);
    EXPECT_EQ(m.tLive, triangles + 2);
    m.deleteVertex(h);
    EXPECT_EQ(m.tLive, triangles);
    EXPECT_EQ(m.verify(), "");
    EXPECT_TRUE(b.delaunay());
}

TEST(Stores, FreedPlacesAreHandedOutFirst)
{
    Built b(meshcheck::randomPoints(50, 44), L"Qz");
    Mesh& m = b.mesh;
    u32 t = m.makeTriangle();
    u32 s = m.makeTriangle();
    m.killTriangle(t);
    m.killTriangle(s);
    EXPECT_EQ(m.makeTriangle(), s); // last freed first
    EXPECT_EQ(m.makeTriangle(), t);
    // A deleted vertex keeps its place until a new vertex takes it, and
    // input vertex n is still found at position n.
    u32 v = b.vertex(10);
    m.killVertex(v);
    u32 w = m.makeVertex(1, 2, 0);
    EXPECT_EQ(m.posOf[w], 10u);
    EXPECT_EQ(b.vertex(10), w);
    EXPECT_EQ(m.posOf[b.vertex(11)], 11u);
}

TEST(Random, DrawsFollowTheGenerator)
{
    Mesh m(Switches{}, nullptr);
    // state = (state * 1366 + 150889) mod 714025 from 1; a draw among n is
    // state / (714025 / n + 1).
    const u32 s1 = (1u * 1366u + 150889u) % 714025u;
    const u32 s2 = (s1 * 1366u + 150889u) % 714025u;
    EXPECT_EQ(m.randomChoice(100), s1 / (714025u / 100u + 1u));
    EXPECT_EQ(m.randomChoice(7), s2 / (714025u / 7u + 1u));
}

} // namespace
