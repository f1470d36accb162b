// TblDraw.cpp - drawing a quantity table for one station: its grid lines,
// its labels, and its variables replaced by the station's values, each
// variable text marked with its template under the key "TBL$" so that the
// table can be found and refilled later.
//
// A table is placed by its Align letters around the insertion point; its
// drawn extents are kept also when it is only measured, because the section
// sheets are laid out from them before anything is drawn.
#include "CTbl.h"

#include <cmath>
#include <cwchar>
#include <string>

#include "DNXUtil.h"
#include "DraftingMessages.h"
#include "HostFormat.h"
#include "SiteUtil.h"
#include "ZcEd.h"

namespace {

// |value| below this counts as zero for the zero rule.
constexpr double kZero = 1e-7;

constexpr wchar_t kDefaultLineLayer[] = L"_TblLine";
constexpr wchar_t kDefaultTextLayer[] = L"_TblText";
constexpr wchar_t kTemplateKey[] = L"TBL$";

// The table's own offset of its insertion point, in drawing units.
struct Placement {
    double x0, y0, sx, sy;
    double x(double px) const { return sx * px + x0; }
    double y(double py) const { return sy * py + y0; }
};

Placement placementOf(const CTbl& t, double x, double y)
{
    Placement p{x, y, t.Scale, t.Scale * t.YFactor};
    const wchar_t v = t.Align[0];
    if (v == L'B' || v == L'b')
        p.y0 -= p.sy * t.MinY;
    else if (v == L'M' || v == L'm')
        p.y0 -= p.sy * t.MinY / 2;
    const wchar_t h = v ? t.Align[1] : L'\0';
    if (h == L'R' || h == L'r')
        p.x0 -= p.sx * t.MaxX;
    else if (h == L'M' || h == L'm')
        p.x0 -= p.sx * t.MaxX / 2;
    return p;
}

// The named layer, or the default one made with colour 7 when missing.
const wchar_t* layerFor(const wchar_t* layer, const wchar_t* byDefault)
{
    if (layer && *layer)
        return layer;
    ZcDbObjectId id;
    (void)SiteUtil::createLayer(byDefault, 7, id);
    return byDefault;
}

// The value with a fixed number of decimals ("%.*f" after rounding halves
// away from zero).
std::wstring fixed(double value, int decimals)
{
    return SiteUtil::nFormat(value, decimals);
}

} // namespace

void CTbl::DrawATblLine(double x, double y, const wchar_t* layer, int draw)
{
    const wchar_t* onLayer = layerFor(layer, kDefaultLineLayer);
    DrawMinX = DrawMinY = DrawMaxX = DrawMaxY = kNoValue;
    const Placement p = placementOf(*this, x, y);
    bool first = true;
    try {
        for (const DP4* l : Lines) {
            const double p1[3] = {p.x(l->first), p.y(l->second), 0.0};
            const double p2[3] = {p.x(l->third), p.y(l->fourth), 0.0};
            if (draw)
                (void)SiteUtil::createLine(p1, p2, onLayer, srcTblLine);
            if (first) {
                DrawMinX = DrawMaxX = p1[0];
                DrawMinY = DrawMaxY = p1[1];
                first = false;
            }
            DrawMinX = std::fmin(DrawMinX, std::fmin(p1[0], p2[0]));
            DrawMaxX = std::fmax(DrawMaxX, std::fmax(p1[0], p2[0]));
            DrawMinY = std::fmin(DrawMinY, std::fmin(p1[1], p2[1]));
            DrawMaxY = std::fmax(DrawMaxY, std::fmax(p1[1], p2[1]));
        }
    } catch (...) {
        // What was drawn stays; the extents cover it.
    }
}

void CTbl::DrawATblText(double x, double y, const wchar_t* layer, CTblInfo info, int draw)
{
    if (!draw || info.Sta == kNoValue)
        return;
    const wchar_t* onLayer = layerFor(layer, kDefaultTextLayer);
    const Placement p = placementOf(*this, x, y);
    try {
        for (const CTblTxt* t : Texts) {
            const double height = TextScale * t->Height * TextSize / 10.0;
            const double at[3] = {p.x(t->X), p.y(t->Y), 0.0};
            const int v = t->VarNo;
            std::wstring content;
            double value = 0.0;
            if (v < 0) {
                content = t->Text;
            } else if (v <= 49) {
                value = info.Values[v];
                content = fixed(value, t->Decimals);
            } else if (v <= 89) {
                // No value: shown as a zero value would be, or not at all.
            } else if (v <= 93) {
                StaForm = v - 90;
                CString s;
                GetStaStr(s, info.Sta, StaInterval, t->Decimals, StaForm);
                content = s.GetString();
                value = info.Sta;
            } else if (v <= 99) {
                switch (v) {
                case 94:
                    value = std::fabs(info.GroundZ - info.DesignZ);
                    break;
                case 95:
                    value = info.GroundZ;
                    break;
                case 96:
                    value = info.DesignZ;
                    break;
                case 97:
                    value = std::fmax(info.GroundZ - info.DesignZ, 0.0);
                    break;
                case 98:
                    value = std::fmax(info.DesignZ - info.GroundZ, 0.0);
                    break;
                default:
                    value = info.ExtraValue;
                    break;
                }
                content = fixed(value, t->Decimals);
            } else {
                content = fixed(0.0, t->Decimals);
            }
            if (v >= 0 && std::fabs(value) < kZero) {
                if (ZeroMode == 0)
                    content.clear();
                else if (ZeroMode > 0)
                    content = ZeroText;
            }
            if (content.empty())
                continue;
            // The template goes on the text just made, never on whatever
            // happened to be drawn last.
            ZcDbObjectId made;
            const int created = SiteUtil::createGenText(
                at, content.c_str(), height, 0.0, t->HMode, t->VMode, onLayer, nullptr, 7,
                v < 0 ? srcTblText : srcTblVarText, nullptr, nullptr, nullptr, nullptr, &made);
            if (v < 0 || created != 0)
                continue;
            if (made.isNull()) {
                zcutPrintf(dnxmsg::kNoVariableText);
                continue;
            }
            (void)DNXUtil::appendStrXData(made, kTemplateKey, t->Text);
        }
    } catch (...) {
        // What was drawn stays.
    }
}

void CTbl::GetStaStr(CString& out, double station, double interval, int decimals, int form)
{
    const double s = station + 1e-6;
    const bool positive = s >= 0;
    if (form < 0 || form > 3)
        form = 3;
    // Chains need a length; without one the station is written whole.
    if ((form == 1 || form == 2) && !(interval > 0.0 && std::isfinite(interval)))
        form = 3;
    const int d = decimals >= 0 && decimals <= 4 ? decimals : (form == 3 ? 3 : 2);
    if (form == 3 || !std::isfinite(s)) {
        out = hostFormat(L"%.*f", d, s).c_str();
        return;
    }
    const double unit = form == 0 ? 1000.0 : interval;
    // Beyond a count of chains that an integer holds there is nothing to
    // count: the station is written whole.
    if (!(std::fabs(s / unit) < 9e18)) {
        out = hostFormat(L"%.*f", d, s).c_str();
        return;
    }
    long long whole = static_cast<long long>(std::trunc(s / unit));
    double rest = std::fabs(s - static_cast<double>(whole) * unit);
    // A rest that prints as a whole unit (19.999 as "20.00") belongs to the
    // next chain: "No.77", not "No.76+20.00".
    bool onChain = rest < 0.001;
    if (!onChain && std::wcstod(hostFormat(L"%.*f", d, rest).c_str(), nullptr) >= unit) {
        whole += positive ? 1 : -1;
        rest = 0.0;
        onChain = true;
    }
    const wchar_t* sign = positive ? L"+" : L"-";
    if (form == 0)
        out = hostFormat(L"%lldK%s%.*f", whole, sign, d, rest).c_str();
    else if (onChain)
        out = hostFormat(L"No.%lld", whole).c_str();
    else if (form == 1)
        out = hostFormat(L"No.%lld%s%.*f", whole, sign, d, rest).c_str();
    else
        out = hostFormat(L"%s%.*f", sign, d, rest).c_str();
}
