// ModelDrawing.cpp - the drawing the terrain model was built from, known by
// a number of its own for each drawing.
//
// Drawings are told apart by a number given the first time one is met and
// dropped when it closes, not by the database's address, which the host
// may give again to a drawing opened later: a state that undo brings back
// after its drawing closed then names no open drawing.
#include "ModelDrawing.h"

#include <unordered_map>
#include <utility>

#include "CDtm.h"
#include "DtmMessages.h"
#include "HostFormat.h"
#include "HostWindow.h"
#include "WorkingDb.h"
#include "ZcApDocManager.h"

namespace dtmplugin {

namespace {

struct Owner {
    unsigned long long drawing = 0; // 0: no command has set it
    std::wstring title;
    bool operator==(const Owner&) const = default;
};

Owner gOwner;

struct Drawings {
    std::unordered_map<const ZcDbDatabase*, unsigned long long> numbers;
    unsigned long long last = 0;
};

Drawings& drawings()
{
    static Drawings all;
    return all;
}

// The drawing's number; 0 for one never numbered.
unsigned long long numberOf(const ZcDbDatabase* db)
{
    const auto it = drawings().numbers.find(db);
    return it == drawings().numbers.end() ? 0 : it->second;
}

unsigned long long numberFor(const ZcDbDatabase* db)
{
    if (db == nullptr)
        return 0;
    auto [it, added] = drawings().numbers.emplace(db, 0);
    if (added)
        it->second = ++drawings().last;
    return it->second;
}

const ZcDbDatabase* drawingNumbered(unsigned long long number)
{
    for (const auto& [db, n] : drawings().numbers)
        if (n == number)
            return db;
    return nullptr;
}

std::wstring titleOf(const ZcDbDatabase* db)
{
    const ZcApDocument* doc = db != nullptr ? zcDocManagerPtr()->document(db) : nullptr;
    const wchar_t* title = doc != nullptr ? doc->docTitle() : nullptr;
    return title != nullptr ? title : L"";
}

} // namespace

void setModelDrawing()
{
    ZcDbDatabase* db = qv::db::workingDb();
    if (db != nullptr)
        (void)db->recordMemory(&modelDrawingMemory());
    gOwner = Owner{numberFor(db), titleOf(db)};
}

bool modelBelongsTo(const CDtm* model, const ZcDbDatabase* db)
{
    if (model == nullptr || model->points.empty() || gOwner.drawing == 0)
        return true;
    return db != nullptr && numberOf(db) == gOwner.drawing;
}

bool modelSetIn(const ZcDbDatabase* db)
{
    return gOwner.drawing != 0 && db != nullptr && numberOf(db) == gOwner.drawing;
}

std::wstring modelDrawingTitle()
{
    if (const ZcDbDatabase* db = drawingNumbered(gOwner.drawing))
        if (std::wstring title = titleOf(db); !title.empty())
            return title;
    return gOwner.title;
}

bool modelUsableHere(const CDtm* model)
{
    if (modelBelongsTo(model, qv::db::workingDb()))
        return true;
    AfxMessageBox(hostFormat(dtmmsg::kModelOfOtherDrawing, modelDrawingTitle()).c_str(),
                  MB_ICONERROR);
    return false;
}

void forgetDrawing(const ZcDbDatabase* db)
{
    const unsigned long long number = numberOf(db);
    if (number == 0)
        return;
    // The model's drawing is named as it was last called.
    if (number == gOwner.drawing)
        if (std::wstring title = titleOf(db); !title.empty())
            gOwner.title = std::move(title);
    drawings().numbers.erase(db);
}

std::shared_ptr<void> ModelDrawingMemory::capture()
{
    return std::make_shared<Owner>(gOwner);
}

bool ModelDrawingMemory::matches(const void* state)
{
    return gOwner == *static_cast<const Owner*>(state);
}

void ModelDrawingMemory::exchange(void* state) noexcept
{
    std::swap(gOwner, *static_cast<Owner*>(state));
}

ModelDrawingMemory& modelDrawingMemory()
{
    static ModelDrawingMemory memory;
    return memory;
}

} // namespace dtmplugin
