// ObjectTypes.cpp - the registry of drawing-object types (ObjectTypes.h) and
// the DXF code's questions answered from it: which object a name makes,
// which name an object has, which field function reads and writes it.
//
// A row is found for an object by its class, so the order of the rows does
// not decide which field function an object gets; it only orders the tables
// as a file lists them.
#include "host_drawing/ObjectTypes.h"

#include <cassert>
#include <cwchar>
#include <memory>
#include <type_traits>
#include <unordered_map>

#include "DxfFields.h"
#include "host_drawing/EntityShape.h"

namespace host {

namespace {

using Kind = ObjectType::Kind;

template <class T> ZcDbObject* make()
{
    return new T;
}

// The registry hands each function an object of its row's class (or one
// derived from it): objectTypeOf finds rows by class. A function may take a
// base class (attributes have the outline of texts).
template <class T, auto F> void fieldsAs(ZcDbObject& o, Io& io)
{
    F(static_cast<T*>(&o), io);
}

template <class T, auto S> bool shapeAs(const ZcDbEntity& e, Shape& s)
{
    return S(static_cast<const T&>(e), s);
}

template <class T, auto F, auto S = nullptr>
ObjectType entity(std::string_view name, bool (*takes)(int) = nullptr)
{
    bool (*shape)(const ZcDbEntity&, Shape&) = nullptr;
    if constexpr (!std::is_null_pointer_v<decltype(S)>)
        shape = &shapeAs<T, S>;
    return {Kind::Entity, name, T::desc(), &make<T>, takes, &fieldsAs<T, F>, shape, nullptr};
}

// Vertices are made by their polyline as the reader meets them.
template <class T, auto F> ObjectType vertex()
{
    return {Kind::Entity, "VERTEX", T::desc(), nullptr, nullptr, &fieldsAs<T, F>, nullptr, nullptr};
}

template <class T, auto F> ObjectType object(std::string_view name)
{
    return {Kind::Object, name, T::desc(), &make<T>, nullptr, &fieldsAs<T, F>, nullptr, nullptr};
}

template <class T> ObjectType table(std::string_view name, ZcDbObjectId DatabaseImpl::*id)
{
    return {Kind::Table, name, T::desc(), &make<T>, nullptr, &fieldsAs<T, tableFields>,
            nullptr,     id};
}

template <class T, auto F> ObjectType record(std::string_view name)
{
    return {Kind::Record, name, T::desc(), &make<T>, nullptr, &fieldsAs<T, F>, nullptr, nullptr};
}

// The 70 group of a POLYLINE: 8 a 3D polyline, 16 a polygon mesh, 64 a
// polyface mesh (meshes are kept as read).
bool polyline2d(int flags)
{
    return !(flags & (8 | 16 | 64));
}
bool polyline3d(int flags)
{
    return (flags & 8) && !(flags & (16 | 64));
}
// An INSERT: 1 for an array of references (MINSERT), as the reader tells
// it from its subclass marker and its columns and rows.
bool singleReference(int kind)
{
    return kind == 0;
}
bool arrayOfReferences(int kind)
{
    return kind == 1;
}
// The 70 group of a DIMENSION: the kind in its low bits, 1 aligned (other
// kinds are kept as read).
bool alignedDimension(int flags)
{
    return (flags & 7) == 1;
}

std::vector<ObjectType> buildRows()
{
    return {
        // Entities.
        entity<ZcDbPoint, pointFields, pointShape>("POINT"),
        entity<ZcDbLine, lineFields, lineShape>("LINE"),
        entity<ZcDbCircle, circleFields, circleShape>("CIRCLE"),
        entity<ZcDbArc, arcFields, arcShape>("ARC"),
        entity<ZcDbEllipse, ellipseFields, ellipseShape>("ELLIPSE"),
        entity<ZcDbPolyline, lwpolyFields, polylineShape>("LWPOLYLINE"),
        entity<ZcDb2dPolyline, polyline2dFields, polyline2dShape>("POLYLINE", polyline2d),
        entity<ZcDb3dPolyline, polyline3dFields, polyline3dShape>("POLYLINE", polyline3d),
        vertex<ZcDb2dVertex, vertex2dFields>(),
        vertex<ZcDb3dPolylineVertex, vertex3dFields>(),
        entity<ZcDbText, textEntityFields, textShape>("TEXT"),
        entity<ZcDbAttribute, attributeFields, textShape>("ATTRIB"),
        entity<ZcDbAttributeDefinition, attributeDefinitionFields, textShape>("ATTDEF"),
        entity<ZcDbMText, mtextFields, filledBoxShape>("MTEXT"),
        entity<ZcDbFace, faceFields, faceShape>("3DFACE"),
        entity<ZcDbSolid, solidFields, solidShape>("SOLID"),
        entity<ZcDbHatch, hatchFields, hatchShape>("HATCH"),
        entity<ZcDbBlockReference, blockReferenceFields>("INSERT", singleReference),
        entity<ZcDbMInsertBlock, mInsertFields>("INSERT", arrayOfReferences),
        entity<ZcDbAlignedDimension, alignedDimensionFields>("DIMENSION", alignedDimension),
        entity<ZcDbLeader, leaderFields, leaderShape>("LEADER"),
        // Objects.
        object<ZcDbDictionary, dictionaryFields>("DICTIONARY"),
        object<ZcDbXrecord, xrecordFields>("XRECORD"),
        object<ZcDbGroup, groupFields>("GROUP"),
        object<ZcDbSortentsTable, sortentsFields>("SORTENTSTABLE"),
        // Tables, in the order of the TABLES section, and their records.
        table<ZcDbViewportTable>("VPORT", &DatabaseImpl::viewportTable),
        table<ZcDbLinetypeTable>("LTYPE", &DatabaseImpl::linetypeTable),
        table<ZcDbLayerTable>("LAYER", &DatabaseImpl::layerTable),
        table<ZcDbTextStyleTable>("STYLE", &DatabaseImpl::textStyleTable),
        table<ZcDbViewTable>("VIEW", &DatabaseImpl::viewTable),
        table<ZcDbUCSTable>("UCS", &DatabaseImpl::ucsTable),
        table<ZcDbRegAppTable>("APPID", &DatabaseImpl::regAppTable),
        table<ZcDbDimStyleTable>("DIMSTYLE", &DatabaseImpl::dimStyleTable),
        table<ZcDbBlockTable>("BLOCK_RECORD", &DatabaseImpl::blockTable),
        record<ZcDbViewportTableRecord, viewportFields>("VPORT"),
        record<ZcDbLinetypeTableRecord, linetypeFields>("LTYPE"),
        record<ZcDbLayerTableRecord, layerFields>("LAYER"),
        record<ZcDbTextStyleTableRecord, textStyleFields>("STYLE"),
        record<ZcDbViewTableRecord, viewFields>("VIEW"),
        record<ZcDbUCSTableRecord, ucsFields>("UCS"),
        record<ZcDbRegAppTableRecord, regAppFields>("APPID"),
        record<ZcDbDimStyleTableRecord, dimStyleFields>("DIMSTYLE"),
        record<ZcDbBlockTableRecord, blockRecordFields>("BLOCK_RECORD"),
    };
}

bool sameText(std::string_view narrow, const wchar_t* wide)
{
    std::size_t n = std::wcslen(wide);
    if (n != narrow.size())
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (wchar_t(narrow[i]) != wide[i])
            return false;
    return true;
}

// The rows agree with the classes: each class once, its DXF name (a
// table's name) the row's, and one row per name and kind unless the 70
// group or the owner tells them apart.
[[maybe_unused]] bool consistent(const std::vector<ObjectType>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ObjectType& r = rows[i];
        if (r.kind == Kind::Table) {
            std::unique_ptr<ZcDbObject> t(r.make());
            auto* st = ZcDbSymbolTable::cast(t.get());
            if (!st || !sameText(r.dxfName, st->tableName()) || !r.tableId)
                return false;
        } else if (!sameText(r.dxfName, r.rxClass->dxfName())) {
            return false;
        }
        for (std::size_t k = 0; k < i; ++k) {
            const ObjectType& o = rows[k];
            if (o.rxClass == r.rxClass)
                return false;
            if (o.kind == r.kind && o.dxfName == r.dxfName && r.make && o.make &&
                !(r.takes && o.takes))
                return false;
        }
    }
    return true;
}

struct Registry {
    std::vector<ObjectType> rows = buildRows();
    std::unordered_map<const ZcRxClass*, const ObjectType*> byClass;
    Registry()
    {
        assert(consistent(rows) && "a row of the object types disagrees with its class");
        for (const ObjectType& r : rows)
            byClass.emplace(r.rxClass, &r);
    }
};

const Registry& registry()
{
    static const Registry r;
    return r;
}

const ObjectType* named(Kind kind, std::string_view name)
{
    for (const ObjectType& r : registry().rows)
        if (r.kind == kind && r.dxfName == name)
            return &r;
    return nullptr;
}

} // namespace

const std::vector<ObjectType>& objectTypes()
{
    return registry().rows;
}

const ObjectType* objectTypeOf(const ZcDbObject* object)
{
    if (!object)
        return nullptr;
    const auto& byClass = registry().byClass;
    for (const ZcRxClass* c = object->isA(); c; c = c->myParent()) {
        auto it = byClass.find(c);
        if (it != byClass.end())
            return it->second;
    }
    return nullptr;
}

const ObjectType* objectTypeNamed(std::string_view dxfName, int flags)
{
    for (const ObjectType& r : registry().rows)
        if ((r.kind == Kind::Entity || r.kind == Kind::Object) && r.make && r.dxfName == dxfName &&
            (!r.takes || r.takes(flags)))
            return &r;
    return nullptr;
}

const ObjectType* tableTypeNamed(std::string_view tableName)
{
    return named(Kind::Table, tableName);
}

const ObjectType* recordTypeNamed(std::string_view tableName)
{
    return named(Kind::Record, tableName);
}

bool shapeOf(const ZcDbEntity& entity, Shape& shape)
{
    shape = Shape();
    const ObjectType* t = objectTypeOf(&entity);
    return t && t->shape ? t->shape(entity, shape) : boxShape(entity, shape);
}

// ---------------------------------------------------------------------------
// The DXF code's questions (DxfIo.h).
bool fieldsOf(ZcDbObject* obj, Io& io)
{
    const ObjectType* t = objectTypeOf(obj);
    if (!t)
        return false;
    t->fields(*obj, io);
    return true;
}

ZcDbSymbolTableRecord* newRecordFor(const std::string& tableName)
{
    const ObjectType* t = recordTypeNamed(tableName);
    return t ? static_cast<ZcDbSymbolTableRecord*>(t->make()) : nullptr;
}

ZcDbSymbolTable* newTableFor(const std::string& tableName)
{
    const ObjectType* t = tableTypeNamed(tableName);
    return t ? static_cast<ZcDbSymbolTable*>(t->make()) : nullptr;
}

std::string dxfTypeOf(const ZcDbObject* obj)
{
    if (auto* p = ZcDbProxyEntity::cast(obj))
        return toUtf8(p->originalDxfName());
    if (auto* p = ZcDbProxyObject::cast(obj))
        return toUtf8(p->originalDxfName());
    if (const ObjectType* t = objectTypeOf(obj))
        return t->kind == Kind::Table ? "TABLE" : std::string(t->dxfName);
    return toUtf8(obj->isA()->dxfName());
}

ZcDbObject* newObjectFor(const std::string& type, int flags)
{
    const ObjectType* t = objectTypeNamed(type, flags);
    return t ? t->make() : nullptr;
}

} // namespace host
