// DocData.cpp - the per-drawing options record and the option-name tables.
#include "DocData.h"

#include "ZcApDocManager.h"

namespace dtmplugin {

namespace {

// Built on first use and torn down with the module; it hears the document
// manager in between, so a closed drawing's record goes with it.
ZcApDataManager<CDocData>& docDataManager()
{
    static ZcApDataManager<CDocData> manager;
    return manager;
}

} // namespace

CDocData& currentDocData()
{
    return docDataManager().docData();
}

bool hasDocData(ZcApDocument* doc)
{
    return docDataManager().hasData(doc);
}

const std::vector<std::wstring>& cellAnnotNames()
{
    static const std::vector<std::wstring> names = {L"없슴", L"번호", L"번호+면적", L"번호+경사",
                                                    L"경사"};
    return names;
}

const std::vector<std::wstring>& cellSortNames()
{
    static const std::vector<std::wstring> names = {L"좌측하단", L"좌측상단"};
    return names;
}

} // namespace dtmplugin
