// CodeTestSupport.h - the test host of code processing, block series and
// point annotation: the shipped symbol folder and code table, readers of
// the inserts, texts and groups the members leave in the drawing, and a
// description of every live entity that leaves the handles aside, so that
// two drawings can be compared entity by entity.
#ifndef SITE_TESTS_CODETESTSUPPORT_H
#define SITE_TESTS_CODETESTSUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "COpenObject.h"
#include "DrawingReaders.h"
#include "HostFormat.h"
#include "SegmentTestSupport.h"
#include "ZcDbEntities.h"

namespace codetest {

// The symbol drawings and the code table the repository ships.
inline std::filesystem::path symbolFolder()
{
    return std::filesystem::path(SUITE_SOURCE_DIR) / "sample" / "symbols";
}
inline std::filesystem::path shippedCodeTable()
{
    return std::filesystem::path(SUITE_SOURCE_DIR) / "sample" / "site-codes.txt";
}

// The 1000 strings of an entity's QUARVELO data, "KEY=value" as a map.
inline std::map<std::wstring, std::wstring> tagMap(const ZcDbObjectId& id)
{
    std::map<std::wstring, std::wstring> out;
    for (const testsupport::Group& g : testsupport::xdataOf(id, QV_APP_NAME)) {
        const std::size_t eq = g.second.find(L'=');
        if (g.first == 1000 && eq != std::wstring::npos)
            out.emplace(g.second.substr(0, eq), g.second.substr(eq + 1));
    }
    return out;
}

struct Insert {
    ZcDbObjectId id;
    std::wstring block, layer;
    ZcGePoint3d at;
    double rotation = 0.0; // radians
    ZcGeScale3d scale;
    int source = 0;
    std::wstring link; // "POINT="
};

// The live block references of model space in creation order.
inline std::vector<Insert> inserts(const wchar_t* layer = nullptr)
{
    std::vector<Insert> out;
    for (const ZcDbObjectId& id : testsupport::entitiesOfType(
             zcdbHostApplicationServices()->workingDatabase(), L"INSERT", layer)) {
        COpenObjectOf<ZcDbBlockReference> ref(id);
        if (!ref.isOpen())
            continue;
        Insert i;
        i.id = id;
        COpenObjectOf<ZcDbBlockTableRecord> block(ref->blockTableRecord());
        if (block.isOpen())
            i.block = block->name();
        i.layer = ref->layerName();
        i.at = ref->position();
        i.rotation = ref->rotation();
        i.scale = ref->scaleFactors();
        i.source = SiteUtil::getEntSource(id);
        const auto tags = tagMap(id);
        if (auto it = tags.find(L"POINT"); it != tags.end())
            i.link = it->second;
        out.push_back(i);
    }
    return out;
}

struct Text {
    ZcDbObjectId id;
    std::wstring text, layer, link;
    ZcGePoint3d at; // insertion point
    double height = 0.0;
    int source = 0;
    int hMode = 0;
};

inline std::vector<Text> texts(const wchar_t* layer = nullptr)
{
    std::vector<Text> out;
    for (const ZcDbObjectId& id : testsupport::entitiesOfType(
             zcdbHostApplicationServices()->workingDatabase(), L"TEXT", layer)) {
        COpenObjectOf<ZcDbText> t(id);
        if (!t.isOpen())
            continue;
        Text x;
        x.id = id;
        x.text = t->textStringConst();
        x.layer = t->layerName();
        x.at = t->horizontalMode() == ZcDb::kTextLeft ? t->position() : t->alignmentPoint();
        x.height = t->height();
        x.hMode = t->horizontalMode();
        x.source = SiteUtil::getEntSource(id);
        const auto tags = tagMap(id);
        if (auto it = tags.find(L"POINT"); it != tags.end())
            x.link = it->second;
        out.push_back(x);
    }
    return out;
}

struct Group {
    bool exists = false;
    bool selectable = false;
    std::vector<ZcDbObjectId> members;
    std::vector<std::wstring> data; // the 1000 strings of its QUARVELO data
};

inline Group group(const wchar_t* name)
{
    Group g;
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    ZcDbObjectId id;
    {
        COpenObjectOf<ZcDbDictionary> groups(db->groupDictionaryId());
        if (!groups.isOpen() || groups->getAt(name, id) != Zcad::eOk)
            return g;
    }
    COpenObjectOf<ZcDbGroup> open(id);
    if (!open.isOpen())
        return g;
    g.exists = true;
    g.selectable = open->isSelectable();
    g.members = open->memberIds();
    for (const testsupport::Group& item : testsupport::xdataOf(id, QV_APP_NAME))
        if (item.first == 1000)
            g.data.push_back(item.second);
    return g;
}

// The names of the drawing's groups in dictionary order.
inline std::vector<std::wstring> groupNames()
{
    std::vector<std::wstring> out;
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    COpenObjectOf<ZcDbDictionary> groups(db->groupDictionaryId());
    if (groups.isOpen())
        for (const ZcDbDictionary::Entry& e : groups->entries())
            if (!e.id.isErased())
                out.push_back(e.key);
    return out;
}

struct LayerInfo {
    bool exists = false;
    int color = -1;
    std::wstring linetype;
};

inline LayerInfo layerInfo(const wchar_t* name)
{
    LayerInfo info;
    ZcDbObjectId id;
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    {
        COpenObjectOf<ZcDbLayerTable> table(db->layerTableId());
        if (!table.isOpen() || table->getAt(name, id) != Zcad::eOk)
            return info;
    }
    COpenObjectOf<ZcDbLayerTableRecord> layer(id);
    if (!layer.isOpen())
        return info;
    info.exists = true;
    info.color = layer->color().colorIndex();
    COpenObjectOf<ZcDbLinetypeTableRecord> linetype(layer->linetypeObjectId());
    if (linetype.isOpen())
        info.linetype = linetype->name();
    return info;
}

// Adds a linetype record of that name to the drawing.
inline void addLinetype(const wchar_t* name)
{
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    COpenObjectOf<ZcDbLinetypeTable> table(db->linetypeTableId(), ZcDb::kForWrite);
    ASSERT_TRUE(table.isOpen());
    auto* record = new ZcDbLinetypeTableRecord();
    record->setName(name);
    ASSERT_EQ(table->add(record), Zcad::eOk);
    record->close();
}

// A direction in radians brought into [0, 2 pi).
inline double turn(double a)
{
    const double full = 2.0 * 3.14159265358979323846;
    a = std::fmod(a, full);
    return a < 0.0 ? a + full : a;
}

inline std::wstring fixed(double v)
{
    // Rounded so that the noise of two ways to the same place drops out.
    const double r = std::round(v * 1e6) / 1e6;
    return hostFormat(L"%.6f", r == 0.0 ? 0.0 : r);
}

// One line per live entity of model space: its type, layer, geometry and
// the strings of its QUARVELO data, with every handle text that names a
// survey point replaced by the point's number and other handles left out.
// Sorted, so that two drawings made in different orders compare equal.
inline std::vector<std::wstring> describeDrawing(CSiteWork& site)
{
    std::map<std::wstring, std::wstring> numberOf;
    for (const CString& h : site.pointHandles) {
        SurvPoint pt;
        if (site.getPointData(h, pt) == 0)
            numberOf[pt.handle] = std::wstring(L"#") + pt.pointNo;
    }
    auto named = [&numberOf](const std::wstring& s) {
        const std::size_t eq = s.find(L'=');
        const std::wstring value = eq == std::wstring::npos ? s : s.substr(eq + 1);
        auto it = numberOf.find(value);
        return it == numberOf.end() ? s : s.substr(0, eq + 1) + it->second;
    };
    std::vector<std::wstring> out;
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    for (const ZcDbObjectId& id : testsupport::modelSpaceIds(db)) {
        COpenObject open(id);
        if (!open.isOpen())
            continue;
        std::wstring line =
            std::wstring(open.pObj->isA()->dxfName()) + L" " + open.pEnt->layerName();
        if (auto* p = open.as<ZcDbPoint>()) {
            line += L" " + fixed(p->position().x) + L"," + fixed(p->position().y) + L"," +
                    fixed(p->position().z);
        } else if (auto* l = open.as<ZcDbLine>()) {
            line += L" " + fixed(l->startPoint().x) + L"," + fixed(l->startPoint().y) + L"," +
                    fixed(l->startPoint().z) + L" " + fixed(l->endPoint().x) + L"," +
                    fixed(l->endPoint().y) + L"," + fixed(l->endPoint().z);
        } else if (auto* pl = open.as<ZcDbPolyline>()) {
            line += pl->isClosed() ? L" closed" : L" open";
            for (unsigned i = 0; i < pl->numVerts(); ++i) {
                ZcGePoint2d v;
                pl->getPointAt(i, v);
                line += L" " + fixed(v.x) + L"," + fixed(v.y);
            }
        } else if (auto* t = open.as<ZcDbText>()) {
            line += L" '" + std::wstring(t->textStringConst()) + L"' " + fixed(t->position().x) +
                    L"," + fixed(t->position().y) + L"," + fixed(t->position().z) + L" h" +
                    fixed(t->height());
        } else if (auto* r = open.as<ZcDbBlockReference>()) {
            COpenObjectOf<ZcDbBlockTableRecord> block(r->blockTableRecord());
            line += L" " + (block.isOpen() ? block->name() : std::wstring()) + L" " +
                    fixed(r->position().x) + L"," + fixed(r->position().y) + L"," +
                    fixed(r->position().z) + L" r" + fixed(turn(r->rotation())) + L" s" +
                    fixed(r->scaleFactors().sx) + L"," + fixed(r->scaleFactors().sy);
        }
        for (const testsupport::Group& g : testsupport::xdataOf(id, QV_APP_NAME))
            if (g.first == 1000)
                line += L" " + named(g.second);
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The groups of the drawing: name, selectable flag, the series data with
// point handles as numbers, and the sorted descriptions of the members.
inline std::vector<std::wstring> describeGroups(CSiteWork& site)
{
    std::map<std::wstring, std::wstring> numberOf;
    for (const CString& h : site.pointHandles) {
        SurvPoint pt;
        if (site.getPointData(h, pt) == 0)
            numberOf[pt.handle] = std::wstring(L"#") + pt.pointNo;
    }
    std::vector<std::wstring> out;
    for (const std::wstring& name : groupNames()) {
        const Group g = group(name.c_str());
        std::wstring line = name + (g.selectable ? L" selectable" : L" hidden");
        for (const std::wstring& s : g.data) {
            auto it = numberOf.find(s);
            line += L" " + (it == numberOf.end() ? s : it->second);
        }
        std::vector<std::wstring> members;
        for (const ZcDbObjectId& id : g.members) {
            COpenObject open(id);
            if (open.isOpen())
                members.push_back(std::wstring(open.pObj->isA()->dxfName()) + L"/" +
                                  open.pEnt->layerName());
        }
        std::sort(members.begin(), members.end());
        for (const std::wstring& m : members)
            line += L" " + m;
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The site-work test host with the shipped symbol folder and annotation
// layers set, as the plug-in sets them before it processes codes.
class CodeTest : public sitetest::SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        const std::wstring folder = symbolFolder().wstring() + L"/";
        qv::text::copyText(site->symbolDir, folder.c_str());
        qv::text::copyText(site->layerSymbol, L"SYMBOL");
        qv::text::copyText(site->layerElevMark, L"ELEV");
        qv::text::copyText(site->layerCode, L"CODE");
        qv::text::copyText(site->layerCoord, L"COORD");
        qv::text::copyText(site->layerPointNo, L"PNO");
    }

    // A code-table entry of a series symbol.
    static CCodeTemplate seriesEntry(const wchar_t* code, const wchar_t* symbol, double interval,
                                     double lineOffset = 0.0, double symbolWidth = 0.0,
                                     double rotate = 0.0, int color = 7)
    {
        CCodeTemplate e = segtest::codeEntry(code, 1, 0, color);
        qv::text::copyText(e.symbol, symbol);
        e.interval = interval;
        e.lineOffset = lineOffset;
        e.symbolWidth = symbolWidth;
        e.rotate = rotate;
        return e;
    }

    // Defines a block of the drawing made of the lines (x1, y1, x2, y2).
    void defineBlock(const wchar_t* name, const std::vector<std::array<double, 4>>& lines)
    {
        ZcDbBlockTable* table = nullptr;
        ASSERT_EQ(db()->getBlockTable(table, ZcDb::kForWrite), Zcad::eOk);
        auto* record = new ZcDbBlockTableRecord();
        record->setName(name);
        ZcDbObjectId recordId;
        ASSERT_EQ(table->add(recordId, record), Zcad::eOk);
        table->close();
        for (const auto& l : lines) {
            auto* line = new ZcDbLine(ZcGePoint3d(l[0], l[1], 0.0), ZcGePoint3d(l[2], l[3], 0.0));
            ASSERT_EQ(record->appendZcDbEntity(line), Zcad::eOk);
            line->close();
        }
        record->close();
    }
};

} // namespace codetest

#endif // SITE_TESTS_CODETESTSUPPORT_H
