// HeaderVariableTest.cpp - each drawing header variable holds the values
// the drawing format gives it, whichever way a value comes in: the
// drawing's setter, SETVAR, or a file (read as the default, the repair told
// with its line); and a value that came in past them all is the auditor's
// to find and the AUDIT command's to mend in one step of undo.
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "HostDxf.h"
#include "host_drawing/HeaderTable.h"

namespace {

using HeaderVariableTest = HostAppTest;

// A drawing of nothing but a header: the variable's value group is on
// line kValueLine.
constexpr int kValueLine = 11;
std::string headerFile(const std::string& name, const char* code, const std::string& value)
{
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1027\n  9\n" + name + "\n" + code +
           "\n" + value + "\n  0\nENDSEC\n  0\nEOF\n";
}

struct Value {
    const char* text; // as the file writes it and a message shows it
    bool valid;
};

// A flag's setter takes a bool, so no value out of its range reaches it.
enum class Kind { Real, Short, Flag };

struct Variable {
    const char* name;
    const char* code;
    Kind kind;
    Zcad::ErrorStatus (*set)(ZcDbDatabase&, double);
    double (*get)(const ZcDbDatabase&);
    const char* def;
    const char* range;
    std::vector<Value> values;
};

const std::vector<Variable>& variables()
{
    static const std::vector<Variable> rows = {
        {"$TEXTSIZE",
         " 40",
         Kind::Real,
         [](ZcDbDatabase& db, double v) { return db.setTextsize(v); },
         [](const ZcDbDatabase& db) { return db.textsize(); },
         "2.5",
         "greater than 0",
         {{"0.0", false}, {"-2.5", false}, {"0.001", true}, {"350.0", true}}},
        {"$LTSCALE",
         " 40",
         Kind::Real,
         [](ZcDbDatabase& db, double v) { return db.setLtscale(v); },
         [](const ZcDbDatabase& db) { return db.ltscale(); },
         "1.0",
         "greater than 0",
         {{"0.0", false}, {"-1.0", false}, {"0.5", true}, {"1000.0", true}}},
        // A negative size is a percentage of the view.
        {"$PDSIZE",
         " 40",
         Kind::Real,
         [](ZcDbDatabase& db, double v) { return db.setPdsize(v); },
         [](const ZcDbDatabase& db) { return db.pdsize(); },
         "0.0",
         "finite",
         {{"-5.0", true}, {"0.0", true}, {"12.5", true}}},
        // 21 to 24 (US survey feet and inches, ...) came after the first 20.
        {"$INSUNITS",
         " 70",
         Kind::Short,
         [](ZcDbDatabase& db, double v) { return db.setInsunits(std::int16_t(v)); },
         [](const ZcDbDatabase& db) { return double(db.insunits()); },
         "6",
         "0 to 24",
         {{"-1", false}, {"0", true}, {"21", true}, {"24", true}, {"25", false}}},
        {"$LUPREC",
         " 70",
         Kind::Short,
         [](ZcDbDatabase& db, double v) { return db.setLuprec(std::int16_t(v)); },
         [](const ZcDbDatabase& db) { return double(db.luprec()); },
         "4",
         "0 to 8",
         {{"-1", false}, {"0", true}, {"8", true}, {"9", false}}},
        {"$PDMODE",
         " 70",
         Kind::Short,
         [](ZcDbDatabase& db, double v) { return db.setPdmode(std::int16_t(v)); },
         [](const ZcDbDatabase& db) { return double(db.pdmode()); },
         "0",
         "0 to 4, plus 32, 64 or 96",
         {{"-1", false},
          {"3", true},
          {"5", false},
          {"35", true},
          {"37", false},
          {"100", true},
          {"101", false}}},
        {"$TILEMODE",
         " 70",
         Kind::Flag,
         [](ZcDbDatabase& db, double v) { return db.setTilemode(v != 0); },
         [](const ZcDbDatabase& db) { return db.tilemode() ? 1.0 : 0.0; },
         "1",
         "0 or 1",
         {{"0", true}, {"1", true}, {"2", false}}},
    };
    return rows;
}

int setvar(const Variable& var, double v)
{
    resbuf rb;
    if (var.kind != Kind::Real) {
        rb.restype = RTSHORT;
        rb.resval.rint = std::int16_t(v);
    } else {
        rb.restype = RTREAL;
        rb.resval.rreal = v;
    }
    return zcedSetVar(host::utf8ToWide(var.name + 1).c_str(), &rb);
}

// A row looked up by its name is the row of that name, in a build without
// assertions too.
TEST(HeaderVariableRows, EachNameHasItsRow)
{
    const std::vector<host::HeaderVariable>& rows = host::headerVariables();
    ASSERT_EQ(rows.size(), host::kHeaderVariableNames.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].name, host::kHeaderVariableNames[i]);
    EXPECT_STREQ(host::headerVariable("$INSUNITS").name, "$INSUNITS");
    EXPECT_STREQ(host::headerVariable("$TEXTSIZE").name, "$TEXTSIZE");
}

TEST_F(HeaderVariableTest, EachRangeHoldsThroughTheSetterSetvarAndAFile)
{
    for (const Variable& var : variables()) {
        const double def = std::stod(var.def);
        for (const Value& value : var.values) {
            SCOPED_TRACE(std::string(var.name) + " " + value.text);
            const double v = std::stod(value.text);
            const double other = v == def ? def + 1 : def;

            // The drawing's setter.
            if (value.valid || var.kind != Kind::Flag) {
                ASSERT_EQ(var.set(*db(), other), Zcad::eOk);
                EXPECT_EQ(var.set(*db(), v), value.valid ? Zcad::eOk : Zcad::eInvalidInput);
                EXPECT_EQ(var.get(*db()), value.valid ? v : other);
            }

            // SETVAR.
            ASSERT_EQ(var.set(*db(), other), Zcad::eOk);
            EXPECT_EQ(setvar(var, v), value.valid ? RTNORM : RTREJ);
            EXPECT_EQ(var.get(*db()), value.valid ? v : other);

            // A file: read as written, or as the default with the repair
            // told at the value's line; what is read saves and reads again
            // as it is.
            const std::string file = headerFile(var.name, var.code, value.text);
            ZcDbDatabase read(false);
            host::DxfError err;
            std::vector<host::DxfError> repairs;
            ASSERT_EQ(host::readDxf(read, file, err, &repairs), Zcad::eOk) << err.text();
            if (value.valid) {
                EXPECT_TRUE(repairs.empty());
                EXPECT_EQ(var.get(read), v);
            } else {
                ASSERT_EQ(repairs.size(), 1u);
                EXPECT_EQ(repairs[0].message, std::string(var.name) + " " + value.text +
                                                  " is not valid (must be " + var.range +
                                                  "); read as " + var.def);
                EXPECT_EQ(repairs[0].line, kValueLine);
                EXPECT_EQ(var.get(read), def);
            }
            std::string saved;
            ASSERT_EQ(host::writeDxf(read, saved), Zcad::eOk);
            ZcDbDatabase back(false);
            ASSERT_EQ(host::readDxf(back, saved, err, &repairs), Zcad::eOk) << err.text();
            EXPECT_TRUE(repairs.empty());
            EXPECT_EQ(var.get(back), var.get(read));
        }
    }
}

// Repairs are told in the order of the file, also when the header's are
// the only ones: the reader meets the variables in the order of its own
// table, where $PDMODE comes before $TILEMODE.
TEST(HeaderVariableRepairs, AreToldInTheOrderOfTheFile)
{
    const std::string file = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1027\n"
                             "  9\n$TILEMODE\n 70\n2\n  9\n$PDMODE\n 70\n5\n"
                             "  0\nENDSEC\n  0\nEOF\n";
    ZcDbDatabase read(false);
    host::DxfError err;
    std::vector<host::DxfError> repairs;
    ASSERT_EQ(host::readDxf(read, file, err, &repairs), Zcad::eOk) << err.text();
    std::vector<std::string> told;
    for (const host::DxfError& r : repairs)
        told.push_back(r.text());
    EXPECT_EQ(told, (std::vector<std::string>{
                        "line 11: $TILEMODE 2 is not valid (must be 0 or 1); read as 1",
                        "line 15: $PDMODE 5 is not valid (must be 0 to 4, plus 32, 64 or 96); "
                        "read as 0"}));
}

// A value past the setters and the reader (a module writing the header as
// it likes): the audit finds it, the save refuses it, and AUDIT sets the
// default as one step of undo.
TEST_F(HeaderVariableTest, AValueOutOfRangeIsTheAuditorsToFindAndMend)
{
    const host::HeaderVariable& units = host::headerVariable("$INSUNITS");
    const host::HeaderVariable& size = host::headerVariable("$TEXTSIZE");
    units.set(db()->impl()->header, {99, 0, 0});
    size.set(db()->impl()->header, {-1, 0, 0});

    host::Auditor audit;
    audit.run(*db());
    EXPECT_EQ(audit.report(), "E307 #0: $TEXTSIZE -1.0 is not valid (must be greater than 0)\n"
                              "E307 #0: $INSUNITS 99 is not valid (must be 0 to 24)\n");
    const std::wstring path = host::utf8ToWide((dir / "units.dxf").string());
    EXPECT_NE(db()->saveAs(path.c_str()), Zcad::eOk);

    run(L"AUDIT", {L"Y"});
    EXPECT_TRUE(said(L"$TEXTSIZE -1.0 is not valid (must be greater than 0); set to 2.5."));
    EXPECT_TRUE(said(L"$INSUNITS 99 is not valid (must be 0 to 24); set to 6."));
    EXPECT_TRUE(said(L"Total errors found 2 fixed 2"));
    EXPECT_EQ(db()->insunits(), 6);
    EXPECT_EQ(db()->textsize(), 2.5);
    EXPECT_EQ(db()->saveAs(path.c_str()), Zcad::eOk) << db()->lastFileError();

    run(L"U");
    EXPECT_EQ(db()->insunits(), 99);
    EXPECT_EQ(db()->textsize(), -1.0);
}

} // namespace
