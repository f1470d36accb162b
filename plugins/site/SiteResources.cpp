// SiteResources.cpp - the plug-in's dialog templates. Sizes are in dialog
// units of the Tahoma 8-point font the templates name.
#include "SiteResources.h"

#include "SiteWorkMessages.h"

namespace siteplugin {

namespace {

// Only stored here, never released; null until setSiteModuleInstance is called.
HINSTANCE gModule = nullptr;

// Right alignment and scrolling only: without ES_NUMBER the fields also take letters, signs and
// decimal points, which codes and elevations need.
constexpr DWORD kNumberEdit = ES_RIGHT | ES_AUTOHSCROLL;

host::DialogTemplate addPtTemplate()
{
    using K = host::ControlKind;
    host::DialogTemplate t(kAddPtTemplate, sitemsg::kAddPtCaption, 113, 143);
    t.font = L"Tahoma";
    // Each rectangle is x, y, width, height. The first group box starts at 2 and is 76 high, so it
    // ends at 78, two units above the second, which ends at 80 + 44 = 124, two units above the
    // buttons. A control that is moved or made taller has to stay inside its box.
    t.controls = {
        {K::GroupBox, IDC_STATIC, L"", 0, {4, 2, 105, 76}},
        {K::CheckBox, addpt::kConnect, L"현황선 연결", 0, {10, 10, 90, 10}},
        {K::Edit, addpt::kCode, L"", kNumberEdit, {56, 24, 48, 12}, L"코드 입력"},
        {K::Edit, addpt::kNumber, L"", kNumberEdit, {56, 40, 48, 12}, L"측번 입력"},
        {K::Edit, addpt::kLastNumber, L"", ES_READONLY | kNumberEdit, {10, 40, 40, 12}},
        {K::Edit, addpt::kElevation, L"", kNumberEdit, {56, 56, 48, 12}, L"지반고 입력"},
        {K::Edit, addpt::kLastCode, L"", ES_READONLY | kNumberEdit, {10, 24, 40, 12}, L"", true},
        {K::GroupBox, IDC_STATIC, L"", 0, {4, 80, 105, 44}},
        {K::CheckBox, addpt::kByDistance, L"거리 및 방위각", 0, {10, 86, 90, 10}},
        {K::Edit, addpt::kDistance, L"", kNumberEdit, {56, 98, 48, 12}, L"거리[m] :"},
        {K::Edit, addpt::kAzimuth, L"", kNumberEdit, {56, 112, 48, 12}, L"방위각[DMS] :"},
        {K::PushButton, IDOK, L"추가", BS_DEFPUSHBUTTON, {10, 126, 44, 14}},
        {K::PushButton, IDCANCEL, L"닫기", 0, {60, 126, 44, 14}},
    };
    return t;
}

host::DialogTemplate selCodeTemplate()
{
    using K = host::ControlKind;
    host::DialogTemplate t(kSelCodeTemplate, sitemsg::kSelCodeCaption, 165, 38);
    t.font = L"Tahoma";
    // Ids need to be unique within one template only: 216 is the code field here, but the hidden
    // last code in the add-point window and the delete button on the palette's page.
    t.controls = {
        {K::PushButton, selcode::kPick, L"", BS_ICON, {4, 4, 20, 14}, L"참조측점선택"},
        {K::Edit, selcode::kCode, L"", ES_AUTOHSCROLL, {70, 4, 90, 12}, L"코드 입력"},
        {K::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON, {60, 21, 48, 14}},
        {K::PushButton, IDCANCEL, L"취소", 0, {112, 21, 48, 14}},
    };
    return t;
}

host::DialogTemplate ptListTemplate()
{
    using K = host::ControlKind;
    host::DialogTemplate t(kPtListTemplate, L"", 384, 240);
    t.font = L"Tahoma";
    // The page sits inside the palette, so it is a child window without caption or frame of its
    // own. DS_CONTROL lets keyboard navigation treat its controls as part of the surrounding
    // window.
    t.style = WS_CHILD | WS_VISIBLE | DS_CONTROL;
    // Buttons 40 x 15 units are 60 x 24 pixels, the pick button 28 x 24:
    // the palette's layout moves them and keeps these sizes.
    t.controls = {
        {K::Static, ptlist::kGrid, L"Static", SS_SUNKEN, {1, 1, 380, 214}},
        {K::PushButton, ptlist::kPick, L"", BS_ICON, {3, 222, 19, 15}},
        {K::PushButton, ptlist::kAdd, L"측점추가", 0, {23, 222, 40, 15}},
        {K::PushButton, ptlist::kModify, L"측점변경", 0, {64, 222, 40, 15}},
        {K::PushButton, ptlist::kDelete, L"측점삭제", 0, {105, 222, 40, 15}},
        {K::PushButton, ptlist::kRefill, L"측점갱신", 0, {146, 222, 40, 15}},
        {K::PushButton, ptlist::kSort, L"측점정렬", 0, {187, 222, 40, 15}},
    };
    return t;
}

} // namespace

void addSiteDialogTemplates(HINSTANCE module)
{
    // Windows name their template by number when they are created, so registration has to come
    // before the first of them opens.
    host::addDialogTemplate(module, addPtTemplate());
    host::addDialogTemplate(module, selCodeTemplate());
    host::addDialogTemplate(module, ptListTemplate());
}

HINSTANCE siteModuleInstance()
{
    return gModule;
}

void setSiteModuleInstance(HINSTANCE module)
{
    gModule = module;
}

} // namespace siteplugin
