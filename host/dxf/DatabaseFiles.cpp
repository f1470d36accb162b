// DatabaseFiles.cpp - ZcDbDatabase's drawing files: reading one and saving
// as, both in DXF (HostDxf.h).
//
// They are the database's members but the DXF code's work, so they live
// here and the database itself knows nothing of files.
#include "HostDxf.h"

#include "host_drawing/DbImpl.h"

using namespace host;

Zcad::ErrorStatus ZcDbDatabase::readDwgFile(const wchar_t* fileName, int, bool, const wchar_t*)
{
    if (!fileName)
        return Zcad::eInvalidInput;
    DxfError err;
    std::vector<DxfError> repairs;
    Zcad::ErrorStatus es = readDxfFile(*this, fileName, err, &repairs);
    mImpl->lastError = es == Zcad::eOk ? std::wstring() : fromUtf8(err.text());
    mImpl->lastRepairs.clear();
    for (const DxfError& r : repairs)
        mImpl->lastRepairs.push_back(fromUtf8(r.text()));
    if (es == Zcad::eOk)
        mImpl->fileName = drawingPath(fileName);
    return es;
}

Zcad::ErrorStatus ZcDbDatabase::saveAs(const wchar_t* fileName, bool, int, const void*)
{
    if (!fileName)
        return Zcad::eInvalidInput;
    DxfError err;
    Zcad::ErrorStatus es = writeDxfFile(*this, fileName, err);
    mImpl->lastError = es == Zcad::eOk ? std::wstring() : fromUtf8(err.text());
    if (es == Zcad::eOk) {
        mImpl->fileName = drawingPath(fileName);
        mImpl->changed = false;
    }
    return es;
}

Zcad::ErrorStatus ZcDbDatabase::saveAs(const wchar_t* fileName, const void* security)
{
    return saveAs(fileName, false, ZcDb::kDxfAc1027, security);
}
