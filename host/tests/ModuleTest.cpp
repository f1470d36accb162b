// ModuleTest.cpp - plug-in modules: loading with the interface check, the
// order of their messages, their commands on the command stack, and what a
// module hears and does through the host; the command stack itself.
#include <filesystem>
#include <fstream>

#include "AppTestSupport.h"
#include "ZcRx.h"

namespace {

using ModuleTest = HostAppTest;

// Gives the full path of a module in the build's output folder, widened because the loader takes
// wide strings.
std::wstring module(const char* name)
{
    return host::utf8ToWide(buildBin() + "/" + name);
}

// The lines the test module wrote, in order.
std::vector<std::wstring> moduleLines(const std::wstring& transcript)
{
    std::vector<std::wstring> out;
    std::size_t pos = 0;
    while ((pos = transcript.find(L"[test] ", pos)) != std::wstring::npos) {
        std::size_t end = transcript.find(L'\n', pos);
        // The 7 is the length of the "[test] " tag. With the tag at 10 and the line end at 21,
        // substr(17, 4) yields "init". A last line without a line end is taken to the end of the
        // transcript.
        out.push_back(transcript.substr(pos + 7, end == std::wstring::npos ? std::wstring::npos
                                                                           : end - pos - 7));
        // The search goes on from the line end, so a second tag inside the same line is not
        // counted as a line of its own.
        pos = end == std::wstring::npos ? transcript.size() : end;
    }
    return out;
}

// The second drawing is made before the module loads, so the load messages for both drawings show
// that a module is told of documents already open when it arrives.
TEST_F(ModuleTest, MessagesInThePlatformsOrder)
{
    app->newDocument();
    ASSERT_TRUE(app->loadModule(module("HostTestModule.zrx")));
    std::wstring path = host::utf8ToWide((dir / "m.dxf").string());
    // Saving under a new name renames the document. The save message still carries Drawing2.dxf,
    // while the later close reports m.dxf.
    run(L"SAVEAS", {path});
    ZcApDocument* second = app->currentDocument();
    app->closeDocument(second);
    ASSERT_TRUE(app->unloadModule(L"hosttestmodule.zrx"))
        << "found by file name, letter case aside";
    std::vector<std::wstring> expected = {L"init",
                                          L"load Drawing1.dxf",
                                          L"load Drawing2.dxf",
                                          L"save Drawing2.dxf",
                                          L"unload m.dxf",
                                          L"unload Drawing1.dxf",
                                          L"unload"};
    // The whole list is compared, so a message too many, missing or out of place fails the test.
    EXPECT_EQ(moduleLines(transcript()), expected);
    EXPECT_TRUE(said(L"Module \"HostTestModule.zrx\" loaded."));

    // The save hook wrote into the drawing it was told about.
    ZcDbDatabase check(false, true);
    // Reads the file from disk rather than looking in the open drawing, so finding the key proves
    // that the hook ran before the contents were written out.
    ASSERT_EQ(check.readDwgFile(path.c_str()), Zcad::eOk);
    ZcDbDictionary* nod = nullptr;
    ASSERT_EQ(check.getNamedObjectsDictionary(nod, ZcDb::kForRead), Zcad::eOk);
    EXPECT_TRUE(nod->has(L"HOSTTEST_SAVED"));
    nod->close();
}

TEST_F(ModuleTest, CommandsOnTheStack)
{
    ZcEdCommandStack* stack = zcedRegCmds;
    ASSERT_NE(stack, nullptr);
    ASSERT_TRUE(app->loadModule(module("HostTestModule.zrx")));
    // Table order, global names with the underscore, looked up ignoring case.
    std::vector<std::wstring> locals;
    std::unique_ptr<ZcEdCommandIterator> it(stack->iterator());
    // The iterator walks the commands of the whole stack, so those of other groups are left out
    // before the order is compared.
    for (; !it->done(); it->next())
        if (std::wstring(it->commandGroup()) == L"HOSTTEST")
            locals.push_back(it->command()->localName());
    EXPECT_EQ(locals, (std::vector<std::wstring>{L"TDraw", L"TAsk", L"TSelect", L"TDocData",
                                                 L"TNested", L"TLoop", L"TOptions"}));
    ZcEdCommand* cmd = stack->lookupGlobalCmd(L"_tdraw");
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(std::wstring(cmd->globalName()), L"_TDraw");
    EXPECT_EQ(stack->lookupLocalCmd(L"TSELECT"), stack->lookupGlobalCmd(L"_TSelect"));

    run(L"tdraw", {L"1,1", L"4,5"});
    run(L"_TSelect", {L"0"});
    // One drawn entity must be all there is, so that handles()[0] below is surely the one the
    // selection reports.
    ASSERT_EQ(handles().size(), 1u);
    EXPECT_TRUE(said(L"[test] selected " + handles()[0]));
    // The short answer y is reported as the full keyword Yes, and the count reported is 12, the
    // answer that follows 5.
    run(L"TAsk", {L"y", L"5", L"12", L"Seoul"});
    EXPECT_TRUE(said(L"[test] keyword 5100 Yes"));
    EXPECT_TRUE(said(L"[test] count 5100 12"));
    EXPECT_TRUE(said(L"[test] name 5100 Seoul"));
    run(L"TNested");
    EXPECT_TRUE(said(L"[test] nested 5100"));
    // The drawing held one entity before TNested, so the second one comes from the command it ran
    // inside itself.
    EXPECT_EQ(handles().size(), 2u);
    // Run twice on purpose: the count reaches 2 only if the module's data for the document
    // outlives a single command.
    run(L"TDocData");
    run(L"TDocData");
    EXPECT_TRUE(said(L"[test] uses 2"));
    // The scripted escape stops the loop at 7 of 100, and the progress display has to be ended at
    // that same point instead of being left open.
    run(L"TLoop", {L"~esc 7"});
    EXPECT_TRUE(said(L"[test] loop stopped at 7"));
    EXPECT_TRUE(said(L"[Progress \"\" 1..100]"));
    EXPECT_TRUE(said(L"[Progress done at 7]"));

    ASSERT_TRUE(app->unloadModule(module("HostTestModule.zrx")));
    // Once the module is gone its commands must be gone too, both from the lookup and for a typed
    // name, which now ends in RTERROR.
    EXPECT_EQ(stack->lookupGlobalCmd(L"_TDraw"), nullptr) << "the module removed its commands";
    EXPECT_EQ(run(L"TDraw"), RTERROR);
}

TEST_F(ModuleTest, RefusedModules)
{
    // The file exists and has the right extension, so the refusal has to come from its contents.
    std::filesystem::path text = dir / "NotAModule.zrx";
    std::ofstream(text) << "not a shared object\n";
    struct Case {
        const char* name;
        std::wstring path;
        std::wstring message;
    };
    // The last message ends at the colon, which leaves the reason given after it unchecked.
    const Case cases[] = {
        {"missing file", L"Missing.zrx", L"Cannot load module \"Missing.zrx\": file not found."},
        {"wrong interface version", module("HostOldModule.zrx"),
         L"Cannot load module \"HostOldModule.zrx\": it was built for interface version 132251600, "
         L"this host has "
         L"132251678."},
        {"not a shared object", host::utf8ToWide(text.string()),
         L"Cannot load module \"NotAModule.zrx\": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(app->loadModule(c.path));
        EXPECT_TRUE(said(c.message)) << host::wideToUtf8(transcript());
    }
    // The outdated module must be turned away before it writes its mark, and no refused module may
    // stay in the list.
    EXPECT_FALSE(said(L"[old] called"));
    EXPECT_TRUE(app->modules().empty());
    // The session goes on: a good module still loads.
    EXPECT_TRUE(app->loadModule(L"HostTestModule.zrx")) << "found in the install folder";
    // A second load of the same module is refused with a message rather than passed over as a
    // success.
    EXPECT_FALSE(app->loadModule(L"HostTestModule.zrx"));
    EXPECT_TRUE(said(L"Module \"HostTestModule.zrx\" is already loaded."));
}

TEST_F(ModuleTest, RegistryAndLinker)
{
    ZcRxObject* stack = zcrxSysRegistry()->at(L"ZCAD_REGISTERED_COMMANDS");
    ASSERT_NE(stack, nullptr);
    EXPECT_TRUE(stack->isKindOf(ZcEdCommandStack::desc()));
    // A cast to a class the object does not derive from gives null, so the registry entry is
    // checked both for what it is and for what it is not.
    EXPECT_EQ(ZcRxDynamicLinker::cast(stack), nullptr);
    ASSERT_NE(zcrxDynamicLinker, nullptr);
    // Loads through the linker instead of the application; the module must show up in the
    // application's own list all the same.
    ASSERT_TRUE(zcrxDynamicLinker->loadModule(L"HostTestModule.zrx", false));
    std::vector<host::ModuleInfo> mods = app->modules();
    ASSERT_EQ(mods.size(), 1u);
    EXPECT_TRUE(mods[0].unloadable) << "declared through the linker at kInitAppMsg";
    EXPECT_TRUE(mods[0].mdiAware);
    EXPECT_FALSE(zcrxDynamicLinker->isApplicationLocked(L"HostTestModule.zrx"));
}

// A function to register where only the stack's rules matter; a null one would be refused.
void noop() {}

TEST_F(ModuleTest, CommandStackRules)
{
    ZcEdCommandStack* s = zcedRegCmds;
    ASSERT_EQ(s->addCommand(L"G1", L"_Foo", L"Foo", 0, noop), Zcad::eOk);
    // Within one group the global and the local name must each be unique, letter case aside. Here
    // _FOO clashes with the global _Foo; in the next call the global _Bar is new, but the local
    // foo clashes.
    EXPECT_EQ(s->addCommand(L"G1", L"_FOO", L"Other", 0, noop), Zcad::eDuplicateKey);
    EXPECT_EQ(s->addCommand(L"G1", L"_Bar", L"foo", 0, noop), Zcad::eDuplicateKey);
    EXPECT_EQ(s->addCommand(L"G1", L"Has Blank", L"x", 0, noop), Zcad::eInvalidInput);
    EXPECT_EQ(s->addCommand(L"G1", L"_Nil", L"Nil", 0, nullptr), Zcad::eInvalidInput);
    // Another group may use the name; the group added last answers.
    ZcEdCommand* second = nullptr;
    // The last argument receives the new command, so later lookups can be compared by pointer and
    // not just by name.
    ASSERT_EQ(s->addCommand(L"G2", L"_Foo", L"Foo", 0, noop, nullptr, -1, nullptr, &second),
              Zcad::eOk);
    EXPECT_EQ(s->lookupLocalCmd(L"foo"), second);
    // Raising G1 makes its Foo answer again, ahead of the one in G2 that was added later.
    ASSERT_EQ(s->popGroupToTop(L"G1"), Zcad::eOk);
    EXPECT_EQ(std::wstring(s->lookupLocalCmd(L"foo")->groupName()), L"G1");
    EXPECT_EQ(s->removeCmd(L"G1", L"_Foo"), Zcad::eOk);
    EXPECT_EQ(s->removeCmd(L"G1", L"_Foo"), Zcad::eKeyNotFound);
    // With the entry in G1 removed, the same name falls through to the one in G2.
    EXPECT_EQ(s->lookupLocalCmd(L"foo"), second);
    EXPECT_EQ(s->removeGroup(L"G2"), Zcad::eOk);
    // Nothing answers to foo any more, which also shows that the refused _Bar left no local name
    // behind.
    EXPECT_EQ(s->lookupLocalCmd(L"foo"), nullptr);
}

} // namespace
