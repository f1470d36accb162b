// XSectRead.cpp - the cross-section set read from section files and
// prepared for its layout: station texts and centre points, the quantity
// table from its definition file (or the built-in one), the extents of all
// stations and the size of the table beside each.
//
// The line rules of a section file are those of the section file reader,
// shared with the small section sheets; here the stations it reads are
// merged into the set.
#include "CCrossSectE.h"

#include <cmath>
#include <iterator>

#include "DNXUtil.h"
#include "DraftingMessages.h"
#include "HostCrt.h"
#include "HostProfile.h"
#include "SectionFile.h"
#include "XSectPrivate.h"
#include "ZcEd.h"

using sections::kNoValue;
using xsect::valid;

namespace {

// The narrowest quantity table: sections without width (every point at one
// offset) would otherwise give a table of no size, and every scale derived
// from it would divide by zero.
constexpr double kLeastTblWidth = 1.0;

constexpr const wchar_t* kBuiltInCalcName = L"기본계산항목";

double definitionWidth(const CTbl& t)
{
    return t.MaxX - t.MinX;
}

double definitionHeight(const CTbl& t)
{
    return t.MaxY - t.MinY;
}

// A width or height of at least one whole unit is cut to whole units.
double wholeWhenLarge(double v)
{
    return v >= 1.0 ? std::trunc(v) : v;
}

} // namespace

int CCrossSectE::ReadESC(int kind, const wchar_t* path)
{
    sections::SectionFileReader file(sections::Reader::Set);
    if (!sections::openForSet(file, path ? std::wstring_view(path) : std::wstring_view()))
        return 0;
    std::vector<sections::SetStation> read;
    sections::readSetStations(file, kind, read);
    sections::reportFaults(path, file.faults());
    for (CXStaE* s : Stations)
        s->EscClear(kind);
    for (const sections::SetStation& rs : read) {
        CXStaE& s = *Stations[static_cast<std::size_t>(AddStation(rs.chainage))];
        for (const sections::SetPoint& p : rs.ground)
            s.AddXPoint(rs.chainage, p.x, p.z, p.v3, p.v4, 1, -1, -1, 0);
        for (const sections::SetPoint& p : rs.design)
            s.AddXPoint(rs.chainage, p.x, p.z, p.v3, p.v4, 1, -1, -1, 1);
    }
    return 1;
}

int CCrossSectE::addXSect(const wchar_t* escPath, const wchar_t* tblPath)
{
    ReadESC(-1, escPath);
    // The settings file's structure path is read, and nothing of it is used.
    wchar_t structPath[1024] = {};
    GetPrivateProfileStringW(L"Struct", L"Path", L"", structPath, 1024, L"QVX.ini");
    if (tblPath)
        xsect::copyText(TblPath, 1024, tblPath);
    StaInterval = 20.0;
    if (NStations == 0)
        return -1;
    Tbl->StaForm = StaForm;
    Tbl->StaInterval = StaInterval;
    AfterReadCrossFiles();
    SetMinMax();

    double w = wholeWhenLarge((MaxOff - MinOff) * 0.3);
    if (!(w >= kLeastTblWidth))
        w = kLeastTblWidth;
    Opt.TblWidth = w;
    Opt.TblHeight = wholeWhenLarge(definitionHeight(*Tbl) * w / definitionWidth(*Tbl));
    SetLayer();
    return 1;
}

void CCrossSectE::AfterReadCrossFiles()
{
    for (CXStaE* s : Stations)
        s->setStaInfo(s->Sta, StaInterval);
    const bool read = TblPath[0] && DNXUtil::ExistFileNames(CString(TblPath)) == 1 &&
                      Tbl->ReadTableInfo(TblPath) == 1;
    // A definition without lines has no size to scale by: the built-in
    // table stands in for it as for a missing file.
    if (!read || !(definitionWidth(*Tbl) > 0.0) || !(definitionHeight(*Tbl) > 0.0))
        Tbl->SetTableInfo();
    if (_wcsicmp(Tbl->CalcName, kBuiltInCalcName) == 0)
        Tbl->GetDefaultCalcName();
    else
        Tbl->ReadAreaName();
}

int CCrossSectE::SetMinMax()
{
    if (NStations == 0)
        return 0;
    MaxOff = MaxZ = MinOff = MinZ = kNoValue;
    const auto widen = [](double& lo, double& hi, double v) {
        if (!valid(v))
            return;
        if (!valid(lo) || v < lo)
            lo = v;
        if (!valid(hi) || v > hi)
            hi = v;
    };
    for (CXStaE* s : Stations) {
        s->SetMinMax();
        widen(MinOff, MaxOff, s->DataMinX);
        widen(MinOff, MaxOff, s->DataMaxX);
        widen(MinZ, MaxZ, s->DataMinZ);
        widen(MinZ, MaxZ, s->DataMaxZ);
    }
    xsect::copyText(Tbl->Align, std::size(Tbl->Align), Opt.TblAlign);

    const double defW = definitionWidth(*Tbl);
    const double defH = definitionHeight(*Tbl);
    double w = valid(MinOff) ? (MaxOff - MinOff) / 3.0 : 0.0;
    if (!(w >= kLeastTblWidth))
        w = kLeastTblWidth;
    Opt.TblWidth = w;
    Opt.TblHeight = defW > 0.0 ? defH * w / defW : 0.0;
    if (defW > 0.0 && std::fabs(w - defW) > 1e-7) {
        Tbl->Scale = w / defW;
        Tbl->TextScale = Tbl->Scale;
        Tbl->TextSize = Opt.TblTextSize;
    }
    if (defH > 0.0 && std::fabs(Opt.TblHeight - defH) > 1e-7)
        Tbl->YFactor = Opt.TblHeight / defH / Tbl->Scale;
    for (CXStaE* s : Stations) {
        s->Opt.TblWidth = Opt.TblWidth;
        s->Opt.TblHeight = Opt.TblHeight;
        s->Opt.TblTextSize = Opt.TblTextSize;
        xsect::copyText(s->Opt.TblAlign, 4, Opt.TblAlign);
    }
    return 1;
}
