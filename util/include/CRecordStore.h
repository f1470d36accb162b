// CRecordStore.h - records that the suite keeps in the drawing: xrecords in
// one dictionary of the named-objects dictionary, and a reader for the
// value chains they hold.
//
// The survey points (TOPO_DICTIONARY), the terrain model (DTM_DICTIONARY,
// DTM_TRIDELDICT) and the slope analyses (SLOPE_DICTIONARY) are stored so.
// They reach their records through this one class and fail in one way: every
// operation returns a Result naming the host's status and the step that
// failed, so that each store can keep the result codes its callers know.
// Nothing here throws, and every object opened is closed again before the
// operation returns.
#ifndef UTIL_CRECORDSTORE_H
#define UTIL_CRECORDSTORE_H

#include <string>

#include "HostFunctionRef.h"
#include "HostRbChain.h"
#include "ZWQVUtil_export.h"
#include "ZcDbDatabase.h"

class ZWQVUTIL_EXPORT CRecordStore {
public:
    // The step of an operation that failed.
    enum class Step {
        None,         // nothing failed
        NamedObjects, // no database, or its named-objects dictionary cannot be opened
        Dictionary,   // the store's dictionary: missing, not a dictionary, not opened or made
        Record,       // the record itself, or the chain written into it
    };
    struct [[nodiscard]] Result {
        Zcad::ErrorStatus status = Zcad::eOk; // eOk exactly when step is None
        Step step = Step::None;
        bool ok() const { return step == Step::None; }
    };

    // The dictionary dictKey of the named-objects dictionary of db (db may
    // be null: every operation then fails at NamedObjects, eNoDatabase).
    CRecordStore(ZcDbDatabase* db, const wchar_t* dictKey);

    // The data of record key into out (out is emptied first; a record
    // without data gives an empty chain). eKeyNotFound for a missing
    // dictionary or record, eNotThatKindOfClass when the entry is not a
    // dictionary or not an xrecord, else the host's status of the open.
    [[nodiscard]] Result read(const wchar_t* key, host::RbChain& out) const;

    // Stores data under key as a new record, replacing a record of that key,
    // and makes the dictionary when the named-objects dictionary has no
    // entry of its key. The data is set on the free record before anything
    // in the drawing changes, so that a chain the host refuses (and a chain
    // whose building failed: its own status) leaves the drawing as it was.
    [[nodiscard]] Result write(const wchar_t* key, const host::RbChain& data) const;
    // As write, but an xrecord of the key is given the data in place: the
    // undo of the write then keeps what changed in the record (a list
    // rewritten with a few more values), not the whole record it had. The
    // record keeps its place and handle. A chain the host refuses leaves
    // the record as it was; a record that holds the data already is not
    // opened for write (and keeps no copy in the undo).
    [[nodiscard]] Result rewrite(const wchar_t* key, const host::RbChain& data) const;

    // Whether the store's dictionary has an entry key (of any kind): found
    // without reading the record, and without taking memory.
    [[nodiscard]] bool has(const wchar_t* key) const;
    // Whether record key is an xrecord that holds exactly data (false for
    // a missing record, or a chain that failed): compared where it is kept,
    // without a chain of its groups.
    [[nodiscard]] bool holds(const wchar_t* key, const host::RbChain& data) const;

    // As holds and rewrite, the data given by fill(sink), which adds the
    // record's groups to sink as to a host::RbChain (it is one, or a
    // host::RbMatch; a fill may stop early once sink.status() is not eOk):
    // what the record holds is compared where it is kept without the data
    // being built, which a record of megabytes would need in one piece, and
    // built only to be written where it differs.
    template <class Fill> [[nodiscard]] bool holdsWith(const wchar_t* key, Fill&& fill) const
    {
        return matches(key, [&](host::RbMatch& m) { fill(m); });
    }
    template <class Fill> [[nodiscard]] Result rewriteWith(const wchar_t* key, Fill&& fill) const
    {
        if (holdsWith(key, fill))
            return {};
        host::RbChain data;
        fill(data);
        return rewriteDiffering(key, data);
    }

    // Empties record key, takes it out of the dictionary and erases it.
    // Succeeds also when the dictionary or the record is not there; the
    // dictionary itself stays, even when empty.
    [[nodiscard]] Result remove(const wchar_t* key) const;

private:
    // Whether record key is an xrecord whose groups match those fill gives
    // to the match (see holdsWith).
    [[nodiscard]] bool matches(const wchar_t* key,
                               host::FunctionRef<void(host::RbMatch&)> fill) const;
    // rewrite, the data known to differ from what the record holds.
    [[nodiscard]] Result rewriteDiffering(const wchar_t* key, const host::RbChain& data) const;

    ZcDbDatabase* mDb;
    std::wstring mDictKey;
};

// Walks a record's chain group by group, by position. Each take reads the
// next group when it holds the kind of value asked for (and has the group
// code asked for, in the forms with a code), moves past it and returns true;
// otherwise it returns false and stays where it is, so a caller may try
// another form. A copy of the reader walks on independently.
class ZWQVUTIL_EXPORT CRecordReader {
public:
    explicit CRecordReader(const resbuf* chain) : mAt(chain) {}

    bool atEnd() const { return mAt == nullptr; }
    // Group code of the next group; 0 at the end.
    int code() const { return mAt ? mAt->restype : 0; }
    // The number of groups left.
    long long remaining() const;
    // Passes over the next group, whatever it holds (nothing at the end).
    void skip();

    // A text group; a group without text reads as the empty text.
    [[nodiscard]] bool text(std::wstring& out);
    [[nodiscard]] bool text(int code, std::wstring& out);
    // A 16-bit or a 32-bit integer group.
    [[nodiscard]] bool integer(int& out);
    [[nodiscard]] bool integer(int code, int& out);
    // A real group.
    [[nodiscard]] bool real(double& out);
    [[nodiscard]] bool real(int code, double& out);
    // A real or an integer group, as a real.
    [[nodiscard]] bool number(double& out);

private:
    const resbuf* mAt;
};

#endif // UTIL_CRECORDSTORE_H
