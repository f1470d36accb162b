// HostDxf.h - reading and writing drawings as DXF, and the drawing auditor.
//
// The host's drawing file is DXF version AC1027 in UTF-8. Writing is
// deterministic: the same database gives the same bytes. Reading keeps every
// handle as written, sets the handle seed above the largest, and keeps the
// entities and objects of types the host does not know so that they are
// written back unchanged. A malformed file is refused whole: the target
// database is only touched after the file has been read completely.
#ifndef HOST_HOSTDXF_H
#define HOST_HOSTDXF_H

#include <string>
#include <string_view>
#include <vector>

#include "ZcDbObjects.h"

namespace host {

// What went wrong in a file, with the line where it was found (1-based; 0
// when the file as a whole is at fault).
struct HOST_DRAWING_EXPORT DxfError {
    int line = 0;
    std::string message; // English, e.g. "invalid group code 'abc'"
    // "line 12: invalid group code 'abc'"
    std::string text() const;
};

// Reads DXF text into a database made with ZcDbDatabase(false). On success
// the database holds the drawing (what it held before is gone, and ids of
// those objects must not be used again); on failure it is unchanged and err
// says why, with the line. Records the file names but lacks (layers,
// linetypes, text styles, the standard tables) are made as a CAD program
// makes them; a block referenced and never defined is an error. A name that
// no record may have (validRecordName) is never made into one: a reference
// by such a name gets the standard record ("0", "ByLayer" or "Continuous",
// "Standard"). Header variables an old writer put after the header's end
// are read as the header's. Then the auditor runs with fixing on the
// drawing read, so that a drawing that opens audits clean: it repairs what
// it can without losing what the file holds (owners set to the container
// that lists the object, or the object kept in its owner dictionary or the
// named object dictionary under an anonymous key "*A<n>"; entries and
// members naming nothing removed; names no program accepts renamed; zero
// scale factors set to 1), and a finding it cannot repair (a negative
// radius, a polyline of fewer than two vertices) refuses the file with the
// line of the object at fault, as "TYPE #handle: finding". Each repair goes
// once to repairs (when given), in the order of the file, for the user to
// be told: "line 17: DICTIONARY #D: no owner; owner set to #C, which lists
// it". Limits that keep hostile input from exhausting memory: at most
// 800,000,000 groups, vertex and loop counts checked against the groups
// actually present.
HOST_DRAWING_EXPORT Zcad::ErrorStatus readDxf(ZcDbDatabase& db, std::string_view text,
                                              DxfError& err,
                                              std::vector<DxfError>* repairs = nullptr);
// Reads a file (".dwg" is mapped to ".dxf"); eFileNotFound, eFileAccessErr
// (also for what is not a regular file: a folder, a named pipe, a device),
// eBadDxfFile (also for a file cut short or failing a read while it is
// read, told at the line the reading stood at, and for one that changed
// while it was read), eOutOfMemory when memory ran out while it was read
// (both forms; the database is then as it was).
HOST_DRAWING_EXPORT Zcad::ErrorStatus readDxfFile(ZcDbDatabase& db, const std::wstring& path,
                                                  DxfError& err,
                                                  std::vector<DxfError>* repairs = nullptr);
// A name a symbol-table record may have: not empty, at most 255 characters,
// none of <>/\":;?|,=` and "*" only as the first character.
HOST_DRAWING_EXPORT bool validRecordName(const std::wstring& name);
// Writes the database as DXF text (erased objects are left out). Before
// writing, the geometry block ("*D<n>") of each dimension is rebuilt when
// it no longer matches the dimension's points, which may add a block and
// raise the handle seed.
HOST_DRAWING_EXPORT Zcad::ErrorStatus writeDxf(const ZcDbDatabase& db, std::string& out);
// Writes to a file through a file without a name in the same folder that
// takes the target's place once it is complete, so that a failed or killed
// save leaves the old file and nothing else. A symbolic link is followed
// (the file it names is replaced), the replaced file's mode and, where the
// process may, owner are kept, and a file with other names (hard links) is
// written into in place once the new text is complete beside it. A
// read-only file is refused (eFileAccessErr), and so is a folder in its
// place (eFileWriteError); the error says why, with the system's reason
// ("cannot write '/d/site.dxf': No space left on device"). Out of memory:
// eOutOfMemory and the old file. Both file functions map the path as
// hostNativePath does (\ or /, drive letters); reading resolves letter case
// as hostResolvePath.
HOST_DRAWING_EXPORT Zcad::ErrorStatus writeDxfFile(const ZcDbDatabase& db, const std::wstring& path,
                                                   DxfError& err);
// The path the host uses for a drawing name: ".dwg" (any case) becomes ".dxf".
HOST_DRAWING_EXPORT std::wstring drawingPath(const std::wstring& path);
// The drawing file a name typed by the user (OPEN, SAVEAS, the drawing on
// cadhost's command line) means: a file name that does not end in ".dxf" or
// ".dwg" (any case) takes ".dxf", as a CAD program adds its own ("job.2024"
// is "job.2024.dxf"). To open, a file of the very name typed that exists
// while the one with ".dxf" does not is taken as typed (a drawing written so
// before). Then as drawingPath.
HOST_DRAWING_EXPORT std::wstring typedDrawingPath(const std::wstring& typed, bool toOpen);

// ---------------------------------------------------------------------------
// Auditor: checks a database for what would make its file unreadable or
// wrong elsewhere, and optionally repairs it. Codes by range:
//   100-199 structure (tables, owners, handles), 200-299 references
//   (layers, styles, blocks, dictionary entries, group members),
//   300-399 properties (values out of range), 400-499 geometry (not finite,
//   degenerate).
enum class AuditCode {
    DuplicateHandle = 101,
    HandleAboveSeed = 102,
    MissingOwner = 103,
    OwnerMismatch = 104,
    MissingStandardRecord = 105,
    UndefinedLayer = 201,
    UndefinedLinetype = 202,
    UndefinedTextStyle = 203,
    UndefinedBlock = 204,
    DanglingDictionaryEntry = 205,
    DanglingGroupMember = 206,
    UnregisteredXDataApp = 207,
    DanglingSortentsEntry = 208,
    DanglingLayoutLink = 209,
    BlockNestsItself = 210,
    InvalidColor = 301,
    InvalidTextHeight = 302,
    InvalidWidthFactor = 303,
    InvalidScale = 304,
    InvalidXData = 305,
    InvalidName = 306,
    InvalidHeaderVariable = 307,
    CountBeyondItsGroup = 308,
    NotFinite = 401,
    DegenerateGeometry = 402,
    TooFewVertices = 403,
};

struct AuditFinding {
    AuditCode code;
    ZcDbHandle handle; // the object at fault (null for the database)
    std::string message;
    // An error that the audit with fixing repairs (the AUDIT command's way
    // out of a save it refuses).
    bool repairable = false;
};

class HOST_DRAWING_EXPORT Auditor {
public:
    // fix: repair what can be repaired (bad colours to 7, undefined layers
    // to "0", dangling entries removed, owners set to the container listing
    // the object, invalid names renamed, zero scale factors to 1, normals of
    // zero length to (0, 0, 1), header variables out of their range to their
    // defaults, a layout and its block record linked again, a reference that
    // makes a block hold itself erased); a fix's message says what was found
    // and, after "; ", what was done. Deletions happen at the end. The pass
    // costs about a sort of the objects by handle (the reader runs it on
    // every drawing).
    explicit Auditor(bool fix = false) : mFix(fix) {}
    void run(ZcDbDatabase& db);
    const std::vector<AuditFinding>& errors() const { return mErrors; }
    const std::vector<AuditFinding>& fixes() const { return mFixes; }
    bool hasErrors() const { return !mErrors.empty(); }
    // One line per finding: "E201 #2A: layer 'X' is not defined".
    std::string report() const;

    // Internal, for the checks.
    void error(AuditCode c, ZcDbHandle h, std::string msg, bool repairable = false);
    void fixed(AuditCode c, ZcDbHandle h, std::string msg);
    bool fixing() const { return mFix; }

private:
    bool mFix;
    std::vector<AuditFinding> mErrors;
    std::vector<AuditFinding> mFixes;
};

// The audit of a drawing in a session (the AUDIT command), one line a
// finding: "INSERT #29: coordinate not finite". With fix the drawing is
// repaired as the reader repairs a file it opens (Auditor with fixing), and
// an entity with a finding that no such repair mends (a coordinate not
// finite, a polyline of fewer than two vertices, a negative text height) is
// erased, the entity a vertex or attribute belongs to with it; each change
// is recorded in the undo group open (the command's). fixed tells each
// repair ("...; erased"); errors what is still wrong afterwards (without
// fix: everything found), which a save would refuse.
struct HOST_DRAWING_EXPORT DrawingAudit {
    std::vector<std::string> fixed;
    std::vector<std::string> errors;
};
HOST_DRAWING_EXPORT DrawingAudit auditDrawing(ZcDbDatabase& db, bool fix);

} // namespace host

#endif // HOST_HOSTDXF_H
