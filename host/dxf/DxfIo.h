// DxfIo.h - the two-way field filer behind the DXF reader, the writer and
// entity lists.
//
// Each object type has one field function (DxfFields.cpp) that walks its
// groups in file order through an Io: writing, the Io emits each group;
// reading, it looks the group up in the object's group list (within the
// current subclass section) and hands the value back. So loader and writer
// read the same table and cannot drift apart.
#ifndef HOST_DXF_DXFIO_H
#define HOST_DXF_DXFIO_H

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "db/DbImpl.h"

namespace host {

struct RawGroup {
    int code;
    std::string value;
    int line; // line of the code in the file (0 when made in memory)
};

// Where written groups go: DXF text or a resbuf chain.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void str(int code, const std::string& utf8) = 0;
    virtual void real(int code, double v) = 0;
    virtual void i16(int code, int v) = 0;
    virtual void i32(int code, long long v) = 0;
    virtual void handle(int code, std::uint64_t h) = 0;
    // A point: groups code, code+10, code+20 (z only when dims == 3).
    virtual void point(int code, const ZcGePoint3d& p, int dims = 3) = 0;
    // A group kept verbatim from a foreign file.
    virtual void raw(int code, const std::string& value) = 0;
};

std::string formatReal(double v);

class TextSink : public Sink {
public:
    explicit TextSink(std::string& out) : mOut(out) {}
    void str(int code, const std::string& s) override;
    void real(int code, double v) override;
    void i16(int code, int v) override;
    void i32(int code, long long v) override;
    void handle(int code, std::uint64_t h) override;
    void point(int code, const ZcGePoint3d& p, int dims) override;
    void raw(int code, const std::string& value) override;

private:
    void codeLine(int code);
    std::string& mOut;
};

class ReadError : public std::exception {
public:
    ReadError(int line, std::string msg) : line(line), msg(std::move(msg)) {}
    const char* what() const noexcept override { return msg.c_str(); }
    int line;
    std::string msg;
};

class Io {
public:
    // Writing.
    explicit Io(Sink* sink) : mSink(sink) {}
    // Reading the groups of one object (after its 0 group).
    Io(const std::vector<RawGroup>* groups, DatabaseImpl* db) : mGroups(groups), mDb(db) { enterAll(); }

    bool reading() const { return mGroups != nullptr; }
    Sink* sink() const { return mSink; }
    DatabaseImpl* db() const { return mDb; }

    // Subclass marker (100): written; when reading, later look-ups stay in its section.
    void subclass(const char* name);
    // Fields. Optional ones are written only when not equal to the default
    // and keep the default when absent in a file.
    void str(int code, std::wstring& v);
    void strOpt(int code, std::wstring& v, const std::wstring& def);
    void real(int code, double& v);
    void realOpt(int code, double& v, double def);
    // Degrees in the file, radians in memory.
    void angle(int code, double& v);
    void angleOpt(int code, double& v, double def);
    void i16(int code, int& v);
    void i16Opt(int code, int& v, int def);
    void i32(int code, long long& v);
    void point(int code, ZcGePoint3d& p, int dims = 3);
    void pointOpt(int code, ZcGePoint3d& p, const ZcGePoint3d& def);
    void normal(ZcGeVector3d& n);
    // Reference by handle (written as hex) to an object of the database.
    void ref(int code, ZcDbObjectId& id);
    // Reference by name to a symbol-table record.
    void name(int code, ZcDbObjectId& id, const ZcDbObjectId& table, const std::wstring& def = L"");

    // Sequential access to the current section, for repeated groups.
    std::size_t begin() const { return mBegin; }
    std::size_t end() const { return mEnd; }
    const RawGroup& at(std::size_t i) const { return (*mGroups)[i]; }
    int lineAt(std::size_t i) const { return (*mGroups)[i].line; }
    const std::vector<RawGroup>& groups() const { return *mGroups; }
    // Marks the index as consumed (not kept as foreign).
    void take(std::size_t i) { mUsed[i] = true; }
    bool used(std::size_t i) const { return mUsed[i]; }
    [[noreturn]] void fail(std::size_t i, const std::string& msg) const;

    // Value parsing with line-numbered errors.
    double realAt(std::size_t i) const;
    long long intAt(std::size_t i) const;
    std::uint64_t handleAt(std::size_t i) const;
    std::wstring strAt(std::size_t i) const { return fromUtf8((*mGroups)[i].value); }

    // Index of the first unused group with code in the current section, or -1.
    long find(int code);

protected:
    void setDb(DatabaseImpl* d) { mDb = d; }

private:
    void enterAll();
    Sink* mSink = nullptr;
    const std::vector<RawGroup>* mGroups = nullptr;
    DatabaseImpl* mDb = nullptr;
    std::vector<bool> mUsed;
    std::size_t mBegin = 0, mEnd = 0;
};

// Radians from degrees such that writing them back gives the same text.
double stableRadians(double degrees);

// The field table of every known type: writes or reads obj's own groups
// (after the common entity part for entities). Returns false for a type
// without a table (kept as a proxy).
bool fieldsOf(ZcDbObject* obj, Io& io);
// DXF type name of an object ("LINE", "LWPOLYLINE", ...).
std::string dxfTypeOf(const ZcDbObject* obj);
// A new free object for a DXF type (null for an unknown one); for POLYLINE
// the flags decide 2D or 3D.
ZcDbObject* newObjectFor(const std::string& type, int polylineFlags);

// Common entity groups (after 100 AcDbEntity).
void entityCommon(ZcDbEntity* e, Io& io, bool paper);

} // namespace host

#endif // HOST_DXF_DXFIO_H
