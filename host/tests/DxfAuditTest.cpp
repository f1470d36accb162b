// DxfAuditTest.cpp - the auditor on every drawing the host opens. What
// another program left broken is repaired without losing what the file
// holds, each repair told once with the line of what it repaired; what the
// host then saves reads back without a repair and passes the audit of an
// independent DXF library. What cannot be repaired so refuses the file at
// its line and leaves the file as it was. Last, the auditor's checks of a
// drawing in memory.
#include "AppTestSupport.h"
#include "DxfTestDrawing.h"
#include "FlawedEntity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

using namespace hosttest;
using namespace std::string_literals;

namespace {

// DXF text from one group a line, "code value" (leading blanks ignored, the
// value may be empty), with the group codes as the host writes them.
std::string dxf(const std::string& groups)
{
    std::string out;
    std::istringstream in(groups);
    for (std::string line; std::getline(in, line);) {
        line.erase(0, line.find_first_not_of(' '));
        if (line.empty())
            continue;
        std::size_t space = line.find(' ');
        std::string code = line.substr(0, space);
        out += std::string(code.size() < 3 ? 3 - code.size() : 0, ' ') + code + "\n" +
               (space == std::string::npos ? "" : line.substr(space + 1)) + "\n";
    }
    return out;
}

// A model space whose block record has its draw order table, for the
// drawings that need its handle.
const char* const kModelSpace = R"(
    0 SECTION
    2 TABLES
    0 TABLE
    2 BLOCK_RECORD
    5 1
    330 0
    100 AcDbSymbolTable
    70 1
    0 BLOCK_RECORD
    5 1F
    102 {ACAD_XDICTIONARY
    360 41
    102 }
    330 1
    100 AcDbSymbolTableRecord
    100 AcDbBlockTableRecord
    2 *Model_Space
    0 ENDTAB
    0 ENDSEC
)";

struct Repair {
    const char* name;
    std::string broken;                // the file, one group a line
    std::vector<std::string> told;     // what the transcript says, in order
    std::vector<std::string> saved;    // groups the saved drawing holds, each run in one piece
    std::vector<std::string> notSaved; // and text it does not hold
    // A drawing as another writer leaves it, read in place from the test
    // data (broken is then empty); its model space, layouts and blocks must
    // be saved whole...
    const char* fixture = nullptr;
    // ...but for the entities the repair takes away, each
    // "<model space | layout NAME | block NAME>|TYPE|LAYER".
    std::vector<std::string> gone = {};
    // For a fixture other programs refuse: the fixture of the same content
    // they read.
    const char* sameAs = nullptr;
};

std::string fixturePath(const char* name)
{
    return std::string(SUITE_TEST_DATA_DIR "/foreign/") + name;
}

// The root dictionary, listing dictionary D (which the case goes on with).
const std::string kRootListingD = R"(
        0 SECTION
        2 OBJECTS
        0 DICTIONARY
        5 C
        330 0
        100 AcDbDictionary
        3 SURVEY
        350 D
    )";

// A drawing of nothing but these entities, one group a line.
std::string inEntities(const std::string& body)
{
    return "0 SECTION\n2 ENTITIES\n" + body + "\n0 ENDSEC\n0 EOF\n";
}

// A SPLINE of degree 2,000,000,000 over four control points, with the knot
// groups given (72 to 74, the tolerances, the 40s).
std::string splineOfAbsurdDegree(const std::string& knots)
{
    return R"(
            0 SPLINE
            5 30
            100 AcDbEntity
            8 0
            100 AcDbSpline
            70 8
            71 2000000000)" +
           knots + R"(
            10 0.0
            20 0.0
            30 0.0
            10 1.0
            20 2.0
            30 0.0
            10 3.0
            20 1.0
            30 0.0
            10 5.0
            20 4.0
            30 0.0)";
}

std::vector<Repair> repairs()
{
    return {
        {"DictionaryWithoutOwner",
         kRootListingD + R"(
            0 DICTIONARY
            5 D
            100 AcDbDictionary
            3 POINTS
            350 E
            0 XRECORD
            5 E
            330 D
            100 AcDbXrecord
            1 P1
            0 ENDSEC
            0 EOF)",
         {"line 17: DICTIONARY #D: no owner; owner set to #C, which lists it"},
         {"0 DICTIONARY\n5 D\n330 C\n100 AcDbDictionary\n", "3 POINTS\n350 E\n"},
         {}},
        {"OwnerThatDoesNotExist",
         kRootListingD + R"(
            0 DICTIONARY
            5 D
            330 C
            100 AcDbDictionary
            3 POINTS
            350 E
            0 XRECORD
            5 E
            330 FFFC
            100 AcDbXrecord
            1 P1
            0 ENDSEC
            0 EOF)",
         {"line 29: XRECORD #E: owner #FFFC does not exist; owner set to #D, which lists it"},
         {"0 XRECORD\n5 E\n330 D\n100 AcDbXrecord\n"},
         {"FFFC"}},
        {"OwnerThatDoesNotListIt",
         kRootListingD + R"(
            0 DICTIONARY
            5 D
            330 C
            100 AcDbDictionary
            3 POINTS
            350 E
            0 XRECORD
            5 E
            330 C
            100 AcDbXrecord
            1 P1
            0 ENDSEC
            0 EOF)",
         {"line 29: XRECORD #E: not listed by its owner #C; owner set to #D, which lists it"},
         {"0 XRECORD\n5 E\n330 D\n100 AcDbXrecord\n"},
         {}},
        {"DictionaryThatDoesNotListWhatItOwns",
         kRootListingD + R"(
            0 DICTIONARY
            5 D
            330 C
            100 AcDbDictionary
            0 XRECORD
            5 E
            330 D
            100 AcDbXrecord
            1 P1
            0 ENDSEC
            0 EOF)",
         {"line 25: XRECORD #E: not listed by its owner #D; kept in dictionary #D as '*A1'"},
         {"0 DICTIONARY\n5 D\n330 C\n100 AcDbDictionary\n", "3 *A1\n350 E\n"},
         {}},
        {"ObjectNothingOwnsOrLists",
         kRootListingD + R"(
            0 DICTIONARY
            5 D
            330 C
            100 AcDbDictionary
            0 XRECORD
            5 E
            100 AcDbXrecord
            1 P1
            0 ENDSEC
            0 EOF)",
         {"line 25: XRECORD #E: no owner and nothing lists it; kept in dictionary #C as '*A1'"},
         {"3 *A1\n350 E\n", "0 XRECORD\n5 E\n330 C\n100 AcDbXrecord\n", "1 P1\n"},
         {}},
        {"ObjectOwnedThroughTheGroupsOfAnObjectKeptAsRead",
         R"(
            0 SECTION
            2 OBJECTS
            0 DICTIONARY
            5 C
            330 0
            100 AcDbDictionary
            3 ACAD_PLOTSTYLENAME
            350 E
            0 ACDBDICTIONARYWDFLT
            5 E
            330 C
            100 AcDbDictionary
            3 Normal
            350 F
            100 AcDbDictionaryWithDefault
            340 F
            0 ACDBPLACEHOLDER
            5 F
            0 ENDSEC
            0 EOF)",
         {"line 33: ACDBPLACEHOLDER #F: no owner; owner set to #E, which lists it"},
         {"0 ACDBPLACEHOLDER\n5 F\n330 E\n"},
         {}},
        {"DictionaryEntryOfNothing",
         kRootListingD + R"(
            0 DICTIONARY
            5 D
            330 C
            100 AcDbDictionary
            3 GHOST
            350 FFFF
            3 POINTS
            350 E
            0 XRECORD
            5 E
            330 D
            100 AcDbXrecord
            1 P1
            0 ENDSEC
            0 EOF)",
         {"line 17: DICTIONARY #D: entry 'GHOST' names no object; entry removed"},
         {"3 POINTS\n350 E\n"},
         {"GHOST"}},
        {"GroupMemberOfNothing",
         R"(
            0 SECTION
            2 ENTITIES
            0 LINE
            5 30
            100 AcDbEntity
            8 0
            100 AcDbLine
            10 0.0
            20 0.0
            30 0.0
            11 1.0
            21 1.0
            31 0.0
            0 ENDSEC
            0 SECTION
            2 OBJECTS
            0 DICTIONARY
            5 C
            330 0
            100 AcDbDictionary
            3 ACAD_GROUP
            350 D
            0 DICTIONARY
            5 D
            330 C
            100 AcDbDictionary
            3 STATIONS
            350 20
            0 GROUP
            5 20
            330 D
            100 AcDbGroup
            300 stations
            70 0
            71 1
            340 30
            340 FFFE
            0 ENDSEC
            0 EOF)",
         {"line 57: GROUP #20: member #FFFE is no entity; member removed"},
         {"340 30\n"},
         {"FFFE"}},
        {"ExtendedDataOfAnUnregisteredApplication",
         R"(
            0 SECTION
            2 ENTITIES
            0 POINT
            5 30
            100 AcDbEntity
            8 0
            100 AcDbPoint
            10 1.0
            20 2.0
            30 0.0
            1001 SURVEY
            1000 P1
            0 ENDSEC
            0 EOF)",
         {"line 5: POINT #30: extended data of unregistered application 'SURVEY'; application "
          "registered"},
         {"100 AcDbRegAppTableRecord\n2 SURVEY\n", "1001 SURVEY\n1000 P1\n"},
         {}},
        // Lists other programs refuse to read, each way: a "{" never
        // closed, a "}" that closes nothing, a 1002 group that is no
        // marker. Every value stays.
        {"ExtendedDataListsOutOfStep",
         inEntities(R"(
            0 LINE
            5 30
            100 AcDbEntity
            8 0
            100 AcDbLine
            10 0.0
            20 0.0
            30 0.0
            11 1.0
            21 1.0
            31 0.0
            1001 ACAD
            1002 {
            1000 x
            0 LINE
            5 31
            100 AcDbEntity
            8 0
            100 AcDbLine
            10 0.0
            20 0.0
            30 0.0
            11 2.0
            21 1.0
            31 0.0
            1001 ACAD
            1000 y
            1002 }
            1070 5
            0 LINE
            5 32
            100 AcDbEntity
            8 0
            100 AcDbLine
            10 0.0
            20 0.0
            30 0.0
            11 3.0
            21 1.0
            31 0.0
            1001 ACAD
            1002 {
            1002 {
            1000 z
            1002 }
            1002 [
            1002 }
            1002 }
            1001 SURVEY
            1002 {
            1000 P1)"),
         {"line 5: LINE #30: extended data of application 'ACAD': 1 list not closed; closed at "
          "the end of its data",
          "line 33: LINE #31: extended data of application 'ACAD': 1 '}' without its '{'; "
          "removed",
          "line 63: LINE #32: extended data of unregistered application 'SURVEY'; application "
          "registered",
          "line 63: LINE #32: extended data of application 'ACAD': 1 '}' without its '{', 1 "
          "1002 group that is no list marker; removed, kept as 1000 strings",
          "line 63: LINE #32: extended data of application 'SURVEY': 1 list not closed; closed "
          "at the end of its data"},
         {"1001 ACAD\n1002 {\n1000 x\n1002 }\n", "1001 ACAD\n1000 y\n1070 5\n",
          "1001 ACAD\n1002 {\n1002 {\n1000 z\n1002 }\n1000 [\n1002 }\n1001 SURVEY\n1002 "
          "{\n1000 P1\n1002 }\n"},
         {}},
        // A degree its points cannot carry, where the knots give one.
        {"SplineOfADegreeItsPointsCannotCarry",
         inEntities(splineOfAbsurdDegree(R"(
            72 8
            73 4
            74 0
            42 0.000000001
            43 0.0000000001
            40 0.0
            40 0.0
            40 0.0
            40 0.0
            40 1.0
            40 1.0
            40 1.0
            40 1.0)")),
         {"line 5: SPLINE #30: degree '2000000000' does not fit its 4 control points and 8 "
          "knots; set to 3, which they give"},
         {"100 AcDbSpline\n70 8\n71 3\n72 8\n73 4\n"},
         {"2000000000"}},
        {"DrawOrderOfEntitiesThatDoNotExist",
         kModelSpace + std::string(R"(
            0 SECTION
            2 ENTITIES
            0 LINE
            5 30
            100 AcDbEntity
            8 0
            100 AcDbLine
            10 0.0
            20 0.0
            30 0.0
            11 1.0
            21 1.0
            31 0.0
            0 ENDSEC
            0 SECTION
            2 OBJECTS
            0 DICTIONARY
            5 C
            330 0
            100 AcDbDictionary
            0 DICTIONARY
            5 41
            330 1F
            100 AcDbDictionary
            3 ACAD_SORTENTS
            350 40
            0 SORTENTSTABLE
            5 40
            330 41
            100 AcDbSortentsTable
            330 1F
            331 FFFD
            5 FFFD
            331 30
            5 2
            0 ENDSEC
            0 EOF)"),
         {"line 91: SORTENTSTABLE #40: draw order names entities that do not exist; their places "
          "removed"},
         {"330 1F\n331 30\n5 2\n"},
         {"FFFD"}},
        {"ObjectOwnedByABlockThatDoesNotListIt",
         R"(
            0 SECTION
            2 TABLES
            0 TABLE
            2 BLOCK_RECORD
            5 1
            330 0
            100 AcDbSymbolTable
            70 1
            0 BLOCK_RECORD
            5 1F
            330 1
            100 AcDbSymbolTableRecord
            100 AcDbBlockTableRecord
            2 *Model_Space
            0 ENDTAB
            0 ENDSEC
            0 SECTION
            2 OBJECTS
            0 DICTIONARY
            5 C
            330 0
            100 AcDbDictionary
            0 SORTENTSTABLE
            5 40
            330 1F
            100 AcDbSortentsTable
            330 1F
            0 ENDSEC
            0 EOF)",
         {"line 45: SORTENTSTABLE #40: not listed by its owner #1F; kept in dictionary #C as "
          "'*A1'"},
         {"3 *A1\n350 40\n", "0 SORTENTSTABLE\n5 40\n330 C\n100 AcDbSortentsTable\n330 1F\n"},
         {}},
        {"BlockReferenceWithZeroScaleFactors",
         R"(
            0 SECTION
            2 BLOCKS
            0 BLOCK
            5 20
            100 AcDbEntity
            8 0
            100 AcDbBlockBegin
            2 VALVE
            70 0
            10 0.0
            20 0.0
            30 0.0
            0 CIRCLE
            5 21
            100 AcDbEntity
            8 0
            100 AcDbCircle
            10 0.0
            20 0.0
            30 0.0
            40 1.0
            0 ENDBLK
            5 22
            100 AcDbEntity
            8 0
            100 AcDbBlockEnd
            0 ENDSEC
            0 SECTION
            2 ENTITIES
            0 INSERT
            5 30
            100 AcDbEntity
            8 0
            100 AcDbBlockReference
            2 VALVE
            10 5.0
            20 5.0
            30 0.0
            41 0.0
            42 2.0
            43 0.0
            0 ENDSEC
            0 EOF)",
         {"line 59: INSERT #30: zero scale factor (x, z); set to 1"},
         {"2 VALVE\n10 5.0\n20 5.0\n30 0.0\n42 2.0\n0 POINT\n"},
         {}},
        {"LayerWhoseNameNoProgramAccepts",
         R"(
            0 SECTION
            2 TABLES
            0 TABLE
            2 LAYER
            5 2
            330 0
            100 AcDbSymbolTable
            70 2
            0 LAYER
            5 10
            330 2
            100 AcDbSymbolTableRecord
            100 AcDbLayerTableRecord
            2 ???? ESK
            70 0
            62 3
            6 Continuous
            0 LAYER
            5 11
            330 2
            100 AcDbSymbolTableRecord
            100 AcDbLayerTableRecord
            2 ____ ESK
            70 0
            62 5
            6 Continuous
            0 ENDTAB
            0 ENDSEC
            0 SECTION
            2 ENTITIES
            0 LINE
            5 30
            100 AcDbEntity
            8 ???? ESK
            100 AcDbLine
            10 0.0
            20 0.0
            30 0.0
            11 1.0
            21 1.0
            31 0.0
            0 ENDSEC
            0 EOF)",
         {"line 17: LAYER #10: name '???? ESK' is not valid; renamed '____ ESK_2'"},
         {"2 ____ ESK_2\n70 0\n62 3\n", "0 LINE\n5 30\n", "100 AcDbEntity\n8 ____ ESK_2\n"},
         {"???? ESK"}},
        // A marker the host keeps no object for (BLOCK, ENDBLK) takes a
        // handle as an object does.
        {"HandleOfABlockMarkerTakenTwice",
         R"(
            0 SECTION
            2 BLOCKS
            0 BLOCK
            5 20
            100 AcDbEntity
            8 0
            100 AcDbBlockBegin
            2 B1
            70 0
            10 0.0
            20 0.0
            30 0.0
            0 ENDBLK
            5 20
            100 AcDbEntity
            8 0
            100 AcDbBlockEnd
            0 ENDSEC
            0 SECTION
            2 ENTITIES
            0 INSERT
            5 30
            100 AcDbEntity
            8 0
            100 AcDbBlockReference
            2 B1
            10 1.0
            20 2.0
            30 0.0
            0 ENDSEC
            0 EOF)",
         {"line 25: ENDBLK: handle '20' already used by an earlier object; given #4B"},
         {"0 BLOCK\n5 20\n", "0 ENDBLK\n5 4B\n"},
         {}},
        {"HeaderVariablesAfterTheEndOfTheHeader",
         R"(
            0 SECTION
            2 HEADER
            9 $ACADVER
            1 AC1015
            9 $HANDSEED
            5 FFFF
            0 ENDSEC
            9 $INSUNITS
            70 6
            9 $DIMASZ
            40 2.5
            0 ENDSEC
            0 SECTION
            2 ENTITIES
            0 ENDSEC
            0 EOF)",
         {"line 15: header variables after the end of the header section; read as part of it"},
         {"9 $INSUNITS\n70 6\n", "9 $DIMASZ\n40 2.5\n"},
         {}},
        {"ArcOfZeroRadiusIsKeptAsWritten",
         R"(
            0 SECTION
            2 ENTITIES
            0 ARC
            5 30
            100 AcDbEntity
            8 0
            100 AcDbCircle
            10 2.0
            20 3.0
            30 0.0
            40 0.0
            100 AcDbArc
            50 0.0
            51 90.0
            0 ENDSEC
            0 EOF)",
         {},
         {"10 2.0\n20 3.0\n30 0.0\n40 0.0\n100 AcDbArc\n"},
         {}},
        // Binary files, with one-byte group codes (R12) and two-byte ones;
        // the old ones' text in their code page.
        {"BinaryR12",
         "",
         {},
         {"1 \xEC\xB8\xA1\xEC\xA0\x90 \xEB\x86\x92\xEC\x9D\xB4\n",
          "1001 SURVEY\n1000 P1\n1070 3\n1040 12.5\n", "0 CIRCLE\n"},
         {"\\U+"},
         "binary-r12.dxf"},
        {"BinaryR2000",
         "",
         {},
         {"1 \xEC\xB8\xA1\xEC\xA0\x90 \xEB\x86\x92\xEC\x9D\xB4\n",
          "1001 SURVEY\n1000 P1\n1070 3\n1040 12.5\n", "0 LWPOLYLINE\n"},
         {"\\U+"},
         "binary-r2000.dxf"},
        {"BinaryR2018",
         "",
         {},
         {"1 \xEC\xB8\xA1\xEC\xA0\x90 \xEB\x86\x92\xEC\x9D\xB4\n",
          "1001 SURVEY\n1000 P1\n1070 3\n1040 12.5\n", "0 LWPOLYLINE\n"},
         {},
         "binary-r2018.dxf"},
        {"TextAfterTheEndOfFile",
         "",
         {"line 3105: text after the end of file; ignored"},
         {},
         {"what a program left behind"},
         "after-eof.dxf"},
        // References to the handle keep meaning the first object: the
        // group keeps its line.
        {"EmptyHandle",
         "",
         {"line 1911: CIRCLE: empty handle; given #41"},
         {"0 CIRCLE\n5 41\n"},
         {},
         "empty-handle.dxf"},
        {"DuplicateHandle",
         "",
         {"line 1911: CIRCLE: handle '31' already used by an earlier object; given #41"},
         {"0 LINE\n5 31\n", "0 CIRCLE\n5 41\n", "340 31\n"},
         {},
         "duplicate-handle.dxf"},
        // The same points in the world: seen from below, the plane's x axis
        // turns round, so the centre's x and the angles change sign.
        {"ArcOfNegativeRadius",
         R"(
            0 SECTION
            2 ENTITIES
            0 ARC
            5 30
            100 AcDbEntity
            8 0
            100 AcDbCircle
            10 -3.0
            20 4.0
            30 0.5
            40 -1.5
            100 AcDbArc
            50 45.0
            51 180.0
            0 ENDSEC
            0 EOF)",
         {"line 5: ARC #30: negative radius -1.5; read as 1.5 with the extrusion reversed"},
         {"10 3.0\n20 4.0\n30 -0.5\n40 1.5\n210 0.0\n220 0.0\n230 -1.0\n100 AcDbArc\n"
          "50 -180.0\n51 -45.0\n"},
         {"-1.5"}},
        // A normal of zero length gives no plane: the one a file leaves out.
        // A point is read aside with the other plain entities, a circle not.
        {"NormalsOfZeroLength",
         R"(
            0 SECTION
            2 ENTITIES
            0 POINT
            5 30
            100 AcDbEntity
            8 0
            100 AcDbPoint
            10 1.0
            20 2.0
            30 0.0
            210 0.0
            220 0.0
            230 0.0
            0 CIRCLE
            5 31
            100 AcDbEntity
            8 0
            100 AcDbCircle
            10 3.0
            20 4.0
            30 0.0
            40 1.5
            210 0.0
            220 0.0
            230 0.0
            0 ENDSEC
            0 EOF)",
         {"line 5: POINT #30: normal of zero length; set to (0, 0, 1)",
          "line 27: CIRCLE #31: normal of zero length; set to (0, 0, 1)"},
         {"100 AcDbPoint\n10 1.0\n20 2.0\n30 0.0\n", "10 3.0\n20 4.0\n30 0.0\n40 1.5\n"},
         {"230\n0.0\n"}},
        // Drawings as other writers leave them (host/tests/data/foreign_make.py).
        {"R14WithoutSubclassMarkers",
         "",
         {},
         {"100 AcDbBlockReference\n2 MARK\n10 20.0\n",
          "100 AcDbSymbolTableRecord\n100 AcDbViewportTableRecord\n2 *Active\n"},
         {},
         "r14_without_markers.dxf"},
        // Every layout is saved with what it holds: Layout1's line, and in
        // Sheet2's block its circle, text, insert and viewport with its
        // extension dictionary (of which the xrecord is the dictionary's).
        {"LayoutsR2000",
         "",
         {},
         {"0 LINE\n5 31\n330 1B\n100 AcDbEntity\n67 1\n",
          "0 CIRCLE\n5 3A\n330 36\n100 AcDbEntity\n67 1\n",
          "0 VIEWPORT\n5 3E\n102 {ACAD_XDICTIONARY\n360 3F\n102 }\n330 36\n",
          "0 XRECORD\n5 40\n330 3F\n"},
         {},
         "layouts_r2000.dxf"},
        {"LayoutsR2018",
         "",
         {},
         {"0 CIRCLE\n5 3A\n330 36\n100 AcDbEntity\n67 1\n",
          "0 VIEWPORT\n5 3E\n102 {ACAD_XDICTIONARY\n360 3F\n102 }\n330 36\n"},
         {},
         "layouts_r2018.dxf"},
        // The block records, given handles, are named by their layouts.
        {"LayoutsOfBlockRecordsWithoutHandles",
         "",
         {"line 2417: LAYOUT #1A: layout's block record #17 does not exist; set to #48, the "
          "block record naming it",
          "line 2543: LAYOUT #1E: layout's block record #1B does not exist; set to #49, the "
          "block record naming it",
          "line 3209: LAYOUT #39: layout's block record #36 does not exist; set to #4B, the "
          "block record naming it",
          "line 3365: LAYOUT #44: layout's block record #41 does not exist; set to #4C, the "
          "block record naming it"},
         {"0 BLOCK_RECORD\n5 4B\n", "2 *Paper_Space0\n70 0\n340 39\n", "76 1\n330 4B\n",
          "0 CIRCLE\n5 3A\n330 4B\n100 AcDbEntity\n67 1\n"},
         {},
         "layouts_without_record_handles.dxf",
         {},
         "layouts_r2000.dxf"},
        // Handles are written as their objects': a layout's link too.
        {"LayoutsWithLowerCaseHandles",
         "",
         {},
         {"76 1\n330 1B\n", "0 VIEWPORT\n5 3E\n102 {ACAD_XDICTIONARY\n360 3F\n102 }\n330 36\n"},
         {"\n1b\n", "\n3f\n"},
         "layouts_lowercase_handles.dxf"},
        // Linked again from the other side; a layout no block record names
        // gets one.
        {"DanglingLayoutLinks",
         "",
         {"line 1667: BLOCK_RECORD #1B: layout #FFFF of the block record does not exist; set to "
          "#1E, the layout naming it",
          "line 3167: LAYOUT #39: layout's block record #FFF0 does not exist; set to #36, the "
          "block record naming it",
          "line 3323: LAYOUT #44: layout's block record #41 does not exist and no block record "
          "names it; block record '*Paper_Space1' made for it"},
         {"2 *Paper_Space\n70 0\n340 1E\n", "76 1\n330 36\n",
          "0 BLOCK_RECORD\n5 10001\n330 9\n100 AcDbSymbolTableRecord\n100 "
          "AcDbBlockTableRecord\n2 *Paper_Space1\n70 0\n340 44\n",
          "76 1\n330 10001\n"},
         {"FFF0", "FFFF"},
         "layouts_dangling_links.dxf",
         {},
         "layouts_r2000.dxf"},
        {"R12NamelessLayerAndBlock",
         "",
         {"line 763: LAYER #2F: table record without a name, to which nothing refers; dropped",
          "line 1017: block without a name; named 'NONAME_31'"},
         {"100 AcDbBlockBegin\n2 NONAME_31\n"},
         {"TableRecord\n  2\n\n", "AcDbBlockBegin\n  2\n\n"},
         "r12_nameless.dxf"},
        {"R2000NamelessRecordsAndBlocks",
         "",
         {"line 1305: LTYPE #31: table record without a name, to which nothing refers; dropped",
          "line 1711: BLOCK_RECORD #32: table record without a name; named 'NONAME_32'",
          "line 1809: block without a name; named 'NONAME_32'",
          "line 1867: block without a name; named 'NONAME_37'"},
         {"100 AcDbBlockBegin\n2 NONAME_32\n", "100 AcDbBlockBegin\n2 NONAME_37\n"},
         {"TableRecord\n  2\n\n", "AcDbBlockBegin\n  2\n\n"},
         "r2000_nameless.dxf"},
        {"NegativeRadii",
         "",
         {"line 1813: CIRCLE #31: negative radius -2.5; read as 2.5 with the extrusion reversed",
          "line 1833: ARC #32: negative radius -1.5; read as 1.5 with the extrusion reversed"},
         {"10 -5.0\n20 6.0\n30 -1.0\n40 2.5\n210 0.0\n220 0.0\n230 -1.0\n"},
         {},
         "negative_radius.dxf"},
        {"HeaderVariableAndRecordOutOfPlace",
         "",
         {"line 1675: 'BLOCK_RECORD' outside its table; put into it",
          "line 1691: header variables outside a section; read as part of the header"},
         {"9 $INSBASE\n10 5.0\n20 6.0\n", "100 AcDbBlockTableRecord\n2 LOOSE\n"},
         {},
         "loose_structure.dxf"},
        {"OldestVersionWithoutCoordinates",
         "",
         {},
         {"100 AcDbLine\n10 2.0\n20 0.0\n30 0.0\n11 4.0\n21 5.0\n",
          "100 AcDbPoint\n10 0.0\n20 7.0\n"},
         {},
         "ac1006_missing_coordinates.dxf"},
        {"ArrayOfBlockReferences",
         "",
         {},
         {"100 AcDbMInsertBlock\n2 CELL\n10 0.0\n20 0.0\n30 0.0\n70 3\n71 2\n44 5.0\n45 4.0\n",
          "100 AcDbMInsertBlock\n2 CELL\n10 0.0\n20 0.0\n30 0.0\n70 4\n71 1\n44 3.0\n45 0.0\n"},
         {},
         "array_insert.dxf"},
        // The same curves: the longer axis becomes the major one, and the
        // parameters of an arc turn back a quarter.
        {"EllipseRatiosOutOfRange",
         "",
         {"line 1805: ELLIPSE #38: ratio of the axes 2.0 above 1; read with the axes swapped, "
          "ratio 0.5",
          "line 1895: ELLIPSE #31: ratio of the axes 1.000001 above 1; read with the axes "
          "swapped, ratio 0.9999990000010001",
          "line 1925: ELLIPSE #32: ratio of the axes 1.0095 above 1; read with the axes swapped, "
          "ratio 0.9905894006934125",
          "line 1955: ELLIPSE #33: ratio of the axes 2.0 above 1; read with the axes swapped, "
          "ratio 0.5",
          "line 1985: ELLIPSE #34: ratio of the axes 1e-07 below the least, 1e-06; raised to it"},
         {"10 20.0\n20 0.0\n30 0.0\n11 -6.0\n21 0.0\n31 0.0\n40 0.5\n41 5.21238898038469\n"
          "42 0.9292036732051034\n",
          "10 30.0\n20 0.0\n30 0.0\n11 5.0\n21 0.0\n31 0.0\n40 1e-06\n"},
         {" 40\n1.000001\n", " 40\n1.0095\n", " 40\n2.0\n", " 40\n1e-07\n"},
         "ellipse_ratios.dxf"},
        {"NoEndOfFile",
         "",
         {"line 2835: end of file without its EOF; read as ended there"},
         {},
         {},
         "no_eof.dxf"},
        // The table takes the handle its records name as their owner.
        {"BlockRecordsWithoutTheirTableHead",
         "",
         {"line 1641: 'BLOCK_RECORD' without the head of its table; read into a new table"},
         {"0 TABLE\n2 BLOCK_RECORD\n5 9\n330 0\n100 AcDbSymbolTable\n"},
         {},
         "headless_block_records.dxf"},
        {"LexicalFormsOfOtherWriters",
         "",
         {},
         {"0 LINE\n", "40 0.25\n", "62 1\n", "90 3\n"},
         {"+0.25", " 62\n1.0\n", " 90\n3.\n", "LINE  "},
         "lexical_forms.dxf"},
        {"LinesEndingInCarriageReturns", "", {}, {"1 TEXT\n"}, {"\r"}, "cr_line_ends.dxf"},
        // By the format's convention the text style of a shape file has no
        // name; the linetype's shapes name it by its handle.
        {"NamelessShapeFileStyle",
         "",
         {},
         {"5 31\n330 5\n100 AcDbSymbolTableRecord\n100 AcDbTextStyleTableRecord\n2 \n70 1\n",
          "49 -0.1\n74 4\n75 132\n340 31\n46 0.1\n50 0.0\n44 -0.1\n45 0.0\n49 -0.1\n74 0\n"},
         {"NONAME"},
         "shape_style.dxf"},
        // A block that holds itself, directly or through another: the
        // reference that closes the loop goes, the block's other entities
        // and the references to it stay.
        {"BlockThatInsertsItself",
         "",
         {"line 1825: INSERT #35: reference to block 'LOOP' inside that block; erased"},
         {"40 1.0\n0 ENDBLK\n", "100 AcDbBlockReference\n2 LOOP\n10 5.0\n20 5.0\n"},
         {},
         "self_insert.dxf",
         {"block LOOP|INSERT|0"}},
        {"BlocksThatInsertEachOther",
         "",
         {"line 1921: INSERT #39: reference to block 'A' inside block 'B', which 'A' holds; "
          "erased"},
         {"40 1.0\n0 ENDBLK\n", "100 AcDbBlockReference\n2 B\n10 3.0\n20 0.0\n"},
         {"\nA\n 10\n0.0\n 20\n3.0\n"},
         "mutual_insert.dxf",
         {"block B|INSERT|0"}},
        // Shapes seen from below keep their plane (their measures are
        // PlaneCurveTest's).
        {"CurvesSeenFromBelow",
         "",
         {},
         {"20 20.0\n210 0.0\n220 0.0\n230 -1.0\n0 CIRCLE\n",
          "40 5.0\n210 0.0\n220 0.0\n230 -1.0\n0 ARC\n",
          "230 -1.0\n100 AcDbArc\n50 0.0\n51 90.0\n"},
         {},
         "mirrored_curves.dxf"},
    };
}

struct Refusal {
    const char* name;
    std::string broken; // the file's text
    std::string told;   // the error with its line
};

std::string entities(const std::string& body)
{
    return dxf(inEntities(body));
}

std::vector<Refusal> refusals()
{
    return {
        {"PolylineOfOneVertex", entities(R"(
            0 LWPOLYLINE
            5 30
            100 AcDbEntity
            8 0
            100 AcDbPolyline
            90 1
            70 0
            10 1.0
            20 2.0)"),
         "line 5: LWPOLYLINE #30: polyline with 1 vertices"},
        {"ExtendedDataOfAnApplicationNoTableCanHold", entities(R"(
            0 POINT
            5 30
            100 AcDbEntity
            8 0
            100 AcDbPoint
            10 1.0
            20 2.0
            30 0.0
            1001 SURVEY|2
            1000 P1)"),
         "line 5: POINT #30: extended data of application 'SURVEY|2', a name no table can hold"},
        // A degree no count of its points or knots carries.
        {"SplineOfADegreeNothingCarries", entities(splineOfAbsurdDegree(R"(
            72 0
            73 4
            74 0)")),
         "line 5: SPLINE #30: degree '2000000000' does not fit its 4 control points and 0 knots"},
        // A binary file's "line" is the ordinal of its group.
        {"BinaryGroupCutShort",
         "AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0\2\0ENTITIES\0\0\0LINE\0\x0a\0\0\0\0"s,
         "line 4: unexpected end of file: group code 10 without its value"},
        {"BinaryGroupCodeOfNoType",
         "AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0\2\0ENTITIES\0\0\0LINE\0\x55\0\0\0\0"s,
         "line 4: invalid group code '85'"},
        // Saved as text, the break would end the value's line.
        {"BinaryTextWithALineBreak",
         "AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0\2\0ENTITIES\0\0\0LINE\0\x08\0A\nB\0"s,
         "line 4: line break inside the value of group code 8"},
        // A file that ends without its EOF is read when its last section is
        // whole; one that holds none is no drawing.
        {"NoSectionAndNoEndOfFile", "999\nnothing here\n",
         "line 2: unexpected end of file (no EOF)"},
        {"GroupCodeThatIsNoNumber",
         "  0\nSECTION\n  2\nENTITIES\n  0\nPOINT\n  5\n30\nX\n0\n  0\nENDSEC\n  0\nEOF\n",
         "line 9: invalid group code 'X'"},
    };
}

// The transcript's lines that tell a repair.
std::vector<std::wstring> repairLines(const std::wstring& transcript)
{
    std::vector<std::wstring> out;
    std::wistringstream in(transcript);
    for (std::wstring line; std::getline(in, line);)
        if (line.find(L" repaired: ") != std::wstring::npos)
            out.push_back(line);
    return out;
}

} // namespace

class DxfRepairOnOpen : public HostAppTest {};

TEST_F(DxfRepairOnOpen, EachBrokenFormIsRepairedToldOnceAndSavedClean)
{
    std::ofstream list(dir / "saved.txt");
    for (const Repair& c : repairs()) {
        SCOPED_TRACE(c.name);
        std::wstring path = c.fixture ? host::utf8ToWide(fixturePath(c.fixture))
                                      : scratch.write(std::string(c.name) + ".dxf", dxf(c.broken));
        std::wstring saved = scratch.file(std::string(c.name) + "-saved.dxf");
        ui.clearTranscript();
        run(L"OPEN", {path});
        ASSERT_FALSE(said(L"Cannot open")) << ascii(transcript());
        std::vector<std::wstring> told;
        for (const std::string& t : c.told)
            told.push_back(L"Drawing \"" + path + L"\" repaired: " + host::utf8ToWide(t) + L".");
        EXPECT_EQ(repairLines(transcript()), told) << ascii(transcript());
        host::Auditor audit;
        audit.run(*db());
        EXPECT_FALSE(audit.hasErrors()) << audit.report();

        run(L"POINT", {L"7,8"});
        run(L"SAVEAS", {saved});
        run(L"CLOSE");
        std::string text = readFile(saved);
        for (const std::string& s : c.saved)
            EXPECT_NE(text.find(dxf(s)), std::string::npos) << dxf(s) << "\nin\n" << text;
        for (const std::string& s : c.notSaved)
            EXPECT_EQ(text.find(s), std::string::npos) << s << "\nin\n" << text;

        // What was saved reads back as it is, and is written again the same.
        ZcDbDatabase back(false);
        host::DxfError err;
        std::vector<host::DxfError> again;
        ASSERT_EQ(host::readDxf(back, text, err, &again), Zcad::eOk) << err.text();
        EXPECT_TRUE(again.empty()) << again.front().text();
        std::string rewritten;
        host::writeDxf(back, rewritten);
        EXPECT_EQ(firstDifference(rewritten, text), "");
        list << (c.fixture ? fixturePath(c.sameAs ? c.sameAs : c.fixture) + "\t" : "")
             << ascii(saved);
        for (const std::string& g : c.gone)
            list << "\t" << g;
        list << "\n";
    }
    list.close();

    int status = 0;
    std::string out = shell("/usr/bin/python3 " SUITE_TEST_DATA_DIR "/ezdxf_corpus.py " +
                                (dir / "saved.txt").string() + " 2>&1",
                            status);
    ASSERT_EQ(status, 0) << out;
    const std::vector<Repair> all = repairs();
    const std::string n = std::to_string(all.size());
    const std::string fixtures = std::to_string(
        std::count_if(all.begin(), all.end(), [](const Repair& c) { return c.fixture; }));
    EXPECT_EQ(out, "checked " + n + ": audit clean " + n + ", same entities " + fixtures + " of " +
                       fixtures + " compared\n");
}

TEST_F(DxfRepairOnOpen, WhatCannotBeRepairedRefusesTheFileAtItsLineAndLeavesItAlone)
{
    ZcDbDatabase* before = db();
    for (const Refusal& c : refusals()) {
        SCOPED_TRACE(c.name);
        const std::string& bytes = c.broken;
        std::wstring path = scratch.write(std::string(c.name) + ".dxf", bytes);
        ui.clearTranscript();
        run(L"OPEN", {path});
        EXPECT_TRUE(
            said(L"Cannot open drawing \"" + path + L"\": " + host::utf8ToWide(c.told) + L"."))
            << ascii(transcript());
        EXPECT_TRUE(repairLines(transcript()).empty()) << ascii(transcript());
        EXPECT_EQ(db(), before);
        EXPECT_EQ(readFile(scratch.path() / (std::string(c.name) + ".dxf")), bytes);

        // Read into a database, the file leaves it as it was.
        ZcDbDatabase other;
        ZcDbHandle seed = other.handseed();
        host::DxfError err;
        EXPECT_EQ(host::readDxf(other, bytes, err), Zcad::eBadDxfFile);
        EXPECT_EQ(err.text(), c.told);
        EXPECT_EQ(other.handseed(), seed);
    }
}

// Only a drawing that passes its own audit is saved: one with a flaw that
// no program reads (a command's polyline of one vertex, a line through
// infinity) is refused with the object and the finding, the file at the
// path keeps what it held and the drawing stays open as it was; mended, it
// saves.
TEST_F(DxfRepairOnOpen, ADrawingItsAuditRefusesIsNotSavedAndTheFileKeepsWhatItHeld)
{
    struct Flaw {
        const char* name;
        std::function<ZcDbEntity*()> make;
        std::string type;
        std::string told; // after "<TYPE> #<handle> fails the audit: "
    };
    const std::vector<Flaw> flaws = {
        {"PolylineOfOneVertex",
         [] {
             auto* p = new ZcDbPolyline;
             p->addVertexAt(0, ZcGePoint2d(1, 2));
             return p;
         },
         "LWPOLYLINE", "polyline with 1 vertices"},
        {"LineThroughInfinity",
         [] { return new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(INFINITY, 0, 0)); }, "LINE",
         "coordinate not finite"},
        // Its file counts the vertices in 16 bits.
        {"LeaderOfMoreVerticesThanItsCountHolds",
         [] {
             auto* l = new ZcDbLeader;
             for (int i = 0; i < 40000; ++i)
                 l->appendVertex(ZcGePoint3d(i, i % 2, 0));
             return l;
         },
         "LEADER", "40000 vertices, more than its group 76 can count (32767)"},
    };
    for (const Flaw& c : flaws) {
        SCOPED_TRACE(c.name);
        const std::string earlier = dxf("0 SECTION\n2 ENTITIES\n0 ENDSEC\n0 EOF");
        std::wstring path = scratch.write(std::string(c.name) + ".dxf", earlier);
        run(L"POINT", {L"3,4"});
        ZcDbObjectId bad = addFlawedEntity(*db(), c.make());
        ZcDbEntity* e = nullptr;
        const std::string& type = c.type;
        ui.clearTranscript();
        run(L"SAVEAS", {path, L"Y"});
        EXPECT_TRUE(said(L"Cannot save drawing \"" + path + L"\": " +
                         host::utf8ToWide(type + " #" + host::wideToUtf8(bad.handle().text()) +
                                          " fails the audit: " + c.told) +
                         L"."))
            << ascii(transcript());
        EXPECT_EQ(readFile(scratch.path() / (std::string(c.name) + ".dxf")), earlier);
        ZcDbObject* still = nullptr;
        EXPECT_EQ(zcdbOpenObject(still, bad, ZcDb::kForRead), Zcad::eOk);
        if (still)
            still->close();

        ASSERT_EQ(zcdbOpenObject(e, bad, ZcDb::kForWrite), Zcad::eOk);
        e->erase();
        e->close();
        ui.clearTranscript();
        run(L"SAVEAS", {path, L"Y"});
        EXPECT_FALSE(said(L"Cannot save")) << ascii(transcript());
        ZcDbDatabase back(false);
        host::DxfError err;
        EXPECT_EQ(
            host::readDxf(back, readFile(scratch.path() / (std::string(c.name) + ".dxf")), err),
            Zcad::eOk)
            << err.text();
    }
}

// A layout and its block record name each other; either erased through the
// interface leaves the other's link dangling. The save refuses the drawing
// with the link and tells that AUDIT repairs it, AUDIT mends it as the
// reader would (in one step of undo), and the drawing then saved another
// program reads clean.
TEST_F(DxfRepairOnOpen, ADanglingLayoutLinkIsRefusedBySaveAndMendedByAudit)
{
    struct Case {
        const char* name;
        const char* erased; // the handle of the object erased
        std::string found;  // "<TYPE> #<handle>: <finding>"
        std::string done;
    };
    const std::vector<Case> cases = {
        {"BlockRecordErased", "41",
         "LAYOUT #44: layout's block record #41 does not exist and no block record names it",
         "block record '*Paper_Space1' made for it"},
        {"LayoutErased", "39", "BLOCK_RECORD #36: layout #39 of the block record does not exist",
         "layout 'Layout2' made for it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = scratch.file(std::string(c.name) + ".dxf");
        run(L"OPEN", {host::utf8ToWide(fixturePath("layouts_r2000.dxf"))});
        ZcDbObjectId id;
        ASSERT_EQ(db()->getZcDbObjectId(id, false, ZcDbHandle(c.erased)), Zcad::eOk);
        ZcDbObject* o = nullptr;
        ASSERT_EQ(zcdbOpenObject(o, id, ZcDb::kForWrite), Zcad::eOk);
        EXPECT_EQ(o->erase(), Zcad::eOk);
        o->close();

        ui.clearTranscript();
        run(L"SAVEAS", {path});
        const std::string type = c.found.substr(0, c.found.find(':'));
        const std::string finding = c.found.substr(c.found.find(':') + 2);
        EXPECT_TRUE(said(L"Cannot save drawing \"" + path + L"\": " +
                         host::utf8ToWide(type + " fails the audit: " + finding) +
                         L"; AUDIT repairs it."))
            << ascii(transcript());
        EXPECT_FALSE(std::filesystem::exists(scratch.path() / (std::string(c.name) + ".dxf")));

        run(L"AUDIT", {L"Y"});
        EXPECT_TRUE(said(host::utf8ToWide(c.found + "; " + c.done + "."))) << ascii(transcript());
        // The mending is one step of undo.
        run(L"U");
        EXPECT_NE(db()->saveAs(path.c_str()), Zcad::eOk);
        run(L"REDO");
        ui.clearTranscript();
        run(L"SAVEAS", {path});
        EXPECT_FALSE(said(L"Cannot save")) << ascii(transcript());
        ZcDbDatabase back(false);
        ASSERT_EQ(back.readDwgFile(path.c_str()), Zcad::eOk) << ascii(back.lastFileError());
        EXPECT_TRUE(back.lastReadRepairs().empty()) << ascii(back.lastReadRepairs().front());
        int status = 0;
        std::string out = shell("/usr/bin/python3 " SUITE_TEST_DATA_DIR "/ezdxf_check.py " +
                                    host::wideToUtf8(path) + " 2>&1",
                                status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(out, "errors 0 fixes 0\n");
        run(L"CLOSE");
    }
}

// In memory the auditor finds what no repair can mend, and leaves it.
TEST(DxfAuditDatabase, AnEntityThroughInfinityIsFoundAndLeft)
{
    ZcDbDatabase db;
    buildTestDrawing(db);
    auto* line = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(INFINITY, 0, 0));
    ZcDbObjectId id = addFlawedEntity(db, line);
    for (bool fix : {false, true}) {
        host::Auditor a(fix);
        a.run(db);
        ASSERT_EQ(a.errors().size(), 1u) << a.report();
        EXPECT_EQ(a.errors()[0].code, host::AuditCode::NotFinite);
        EXPECT_EQ(a.errors()[0].handle, id.handle());
        EXPECT_TRUE(a.fixes().empty()) << a.report();
    }
}

// A block erased goes with its entities and their vertices, which stay as
// they were for U to bring the block back whole: the audit takes none of
// them for an object without an owner, and the file holds none of them.
TEST(DxfAuditDatabase, AnErasedBlockGoesWithItsEntities)
{
    ZcDbDatabase db;
    buildTestDrawing(db);
    const ZcDbObjectId block = addBlock(db, L"GONE_WITH_IT");
    const ZcDbObjectId line =
        addEntity(db, new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(7, 0, 0)), block);
    ZcGePoint3dArray corners;
    for (double x : {0.0, 3.0, 5.0})
        corners.append(ZcGePoint3d(x, x, 0));
    const ZcDbObjectId polyline =
        addEntity(db, new ZcDb2dPolyline(ZcDb::k2dSimplePoly, corners), block);
    {
        ZcDbBlockTableRecord* btr = nullptr;
        ASSERT_EQ(zcdbOpenObject(btr, block, ZcDb::kForWrite), Zcad::eOk);
        EXPECT_EQ(btr->erase(), Zcad::eOk);
        btr->close();
    }
    EXPECT_FALSE(line.isErased()) << "U brings back the block as it was";
    host::Auditor a;
    a.run(db);
    EXPECT_TRUE(a.errors().empty()) << a.report();
    const std::string text = save(db);
    EXPECT_EQ(text.find("GONE_WITH_IT"), std::string::npos);
    for (const ZcDbObjectId& id : {line, polyline}) {
        const std::string handle = "\n  5\n" + ascii(id.handle().text()) + "\n";
        EXPECT_EQ(text.find(handle), std::string::npos) << ascii(id.handle().text());
    }
    EXPECT_NE(text.find("VERTEX"), std::string::npos) << "the drawing's own polylines stay";
}

// Points and faces, the bulk of a survey drawing, are checked corner by
// corner: a corner at either infinity, wherever it is, is found; a face far
// out but finite is not.
TEST(DxfAuditDatabase, PointsAndFacesThroughInfinityAreFound)
{
    const ZcGePoint3d o(0, 0, 0), far(1e300, -1e300, 1e300);
    struct Case {
        const char* name;
        std::function<ZcDbEntity*()> make;
        bool found;
    };
    const Case cases[] = {
        {"point at +inf", [] { return new ZcDbPoint(ZcGePoint3d(0, INFINITY, 0)); }, true},
        {"point at nan", [] { return new ZcDbPoint(ZcGePoint3d(0, 0, NAN)); }, true},
        {"face, first corner -inf x",
         [&] { return new ZcDbFace(ZcGePoint3d(-INFINITY, 0, 0), o, o, o); }, true},
        {"face, fourth corner +inf z",
         [&] { return new ZcDbFace(o, o, o, ZcGePoint3d(1, 1, INFINITY)); }, true},
        {"face far out", [&] { return new ZcDbFace(o, far, far, far); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZcDbDatabase db;
        buildTestDrawing(db);
        ZcDbObjectId id = addFlawedEntity(db, c.make());
        host::Auditor a;
        a.run(db);
        if (!c.found) {
            EXPECT_TRUE(a.errors().empty()) << a.report();
            continue;
        }
        ASSERT_EQ(a.errors().size(), 1u) << a.report();
        EXPECT_EQ(a.errors()[0].code, host::AuditCode::NotFinite);
        EXPECT_EQ(a.errors()[0].handle, id.handle());
    }
}

// A key is a C string to every look-up, but a read file can put a NUL in
// one: the entry naming nothing still goes, and only it, whatever its key.
// The drawing is the repair table's entry of nothing with NULs in that
// entry's key, and the other entry's key what a C string of it reads.
TEST(DxfAuditDatabase, AnEntryOfNothingGoesWhateverItsKeyHolds)
{
    std::string broken;
    for (const Repair& r : repairs())
        if (std::string(r.name) == "DictionaryEntryOfNothing")
            broken = r.broken;
    for (const auto& [from, to] : {std::pair{"3 GHOST"s, "3 GH\0\0ST"s}, {"3 POINTS"s, "3 GH"s}}) {
        const std::size_t at = broken.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        broken.replace(at, from.size(), to);
    }
    const std::string text = dxf(broken);
    ZcDbDatabase db(false);
    host::DxfError err;
    std::vector<host::DxfError> repairs;
    ASSERT_EQ(host::readDxf(db, text, err, &repairs), Zcad::eOk) << err.text();
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_NE(repairs[0].text().find("names no object; entry removed"), std::string::npos)
        << repairs[0].text();

    ZcDbObjectId dictId;
    ASSERT_EQ(db.getZcDbObjectId(dictId, false, ZcDbHandle(0xD)), Zcad::eOk);
    ZcDbObject* obj = nullptr;
    ASSERT_EQ(zcdbOpenObject(obj, dictId, ZcDb::kForRead), Zcad::eOk);
    auto* dict = ZcDbDictionary::cast(obj);
    ASSERT_NE(dict, nullptr);
    ASSERT_EQ(dict->numEntries(), 1u);
    EXPECT_EQ(dict->entries()[0].key, L"GH");
    obj->close();

    host::Auditor again;
    again.run(db);
    EXPECT_FALSE(again.hasErrors()) << again.report();
    EXPECT_TRUE(again.fixes().empty()) << again.report();
}

// A read drawing's objects stand in the order of the file, which need not
// be the handles': the findings still come one an object, by handle. The
// files hold a long run in handle order with a few objects out of place
// before, inside and after it, two long runs (a block's entities listed in
// another order than their handles'), or no run at all.
TEST(DxfAuditDatabase, FindingsOfAReadDrawingComeByHandleWhateverTheFileOrder)
{
    std::vector<int> run;
    for (int h = 0x100; h < 0x200; ++h)
        if (h != 0x140)
            run.push_back(h);
    std::vector<int> fewOutOfPlace = {0x400, 0x90};
    fewOutOfPlace.insert(fewOutOfPlace.end(), run.begin(), run.end());
    fewOutOfPlace.insert(fewOutOfPlace.end(), {0x50, 0x140, 0x300});
    std::vector<int> twoRuns(run.begin() + 0x60, run.end());
    twoRuns.insert(twoRuns.end(), run.begin(), run.begin() + 0x60);
    std::vector<int> reversed(run.rbegin(), run.rend());
    const struct {
        const char* name;
        std::vector<int> handles;
    } cases[] = {{"few out of place", fewOutOfPlace},
                 {"two runs, the later one's handles lower", twoRuns},
                 {"reversed", reversed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string groups = "0 SECTION\n2 ENTITIES\n";
        char handle[16];
        for (int h : c.handles) {
            std::snprintf(handle, sizeof handle, "%X", h);
            groups += "0 POINT\n5 "s + handle + "\n100 AcDbEntity\n8 0\n100 AcDbPoint\n" +
                      "10 1.0\n20 2.0\n30 0.0\n";
        }
        ZcDbDatabase db(false);
        host::DxfError err;
        ASSERT_EQ(host::readDxf(db, dxf(groups + "0 ENDSEC\n0 EOF\n"), err), Zcad::eOk)
            << err.text();
        // Each point replaced by one at infinity, which no repair mends.
        std::vector<ZcDbObjectId> points;
        for (host::ObjectSlot& s : db.impl()->slots)
            if (s.obj && ZcDbPoint::cast(s.obj))
                points.emplace_back(&s);
        for (const ZcDbObjectId& id : points) {
            host::ObjectSlot* s = id.slot();
            auto* stand = ZcDbEntity::cast(s->obj);
            auto* bad = new ZcDbPoint(ZcGePoint3d(INFINITY, 0, 0));
            static_cast<ZcDbEntity&>(*bad) = *stand;
            host::UndoAccess::setSlot(*bad, s);
            host::UndoAccess::setSlot(*stand, nullptr);
            s->obj = bad;
            delete stand;
        }
        host::Auditor a;
        a.run(db);
        std::vector<std::uint64_t> found;
        for (const host::AuditFinding& f : a.errors()) {
            EXPECT_EQ(f.code, host::AuditCode::NotFinite) << a.report();
            found.push_back(f.handle.value());
        }
        std::vector<std::uint64_t> expected(c.handles.begin(), c.handles.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
}
