// DxfFields.h - the field functions of the object types (DxfFields.cpp),
// each the fields column of its type's row in the registry (ObjectTypes.cpp).
//
// A field function walks the type's own groups in file order through an Io,
// which writes them or reads them (DxfIo.h), so that loader and writer
// cannot drift apart.
#ifndef HOST_DXF_DXFFIELDS_H
#define HOST_DXF_DXFFIELDS_H

#include "DxfIo.h"

namespace host {

// Entities (after the common entity groups, entityCommon).
void pointFields(ZcDbPoint* e, Io& io);
void lineFields(ZcDbLine* e, Io& io);
void circleFields(ZcDbCircle* e, Io& io);
void arcFields(ZcDbArc* e, Io& io);
void ellipseFields(ZcDbEllipse* e, Io& io);
void lwpolyFields(ZcDbPolyline* pl, Io& io);
void polyline2dFields(ZcDb2dPolyline* e, Io& io);
void polyline3dFields(ZcDb3dPolyline* e, Io& io);
void vertex2dFields(ZcDb2dVertex* e, Io& io);
void vertex3dFields(ZcDb3dPolylineVertex* e, Io& io);
void textEntityFields(ZcDbText* e, Io& io);
void attributeFields(ZcDbAttribute* e, Io& io);
void attributeDefinitionFields(ZcDbAttributeDefinition* e, Io& io);
void mtextFields(ZcDbMText* e, Io& io);
void faceFields(ZcDbFace* e, Io& io);
void solidFields(ZcDbSolid* e, Io& io);
void hatchFields(ZcDbHatch* h, Io& io);
void blockReferenceFields(ZcDbBlockReference* e, Io& io);
void mInsertFields(ZcDbMInsertBlock* e, Io& io);
void alignedDimensionFields(ZcDbAlignedDimension* e, Io& io);
void leaderFields(ZcDbLeader* e, Io& io);

// Symbol tables (the table's own groups; its name, before the handle, is
// the writer's) and their records.
void tableFields(ZcDbSymbolTable* t, Io& io);
void layerFields(ZcDbLayerTableRecord* l, Io& io);
void linetypeFields(ZcDbLinetypeTableRecord* lt, Io& io);
void textStyleFields(ZcDbTextStyleTableRecord* st, Io& io);
void regAppFields(ZcDbRegAppTableRecord* a, Io& io);
void viewFields(ZcDbViewTableRecord* view, Io& io);
void viewportFields(ZcDbViewportTableRecord* vp, Io& io);
void dimStyleFields(ZcDbDimStyleTableRecord* ds, Io& io);
void ucsFields(ZcDbUCSTableRecord* u, Io& io);
void blockRecordFields(ZcDbBlockTableRecord* b, Io& io);

// Objects.
void dictionaryFields(ZcDbDictionary* d, Io& io);
void xrecordFields(ZcDbXrecord* x, Io& io);
void groupFields(ZcDbGroup* g, Io& io);
void sortentsFields(ZcDbSortentsTable* st, Io& io);

} // namespace host

#endif // HOST_DXF_DXFFIELDS_H
