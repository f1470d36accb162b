// DatabaseFiles.cpp - ZcDbDatabase's drawing files: reading one and saving
// as, both in DXF (HostDxf.h), and what the database keeps of the file it
// read or wrote so that a save does not overwrite another's change unseen
// (host_drawing/DrawingFiles.h).
//
// They are the database's members but the DXF code's work, so they live
// here and the database itself knows nothing of files.
#include "HostDxf.h"
#include "DxfIo.h"

#include "HostPath.h"
#include "host_drawing/DbImpl.h"
#include "host_drawing/DrawingFiles.h"

#include <new>

using namespace host;

namespace {
constexpr const wchar_t* kNoMemory =
    L"there is not enough memory to write it; the file is left as it was";

// Whether path names the file the database read or last wrote.
bool ownFile(const DatabaseImpl& d, const std::wstring& path)
{
    return !d.diskPath.empty() && (hostNativePath(drawingPath(path)) == d.diskPath ||
                                   hostResolvePath(drawingPath(path)) == d.diskPath);
}
} // namespace

Zcad::ErrorStatus ZcDbDatabase::readDwgFile(const wchar_t* fileName, int, bool, const wchar_t*)
{
    if (!fileName)
        return Zcad::eInvalidInput;
    // The stamp before the reading: a change made while the file is read
    // is one the next save asks about.
    const std::string native = hostResolvePath(drawingPath(fileName));
    const hostplatform::FileStamp stamp = hostplatform::fileStampOf(native);
    DxfError err;
    std::vector<DxfError> repairs;
    Zcad::ErrorStatus es = readDxfFile(*this, fileName, err, &repairs);
    mImpl->lastError = es == Zcad::eOk ? std::wstring() : fromUtf8(err.text());
    mImpl->lastRepairs.clear();
    for (const DxfError& r : repairs)
        mImpl->lastRepairs.push_back(fromUtf8(r.text()));
    if (es == Zcad::eOk) {
        mImpl->fileName = drawingPath(fileName);
        mImpl->diskPath = native;
        mImpl->diskStamp = stamp;
    }
    return es;
}

Zcad::ErrorStatus ZcDbDatabase::saveAs(const wchar_t* fileName, bool, int, const void*)
{
    if (!fileName)
        return Zcad::eInvalidInput;
    mImpl->lastError.clear();
    try {
        // Only a drawing its own audit passes is saved: what the audit finds,
        // another program's audit would find in the file too, or refuse it.
        // Nothing is repaired here (saving does not change the drawing) and
        // the file stays as it was.
        Auditor audit;
        audit.run(*this);
        if (audit.hasErrors()) {
            const AuditFinding& f = audit.errors().front();
            const ObjectSlot* s = f.handle.isNull() ? nullptr : mImpl->find(f.handle.value());
            std::string who = s && s->obj ? dxfTypeOf(s->obj) + " #" + toUtf8(f.handle.text()) + " "
                                          : std::string("the drawing ");
            mImpl->lastError = fromUtf8(who + "fails the audit: " + f.message +
                                        (f.repairable ? "; AUDIT repairs it" : ""));
            return Zcad::eInvalidInput;
        }
        // Its own file must still be the one it read or wrote: another
        // program's save since is not overwritten unseen.
        const bool own = ownFile(*mImpl, fileName);
        const hostplatform::FileStamp* expected =
            own && mImpl->diskStamp.exists ? &mImpl->diskStamp : nullptr;
        if (expected && drawingFileChangedOnDisk(*this, fileName)) {
            mImpl->lastError = fromUtf8("'" + mImpl->diskPath +
                                        "' was changed by another program after this drawing "
                                        "was read or last saved; it is left as it now is");
            return Zcad::eFileWriteError;
        }
        // What the database keeps of its file, had before the file is
        // written: once it is, the save is done, whatever memory is left.
        std::wstring savedName = drawingPath(fileName);
        std::string savedPath = hostNativePath(savedName);
        DxfError err;
        hostplatform::FileStamp written;
        Zcad::ErrorStatus es = writeDxfFile(*this, fileName, err, expected, &written);
        if (es == Zcad::eOutOfMemory) {
            mImpl->lastError = kNoMemory;
            return es;
        }
        if (es != Zcad::eOk) {
            mImpl->lastError = fromUtf8(err.text());
            return es;
        }
        mImpl->lastError.clear();
        mImpl->fileName.swap(savedName);
        mImpl->diskPath.swap(savedPath);
        mImpl->diskStamp = written;
        mImpl->changed = false;
        return es;
    } catch (const std::bad_alloc&) {
        // The texts above need memory too; without it the status says it.
        try {
            mImpl->lastError = kNoMemory;
        } catch (...) {
            mImpl->lastError.clear();
        }
        return Zcad::eOutOfMemory;
    }
}

Zcad::ErrorStatus ZcDbDatabase::saveAs(const wchar_t* fileName, const void* security)
{
    return saveAs(fileName, false, ZcDb::kDxfAc1027, security);
}

namespace host {

bool drawingFileChangedOnDisk(const ZcDbDatabase& db, const std::wstring& path)
{
    const DatabaseImpl& d = *db.impl();
    if (!ownFile(d, path) || !d.diskStamp.exists)
        return false;
    const hostplatform::FileStamp now = hostplatform::fileStampOf(d.diskPath);
    return now.exists && now != d.diskStamp;
}

void acceptDrawingFileOnDisk(ZcDbDatabase& db)
{
    DatabaseImpl& d = *db.impl();
    if (!d.diskPath.empty())
        d.diskStamp = hostplatform::fileStampOf(d.diskPath);
}

} // namespace host
