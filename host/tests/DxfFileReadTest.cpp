// DxfFileReadTest.cpp - a drawing file as the reader takes it from the disk:
// through windows that cut its text anywhere, read as the text is; one that
// changes under the reader, and a path that names no file, refused with
// what happened, never a signal or a wait, the database keeping the drawing
// it held.
#include "DxfTestDrawing.h"
#include "host_drawing/DxfFileReads.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace hosttest;

namespace {

// A hook for the scope of a reading.
class ReadHook {
public:
    explicit ReadHook(host::DxfFileReadHook hook) : mBefore(host::setDxfFileReadHook(hook)) {}
    ~ReadHook() { host::setDxfFileReadHook(mBefore); }
    ReadHook(const ReadHook&) = delete;
    ReadHook& operator=(const ReadHook&) = delete;

private:
    host::DxfFileReadHook mBefore;
};

// A drawing as large as one whose first pass is read in parts and whose
// groups are split ahead, and its text.
const std::string& largeText()
{
    static const std::string text = [] {
        ZcDbDatabase db;
        for (int i = 0; i < 80000; ++i)
            addEntity(db, new ZcDbPoint({i * 0.5, i * 0.25, 1.0 / (i + 1)}));
        return save(db);
    }();
    return text;
}

// What another program does to the file.
enum class Change { CutShort, WrittenAgain, Lengthened };

void change(const std::filesystem::path& file, Change how, std::size_t at)
{
    const std::string& text = largeText();
    switch (how) {
    case Change::CutShort:
        std::filesystem::resize_file(file, at);
        break;
    case Change::WrittenAgain: {
        // The same size, other figures.
        std::string other = text;
        std::replace(other.begin() + long(at), other.end(), '3', '4');
        std::ofstream(file, std::ios::binary | std::ios::in) << other;
        break;
    }
    case Change::Lengthened:
        std::ofstream(file, std::ios::binary | std::ios::app) << "999\nmore\n";
        break;
    }
}

} // namespace

// Through windows of a few bytes, which cut the text everywhere (a code
// from its value, a line longer than a window, the first line's end, the
// blanks after the end of the file), a file reads as its text does: the same drawing and repairs,
// or the same refusal at the same line.
TEST(DxfFileRead, AFileReadsThroughSmallWindowsAsItsTextDoes)
{
    ZcDbDatabase db;
    buildTestDrawing(db);
    const std::string text = save(db);
    const std::string end = "  0\nEOF\n";
    const std::string beforeEnd = text.substr(0, text.rfind(end));
    std::string crlf, cr;
    for (char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    const std::string middle = text.substr(0, text.size() / 2);
    const std::string rest = text.substr(text.size() / 2);
    const std::string line(300, 'x');
    const std::string feeds(300, '\n');
    const std::pair<const char*, std::string> cases[] = {
        {"as written", text},
        {"a byte-order mark and CR LF line ends", "\xEF\xBB\xBF" + crlf},
        {"CR line ends", cr},
        {"a first line longer than a window, ended by a CR alone",
         "AutoCAD Binary DXF\r\xff\n" + text},
        {"a comment longer than a window", "999\n" + line + "\n" + text},
        {"blanks after the end longer than a window", text + feeds + std::string(300, ' ')},
        {"text after blanks after the end", text + feeds + "not a group\n"},
        {"comments up to the end, no EOF", beforeEnd + "999\n" + line + "\n999\nx\n"},
        {"a code without its value at the end", beforeEnd + "  0"},
        {"a code longer than a window", middle.substr(0, middle.rfind("\n  0\n") + 1) +
                                            std::string(300, ' ') + "0\n" +
                                            middle.substr(middle.rfind("\n  0\n") + 5) + rest},
        {"a bad code in the middle", middle.substr(0, middle.rfind("\n  0\n") + 1) + "0x\n" +
                                         middle.substr(middle.rfind("\n  0\n") + 5) + rest},
    };
    TempDir dir("dxf-windows");
    const std::filesystem::path file = dir.path() / "windows.dxf";
    for (std::size_t window : {16, 100, 4096}) {
        const std::size_t before = host::setDxfFileWindowBytes(window);
        for (const auto& [name, changed] : cases) {
            SCOPED_TRACE(std::string(name) + ", windows of " + std::to_string(window));
            std::ofstream(file, std::ios::binary) << changed;
            ZcDbDatabase fromText(false), fromFile(false);
            host::DxfError textErr, fileErr;
            std::vector<host::DxfError> textRepairs, fileRepairs;
            const auto textRead = host::readDxf(fromText, changed, textErr, &textRepairs);
            const auto fileRead =
                host::readDxfFile(fromFile, file.wstring(), fileErr, &fileRepairs);
            EXPECT_EQ(fileRead, textRead);
            EXPECT_EQ(fileErr.text(), textErr.text());
            ASSERT_EQ(fileRepairs.size(), textRepairs.size());
            for (std::size_t i = 0; i < fileRepairs.size(); ++i)
                EXPECT_EQ(fileRepairs[i].text(), textRepairs[i].text());
            if (textRead == Zcad::eOk) {
                EXPECT_EQ(firstDifference(save(fromFile), save(fromText)), "");
            }
        }
        host::setDxfFileWindowBytes(before);
    }
}

// The file changes at its first read that reaches past its middle, in the
// first pass over it or while the drawing is made of it (the second pass,
// the last to read the file whole). Cut short, the reading stops where it
// stood; otherwise it is refused once the file is found changed. Either
// way the database keeps the drawing it held.
TEST(DxfFileRead, AFileChangedWhileItIsReadIsRefused)
{
    const std::string& text = largeText();
    ASSERT_GT(text.size(), std::size_t(8) << 20);
    TempDir dir("dxf-changed");
    const std::filesystem::path file = dir.path() / "changing.dxf";
    const std::size_t middle = text.size() / 2;
    const std::string cut = "the file was cut short while it was read: it holds " +
                            std::to_string(middle) + " bytes of the " +
                            std::to_string(text.size()) + " it had";
    const std::string changed = "the file changed while it was read";
    struct Case {
        const char* name;
        bool threads;
        bool second; // the change while the drawing is made
        Change how;
        std::string message;
    };
    const Case cases[] = {
        {"cut short in the first pass", true, false, Change::CutShort, cut},
        {"cut short while the drawing is made", true, true, Change::CutShort, cut},
        {"cut short, read on one thread", false, true, Change::CutShort, cut},
        {"written again at its size", true, true, Change::WrittenAgain, changed},
        {"written again in the first pass", true, false, Change::WrittenAgain, changed},
        {"lengthened", false, true, Change::Lengthened, changed},
    };
    ZcDbDatabase held;
    addEntity(held, new ZcDbLine({0, 0, 0}, {1, 1, 0}));
    const std::string heldText = save(held);
    // What the first pass reads (without threads and with), from a reading
    // of the file as it is: the second reads the file once, last.
    std::atomic<std::size_t> read{0};
    std::size_t firstPass[2] = {};
    std::ofstream(file, std::ios::binary) << text;
    for (bool threads : {false, true}) {
        ReadThreads scope(threads);
        ReadHook hook([&](std::size_t, std::size_t bytes) { read += bytes; });
        ZcDbDatabase back(false);
        host::DxfError err;
        read = 0;
        ASSERT_EQ(host::readDxfFile(back, file.wstring(), err), Zcad::eOk) << err.text();
        firstPass[threads] = read - text.size();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadThreads scope(c.threads);
        std::ofstream(file, std::ios::binary) << text;
        read = 0;
        std::atomic<bool> changedYet{false};
        const std::size_t after = c.second ? firstPass[c.threads] + text.size() / 10 : 0;
        ReadHook hook([&](std::size_t offset, std::size_t bytes) {
            if (read.fetch_add(bytes) >= after && offset + bytes > middle &&
                !changedYet.exchange(true))
                change(file, c.how, middle);
        });
        ZcDbDatabase back(false);
        host::DxfError err;
        ASSERT_EQ(host::readDxf(back, heldText, err), Zcad::eOk);
        EXPECT_EQ(host::readDxfFile(back, file.wstring(), err), Zcad::eBadDxfFile);
        EXPECT_TRUE(changedYet);
        EXPECT_EQ(err.message, c.message);
        if (c.how == Change::CutShort) {
            EXPECT_GT(err.line, 0);
            EXPECT_LE(err.line, lineAt(text, middle));
        }
        EXPECT_TRUE(save(back) == heldText) << "the drawing held before";
    }
}

// What a drawing's path names when it is no file: refused at once, a named
// pipe without waiting for a program to write into it, a loop of symbolic
// links as what it is rather than as no file at all.
TEST(DxfFileRead, WhatIsNoFileIsRefused)
{
    TempDir dir("dxf-nofile");
    const std::filesystem::path pipe = dir.path() / "pipe.dxf";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path() / "folder.dxf");
    std::filesystem::create_symlink("loop.dxf", dir.path() / "loop.dxf");
    struct Case {
        std::filesystem::path path;
        Zcad::ErrorStatus status;
        std::string message;
    };
    const Case cases[] = {
        {pipe, Zcad::eFileAccessErr,
         "cannot read '" + pipe.string() + "': it is a named pipe, not a drawing file"},
        {dir.path() / "folder.dxf", Zcad::eFileAccessErr,
         "cannot read '" + (dir.path() / "folder.dxf").string() +
             "': it is a folder, not a drawing file"},
        {"/dev/null", Zcad::eFileAccessErr,
         "cannot read '/dev/null': it is a device, not a drawing file"},
        {dir.path() / "loop.dxf", Zcad::eFileAccessErr,
         "cannot read '" + (dir.path() / "loop.dxf").string() +
             "': it is a loop of symbolic links, not a drawing file"},
        {dir.path() / "none.dxf", Zcad::eFileNotFound,
         "cannot open '" + (dir.path() / "none.dxf").string() + "': No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ZcDbDatabase back(false);
        host::DxfError err;
        EXPECT_EQ(host::readDxfFile(back, c.path.wstring(), err), c.status);
        EXPECT_EQ(err.message, c.message);
    }
}

// Text without line breaks (the zeros a crash leaves where a drawing's text
// never reached the disk) is refused where its line runs on past the
// longest a drawing's line may be, never carried from window to window to
// the end of the file: at once when the file begins so, after the text
// before it otherwise. The database keeps the drawing it held.
TEST(DxfFileRead, TextWithoutLineBreaksIsRefusedWhereItBegins)
{
    TempDir dir("dxf-lineless");
    const std::string& text = largeText();
    const std::size_t half = text.size() / 2;
    // A group's code line, after the middle.
    const std::size_t group = text.find("\n  0\nPOINT\n", half) + 1;
    struct Case {
        const char* name;
        std::string bytes;
        int line;
        std::string message;
    };
    const Case cases[] = {
        {"zeros only", std::string(std::size_t(1) << 20, '\0'), 1,
         "no line end within 64 KB: the file holds no drawing's text here"},
        {"a drawing's text, then zeros",
         text.substr(0, half) + std::string(std::size_t(6) << 20, '\0'),
         int(std::count(text.begin(), text.begin() + long(half), '\n')) + 1,
         "no line end within 4 MB: the file holds no drawing's text here"},
        {"one comment of many megabytes",
         text.substr(0, group) + "999\n" + std::string(std::size_t(5) << 20, 'c') + "\n" +
             text.substr(group),
         int(std::count(text.begin(), text.begin() + long(group), '\n')) + 2,
         "no line end within 4 MB: the file holds no drawing's text here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = dir.path() / "cut.dxf";
        std::ofstream(file, std::ios::binary) << c.bytes;
        ZcDbDatabase back;
        addEntity(back, new ZcDbLine({0, 0, 0}, {1, 1, 0}));
        const std::string before = save(back);
        host::DxfError err;
        EXPECT_EQ(host::readDxfFile(back, file.wstring(), err), Zcad::eBadDxfFile);
        EXPECT_EQ(err.line, c.line);
        EXPECT_EQ(err.message, c.message);
        EXPECT_EQ(save(back), before);
    }
}
