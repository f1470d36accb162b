// DtmElevPane.cpp - the status-bar pane that shows the terrain elevation
// under the cursor.
//
// The pane watches the host's window messages through a filter registered
// once by SetQVDtm. On every mouse move it reads the cursor position from
// the host's own coordinate pane and asks the published model for the
// elevation there (type 4: deleted triangles only when they are shown).
#include <cwchar>

#include "CDtm.h"
#include "CSiteWork.h"
#include "HostFormat.h"
#include "SiteUtil.h"
#include "ZcStatusBar.h"

namespace {

constexpr const wchar_t* kPaneIdle = L"Elev -----";
constexpr const wchar_t* kPaneOff = L"-- OFF --";

class CElevPane : public ZcPane {
public:
    CElevPane() = default;
    ~CElevPane() override = default;

    // A left click switches the display off and on again.
    void OnLButtonDown(UINT, POINT) override
    {
        on = on ? 0 : 1;
        SetText(on ? kPaneIdle : kPaneOff);
    }
    void SetCommandId(int id) override { commandId = id; }
    int GetCommandId() const override { return commandId; }
    void SetSortOrder(int order) override { sortOrder = order; }
    int GetSortOrder() const override { return sortOrder; }

    int on = 1;

private:
    int commandId = 0;
    int sortOrder = 0;
};

// The first two fields of a coordinate text "x, y, z" (split at blanks and
// commas); false when the text has fewer than two.
bool splitCoords(const CString& text, CString& xText, CString& yText)
{
    int pos = 0;
    xText = text.Tokenize(L" ,", pos);
    yText = pos >= 0 ? text.Tokenize(L" ,", pos) : CString();
    return !xText.IsEmpty() && !yText.IsEmpty();
}

// Whether the coordinate pane's text is a live plan position: the pane is
// enabled, the host updates it as the cursor moves (COORDS) and it does not
// show a distance and an angle ("<"), which would read as a wrong point.
bool isLivePosition(ZcPane* pane, const CString& text)
{
    return pane->IsEnabled() && SiteUtil::getIntVar(L"COORDS") != 0 && text.Find(L"<") < 0;
}

// Whether the model was built from the survey database's points as they
// are: its first point is still the point of its index in the point list.
// The lists follow the drawing loaded last while the model stays from the
// drawing it was built in; over another drawing it has no terrain to show.
// One look-up, as the filter runs at every mouse move.
bool followsSurveyLists(const CDtm& model)
{
    const CSiteWork* site = GetQVMain();
    if (site == nullptr || model.points.empty() || model.handleIndex.empty())
        return true;
    const int id = model.points.front().id;
    return id >= 0 && static_cast<std::size_t>(id) < site->pointHandles.size() &&
           model.handleIndex.find(site->pointHandles[static_cast<std::size_t>(id)].GetString()) ==
               0;
}

} // namespace

ZcPane* CDtm::ElevPane = nullptr;
bool CDtm::DisplayElevInDelTri = true;

void CDtm::SetDisplayElevInDelTri(bool show)
{
    DisplayElevInDelTri = show;
}

int CDtm::MessageHooker(MSG* msg)
{
    CDtm* model = GetQVDtm();
    if (!msg || msg->message != WM_MOUSEMOVE || !model)
        return 0;
    if (model->getNOfTri() < 1 || !followsSurveyLists(*model)) {
        // No terrain to ask: a pane that showed the elevation of a model
        // since emptied (an undone triangulation), or of a model built from
        // another drawing's points, says so instead of keeping it.
        CString shown;
        if (ElevPane && static_cast<CElevPane*>(ElevPane)->on && ElevPane->GetText(shown) &&
            shown != kPaneIdle)
            ElevPane->SetText(kPaneIdle);
        return 0;
    }
    ZcApStatusBar* bar = zcedGetApplicationStatusBar();
    if (!bar)
        return 0;
    if (!ElevPane) {
        auto* pane = new CElevPane();
        if (!bar->Insert(4, pane, TRUE)) {
            delete pane;
            return 0;
        }
        ElevPane = pane;
    }
    auto* pane = static_cast<CElevPane*>(ElevPane);
    if (!pane->on)
        return 0;
    ZcPane* coords = bar->GetDefaultPane(ZCSBPANE_APP_CURSORCOORD);
    if (!coords)
        coords = bar->GetPane(3);
    CString text;
    if (!coords || !coords->GetText(text))
        return 0;
    CString xText, yText;
    // The same reading as GetCursorPos: a text that is no live position
    // gives no elevation rather than one at a wrong point.
    if (!isLivePosition(coords, text) || !splitCoords(text, xText, yText)) {
        pane->SetText(kPaneIdle);
        return 0;
    }
    const double z = model->getElevTE(std::wcstod(xText, nullptr), std::wcstod(yText, nullptr), 4);
    if (z == kNoValue)
        pane->SetText(kPaneIdle);
    else
        pane->SetText(hostFormat(L"Elev %0.3f", z).c_str());
    return 0;
}

int CDtm::GetCursorPos(double& x, double& y)
{
    ZcApStatusBar* bar = zcedGetApplicationStatusBar();
    ZcPane* coords = bar ? bar->GetPane(3) : nullptr;
    if (!coords)
        return RTERROR;
    CString text;
    if (!coords->GetText(text) || !isLivePosition(coords, text))
        return RTERROR;
    CString xText, yText;
    splitCoords(text, xText, yText);
    x = xText.IsEmpty() ? 0.0 : std::wcstod(xText, nullptr);
    y = yText.IsEmpty() ? 0.0 : std::wcstod(yText, nullptr);
    return 0;
}
