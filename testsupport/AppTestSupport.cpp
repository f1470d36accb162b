// AppTestSupport.cpp - the running host of the tests.
#include "AppTestSupport.h"

#include <algorithm>

#include "DrawingReaders.h"
#include "HostPath.h"

// Runs a host application inside the test process and gives tests helpers to fill its drawing,
// answer picks and read results back as handle texts. SetUp sets the home directory before the
// application is built, and registers mBodyLocks before the first document is made, so the reactor
// can lock that document too. TearDown destroys the application while the reactor is still
// registered, so closing documents can leave the held list.
void HostAppTest::SetUp()
{
    std::filesystem::create_directories(dir / "home");
    hostSetHomeDir((dir / "home").string());
    host::HostOptions options;
    options.installDir = host::utf8ToWide(buildBin());
    options.supportDir = host::utf8ToWide((dir / "Support").string());
    zcDocManagerPtr()->addReactor(&mBodyLocks);
    app = std::make_unique<host::Application>(ui, options);
    app->newDocument();
}

void HostAppTest::TearDown()
{
    app.reset();
    zcDocManagerPtr()->removeReactor(&mBodyLocks);
    hostSetHomeDir("");
}

void HostAppTest::releaseTestLocks()
{
    // Cleared first, so a document created from here on is no longer locked by the reactor.
    mBodyLocks.on = false;
    for (ZcApDocument* doc : mBodyLocks.held)
        zcDocManagerPtr()->unlockDocument(doc);
    mBodyLocks.held.clear();
}

void HostAppTest::BodyLocks::documentCreated(ZcApDocument* doc)
{
    if (on && zcDocManagerPtr()->lockDocument(doc) == Zcad::eOk)
        held.push_back(doc);
}

void HostAppTest::BodyLocks::documentToBeDestroyed(ZcApDocument* doc)
{
    // Keeps releaseTestLocks from unlocking a destroyed document; one that was never held changes
    // nothing.
    held.erase(std::remove(held.begin(), held.end(), doc), held.end());
}

std::size_t HostAppTest::count(const std::wstring& text) const
{
    std::size_t n = 0;
    const std::wstring t = ui.transcript();
    // The search resumes one character after each match, so overlapping hits count: "aa" is found
    // twice in "aaa".
    for (std::size_t pos = t.find(text); pos != std::wstring::npos; pos = t.find(text, pos + 1))
        ++n;
    return n;
}

std::wstring HostAppTest::add(ZcDbEntity* e, const wchar_t* layer)
{
    if (layer)
        e->setLayer(layer);
    ZcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(zcdbOpenObject(ms, db()->modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
    ZcDbObjectId id;
    EXPECT_EQ(ms->appendZcDbEntity(id, e), Zcad::eOk);
    e->close();
    ms->close();
    return id.handle().text();
}

void HostAppTest::addLayer(const wchar_t* name, bool off)
{
    ZcDbLayerTable* t = nullptr;
    ASSERT_EQ(db()->getLayerTable(t, ZcDb::kForWrite), Zcad::eOk);
    auto* rec = new ZcDbLayerTableRecord();
    rec->setName(name);
    rec->setIsOff(off);
    ASSERT_EQ(t->add(rec), Zcad::eOk);
    rec->close();
    t->close();
}

std::vector<std::wstring> HostAppTest::handles() const
{
    return testsupport::handleTexts(testsupport::modelSpaceIds(db()));
}

std::wstring HostAppTest::picked(const std::wstring& at)
{
    // The answer has to be queued before zcedEntSel prompts for it.
    ui.addAnswer(at);
    ads_name en;
    ads_point point;
    ZcDbObjectId id;
    if (zcedEntSel(L"\nSelect object: ", en, point) != RTNORM ||
        zcdbGetObjectId(id, en) != Zcad::eOk)
        return L"";
    return id.handle().text();
}

std::vector<std::wstring> HostAppTest::handlesOf(ads_name ss)
{
    std::vector<std::wstring> out;
    std::int32_t n = 0;
    zcedSSLength(ss, &n);
    for (long i = 0; i < n; ++i) {
        ads_name en;
        ZcDbObjectId id;
        if (zcedSSName(ss, i, en) == RTNORM && zcdbGetObjectId(id, en) == Zcad::eOk)
            out.push_back(id.handle().text());
    }
    // The selection set is released here, so the caller must not use ss afterwards.
    zcedSSFree(ss);
    return out;
}
