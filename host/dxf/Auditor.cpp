// Auditor.cpp - the drawing auditor.
#include "HostDxf.h"
#include "dxf/DxfIo.h"

namespace host {

// ---------------------------------------------------------------------------
void Auditor::error(AuditCode c, ZcDbHandle h, std::string msg) { mErrors.push_back({c, h, std::move(msg)}); }
void Auditor::fixed(AuditCode c, ZcDbHandle h, std::string msg) { mFixes.push_back({c, h, std::move(msg)}); }

void Auditor::run(ZcDbDatabase& db)
{
    DatabaseImpl* d = db.impl();
    for (ObjectSlot& s : d->slots) {
        if (!s.obj || s.erased)
            continue;
        if (s.handle >= d->seed)
            error(AuditCode::HandleAboveSeed, ZcDbHandle(s.handle), "handle at or above the handle seed");
        if (auto* e = ZcDbEntity::cast(s.obj)) {
            if (!d->object<ZcDbLayerTableRecord>(e->layerId()))
                error(AuditCode::UndefinedLayer, ZcDbHandle(s.handle), "entity without a defined layer");
            ZcDbExtents ext;
            if (e->getGeomExtents(ext) == Zcad::eOk)
                for (int i = 0; i < 3; ++i)
                    if (!std::isfinite(ext.minPoint()[i]) || !std::isfinite(ext.maxPoint()[i]))
                        error(AuditCode::NotFinite, ZcDbHandle(s.handle), "coordinate not finite");
        }
    }
}

std::string Auditor::report() const
{
    std::string r;
    for (auto& f : mErrors)
        r += "E" + std::to_string(int(f.code)) + " #" + toUtf8(f.handle.text()) + ": " + f.message + "\n";
    for (auto& f : mFixes)
        r += "F" + std::to_string(int(f.code)) + " #" + toUtf8(f.handle.text()) + ": " + f.message + "\n";
    return r;
}

} // namespace host
