// PointAnnotation.cpp - a survey point's data written beside it (the
// elevation at the point, a symbol, the code, and a column of point
// number, serial number, N, E and elevation), the record on the point that
// lists what was written with which options, and reading that annotation
// back and erasing it.
//
// The record ("PTANNOT", group-300 strings kept in the point's extension
// dictionary) and the "POINT=" link of each annotating entity are read
// back from stored drawings: their texts do not change.
#include "CSiteWork.h"

#include <climits>
#include <cmath>
#include <cwchar>
#include <numbers>
#include <set>

#include "CIntVarSet.h"
#include "COpenObject.h"
#include "CatchReport.h"
#include "CodePrivate.h"
#include "HostFormat.h"
#include "HostRbChain.h"
#include "SegmentPrivate.h"
#include "SiteUtil.h"
#include "SourceTag.h"
#include "ZcDbEntities.h"

namespace {

// Writes a survey point's annotation as separate texts and a symbol, each created with a source
// code and the handle of its point, and reads it back or erases it. pntAnnotate makes the entities
// and then stores a record of their handles and options on the point. One getPtAnnotStatus
// rebuilds the options from that record, the other from the entities of a selection set; both turn
// source codes into options through optionOf. deletePtAnnot goes by the links of the entities and
// does not consult the record.
constexpr double kPi = std::numbers::pi;

// The option of PtAnnotParm that an entity-source code stands for; null for
// codes that are no annotation.
int* optionOf(PtAnnotParm& parm, int source)
{
    // The pointer leads into the caller's parm, so a reader can set the option through it.
    // srcSymbol2 has no case here, although deletePtAnnot erases symbols of that source too.
    switch (source) {
    case srcAnnotNorth:
        return &parm.showNorth;
    case srcAnnotElev:
        return &parm.showElev;
    case srcAnnotElevMark:
        return &parm.showElevMark;
    case srcSymbol:
        return &parm.showSymbol;
    case srcAnnotCode:
        return &parm.showCode;
    case srcAnnotPointNo:
        return &parm.showPointNo;
    case srcAnnotEast:
        return &parm.showEast;
    case srcAnnotSerial:
        return &parm.showSerial;
    default:
        return nullptr;
    }
}

int readInt(const std::wstring& value)
{
    // Text without a leading number gives 0, and reading stops at the first character that is no
    // digit, so "3x" gives 3. The clamp matters where long is wider than int.
    const long v = std::wcstol(value.c_str(), nullptr, 10);
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

// The comma-separated values of a record entry.
std::vector<std::wstring> commaValues(const std::wstring& value)
{
    // The result has at least one element, since an empty value gives one empty string; callers
    // may therefore use element 0 unchecked. Empty values keep their places: "a,,b" gives three.
    std::vector<std::wstring> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = value.find(L',', start);
        // For the last value comma is npos, and the huge count that results makes substr take
        // everything up to the end.
        out.push_back(value.substr(start, comma - start));
        if (comma == std::wstring::npos)
            return out;
        start = comma + 1;
    }
}

// The number of characters after the first "." of a text, 0 without one.
int decimalsOf(const wchar_t* text)
{
    // Characters are counted, not digits, and trailing zeros count too: "12.340" gives 3, "12."
    // gives 0.
    const wchar_t* dot = text != nullptr ? std::wcschr(text, L'.') : nullptr;
    return dot != nullptr ? static_cast<int>(std::wcslen(dot + 1)) : 0;
}

// Whether a "KEY=..." string begins with key (letter case aside) and its
// "="; the text after the "=" into value.
bool entryOf(const wchar_t* entry, std::wstring_view key, std::wstring& value)
{
    // The text goes through locals so that value stays untouched when the entry has another key;
    // getPtAnnotStatus tries several keys in turn with the same variable.
    std::wstring k, v;
    if (!site::splitEntry(entry, k, v) || !qv::text::sameTextNoCase(k, key))
        return false;
    value = v;
    return true;
}

} // namespace

// Entities are made first and the record last, because the record holds their handles. parm is a
// copy, so nothing done here reaches the caller's options.
int CSiteWork::pntAnnotate(PtAnnotParm parm)
{
    try {
        CIntVarSet echo(L"CMDECHO", 0);
        const SurvPoint& pt = parm.point;
        const double h = parm.textHeight;
        int status = 0;
        std::vector<std::wstring> record;
        // Called only after a creation returned 0, so the record names no entity that was not
        // made.
        auto note = [&record](CadSrc src, const ZcDbObjectId& id) {
            record.push_back(qv::tag::annotationEntry(src, id.handle().text()));
        };
        // Shared by the code text and the column lines. The layer is ensured before the text is
        // created on it, and the outcome goes into the status of the whole procedure.
        auto text = [&](const double at[3], const std::wstring& s, int hMode, const wchar_t* layer,
                        CadSrc src) {
            site::ensureLayer(layer, 7);
            ZcDbObjectId id;
            status = SiteUtil::createGenText(at, s.c_str(), h, 0.0, hMode, 0, layer, nullptr, 256,
                                             src, pt.handle, nullptr, appName, nullptr, &id);
            if (status == 0)
                note(src, id);
        };

        int line = 0;
        if (parm.showElevMark) {
            site::ensureLayer(layerElevMark, 7);
            const double at[3] = {pt.x, pt.y, pt.z};
            const std::wstring z = SiteUtil::nFormat(pt.z, parm.elevDecimals);
            ZcDbObjectId id;
            status = SiteUtil::createDPText(at, z.c_str(), h, 0.0, layerElevMark, nullptr, 256,
                                            srcAnnotElevMark, pt.handle, appName, nullptr, &id);
            if (status == 0)
                note(srcAnnotElevMark, id);
            else
                zcutPrintf(site::kMsgElevMarkFailed);
            line = 1;
        }
        std::wstring symbolHandle;
        if (parm.showSymbol) {
            site::ensureLayer(layerSymbol, 7);
            // The symbol is placed at elevation 0, whereas the texts take the elevation of the
            // point.
            const double at[3] = {pt.x, pt.y, 0.0};
            const double scale[3] = {parm.symbolScaleX, parm.symbolScaleY, parm.symbolScaleZ};
            ZcDbObjectId id;
            // symbolRotation is kept in degrees and converted here: 90 becomes about 1.5708. The
            // record keeps the degrees, and the reader of a selection set converts back.
            status = site::insertSymbol(*this, parm.symbolName, at, layerSymbol, scale, srcSymbol,
                                        pt.handle, parm.symbolRotation * kPi / 180.0, &id);
            if (status == 0) {
                note(srcSymbol, id);
                // Filled only when the symbol was made; an empty handle later keeps the SYMBOL
                // entry out of the record.
                symbolHandle = id.handle().text();
            }
        }
        if (parm.showCode) {
            // The offsets grow with the text height: for height 2 and a point at 100, 50 the code
            // goes to 100.6, 52.6, one line above the point.
            const double at[3] = {pt.x + 0.3 * h, pt.y + 1.3 * h, pt.z};
            text(at, pt.code, 1, layerCode, srcAnnotCode);
        }
        // The column: one line each, a line kept also when its text could
        // not be made, so that the column reads the same for every point.
        auto columnLine = [&](const std::wstring& s, const wchar_t* layer, CadSrc src) {
            const double at[3] = {pt.x + 0.3 * h, pt.y - line * 1.3 * h, pt.z};
            text(at, s, 0, layer, src);
            ++line;
        };
        if (parm.showPointNo)
            columnLine(pt.pointNo, layerPointNo, srcAnnotPointNo);
        if (parm.showSerial) {
            // The index counts from 0 and the number shown from 1. A point that is not in the list
            // gets no serial number, and no line is kept free for it.
            const int index = getPtIndex(pt.handle);
            if (index >= 0)
                columnLine(hostFormat(L"%d", index + 1), layerPointNo, srcAnnotSerial);
        }
        if (parm.showNorth)
            columnLine(SiteUtil::nFormat(pt.y, parm.coordDecimals), layerCoord, srcAnnotNorth);
        if (parm.showEast)
            columnLine(SiteUtil::nFormat(pt.x, parm.coordDecimals), layerCoord, srcAnnotEast);
        if (parm.showElev)
            columnLine(SiteUtil::nFormat(pt.z, parm.elevDecimals), layerCoord, srcAnnotElev);

        // When no entity was made, nothing is stored on the point.
        if (!record.empty()) {
            // Height, coordinate decimals and elevation decimals, for example "FSIZE=2.500,3,2".
            // getPtAnnotStatus reads the values by position, so their order must stay.
            if (parm.showElevMark || parm.showCode || parm.showPointNo || parm.showNorth ||
                parm.showEast || parm.showElev)
                record.push_back(hostFormat(L"FSIZE=%0.3f,%d,%d", parm.textHeight,
                                            parm.coordDecimals, parm.elevDecimals));
            // Handle, name, three scale factors and the rotation in degrees, again read back by
            // position.
            if (!symbolHandle.empty())
                record.push_back(hostFormat(
                    L"SYMBOL=%s,%s,%0.3f,%0.3f,%0.3f,%0.6f", symbolHandle.c_str(), parm.symbolName,
                    parm.symbolScaleX, parm.symbolScaleY, parm.symbolScaleZ, parm.symbolRotation));
            host::RbChain chain;
            for (const std::wstring& entry : record)
                chain.addString(300, entry.c_str());
            ZcDbObjectId pointId;
            // An incomplete chain is not stored. The entities stay in the drawing either way, and
            // the returned status does not tell of a missing record.
            if (chain.status() == Zcad::eOk && SiteUtil::handleStrToObjId(pt.handle, pointId) == 0)
                (void)SiteUtil::addXtnData(pointId, site::kPtAnnotRecord, chain.get());
        }
        return status;
    } catch (...) {
        qv::report::caught(L"CSiteWork::pntAnnotate");
        return RTERROR;
    }
}

// Rebuilds the options from the stored record. Returns RTERROR for an unknown point or one without
// a record, RTNONE when none of the recorded entities can be opened any more, and 0 otherwise. ids
// is appended to, not emptied first.
int CSiteWork::getPtAnnotStatus(const wchar_t* handle, PtAnnotParm& parm, ZcDbObjectIdArray& ids)
{
    try {
        if (handle == nullptr || getPtIndex(handle) < 0)
            return RTERROR;
        // Options left from an earlier call must not show through. A handle that is not listed
        // returns before this and leaves parm as it was.
        parm = PtAnnotParm();
        ZcDbObjectId pointId;
        if (getPointData(CString(handle), parm.point) != 0 ||
            SiteUtil::handleStrToObjId(handle, pointId) != 0)
            return RTERROR;
        host::RbChain record(SiteUtil::getXtnData(pointId, site::kPtAnnotRecord));
        if (!record)
            return RTERROR;
        int found = 0;
        for (const resbuf* rb = record.get(); rb != nullptr; rb = rb->rbnext) {
            if (rb->restype != 300 || rb->resval.rstring == nullptr)
                continue;
            std::wstring value;
            int kind = 0;
            // Entity entries are tried first, then the two option entries; a string that is none
            // of these is passed over.
            if (qv::tag::readAnnotationEntry(rb->resval.rstring, kind, value)) {
                ZcDbObjectId id;
                if (SiteUtil::handleStrToObjId(value.c_str(), id) != 0)
                    continue;
                // An entity erased since the annotation is passed over.
                COpenObject open(id, ZcDb::kForRead);
                if (!open.isOpen())
                    continue;
                ids.append(id);
                ++found;
                // A kind without an option sets nothing, but its entity is still in ids and
                // counted.
                if (int* option = optionOf(parm, kind))
                    *option = 1;
            } else if (entryOf(rb->resval.rstring, L"FSIZE", value)) {
                // Values missing from a shorter entry keep what PtAnnotParm starts with.
                const std::vector<std::wstring> v = commaValues(value);
                parm.textHeight = std::wcstod(v[0].c_str(), nullptr);
                if (v.size() > 1)
                    parm.coordDecimals = readInt(v[1]);
                if (v.size() > 2)
                    parm.elevDecimals = readInt(v[2]);
            } else if (entryOf(rb->resval.rstring, L"SYMBOL", value)) {
                // Element 0 is the handle of the symbol and is not needed here, as the symbol has
                // an entity entry of its own.
                const std::vector<std::wstring> v = commaValues(value);
                if (v.size() > 1)
                    qv::text::copyText(parm.symbolName, v[1].c_str());
                if (v.size() > 2)
                    parm.symbolScaleX = std::wcstod(v[2].c_str(), nullptr);
                if (v.size() > 3)
                    parm.symbolScaleY = std::wcstod(v[3].c_str(), nullptr);
                if (v.size() > 4)
                    parm.symbolScaleZ = std::wcstod(v[4].c_str(), nullptr);
                if (v.size() > 5)
                    parm.symbolRotation = std::wcstod(v[5].c_str(), nullptr);
            }
        }
        // FSIZE and SYMBOL do not count: options without a living entity are no annotation.
        return found > 0 ? 0 : RTNONE;
    } catch (...) {
        qv::report::caught(L"CSiteWork::getPtAnnotStatus");
        return RTERROR;
    }
}

// Works without the record: the options are derived from the selected entities themselves. Where
// entities differ, for instance in text height, the one visited last decides.
int CSiteWork::getPtAnnotStatus(const ads_name ss, const wchar_t* handle, PtAnnotParm& parm,
                                ZcDbObjectIdArray& ids)
{
    try {
        if (handle == nullptr || getPtIndex(handle) < 0)
            return RTERROR;
        parm = PtAnnotParm();
        if (getPointData(CString(handle), parm.point) != 0)
            return RTERROR;
        HeldSelectionSet set;
        set.borrow(ss);
        const long n = set.length();
        // An empty selection is an error, while a selection without annotation of this point gives
        // RTNONE at the end.
        if (n <= 0)
            return RTERROR;
        int found = 0;
        site::forEachPointLink(set, [&](COpenObject& open, const std::wstring& link) {
            if (link != handle)
                return;
            const int source = SiteUtil::getEntSource(open.pEnt, appName);
            if (const ZcDbBlockReference* ref = open.as<ZcDbBlockReference>()) {
                if (source != srcSymbol)
                    return;
                parm.showSymbol = 1;
                // The name is held by the block definition, not by the reference. If the
                // definition cannot be opened, symbolName keeps its starting value.
                COpenObjectOf<ZcDbBlockTableRecord> block(ref->blockTableRecord());
                if (block.isOpen())
                    qv::text::copyText(parm.symbolName, block->name().c_str());
                const ZcGeScale3d s = ref->scaleFactors();
                parm.symbolScaleX = s.sx;
                parm.symbolScaleY = s.sy;
                parm.symbolScaleZ = s.sz;
                parm.symbolRotation = ref->rotation() * 180.0 / kPi;
            } else if (const ZcDbText* text = open.as<ZcDbText>()) {
                // A text with the symbol source must not switch on showSymbol, which only a block
                // reference may do.
                int* option = source == srcSymbol ? nullptr : optionOf(parm, source);
                if (option == nullptr)
                    return;
                *option = 1;
                parm.textHeight = text->height();
                // The number of decimals is not stored on the text, so it is counted from what the
                // text shows. Only coordinate and elevation texts use it, as a "." in a code or
                // point number says nothing about decimals.
                const int decimals = decimalsOf(text->textStringConst());
                if (source == srcAnnotNorth || source == srcAnnotEast)
                    parm.coordDecimals = decimals;
                else if (source == srcAnnotElev || source == srcAnnotElevMark)
                    parm.elevDecimals = decimals;
            } else {
                return;
            }
            // Reached only by entities accepted above; the others have returned.
            ids.append(open.pObj->objectId());
            ++found;
        });
        return found > 0 ? 0 : RTNONE;
    } catch (...) {
        qv::report::caught(L"CSiteWork::getPtAnnotStatus");
        return RTERROR;
    }
}

// Erases the annotation of several points in one pass over the drawing's linked entities. The
// record on each point is left in place; getPtAnnotStatus then finds its entities gone and returns
// RTNONE.
int CSiteWork::deletePtAnnot(std::vector<SurvPoint>& points)
{
    try {
        HeldSelectionSet set;
        if (!site::selectPointMarks(appName, set))
            return RTERROR;
        // One lookup set serves all points, and repeated handles do no harm. With no points
        // nothing is erased.
        std::set<std::wstring> handles;
        for (const SurvPoint& pt : points)
            handles.insert(pt.handle);
        site::forEachPointLink(set, [&](COpenObject& open, const std::wstring& link) {
            if (handles.count(link) == 0)
                return;
            // A linked text is erased whatever its source, but a block reference only when its
            // source marks it as a symbol; other linked blocks stay.
            bool annotation = open.as<ZcDbText>() != nullptr;
            if (!annotation && open.as<ZcDbBlockReference>() != nullptr) {
                const int source = SiteUtil::getEntSource(open.pEnt, appName);
                annotation = source == srcSymbol || source == srcSymbol2;
            }
            // An entity on a locked layer refuses the write and stays.
            if (annotation && open.pObj->upgradeOpen() == Zcad::eOk)
                open.pObj->erase();
        });
        return 0;
    } catch (...) {
        qv::report::caught(L"CSiteWork::deletePtAnnot");
        return RTERROR;
    }
}
