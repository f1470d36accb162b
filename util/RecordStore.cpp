// RecordStore.cpp - the records of the suite's stores in the drawing, and
// the walk over their value chains.
#include "CRecordStore.h"

#include <memory>
#include <new>

#include "COpenObject.h"
#include "ZcDbObjects.h"

namespace {

using Result = CRecordStore::Result;
using Step = CRecordStore::Step;

Result failed(Zcad::ErrorStatus es, Step step)
{
    return {es, step};
}

} // namespace

CRecordStore::CRecordStore(ZcDbDatabase* db, const wchar_t* dictKey)
    : mDb(db), mDictKey(dictKey ? dictKey : L"")
{
}

CRecordStore::Result CRecordStore::read(const wchar_t* key, host::RbChain& out) const
{
    out.reset();
    if (mDb == nullptr)
        return failed(Zcad::eNoDatabase, Step::NamedObjects);
    ZcDbObjectId dictId;
    {
        COpenObject nod(mDb->namedObjectsDictionaryId(), ZcDb::kForRead);
        if (!nod.isOpen())
            return failed(nod.error, Step::NamedObjects);
        const Zcad::ErrorStatus es = nod.as<ZcDbDictionary>()->getAt(mDictKey.c_str(), dictId);
        if (es != Zcad::eOk)
            return failed(es, Step::Dictionary);
    }
    ZcDbObjectId recordId;
    {
        COpenObject dict(dictId, ZcDb::kForRead);
        if (!dict.isOpen())
            return failed(dict.error, Step::Dictionary);
        const auto* d = dict.as<ZcDbDictionary>();
        if (d == nullptr)
            return failed(Zcad::eNotThatKindOfClass, Step::Dictionary);
        const Zcad::ErrorStatus es = d->getAt(key, recordId);
        if (es != Zcad::eOk)
            return failed(es, Step::Record);
    }
    COpenObject record(recordId, ZcDb::kForRead);
    if (!record.isOpen())
        return failed(record.error, Step::Record);
    const auto* xrecord = record.as<ZcDbXrecord>();
    if (xrecord == nullptr)
        return failed(Zcad::eNotThatKindOfClass, Step::Record);
    resbuf* data = nullptr;
    const Zcad::ErrorStatus es = xrecord->rbChain(data);
    out.reset(data);
    if (es != Zcad::eOk) {
        out.reset();
        return failed(es, Step::Record);
    }
    return {};
}

namespace {

// The entry key of dictionary dictKey of db's named-objects dictionary;
// null when there is none. Opens each object for read and closes it again.
ZcDbObjectId entryOf(ZcDbDatabase* db, const std::wstring& dictKey, const wchar_t* key)
{
    ZcDbObjectId id;
    if (db == nullptr)
        return id;
    COpenObject nod(db->namedObjectsDictionaryId(), ZcDb::kForRead);
    const auto* named = nod.as<ZcDbDictionary>();
    ZcDbObjectId dictId;
    if (named == nullptr || named->getAt(dictKey.c_str(), dictId) != Zcad::eOk)
        return id;
    COpenObject dict(dictId, ZcDb::kForRead);
    const auto* d = dict.as<ZcDbDictionary>();
    if (d == nullptr || d->getAt(key, id) != Zcad::eOk)
        id = ZcDbObjectId();
    return id;
}

} // namespace

bool CRecordStore::has(const wchar_t* key) const
{
    return !entryOf(mDb, mDictKey, key).isNull();
}

bool CRecordStore::holds(const wchar_t* key, const host::RbChain& data) const
{
    if (data.status() != Zcad::eOk)
        return false;
    const ZcDbObjectId recordId = entryOf(mDb, mDictKey, key);
    if (recordId.isNull())
        return false;
    COpenObject record(recordId, ZcDb::kForRead);
    const auto* xrecord = record.as<ZcDbXrecord>();
    return xrecord != nullptr && xrecord->holdsSame(data);
}

bool CRecordStore::matches(const wchar_t* key, host::FunctionRef<void(host::RbMatch&)> fill) const
{
    const ZcDbObjectId recordId = entryOf(mDb, mDictKey, key);
    if (recordId.isNull())
        return false;
    COpenObject record(recordId, ZcDb::kForRead);
    const auto* xrecord = record.as<ZcDbXrecord>();
    if (xrecord == nullptr)
        return false;
    host::RbMatch match = xrecord->matcher();
    fill(match);
    return match.matches();
}

CRecordStore::Result CRecordStore::rewrite(const wchar_t* key, const host::RbChain& data) const
{
    // A record that holds the data already is left closed: opened for write
    // it would be copied whole for undo, for nothing.
    if (holds(key, data))
        return {};
    return rewriteDiffering(key, data);
}

CRecordStore::Result CRecordStore::rewriteDiffering(const wchar_t* key,
                                                    const host::RbChain& data) const
{
    if (data.status() != Zcad::eOk || mDb == nullptr)
        return write(key, data);
    // The record of the key, if there is one; looked up with everything
    // closed again before a write opens the dictionaries.
    const ZcDbObjectId recordId = entryOf(mDb, mDictKey, key);
    if (recordId.isNull())
        return write(key, data);
    {
        COpenObject record(recordId, ZcDb::kForWrite);
        // No memory for its undo: the record stays as it is, not replaced.
        if (record.error == Zcad::eOutOfMemory)
            return failed(record.error, Step::Record);
        if (auto* xrecord = record.as<ZcDbXrecord>()) {
            if (const Zcad::ErrorStatus es = xrecord->setFromRbChain(data); es != Zcad::eOk)
                return failed(es, Step::Record);
            return {};
        }
    }
    // An entry of another kind, or one that cannot be opened, is replaced
    // as write replaces it.
    return write(key, data);
}

CRecordStore::Result CRecordStore::write(const wchar_t* key, const host::RbChain& data) const
{
    if (data.status() != Zcad::eOk)
        return failed(data.status(), Step::Record);
    std::unique_ptr<ZcDbXrecord> record(new (std::nothrow) ZcDbXrecord());
    if (!record)
        return failed(Zcad::eOutOfMemory, Step::Record);
    Zcad::ErrorStatus es = record->setFromRbChain(data);
    if (es != Zcad::eOk)
        return failed(es, Step::Record);

    if (mDb == nullptr)
        return failed(Zcad::eNoDatabase, Step::NamedObjects);
    COpenObject nod(mDb->namedObjectsDictionaryId(), ZcDb::kForWrite);
    if (!nod.isOpen())
        return failed(nod.error, Step::NamedObjects);
    auto* named = nod.as<ZcDbDictionary>();
    ZcDbObjectId dictId;
    es = named->getAt(mDictKey.c_str(), dictId);
    if (es == Zcad::eKeyNotFound) {
        std::unique_ptr<ZcDbDictionary> created(new (std::nothrow) ZcDbDictionary());
        if (!created)
            return failed(Zcad::eOutOfMemory, Step::Dictionary);
        es = named->setAt(mDictKey.c_str(), created.get(), dictId);
        if (es != Zcad::eOk)
            return failed(es, Step::Dictionary);
        // The drawing owns it now, open for write: closed, to be opened
        // below as an existing one is.
        created.release()->close();
    } else if (es != Zcad::eOk) {
        return failed(es, Step::Dictionary);
    }
    COpenObject dict(dictId, ZcDb::kForWrite);
    if (!dict.isOpen())
        return failed(dict.error, Step::Dictionary);
    auto* d = dict.as<ZcDbDictionary>();
    if (d == nullptr)
        return failed(Zcad::eNotThatKindOfClass, Step::Dictionary);
    ZcDbObjectId recordId;
    es = d->setAt(key, record.get(), recordId);
    if (es != Zcad::eOk)
        return failed(es, Step::Record);
    record.release()->close(); // the drawing owns it now
    return {};
}

CRecordStore::Result CRecordStore::remove(const wchar_t* key) const
{
    if (mDb == nullptr)
        return failed(Zcad::eNoDatabase, Step::NamedObjects);
    ZcDbObjectId dictId;
    {
        COpenObject nod(mDb->namedObjectsDictionaryId(), ZcDb::kForRead);
        if (!nod.isOpen())
            return failed(nod.error, Step::NamedObjects);
        if (nod.as<ZcDbDictionary>()->getAt(mDictKey.c_str(), dictId) != Zcad::eOk)
            return {}; // no dictionary, so no record
    }
    COpenObject dict(dictId, ZcDb::kForWrite);
    if (!dict.isOpen())
        return failed(dict.error, Step::Dictionary);
    auto* d = dict.as<ZcDbDictionary>();
    if (d == nullptr)
        return failed(Zcad::eNotThatKindOfClass, Step::Dictionary);
    ZcDbObjectId recordId;
    if (d->getAt(key, recordId) != Zcad::eOk)
        return {};
    // A record that cannot be opened is still taken out of the dictionary:
    // left there, its old data would be read again.
    COpenObject record(recordId, ZcDb::kForWrite);
    if (auto* xrecord = record.as<ZcDbXrecord>())
        (void)xrecord->clearData();
    const Zcad::ErrorStatus es = d->remove(key);
    if (es != Zcad::eOk)
        return failed(es, Step::Record);
    if (record.isOpen())
        (void)record.pObj->erase();
    return {};
}

// ---------------------------------------------------------------------------

long long CRecordReader::remaining() const
{
    long long n = 0;
    for (const resbuf* rb = mAt; rb; rb = rb->rbnext)
        ++n;
    return n;
}

void CRecordReader::skip()
{
    if (mAt)
        mAt = mAt->rbnext;
}

bool CRecordReader::text(std::wstring& out)
{
    if (!mAt || host::rbKindOf(mAt->restype) != host::RbKind::String)
        return false;
    out = mAt->resval.rstring ? mAt->resval.rstring : L"";
    mAt = mAt->rbnext;
    return true;
}

bool CRecordReader::text(int code, std::wstring& out)
{
    return this->code() == code && text(out);
}

bool CRecordReader::integer(int& out)
{
    if (!mAt)
        return false;
    switch (host::rbKindOf(mAt->restype)) {
    case host::RbKind::Int16:
        out = mAt->resval.rint;
        break;
    case host::RbKind::Int32:
        out = mAt->resval.rlong;
        break;
    default:
        return false;
    }
    mAt = mAt->rbnext;
    return true;
}

bool CRecordReader::integer(int code, int& out)
{
    return this->code() == code && integer(out);
}

bool CRecordReader::real(double& out)
{
    if (!mAt || host::rbKindOf(mAt->restype) != host::RbKind::Real)
        return false;
    out = mAt->resval.rreal;
    mAt = mAt->rbnext;
    return true;
}

bool CRecordReader::real(int code, double& out)
{
    return this->code() == code && real(out);
}

bool CRecordReader::number(double& out)
{
    int i = 0;
    if (integer(i)) {
        out = i;
        return true;
    }
    return real(out);
}
