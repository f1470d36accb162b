// DtmPluginTestSupport.h - readers of what the terrain plug-in leaves in a
// drawing: its 3D faces and the number of triangles stored in the terrain
// records.
#ifndef PLUGINS_TERRAIN_TESTS_DTMPLUGINTESTSUPPORT_H
#define PLUGINS_TERRAIN_TESTS_DTMPLUGINTESTSUPPORT_H

#include <string>
#include <vector>

#include "SiteUtil.h"
#include "ZcDb.h"

namespace dtmtest {

struct Face {
    std::wstring layer;
    int colour = 0;
    int source = 0;
};

// The live 3D faces of the drawing's model space, in drawing order.
inline std::vector<Face> faces(ZcDbDatabase* db)
{
    std::vector<Face> out;
    ZcDbBlockTableRecord* ms = nullptr;
    if (zcdbOpenObject(ms, db->modelSpaceId(), ZcDb::kForRead) != Zcad::eOk)
        return out;
    const std::vector<ZcDbObjectId> ids = ms->entityIds();
    ms->close();
    for (const ZcDbObjectId& id : ids) {
        ZcDbFace* f = nullptr;
        if (id.isErased() || zcdbOpenObject(f, id, ZcDb::kForRead) != Zcad::eOk)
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

// Whether the drawing's named-objects dictionary holds dict, and dict key.
inline bool hasRecord(ZcDbDatabase* db, const wchar_t* dict, const wchar_t* key = nullptr)
{
    ZcDbDictionary* nod = nullptr;
    if (db->getNamedObjectsDictionary(nod, ZcDb::kForRead) != Zcad::eOk)
        return false;
    ZcDbObjectId dictId;
    const bool found = nod->getAt(dict, dictId) == Zcad::eOk;
    nod->close();
    if (!found || key == nullptr)
        return found;
    ZcDbDictionary* d = nullptr;
    if (zcdbOpenObject(d, dictId, ZcDb::kForRead) != Zcad::eOk)
        return false;
    ZcDbObjectId recId;
    const bool has = d->getAt(key, recId) == Zcad::eOk;
    d->close();
    return has;
}

// The triangle count of the record TRIANGLES (its first group); -1 when the
// drawing has no such record.
inline int storedTriangleCount(ZcDbDatabase* db)
{
    ZcDbDictionary* nod = nullptr;
    if (db->getNamedObjectsDictionary(nod, ZcDb::kForRead) != Zcad::eOk)
        return -1;
    ZcDbObjectId dictId, recId;
    const bool found = nod->getAt(L"DTM_DICTIONARY", dictId) == Zcad::eOk;
    nod->close();
    ZcDbDictionary* d = nullptr;
    if (!found || zcdbOpenObject(d, dictId, ZcDb::kForRead) != Zcad::eOk)
        return -1;
    const bool has = d->getAt(L"TRIANGLES", recId) == Zcad::eOk;
    d->close();
    ZcDbXrecord* rec = nullptr;
    if (!has || zcdbOpenObject(rec, recId, ZcDb::kForRead) != Zcad::eOk)
        return -1;
    resbuf* chain = nullptr;
    rec->rbChain(chain);
    rec->close();
    const int n = chain != nullptr ? static_cast<int>(chain->resval.rlong) : -1;
    zcutRelRb(chain);
    return n;
}

} // namespace dtmtest

#endif // PLUGINS_TERRAIN_TESTS_DTMPLUGINTESTSUPPORT_H
