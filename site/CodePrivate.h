// CodePrivate.h - helpers shared by code processing, the block series, the
// point annotation and the update of moved points: symbol drawings and
// their inserts, the entities a step made, the "POINT=" link of an
// annotating entity, and the names and groups of block series.
#ifndef SITE_CODEPRIVATE_H
#define SITE_CODEPRIVATE_H

#include <string>
#include <string_view>
#include <vector>

#include "COpenObject.h"
#include "CSiteWork.h"
#include "HeldSelectionSet.h"
#include "SitePrivate.h"
#include "ZcDbObjects.h"

namespace site {

// The group (and layer) name of a block series starts with this.
inline constexpr std::wstring_view kSeriesPrefix = L"BLK_SER_";
// The extension record of a survey point that lists its annotation.
inline constexpr const wchar_t* kPtAnnotRecord = L"PTANNOT";
// The host variable held while a symbol drawing is inserted (6: metres).
inline constexpr int kSymbolInsUnits = 6;

// ---- Symbols ----------------------------------------------------------------

// The symbol drawing of a block: the symbol folder, the block name and
// ".dwg" joined as they stand (the folder ends with its separator).
std::wstring symbolPath(const CSiteWork& site, const wchar_t* block);
// Whether the drawing at a symbol path opens for reading (a ".dwg" name is
// read from the ".dxf" beside it, as the host reads drawings).
bool symbolFileOpens(const std::wstring& path);
// Inserts a symbol: the drawing's own block of that name when it defines
// one, else the symbol drawing, read while INSUNITS is held at metres. The
// result is that of the creator (0, Zcad::eOutOfMemory, RTERROR).
[[nodiscard]] int insertSymbol(const CSiteWork& site, const wchar_t* block, const double pt[3],
                               const wchar_t* layer, const double scale[3], CadSrc src,
                               const wchar_t* link, double rotation, ZcDbObjectId* newId);

// Makes a layer of the working database when a name is given (an empty
// name means the current layer, which exists). Failures are left to the
// creators that use the layer, which report them.
void ensureLayer(const wchar_t* name, int color, const wchar_t* linetype = nullptr);

// ---- What a step made -------------------------------------------------------

// Marks the end of the drawing's model space; made() then gives the live
// entities appended since, in creation order. Entities erased meanwhile,
// such as the measuring inserts of the symbols, are not among them.
class NewEntities {
public:
    NewEntities();
    std::vector<ZcDbObjectId> made() const;

private:
    std::size_t mMark = 0;
};

// ---- Point links ------------------------------------------------------------

// The first "POINT=" entry (key letter case aside) of the 1000 strings of
// an object's extended data, of any application; empty when it has none.
std::wstring pointLinkOf(const ZcDbObject* obj);

// Selects into set the entities that may annotate a survey point: the TEXT
// and INSERT entities of the drawing with data of app. False when the host
// selects none or memory ran out.
bool selectPointMarks(const wchar_t* app, HeldSelectionSet& set);

// Calls f(open, link) with each member of the set that opens for read,
// held open in open, and its point link (pointLinkOf), in the set's order.
template <class F> void forEachPointLink(const HeldSelectionSet& set, F f)
{
    qv::select::forEachMember(set.name(), nullptr, [&](const ZcDbObjectId& id) {
        COpenObject open(id, ZcDb::kForRead);
        if (open.pEnt != nullptr)
            f(open, pointLinkOf(open.pObj));
    });
}

// ---- Block series -----------------------------------------------------------

// The first group name of the series that is free in the drawing: the name
// itself, else "~1" appended, else the number after the first "~" raised by
// one (BLK_SER_A, BLK_SER_A~1, BLK_SER_A~2 ...).
std::wstring freeSeriesName(CSiteWork& site, std::wstring name);

// The layer of a series group: named like the group, as the host accepts
// layer names.
std::wstring seriesLayerOf(std::wstring_view groupName);

// Writes a series into the drawing's group of that name: the group is made
// (an existing group of the name is erased first when replace is true, and
// the step fails with 23 when it is false), its extended data holds the
// settings of entry with code as the "Code=" and the handles of the joined
// points, it is selectable, and every made entity except the segment lines
// is put on layer and into the group. 0, or the host's status.
[[nodiscard]] int writeSeriesGroup(CSiteWork& site, const std::wstring& name,
                                   const CCodeTemplate& entry, const wchar_t* code,
                                   const std::vector<std::wstring>& handles,
                                   const std::vector<ZcDbObjectId>& made, const wchar_t* layer,
                                   bool replace);

// Places the symbols of a series along the joined points (positions in
// handles), leg by leg; legs with a point that cannot be read get none.
void placeSeriesSymbols(CSiteWork& site, const std::vector<CString>& handles,
                        const std::vector<int>& joined, CCodeTemplate& entry, const wchar_t* layer);

// The code of a series from its group name: the text after "BLK_SER_", cut
// at a "~".
std::wstring seriesCodeOf(std::wstring_view groupName);

// The names of the block series among whose points the point of the handle
// is, in the order of the drawing's groups; with first, only the first of
// them. A point where two series meet (one drawn on from the middle of
// the other) is in both.
std::vector<std::wstring> seriesGroupsOf(CSiteWork& site, const wchar_t* handle, bool first);

} // namespace site

#endif // SITE_CODEPRIVATE_H
