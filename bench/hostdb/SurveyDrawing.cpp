// SurveyDrawing.cpp - the survey drawing of the host's database benchmarks.
//
// The lattice is regular so that the triangulation needs no mesh library;
// the heights vary so that the numbers have the digits of a real survey.
#include "SurveyDrawing.h"

#include "ZcDbEntities.h"

#include <cstdlib>
#include <string>

namespace benchdb {

namespace {
constexpr long kWidth = 1000;

ZcGePoint3d latticePoint(long i)
{
    return ZcGePoint3d(200000.0 + double(i % kWidth) * 0.731, 550000.0 + double(i / kWidth) * 0.517,
                       30.0 + double(i % 97) * 0.01);
}

// Model space open for write in db made the working database for f.
template <class F> void inModelSpace(ZcDbDatabase& db, F f)
{
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    ZcDbBlockTableRecord* ms = nullptr;
    zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite);
    f(ms);
    ms->close();
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

void append(ZcDbBlockTableRecord* ms, ZcDbEntity* e)
{
    ms->appendZcDbEntity(e);
    e->close();
}
} // namespace

void addSurveyPoints(ZcDbDatabase& db, long n)
{
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    zcdbRegApp(L"QUARVELO");
    inModelSpace(db, [n](ZcDbBlockTableRecord* ms) {
        for (long i = 0; i < n; ++i) {
            auto* p = new ZcDbPoint(latticePoint(i));
            std::wstring no = L"P" + std::to_wstring(i + 1);
            resbuf* xd =
                zcutBuildList(1001, L"QUARVELO", 1000, no.c_str(), 1000, L"BM", 1000, L"GROUND", 0);
            p->setXData(xd);
            zcutRelRb(xd);
            append(ms, p);
        }
    });
}

void addSurveyTerrain(ZcDbDatabase& db, long n)
{
    addSurveyPoints(db, n);
    inModelSpace(db, [n](ZcDbBlockTableRecord* ms) {
        const long rows = n / kWidth;
        for (long r = 0; r + 1 < rows; ++r)
            for (long c = 0; c + 1 < kWidth; ++c) {
                long i = r * kWidth + c;
                ZcGePoint3d a = latticePoint(i), b = latticePoint(i + 1),
                            d = latticePoint(i + kWidth), e = latticePoint(i + kWidth + 1);
                append(ms, new ZcDbFace(a, b, e));
                append(ms, new ZcDbFace(a, e, d));
            }
        for (long k = 0; k < n / (100 * kWidth) + 1; ++k) {
            auto* pl = new ZcDbPolyline(kWidth);
            const double z = 30.0 + 0.05 * double(k);
            for (long v = 0; v < kWidth; ++v)
                pl->addVertexAt(unsigned(v),
                                ZcGePoint2d(200000.0 + double(v) * 0.731,
                                            550000.0 + double(k) * 51.7 + double(v % 13) * 0.173));
            pl->setElevation(z);
            append(ms, pl);
        }
    });
}

long countFromEnv(const char* name, long def)
{
    const char* n = std::getenv(name);
    return n ? std::atol(n) : def;
}

} // namespace benchdb
