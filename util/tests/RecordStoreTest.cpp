// RecordStoreTest.cpp - records in a dictionary of the named-objects
// dictionary: written with their exact group types, read back, replaced and
// removed, every failure named by its step with the drawing left as it was;
// and the positional walk over a record's chain.
#include "CRecordStore.h"
#include "COpenObject.h"
#include "UtilTestSupport.h"

namespace {

using utiltest::Chain;
using utiltest::chainOf;
using Step = CRecordStore::Step;

constexpr const wchar_t* kDict = L"TEST_DICTIONARY";

host::RbChain sample()
{
    host::RbChain c;
    c.addInt32(90, 2).addString(300, L"1A").addReal(40, 2.5).addInt16(70, 1);
    return c;
}

class RecordStore : public utiltest::Drawing {
protected:
    // The groups of record key, as stored; empty when it cannot be read.
    Chain stored(const wchar_t* key) const
    {
        host::RbChain data;
        return CRecordStore(db(), kDict).read(key, data).ok() ? chainOf(data.get()) : Chain{};
    }
    // Entries of the store's dictionary; -1 when there is none.
    int entries() const
    {
        COpenObject nod(db()->namedObjectsDictionaryId());
        ZcDbObjectId id;
        if (nod.as<ZcDbDictionary>()->getAt(kDict, id) != Zcad::eOk)
            return -1;
        COpenObject dict(id);
        return dict.as<ZcDbDictionary>() ? int(dict.as<ZcDbDictionary>()->numEntries()) : -1;
    }
    // The id of entry key of the store's dictionary; null when there is none.
    ZcDbObjectId recordId(const wchar_t* key) const
    {
        COpenObject nod(db()->namedObjectsDictionaryId());
        ZcDbObjectId dictId, id;
        if (nod.as<ZcDbDictionary>()->getAt(kDict, dictId) != Zcad::eOk)
            return id;
        COpenObject dict(dictId);
        if (dict.as<ZcDbDictionary>())
            (void)dict.as<ZcDbDictionary>()->getAt(key, id);
        return id;
    }
    // Puts a free object under key of the dictionary held open as owner.
    static void putObject(ZcDbDictionary* owner, const wchar_t* key, ZcDbObject* obj)
    {
        ZcDbObjectId id;
        ASSERT_EQ(owner->setAt(key, obj, id), Zcad::eOk);
        obj->close();
    }
};

} // namespace

TEST_F(RecordStore, WritesReadsReplacesAndRemovesRecords)
{
    const CRecordStore store(db(), kDict);
    EXPECT_EQ(entries(), -1);
    ASSERT_TRUE(store.write(L"POINTS", sample()).ok()); // makes the dictionary
    const Chain written{{90, L"2"}, {300, L"1A"}, {40, L"2.500000"}, {70, L"1"}};
    EXPECT_EQ(stored(L"POINTS"), written);

    host::RbChain other;
    other.addString(300, L"new");
    ASSERT_TRUE(store.write(L"POINTS", other).ok());
    ASSERT_TRUE(store.write(L"EMPTY", host::RbChain()).ok());
    EXPECT_EQ(stored(L"POINTS"), (Chain{{300, L"new"}}));
    EXPECT_EQ(entries(), 2);

    // A record without data reads as an empty chain.
    host::RbChain data = sample();
    ASSERT_TRUE(store.read(L"EMPTY", data).ok());
    EXPECT_FALSE(data);

    // Rewritten: the same record holds the new data (its undo keeps what
    // changed in it); a key without a record gets one.
    const ZcDbObjectId points = recordId(L"POINTS");
    ASSERT_TRUE(store.rewrite(L"POINTS", sample()).ok());
    EXPECT_EQ(recordId(L"POINTS"), points);
    EXPECT_EQ(stored(L"POINTS"), written);
    ASSERT_TRUE(store.rewrite(L"MORE", sample()).ok());
    EXPECT_EQ(stored(L"MORE"), written);
    ASSERT_TRUE(store.remove(L"MORE").ok());

    // What a record holds is told where it is kept, from a chain being built
    // or one of result buffers alike; rewritten with it again, the record is
    // not even opened for write, which would keep a copy of it for undo.
    EXPECT_TRUE(store.has(L"POINTS"));
    EXPECT_FALSE(store.has(L"MORE"));
    EXPECT_TRUE(store.holds(L"POINTS", sample()));
    EXPECT_TRUE(store.holds(
        L"POINTS", host::RbChain(zcutBuildList(90, 2, 300, L"1A", 40, 2.5, 70, 1, RTNONE))));
    EXPECT_FALSE(store.holds(L"POINTS", other));
    EXPECT_FALSE(store.holds(L"MORE", sample()));
    const int groups = db()->numUndoGroups();
    ASSERT_EQ(db()->beginUndoGroup(), Zcad::eOk);
    ASSERT_TRUE(store.rewrite(L"POINTS", sample()).ok());
    ASSERT_EQ(db()->endUndoGroup(), Zcad::eOk);
    EXPECT_EQ(db()->numUndoGroups(), groups);

    ASSERT_TRUE(store.remove(L"POINTS").ok());
    EXPECT_EQ(entries(), 1); // the dictionary stays
    const CRecordStore::Result gone = store.read(L"POINTS", data);
    EXPECT_EQ(gone.status, Zcad::eKeyNotFound);
    EXPECT_EQ(gone.step, Step::Record);
    // Nothing to remove is no failure.
    EXPECT_TRUE(store.remove(L"POINTS").ok());
    EXPECT_TRUE(CRecordStore(db(), L"NO_SUCH_DICTIONARY").remove(L"POINTS").ok());
}

TEST_F(RecordStore, FailuresNameTheirStepAndChangeNothing)
{
    {
        COpenObject nod(db()->namedObjectsDictionaryId(), ZcDb::kForWrite);
        putObject(nod.as<ZcDbDictionary>(), L"NOT_A_DICTIONARY", new ZcDbXrecord);
    }
    const CRecordStore store(db(), kDict);
    ASSERT_TRUE(store.write(L"KEPT", sample()).ok());
    {
        ZcDbObjectId id;
        COpenObject nod(db()->namedObjectsDictionaryId());
        ASSERT_EQ(nod.as<ZcDbDictionary>()->getAt(kDict, id), Zcad::eOk);
        COpenObject dict(id, ZcDb::kForWrite);
        putObject(dict.as<ZcDbDictionary>(), L"NOT_A_RECORD", new ZcDbDictionary);
    }
    host::RbChain failedChain = sample();
    failedChain.addString(40, L"text under a real code");
    host::RbChain refused; // a 1001 would begin the record's extended data
    refused.addString(1001, L"QUARVELO");

    enum Op { Read, Write, Rewrite, Remove };
    struct Row {
        const char* name;
        ZcDbDatabase* db;
        const wchar_t* dict;
        const wchar_t* key;
        Op op;
        const host::RbChain* data;
        Zcad::ErrorStatus status;
        Step step;
    };
    const host::RbChain good = sample();
    const Row rows[] = {
        {"read without database", nullptr, kDict, L"KEPT", Read, nullptr, Zcad::eNoDatabase,
         Step::NamedObjects},
        {"write without database", nullptr, kDict, L"KEPT", Write, &good, Zcad::eNoDatabase,
         Step::NamedObjects},
        {"remove without database", nullptr, kDict, L"KEPT", Remove, nullptr, Zcad::eNoDatabase,
         Step::NamedObjects},
        {"missing dictionary", db(), L"NO_SUCH_DICTIONARY", L"KEPT", Read, nullptr,
         Zcad::eKeyNotFound, Step::Dictionary},
        {"read from a record taken for a dictionary", db(), L"NOT_A_DICTIONARY", L"KEPT", Read,
         nullptr, Zcad::eNotThatKindOfClass, Step::Dictionary},
        {"write into a record taken for a dictionary", db(), L"NOT_A_DICTIONARY", L"KEPT", Write,
         &good, Zcad::eNotThatKindOfClass, Step::Dictionary},
        {"missing record", db(), kDict, L"MISSING", Read, nullptr, Zcad::eKeyNotFound,
         Step::Record},
        {"a dictionary taken for a record", db(), kDict, L"NOT_A_RECORD", Read, nullptr,
         Zcad::eNotThatKindOfClass, Step::Record},
        {"a chain whose building failed", db(), kDict, L"KEPT", Write, &failedChain,
         Zcad::eInvalidInput, Step::Record},
        {"a chain the host refuses", db(), kDict, L"KEPT", Write, &refused, Zcad::eInvalidInput,
         Step::Record},
        {"a chain whose building failed, in place", db(), kDict, L"KEPT", Rewrite, &failedChain,
         Zcad::eInvalidInput, Step::Record},
        {"a chain the host refuses, in place", db(), kDict, L"KEPT", Rewrite, &refused,
         Zcad::eInvalidInput, Step::Record},
        {"rewrite without database", nullptr, kDict, L"KEPT", Rewrite, &good, Zcad::eNoDatabase,
         Step::NamedObjects},
        {"a refused chain makes no dictionary", db(), L"NEW_DICTIONARY", L"KEPT", Write, &refused,
         Zcad::eInvalidInput, Step::Record},
    };
    for (const Row& r : rows) {
        const CRecordStore s(r.db, r.dict);
        host::RbChain out = sample();
        const CRecordStore::Result result = r.op == Read      ? s.read(r.key, out)
                                            : r.op == Write   ? s.write(r.key, *r.data)
                                            : r.op == Rewrite ? s.rewrite(r.key, *r.data)
                                                              : s.remove(r.key);
        EXPECT_FALSE(result.ok()) << r.name;
        EXPECT_EQ(result.status, r.status) << r.name;
        EXPECT_EQ(result.step, r.step) << r.name;
        if (r.op == Read) {
            EXPECT_FALSE(out) << r.name;
        }
        EXPECT_EQ(stored(L"KEPT").size(), 4u) << r.name;
        EXPECT_EQ(entries(), 2) << r.name;
        EXPECT_EQ(CRecordStore(db(), L"NEW_DICTIONARY").remove(L"KEPT").status, Zcad::eOk)
            << r.name;
    }
    host::RbChain out;
    EXPECT_EQ(CRecordStore(db(), L"NEW_DICTIONARY").read(L"KEPT", out).step, Step::Dictionary);
}

TEST(RecordReader, TakesGroupsByKindAndCodeAndStaysOnAMismatch)
{
    host::RbChain chain(zcutBuildList(90, 70000, 70, -2, 40, 1.25, 300, L"1A", 0));
    CRecordReader in(chain.get());
    EXPECT_EQ(in.remaining(), 4);
    std::wstring text;
    double real = 0;
    int i = 0;
    EXPECT_FALSE(in.text(text));
    EXPECT_FALSE(in.real(real));
    EXPECT_FALSE(in.integer(70, i)); // a 32-bit group is not a 70
    ASSERT_TRUE(in.integer(90, i));
    EXPECT_EQ(i, 70000);
    const CRecordReader at16 = in;
    ASSERT_TRUE(in.number(real)); // an integer read as a real
    EXPECT_EQ(real, -2.0);
    CRecordReader again = at16; // a copy walks on its own
    ASSERT_TRUE(again.integer(i));
    EXPECT_EQ(i, -2);
    EXPECT_EQ(in.code(), 40);
    EXPECT_FALSE(in.integer(i));
    EXPECT_FALSE(in.real(41, real));
    ASSERT_TRUE(in.real(40, real));
    EXPECT_EQ(real, 1.25);
    EXPECT_FALSE(in.number(real));
    ASSERT_TRUE(in.text(300, text));
    EXPECT_EQ(text, L"1A");
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(in.code(), 0);
    EXPECT_FALSE(in.text(text));
    in.skip(); // at the end: nothing happens
    EXPECT_EQ(in.remaining(), 0);
    again.skip();
    EXPECT_EQ(again.code(), 300);
}
