// DrawingEntities.cpp - appending and erasing entities, the small entity
// readers and writers (type, line ends, elevation), and groups.
#include "SiteUtil.h"

#include <memory>

#include "COpenObject.h"
#include "HostCrt.h"
#include "UtilPrivate.h"

using namespace qv::detail;

// ---- Entities ---------------------------------------------------------------

int SiteUtil::appendEntity(ZcDbObjectId& id, ZcDbEntity* ent, bool closeIt)
{
    // A null block name stands for model space, and the null database is left to targetDb in the
    // overload below.
    return appendEntity(id, ent, nullptr, nullptr, closeIt);
}

// The entity goes through three stages: the target block is resolved to an id, that record is
// opened for write and takes the entity, and then the entity is closed or left open as closeIt
// says. With closeIt false and a result of 0, the caller holds an entity open for write and has to
// close it.
int SiteUtil::appendEntity(ZcDbObjectId& id, ZcDbEntity* ent, const wchar_t* block,
                           ZcDbDatabase* db, bool closeIt)
{
    id.setNull();
    db = targetDb(db);
    if (!ent || !db)
        return RTERROR;
    // An entity that already has an object id already belongs to a drawing, so it is turned away
    // before the block table or a record is opened.
    if (!ent->objectId().isNull())
        return Zcad::eFailedToAppend;
    ZcDbObjectId blockId;
    // Null, empty and the model space name in any letter case skip the block table; another name
    // is looked up there, and a failed lookup returns the table's own status.
    if (!block || !*block || _wcsicmp(block, ZCDB_MODEL_SPACE) == 0) {
        blockId = db->modelSpaceId();
    } else {
        COpenObjectOf<ZcDbBlockTable> blocks(db->blockTableId());
        if (blocks.error != Zcad::eOk)
            return blocks.error;
        Zcad::ErrorStatus es = blocks->getAt(block, blockId);
        if (es != Zcad::eOk)
            return es;
    }
    COpenObjectOf<ZcDbBlockTableRecord> record(blockId, ZcDb::kForWrite);
    if (record.error != Zcad::eOk)
        return record.error;
    // The applications of the entity's data are registered when the drawing
    // lacks one; the host refuses the entity then and takes it afterwards.
    // Asked only then: a survey appends a million points of one application.
    Zcad::ErrorStatus es = record->appendZcDbEntity(id, ent);
    if (es == Zcad::eRegappIdNotFound) {
        for (const std::wstring& app : ent->xDataApplications())
            if (qv::tag::ensureRegApp(db, app.c_str()) != Zcad::eOk)
                return Zcad::eFailedToAppend;
        es = record->appendZcDbEntity(id, ent);
    }
    // Closed by hand so that the record goes before the entity; left to the destructors, the later
    // declared wrapper below would close the entity first.
    record.close();
    if (es != Zcad::eOk) {
        id.setNull();
        return Zcad::eFailedToAppend;
    }
    // The append left the entity open for write: closed here or by the caller.
    COpenObjectOf<ZcDbEntity> appended(closeIt ? ent : nullptr);
    return 0;
}

int SiteUtil::deleteEntity(const ZcDbObjectId& id)
{
    OpenEntity open(id, ZcDb::kForWrite);
    // A failed open whose status still reads eOk becomes RTERROR, so that the caller cannot take
    // it for success.
    if (!open.isOpen())
        return open.error == Zcad::eOk ? RTERROR : open.error;
    return open->erase();
}

int SiteUtil::deleteEntity(const ads_name ent)
{
    return deleteEntity(idOf(ent));
}

int SiteUtil::IsEntity(const ZcDbObjectId& id, const wchar_t* type)
{
    if (!type)
        return 0;
    OpenEntity open(id, ZcDb::kForRead);
    // An entity that cannot be opened gives 0, just as one of another type does. Letter case is
    // ignored: "lwpolyline" matches LWPOLYLINE.
    return open.isOpen() && qv::text::sameTextNoCase(dxfName(open.get()).c_str(), type) ? 1 : 0;
}

int SiteUtil::IsEntity(const ads_name ent, const wchar_t* type)
{
    return IsEntity(idOf(ent), type);
}

int SiteUtil::getLinePts(const ZcDbObjectId& id, double start[3], double end[3])
{
    OpenEntity open(id, ZcDb::kForRead);
    const ZcDbLine* line = ZcDbLine::cast(open.get());
    // A failed open, an entity other than a line and a null array share this exit, which leaves
    // both arrays unwritten.
    if (!line || !start || !end)
        return RTERROR;
    ZcGePoint3d s = line->startPoint(), e = line->endPoint();
    for (int i = 0; i < 3; ++i) {
        start[i] = s[i];
        end[i] = e[i];
    }
    return 0;
}

int SiteUtil::getLinePts(const ads_name ent, double start[3], double end[3])
{
    return getLinePts(idOf(ent), start, end);
}

int SiteUtil::modifyLinePts(const ZcDbObjectId& id, const double start[3], const double end[3])
{
    if (!start || !end)
        return RTERROR;
    OpenEntity open(id, ZcDb::kForWrite);
    if (!open.isOpen())
        return open.error == Zcad::eOk ? RTERROR : open.error;
    ZcDbLine* line = ZcDbLine::cast(open.get());
    if (!line)
        return RTERROR;
    line->setStartPoint(ZcGePoint3d(start[0], start[1], start[2]));
    line->setEndPoint(ZcGePoint3d(end[0], end[1], end[2]));
    return 0;
}

// Tries the entity's class against the supported kinds in turn and moves the defining points to z,
// keeping their x and y. A kind without a branch is left unchanged and gives RTERROR.
int SiteUtil::setEntZ(const ZcDbObjectId& id, double z)
{
    OpenEntity open(id, ZcDb::kForWrite);
    if (!open.isOpen())
        return open.error == Zcad::eOk ? RTERROR : open.error;
    ZcDbEntity* ent = open.get();
    auto flat = [z](ZcGePoint3d p) { return ZcGePoint3d(p.x, p.y, z); };
    if (auto* line = ZcDbLine::cast(ent)) {
        line->setStartPoint(flat(line->startPoint()));
        line->setEndPoint(flat(line->endPoint()));
    } else if (auto* lw = ZcDbPolyline::cast(ent)) {
        lw->setElevation(z);
    } else if (auto* p2 = ZcDb2dPolyline::cast(ent)) {
        p2->setElevation(z);
    } else if (auto* p3 = ZcDb3dPolyline::cast(ent)) {
        // Every vertex to the plane z: keep x and y, replace z.
        ZcGeMatrix3d toPlane;
        // The third row now yields 0 * z + the new z, while the identity rows above it keep x and
        // y: with z = 10, vertex (5, 6, 2) becomes (5, 6, 10).
        toPlane.entry[2][2] = 0.0;
        toPlane.entry[2][3] = z;
        if (p3->transformBy(toPlane) != Zcad::eOk)
            return RTERROR;
    } else if (auto* point = ZcDbPoint::cast(ent)) {
        point->setPosition(flat(point->position()));
    } else if (auto* text = ZcDbText::cast(ent)) {
        text->setPosition(flat(text->position()));
        // Text carries a second point for its justification; both get the same z, or the two would
        // lie on different planes.
        text->setAlignmentPoint(flat(text->alignmentPoint()));
    } else if (auto* ref = ZcDbBlockReference::cast(ent)) {
        ref->setPosition(flat(ref->position()));
    } else if (auto* circle = ZcDbCircle::cast(ent)) {
        circle->setCenter(flat(circle->center()));
    } else if (auto* arc = ZcDbArc::cast(ent)) {
        arc->setCenter(flat(arc->center()));
    } else if (auto* face = ZcDbFace::cast(ent)) {
        for (std::uint16_t i = 0; i < 4; ++i) {
            ZcGePoint3d p;
            if (face->getVertexAt(i, p) == Zcad::eOk)
                face->setVertexAt(i, flat(p));
        }
    } else {
        return RTERROR;
    }
    return 0;
}

int SiteUtil::setEntZ(const ads_name ent, double z)
{
    return setEntZ(idOf(ent), z);
}

// ---- Groups -----------------------------------------------------------------

int SiteUtil::createGroup(ZcDbObjectId& groupId, const wchar_t* name, const ZcDbObjectIdArray& ids,
                          ZcDbDatabase* db)
{
    groupId.setNull();
    db = targetDb(db);
    if (!db || !name || !*name)
        return RTERROR;
    // The unique_ptr owns the group until the dictionary has taken it, so the early returns below
    // delete it.
    auto made = std::make_unique<ZcDbGroup>(nullptr, true);
    {
        COpenObjectOf<ZcDbDictionary> groups(db->groupDictionaryId(), ZcDb::kForWrite);
        if (groups.error != Zcad::eOk)
            return groups.error;
        // A taken name is refused before setAt, which leaves the existing group as it is.
        if (groups->has(name))
            return Zcad::eDuplicateKey;
        Zcad::ErrorStatus es = groups->setAt(name, made.get(), groupId);
        if (es != Zcad::eOk) {
            groupId.setNull();
            return es;
        }
    }
    // After setAt the group belongs to the drawing, so ownership is released and the wrapper just
    // closes it at the end of the scope.
    COpenObjectOf<ZcDbGroup> group(made.release());
    Zcad::ErrorStatus es = Zcad::eOk;
    // The first failure ends the loop but does not undo the group: with ids A, B, C and a failure
    // at B, it holds A, groupId stays set and B's status is returned. An empty list makes an empty
    // group and returns eOk.
    for (const ZcDbObjectId& id : ids) {
        es = group->append(id);
        if (es != Zcad::eOk)
            break;
    }
    return es;
}

int SiteUtil::appendToGroup(const ZcDbObjectId& groupId, const ZcDbObjectId& entity)
{
    COpenObjectOf<ZcDbGroup> group(groupId, ZcDb::kForWrite);
    const Zcad::ErrorStatus es = group.error;
    // A null id or an object that is not a group reads as eKeyNotFound, the same answer the
    // overload by name gives for an unknown group; other open errors pass through.
    if (es != Zcad::eOk)
        return es == Zcad::eNullObjectId || es == Zcad::eNotThatKindOfClass ? Zcad::eKeyNotFound
                                                                            : es;
    return group->append(entity);
}

int SiteUtil::appendToGroup(const wchar_t* groupName, const ZcDbObjectId& entity)
{
    ZcDbDatabase* db = targetDb(nullptr);
    if (!db || !groupName)
        return RTERROR;
    ZcDbObjectId groupId;
    {
        // The inner scope closes the dictionary before the group itself is opened for write.
        COpenObjectOf<ZcDbDictionary> groups(db->groupDictionaryId());
        if (groups.error != Zcad::eOk)
            return groups.error;
        if (groups->getAt(groupName, groupId) != Zcad::eOk)
            return Zcad::eKeyNotFound;
    }
    return appendToGroup(groupId, entity);
}
