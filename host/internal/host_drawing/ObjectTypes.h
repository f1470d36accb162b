// ObjectTypes.h - the registry of drawing-object types: one row per type the
// host knows, with its DXF name, its class, how to make one, its field table
// and the outline selection sees.
//
// The DXF reader makes objects by name from it, the reader, the writer and
// the entity lists (zcdbEntGet) walk the same field function of a row, and
// selection and the spatial index take an entity's outline from it, so that
// what the host knows of one type is written in one row (ObjectTypes.cpp).
// host/README.md has the check list for adding a type.
#ifndef HOST_DRAWING_OBJECTTYPES_H
#define HOST_DRAWING_OBJECTTYPES_H

#include <string>
#include <string_view>
#include <vector>

#include "host_drawing/DbImpl.h"

namespace host {

class Io;
struct Shape;

struct ObjectType {
    // Where objects of the type stand in a DXF file.
    enum class Kind {
        Entity, // ENTITIES and BLOCKS sections, or after their owner (vertices, attributes)
        Object, // OBJECTS section
        Table,  // TABLES section: the table itself ("0 TABLE", then its name)
        Record, // TABLES section: a record of the table of the same name
    };
    Kind kind;
    // The type's 0 group ("LINE", "LWPOLYLINE"); for a table, its name (2
    // group), which is the name of its records.
    std::string_view dxfName;
    const ZcRxClass* rxClass;
    // A new free object; null for a type only its owner makes (vertices,
    // made by their polyline as the reader meets them).
    ZcDbObject* (*make)();
    // For types that share a DXF name (POLYLINE, DIMENSION): whether an
    // object whose first 70 group holds flags is of this type; null: every
    // object of the name is. No type taking the flags: the object is kept
    // as read (meshes, dimensions of other kinds).
    bool (*takes)(int flags);
    // The object's own groups in file order, read or written through io
    // (for entities after the common entity groups, entityCommon; for
    // tables, records and objects after the common head). The object is of
    // the row's class or derived from it.
    void (*fields)(ZcDbObject& object, Io& io);
    // Entities: their plan outline (EntityShape.h); null: the box of their
    // extents. Other kinds: null.
    bool (*shape)(const ZcDbEntity& entity, Shape& shape);
    // Tables: where the database keeps the table's id.
    ZcDbObjectId DatabaseImpl::*tableId;
};

// Every row; the tables in the order of the TABLES section of a file.
const std::vector<ObjectType>& objectTypes();

// The row of the object's class, or of its nearest base class with a row;
// null for none (kept foreign objects).
const ObjectType* objectTypeOf(const ZcDbObject* object);
// The entity or object type a DXF name and first 70 group make; null for a
// name the host keeps as read.
const ObjectType* objectTypeNamed(std::string_view dxfName, int flags);
// The table, or the record type of the table, of a DXF table name ("LAYER",
// "BLOCK_RECORD"); null for an unknown table.
const ObjectType* tableTypeNamed(std::string_view tableName);
const ObjectType* recordTypeNamed(std::string_view tableName);

} // namespace host

#endif // HOST_DRAWING_OBJECTTYPES_H
