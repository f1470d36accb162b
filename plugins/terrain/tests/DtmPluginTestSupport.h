// DtmPluginTestSupport.h - readers of what the terrain plug-in leaves in a
// drawing: its 3D faces and the number of triangles stored in the terrain
// records.
#ifndef PLUGINS_TERRAIN_TESTS_DTMPLUGINTESTSUPPORT_H
#define PLUGINS_TERRAIN_TESTS_DTMPLUGINTESTSUPPORT_H

#include <string>
#include <vector>

#include "DrawingReaders.h"
#include "SiteUtil.h"
#include "ZcDb.h"

namespace dtmtest {

using testsupport::hasRecord;

struct Face {
    std::wstring layer;
    int colour = 0;
    int source = 0;
};

// The live 3D faces of the drawing's model space, in drawing order.
inline std::vector<Face> faces(ZcDbDatabase* db)
{
    std::vector<Face> out;
    for (const ZcDbObjectId& id : testsupport::modelSpaceIds(db)) {
        ZcDbFace* f = nullptr;
        if (zcdbOpenObject(f, id, ZcDb::kForRead) != Zcad::eOk)
            continue;
        Face face;
        wchar_t* layer = f->layer();
        face.layer = layer ? layer : L"";
        zcutDelString(layer);
        face.colour = f->colorIndex();
        f->close();
        face.source = SiteUtil::getEntSource(id);
        out.push_back(face);
    }
    return out;
}

// The triangle count of the record TRIANGLES (its first group); -1 when the
// drawing has no such record.
inline int storedTriangleCount(ZcDbDatabase* db)
{
    const auto record = testsupport::storedRecord(db, L"DTM_DICTIONARY", L"TRIANGLES");
    return record && !record->empty() ? std::stoi(record->front().second) : -1;
}

} // namespace dtmtest

#endif // PLUGINS_TERRAIN_TESTS_DTMPLUGINTESTSUPPORT_H
