// SlopeReportLink.cpp - the tag that names a report's analysis, the report
// of an analysis found, erased with its blocks, and the reports a new one
// would cover.
//
// A report is made again whenever its analysis changes (SlpRun on the same
// boundary, SlpEdtArea, SlpAnnot) and goes with it (SlpDel): without the
// link, every report was laid again over the one before it, each page
// twice, and outlived its analysis.
#include "SlopeReportLink.h"

#include <algorithm>
#include <new>
#include <set>
#include <string_view>

#include "CadSrc.h"
#include "COpenObject.h"
#include "DNXUtil.h"
#include "HeldSelectionSet.h"
#include "HostCrt.h"
#include "HostRbChain.h"
#include "HostUi.h"
#include "SourceTag.h"
#include "ZcDb.h"
#include "ZcDbEntities.h"
#include "ZcDbObjects.h"

namespace slopecmd {

namespace {

// The key of the tag, in the suite's group beside the source entries. The
// references are plain entities (no SOURCE entry), as every report's are.
constexpr const wchar_t* kReportKey = L"SLOPEREPORT";
constexpr std::string_view kReportEntry = "SLOPEREPORT=";

// A sheet laid next to another shares a side with it: only an overlap
// wider than this, both ways, covers.
constexpr double kTouch = 1e-6;

struct Part {
    ZcDbObjectId id;
    std::wstring analysis; // the name the tag gives; empty for none
    bool locked = false;
};

bool sameAnalysis(const std::wstring& a, const std::wstring& b)
{
    return !a.empty() && _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// The block references of model space that are report references: tagged,
// or untagged on the report layer.
std::vector<Part> reportParts()
{
    std::vector<Part> parts;
    const host::RbChain filter(zcutBuildList(RTDXF0, L"INSERT", 0));
    // Without its filter the selection would take every entity of the drawing.
    if (!filter)
        throw std::bad_alloc();
    HeldSelectionSet ss;
    if (ss.select(L"X", nullptr, nullptr, filter.get()) != RTNORM)
        return parts;
    qv::select::forEachMember(ss.name(), nullptr, [&](const ZcDbObjectId& id) {
        COpenObjectOf<ZcDbBlockReference> ref(id, ZcDb::kForRead);
        if (!ref.isOpen())
            return;
        Part part;
        part.id = id;
        bool tagged = false;
        qv::tag::visitTagStrings(ref.get(), QV_APP_NAME, [&](std::string_view s) {
            if (s.substr(0, kReportEntry.size()) != kReportEntry)
                return true;
            tagged = true;
            part.analysis = host::utf8ToWide(s.substr(kReportEntry.size()));
            return false;
        });
        if (!tagged && ref->layerName() != kReportLayer)
            return;
        part.locked = ref->isOnLockedLayer();
        parts.push_back(std::move(part));
    });
    return parts;
}

bool extentOf(const ZcDbObjectId& id, ZcDbExtents& extent)
{
    COpenObjectOf<ZcDbEntity> e(id, ZcDb::kForRead);
    return e.isOpen() && e->getGeomExtents(extent) == Zcad::eOk && !extent.isEmpty();
}

bool covers(const ZcDbExtents& a, const ZcDbExtents& b)
{
    const double w =
        std::min(a.maxPoint().x, b.maxPoint().x) - std::max(a.minPoint().x, b.minPoint().x);
    const double h =
        std::min(a.maxPoint().y, b.maxPoint().y) - std::max(a.minPoint().y, b.minPoint().y);
    return w > kTouch && h > kTouch;
}

// Removes from blocks every block that a live reference outside the
// erased ones still shows, wherever it lies (model or paper space, another
// block).
void keepShownBlocks(std::set<ZcDbObjectId>& blocks)
{
    // A block whose references cannot all be looked at is kept.
    std::vector<ZcDbObjectId> records;
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    COpenObjectOf<ZcDbBlockTable> table(db ? db->blockTableId() : ZcDbObjectId::kNull,
                                        ZcDb::kForRead);
    if (!table.isOpen()) {
        blocks.clear();
        return;
    }
    records = table->recordIds();
    table.close();
    for (const ZcDbObjectId& record : records) {
        if (blocks.empty())
            return;
        if (record.isErased() || blocks.count(record))
            continue;
        COpenObjectOf<ZcDbBlockTableRecord> btr(record, ZcDb::kForRead);
        if (!btr.isOpen())
            continue;
        for (const ZcDbObjectId& id : btr->entityIds()) {
            if (id.isErased())
                continue;
            COpenObjectOf<ZcDbBlockReference> ref(id, ZcDb::kForRead);
            if (ref.isOpen())
                blocks.erase(ref->blockTableRecord());
        }
    }
}

} // namespace

bool tagReportPart(const ZcDbObjectId& reference, const std::wstring& analysis)
{
    const int status = DNXUtil::appendStrXData(reference, kReportKey, analysis.c_str());
    // A report left without its name would be taken for one placed before
    // reports named their analysis: the command is taken back whole instead.
    if (status == Zcad::eOutOfMemory)
        throw std::bad_alloc();
    return status == 0;
}

std::vector<ZcDbObjectId> reportOf(const std::wstring& analysis)
{
    std::vector<ZcDbObjectId> ids;
    for (const Part& part : reportParts())
        if (sameAnalysis(part.analysis, analysis) && !part.locked)
            ids.push_back(part.id);
    return ids;
}

void eraseReportParts(const std::vector<ZcDbObjectId>& parts)
{
    std::set<ZcDbObjectId> blocks;
    for (const ZcDbObjectId& id : parts) {
        COpenObjectOf<ZcDbBlockReference> ref(id, ZcDb::kForWrite);
        if (ref.isOpen() && ref->erase() == Zcad::eOk)
            blocks.insert(ref->blockTableRecord());
    }
    keepShownBlocks(blocks);
    for (const ZcDbObjectId& id : blocks) {
        COpenObjectOf<ZcDbBlockTableRecord> block(id, ZcDb::kForWrite);
        if (block.isOpen() && !block->isLayout())
            (void)block->erase();
    }
}

void eraseReportOf(const std::wstring& analysis)
{
    if (!analysis.empty())
        eraseReportParts(reportOf(analysis));
}

ReportCover reportUnder(const std::vector<ZcDbObjectId>& placed,
                        const std::vector<ZcDbObjectId>& replaced, const std::wstring& analysis)
{
    std::vector<ZcDbExtents> sheets;
    for (const ZcDbObjectId& id : placed)
        if (ZcDbExtents e; extentOf(id, e))
            sheets.push_back(e);
    if (sheets.empty())
        return ReportCover::none;
    std::set<ZcDbObjectId> passed(placed.begin(), placed.end());
    passed.insert(replaced.begin(), replaced.end());
    ReportCover found = ReportCover::none;
    for (const Part& part : reportParts()) {
        if (passed.count(part.id))
            continue;
        ZcDbExtents extent;
        if (!extentOf(part.id, extent) ||
            std::none_of(sheets.begin(), sheets.end(),
                         [&](const ZcDbExtents& s) { return covers(s, extent); }))
            continue;
        if (part.analysis.empty())
            found = ReportCover::unknownAnalysis;
        else if (!sameAnalysis(part.analysis, analysis))
            return ReportCover::otherAnalysis;
        else if (found == ReportCover::none)
            found = ReportCover::keptReport;
    }
    return found;
}

} // namespace slopecmd
