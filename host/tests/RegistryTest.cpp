// RegistryTest.cpp - the file-backed registry: typed values, sizes and the
// "more data" answer, access rights that refuse, deletion, the hive file, and
// processes writing at the same time.
#include "HostRegistry.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The tests below keep their hives under home / "registry", so they can write hive files by hand
// and read back what the registry wrote. The fixture adds the clean-up of the read-only marks and
// a helper that sets one text value.
class Registry : public TempHome {
protected:
    // The read-only marks belong to a whole hive, not to a key handle. They are cleared here as
    // well as in the test that sets one, because a failed ASSERT leaves the test body before its
    // own reset.
    void TearDown() override
    {
        hostRegistrySetReadOnly(HKEY_LOCAL_MACHINE, false);
        hostRegistrySetReadOnly(HKEY_CURRENT_USER, false);
        TempHome::TearDown();
    }

    // Creates root\path and sets a text value; the key is closed again.
    void setText(HKEY root, const wchar_t* path, const wchar_t* name, const std::wstring& text)
    {
        HKEY k = nullptr;
        // An ASSERT returns from this helper only. The test is marked failed, but the caller goes
        // on with its next statement.
        ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        // The size is in bytes and counts the terminating zero: the text "1" is stored as (1 + 1)
        // * sizeof(wchar_t) bytes. The buffer test depends on this when it compares sizes.
        ASSERT_EQ(RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    }
};

// The mixed letter case matters. One test opens this path in other cases, another expects the hive
// file to keep it exactly as written here.
const wchar_t kSettings[] = L"Software\\QUARVELO\\QVSettings";

} // namespace

// The value is written through one handle and read through a second one opened later, so it has to
// be found again by path and name and not by anything the first handle held.
TEST_F(Registry, NumberRoundTripWithKeysMatchedWithoutCase)
{
    HKEY k = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettings, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &k, &disposition),
              ERROR_SUCCESS);
    // The path is new to this test's hive, so the disposition says created. The same call further
    // down must say opened.
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    DWORD prec = 5;
    ASSERT_EQ(RegSetValueExW(k, L"DistPrec", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&prec),
                             sizeof prec),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);

    // Every part of the path differs in case from kSettings, and the value name below differs from
    // "DistPrec" too.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\quarvelo\\QVSETTINGS", 0, KEY_READ, &k),
              ERROR_SUCCESS);
    // The size goes in as the room in the buffer and comes back as the bytes stored, so it has to
    // be set before a query.
    DWORD type = 0, value = 0, size = sizeof value;
    ASSERT_EQ(
        RegQueryValueExW(k, L"distprec", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(
        RegQueryValueExW(k, L"Missing", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_FILE_NOT_FOUND);
    RegCloseKey(k);

    // Creating a path that exists opens it and reports that. Read access is enough, as nothing has
    // to be written.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, KEY_READ, nullptr, &k,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(k);

    // k still carries the number of the handle closed just above. The null checked after this call
    // therefore shows that a failed open writes to k and does not leave the old handle there.
    EXPECT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\ZWSOFT\\ZWCAD\\2020", 0, KEY_ALL_ACCESS, &k),
        ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(k, nullptr);
    // This number is neither a root key nor a handle that an open returned. It has to be refused
    // as a handle before the path is looked at.
    EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(0x1234), L"x", 0, KEY_READ, &k),
              ERROR_INVALID_HANDLE);
}

// Covers the forms of a query: with a buffer that fits exactly, with one that is one character
// short, with a size only, with neither, and with a buffer whose size is not given.
TEST_F(Registry, BufferSizesAndMoreData)
{
    // A text of 255 characters fits a buffer of 256; one of 256 does not.
    std::wstring fits(255, L'a'), tooLong(256, L'b');
    // With the terminator the two texts take 256 and 257 characters, so the buffer of 256 below is
    // exactly enough for the first and one short for the second.
    setText(HKEY_LOCAL_MACHINE, L"Software\\ZWSOFT\\ZWCAD\\2020\\R1", L"Location", fits);
    setText(HKEY_LOCAL_MACHINE, L"Software\\ZWSOFT\\ZWCAD\\2020\\R1", L"Long", tooLong);

    HKEY k = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\ZWSOFT\\ZWCAD\\2020\\R1", 0, KEY_READ, &k),
        ERROR_SUCCESS);
    wchar_t buf[256];
    DWORD size = sizeof buf, type = 0;
    ASSERT_EQ(RegQueryValueExW(k, L"Location", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 256 * sizeof(wchar_t));
    EXPECT_EQ(std::wstring(buf), fits);

    // The fill makes a partial copy visible: had the failing query written even the first
    // character, buf[0] would be 'b' and no longer '#'.
    std::wmemset(buf, L'#', 256);
    // The query before this one replaced size with its own result, so the room has to be stated
    // again.
    size = sizeof buf;
    EXPECT_EQ(RegQueryValueExW(k, L"Long", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 257 * sizeof(wchar_t)) << "the size needed";
    EXPECT_EQ(buf[0], L'#') << "nothing written";

    // Without a buffer: the size alone; without either: only the type.
    size = 0;
    // A size of 0 without a buffer is a question and not a buffer that is too small, hence success
    // and not ERROR_MORE_DATA. A caller can allocate from the answer.
    EXPECT_EQ(RegQueryValueExW(k, L"Long", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 257 * sizeof(wchar_t));
    EXPECT_EQ(RegQueryValueExW(k, L"Long", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    // A buffer without a size gives no limit for the copy, so the call is refused outright.
    EXPECT_EQ(RegQueryValueExW(k, L"Long", nullptr, &type, reinterpret_cast<BYTE*>(buf), nullptr),
              ERROR_INVALID_PARAMETER);

    // Binary data and the default value (no name) are kept byte for byte.
    HKEY w = nullptr;
    // k was opened for reading only, so the write needs a handle of its own. k stays open and must
    // see what is written through w.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\ZWSOFT\\ZWCAD\\2020\\R1", 0,
                            KEY_SET_VALUE, &w),
              ERROR_SUCCESS);
    // The leading zero byte and the 0xFF would not survive being handled as text, which could stop
    // at the first or convert the second.
    const BYTE bin[] = {0, 1, 0xFF, 0x7F};
    EXPECT_EQ(RegSetValueExW(w, nullptr, 0, REG_BINARY, bin, sizeof bin), ERROR_SUCCESS);
    RegCloseKey(w);
    BYTE back[8] = {};
    size = sizeof back;
    // Written with a null name and read with an empty one: both mean the key's default value. The
    // size drops from the 8 bytes of room to the 4 stored.
    EXPECT_EQ(RegQueryValueExW(k, L"", nullptr, &type, back, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(back, bin, 4), 0);
    RegCloseKey(k);
}

// Rights are refused at three levels: by the access a handle was opened with, by a hive marked
// read-only in the program, and by a hive named in the environment.
TEST_F(Registry, AccessRightsRefuse)
{
    setText(HKEY_LOCAL_MACHINE, L"Software\\ZWSOFT\\ZWCAD\\2020\\R1", L"Location", L"C:\\CAD\\");
    // Two handles on one key at the same time. Each is refused what the other may do, so the right
    // is kept with the handle and not with the key.
    HKEY readOnlyKey = nullptr, writeOnlyKey = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\ZWSOFT\\ZWCAD\\2020\\R1", 0, KEY_READ,
                            &readOnlyKey),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\ZWSOFT\\ZWCAD\\2020\\R1", 0,
                            KEY_SET_VALUE, &writeOnlyKey),
              ERROR_SUCCESS);
    DWORD one = 1, size = sizeof one;
    EXPECT_EQ(
        RegSetValueExW(readOnlyKey, L"X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
        ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(readOnlyKey, L"Location"), ERROR_ACCESS_DENIED);
    // Asking for the size alone is still reading, and KEY_SET_VALUE does not include that right.
    EXPECT_EQ(RegQueryValueExW(writeOnlyKey, L"Location", nullptr, nullptr, nullptr, &size),
              ERROR_ACCESS_DENIED);
    RegCloseKey(writeOnlyKey);

    // A read-only hive: reading works, any write right is refused, also on
    // keys opened before it became read-only.
    hostRegistrySetReadOnly(HKEY_LOCAL_MACHINE, true);
    HKEY k = nullptr;
    // The key exists and could be read, but KEY_ALL_ACCESS includes writing. The refusal comes at
    // the open and not at a later write.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\ZWSOFT\\ZWCAD\\2020\\R1", 0,
                            KEY_ALL_ACCESS, &k),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\ZWSOFT\\ZWCAD\\2020\\R1", 0, KEY_READ, &k),
        ERROR_SUCCESS);
    RegCloseKey(k);
    // Only read access is asked for, but the key does not exist yet. Making it would change the
    // hive, so the creation itself is refused.
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\New", 0, nullptr, 0, KEY_READ,
                              nullptr, &k, nullptr),
              ERROR_ACCESS_DENIED);
    // Writing through the root handle itself, which no open has checked, must be refused too.
    EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, L"X", 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\ZWSOFT\\ZWCAD\\2020\\R1"),
              ERROR_ACCESS_DENIED);
    // The other hives are not affected.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(k);
    RegCloseKey(readOnlyKey);

    // The environment names read-only hives too, in any case and spacing.
    hostRegistrySetReadOnly(HKEY_LOCAL_MACHINE, false);
    ::setenv("TUVEL_REGISTRY_READONLY", "hkcr, HKCU", 1);
    // The variable is set after the registry has been in use and still counts for this call.
    // "HKCU" is found behind the comma and blank, and the lower-case name before it does no harm.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Other", 0, nullptr, 0, KEY_READ,
                              nullptr, &k, nullptr),
              ERROR_ACCESS_DENIED);
    // HKEY_LOCAL_MACHINE is not in the list, and its mark was cleared above. This success shows
    // that clearing the mark works.
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Other", 0, nullptr, 0, KEY_READ,
                              nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(k);
    ::unsetenv("TUVEL_REGISTRY_READONLY");
}

// Follows one key through its deletion while a handle to it is still open: the key is gone by
// path, and the handle turns into one that can only be closed.
TEST_F(Registry, DeletingKeysAndValues)
{
    setText(HKEY_CURRENT_USER, L"Software\\A\\B", L"v", L"1");
    HKEY held = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\A\\B", 0, KEY_ALL_ACCESS, &held),
              ERROR_SUCCESS);
    // Creating A\B made A as well. A can go only after B, since deleting a key does not take its
    // sub-keys along.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\A"), ERROR_ACCESS_DENIED)
        << "it has a sub-key";
    // Set as "v" and deleted as "V". The second deletion, in the original case, then finds
    // nothing.
    EXPECT_EQ(RegDeleteValueW(held, L"V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(held, L"v"), ERROR_FILE_NOT_FOUND);
    // Deletion by path succeeds although held is open. The same path in its original case is
    // unknown afterwards.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"software\\a\\b"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\A\\B"), ERROR_FILE_NOT_FOUND);
    // The handle is still a handle, so the answer is ERROR_KEY_DELETED and not
    // ERROR_INVALID_HANDLE. The key must not come back to life through this write.
    EXPECT_EQ(RegSetValueExW(held, L"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"),
                             2 * sizeof(wchar_t)),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueExW(held, L"v", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    // A handle to a deleted key must still be closed, and once. The second close finds no such
    // handle.
    EXPECT_EQ(RegCloseKey(held), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(held), ERROR_INVALID_HANDLE);
}

// The order has to ignore case: by character code 'Z' comes before 'a', which would put Zeta
// first. Zeta is also created first, so creation order would fail as well.
TEST_F(Registry, EnumerationInNameOrder)
{
    setText(HKEY_CURRENT_USER, L"Software\\ZWSOFT\\ZWCAD\\2020\\Zeta", L"b", L"2");
    setText(HKEY_CURRENT_USER, L"Software\\ZWSOFT\\ZWCAD\\2020\\alpha", L"a", L"1");
    // This key lies two levels below the one enumerated and must not appear in the list, which
    // holds direct sub-keys only.
    setText(HKEY_CURRENT_USER, L"Software\\ZWSOFT\\ZWCAD\\2020\\alpha\\deeper", L"c", L"3");
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\ZWSOFT\\ZWCAD\\2020", 0, KEY_READ, &k),
              ERROR_SUCCESS);
    std::vector<std::wstring> names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[64];
        // The length counts characters and not bytes. It goes in as the room with the terminator
        // and comes back without it, so it has to be set anew in each round.
        DWORD len = 64;
        LSTATUS r = RegEnumKeyExW(k, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        // This answer is the loop's only regular end. Another failure stops the test at the ASSERT
        // below and does not loop on.
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        EXPECT_EQ(len, std::wcslen(name));
        names.emplace_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"alpha", L"Zeta"}));
    // "alpha" takes 6 characters with its terminator, so 3 are not enough.
    wchar_t small[3];
    DWORD len = 3;
    EXPECT_EQ(RegEnumKeyExW(k, 0, small, &len, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    RegCloseKey(k);
}

TEST_F(Registry, HiveFileIsReadableTextAndABadOneIsNeverOverwritten)
{
    setText(HKEY_CURRENT_USER, kSettings, L"Name", L"측점 \"1\"");
    // The file is read straight after the key was closed, so the value must have reached the disk
    // by then. The check covers the section line, the quoted name, the escaped inner quotes and
    // the line ends in one piece.
    std::string text = readBytes(home / "registry" / "HKCU.reg");
    EXPECT_NE(text.find("[Software\\QUARVELO\\QVSettings]\n\"Name\"=sz:\"측점 \\\"1\\\"\"\n"),
              std::string::npos)
        << text;

    // A hive edited by hand (with CR LF and a byte-order mark) is read as written.
    writeBytes(home / "registry" / "HKLM.reg",
               "\xEF\xBB\xBF; TUVEL host registry hive 1\r\n[Software\\ZWSOFT\\ZWCAD\\2020]\r\n"
               "\"CurVer\"=sz:\"ZWCAD2020\"\r\n");
    HKEY k = nullptr;
    // The file was put in place behind the registry's back. The open must read it, past the mark
    // at its start and the CR before each line end.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\ZWSOFT\\ZWCAD\\2020", 0, KEY_READ, &k),
              ERROR_SUCCESS);
    wchar_t buf[32];
    DWORD size = sizeof buf;
    ASSERT_EQ(RegQueryValueExW(k, L"CurVer", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buf, L"ZWCAD2020");
    RegCloseKey(k);

    // A damaged hive answers ERROR_BADDB and stays as it is.
    const std::string damaged = "; TUVEL host registry hive 1\n[Software]\n\"v\"=dword:zz\n";
    // The same hive was read successfully a moment ago. The damage has to be noticed on the next
    // open, so an earlier good reading must not be answered from.
    writeBytes(home / "registry" / "HKLM.reg", damaged);
    // "zz" is no number. The section asked for stands before the bad line, but one bad line
    // refuses the whole hive.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_READ, &k), ERROR_BADDB);
    // Creating a key would mean writing the hive back, which would drop the line that could not be
    // read. The call has to fail before it writes, as the byte comparison below confirms.
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_BADDB);
    EXPECT_EQ(readBytes(home / "registry" / "HKLM.reg"), damaged);
}

// Each process changes the same key of the same hive file. If one wrote back a hive it had read
// before another's change, that other value would be missing in the check at the end.
TEST_F(Registry, ProcessesWritingAtOnceLoseNothing)
{
    constexpr int kProcesses = 4, kWrites = 8;
    // The worker counts its failed calls and hands back one yes or no. It goes on after a failure,
    // so the other writes still happen.
    inProcesses(kProcesses, [](int p) {
        int failures = 0;
        for (int i = 0; i < kWrites; ++i) {
            HKEY k = nullptr;
            // The key is created or opened and closed again in every round, so the processes meet
            // in these calls as well as in the writes.
            failures += RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Shared", 0, nullptr, 0,
                                        KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS;
            // Process and round make the name unique, and the value follows from them: process 2,
            // round 5 writes p2_5 = 205. With 8 rounds no two values are equal, so a value under
            // the wrong name shows.
            std::wstring name = L"p" + std::to_wstring(p) + L"_" + std::to_wstring(i);
            DWORD v = static_cast<DWORD>(p * 100 + i);
            failures += RegSetValueExW(k, name.c_str(), 0, REG_DWORD,
                                       reinterpret_cast<const BYTE*>(&v), 4) != ERROR_SUCCESS;
            RegCloseKey(k);
        }
        return failures == 0;
    });
    // The reading is done after the workers, through a new handle, and expects all 4 * 8 = 32
    // values.
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Shared", 0, KEY_READ, &k),
              ERROR_SUCCESS);
    for (int p = 0; p < kProcesses; ++p) {
        for (int i = 0; i < kWrites; ++i) {
            std::wstring name = L"p" + std::to_wstring(p) + L"_" + std::to_wstring(i);
            DWORD v = 0, size = 4;
            ASSERT_EQ(RegQueryValueExW(k, name.c_str(), nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(&v), &size),
                      ERROR_SUCCESS)
                << "lost " << p << "_" << i;
            EXPECT_EQ(v, static_cast<DWORD>(p * 100 + i));
        }
    }
    RegCloseKey(k);
}
