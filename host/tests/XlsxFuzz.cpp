// XlsxFuzz.cpp - libFuzzer target for the spreadsheet application's .xlsx
// reader: any bytes are either a workbook or refused with a reason in the
// system's words; nothing else (a crash, a hang, a reason-less refusal).
//
// Mutated archives rarely get past the archive's checksums, so most inputs
// instead replace one XML part of a small, complete workbook (the first
// byte chooses the part and whether the rest is the whole archive), which
// takes the fuzzer into the parts' readers. The kept inputs hold a workbook
// from another program, archives with damaged parts and an archive whose
// part inflates past the bound.
#include "HostOle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// A workbook with one sheet using every kind of part the reader takes.
const std::map<std::string, std::string>& templateParts()
{
    static const std::map<std::string, std::string> parts{
        {"_rels/.rels",
         R"(<Relationships><Relationship Id="rId1" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml",
         R"(<workbook><workbookProtection lockStructure="1" workbookPassword="CF75"/>)"
         R"(<bookViews><workbookView activeTab="0"/></bookViews>)"
         R"(<sheets><sheet name="표" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)"
         R"(</Relationships>)"},
        {"xl/worksheets/sheet1.xml",
         R"(<worksheet><sheetViews><sheetView><selection activeCell="B2" sqref="B2:C3"/>)"
         R"(</sheetView></sheetViews><sheetFormatPr defaultRowHeight="15"/>)"
         R"(<cols><col min="1" max="2" width="12.7109375" customWidth="1"/></cols><sheetData>)"
         R"(<row r="1" ht="30" customHeight="1"><c r="A1" t="s" s="1"><v>0</v></c>)"
         R"(<c r="B1" s="2"><v>2.5</v></c><c r="C1" t="b"><v>1</v></c>)"
         R"(<c r="D1" t="inlineStr"><is><t>첫</t></is></c><c r="E1" t="str"><v>x</v></c></row>)"
         R"(<row r="2"><c r="B2" s="1"/><c t="e"><v>#N/A</v></c></row></sheetData>)"
         R"(<sheetProtection sheet="1" password="CF75"/>)"
         R"(<mergeCells count="1"><mergeCell ref="B2:C3"/></mergeCells></worksheet>)"},
        {"xl/styles.xml",
         R"(<styleSheet><numFmts count="1"><numFmt numFmtId="164" formatCode="0.000"/></numFmts>)"
         R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>)"
         R"(<font><b/><i/><sz val="12"/><color rgb="FFFF0000"/><name val="돋움"/></font></fonts>)"
         R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
         R"(<fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/></patternFill>)"
         R"(</fill></fills><borders count="2"><border><left/><right/><top/><bottom/></border>)"
         R"(<border><left style="thin"><color rgb="FFFF0000"/></left><right style="medium"/>)"
         R"(<top style="dashed"/><bottom style="double"/></border></borders>)"
         R"(<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>)"
         R"(<xf numFmtId="49" fontId="1" fillId="1" borderId="1"><alignment)"
         R"( horizontal="center" vertical="center" wrapText="1"/></xf>)"
         R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0"/></cellXfs></styleSheet>)"},
        {"xl/sharedStrings.xml",
         R"(<sst><si><t>측점</t></si><si><r><t>a</t></r><r><t>b</t></r><rPh><t>x</t></rPh></si>)"
         R"(</sst>)"},
    };
    return parts;
}

std::uint32_t crc32(const std::string& data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put16(std::string& out, unsigned v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The parts as a zip archive of stored (uncompressed) entries.
std::string storedArchive(const std::map<std::string, std::string>& parts)
{
    std::string out, directory;
    for (const auto& part : parts) {
        // (Named, not bound: the lambda below captures them.)
        const std::string& name = part.first;
        const std::string& data = part.second;
        std::uint32_t offset = std::uint32_t(out.size());
        std::uint32_t crc = crc32(data);
        auto header = [&](std::string& to, bool central) {
            put32(to, central ? 0x02014b50u : 0x04034b50u);
            if (central)
                put16(to, 20); // made by
            put16(to, 20);     // needed
            put16(to, 0);      // flags
            put16(to, 0);      // stored
            put16(to, 0);      // time
            put16(to, 0x21);   // 1 January 1980
            put32(to, crc);
            put32(to, std::uint32_t(data.size()));
            put32(to, std::uint32_t(data.size()));
            put16(to, unsigned(name.size()));
            put16(to, 0); // extra
            if (central) {
                put16(to, 0); // comment
                put16(to, 0); // disk
                put16(to, 0); // internal attributes
                put32(to, 0); // external attributes
                put32(to, offset);
            }
            to += name;
        };
        header(out, false);
        out += data;
        header(directory, true);
    }
    std::uint32_t start = std::uint32_t(out.size());
    out += directory;
    put32(out, 0x06054b50u);
    put16(out, 0);
    put16(out, 0);
    put16(out, unsigned(parts.size()));
    put16(out, unsigned(parts.size()));
    put32(out, std::uint32_t(directory.size()));
    put32(out, start);
    put16(out, 0);
    return out;
}

void check(const void* data, std::size_t size)
{
    std::wstring why;
    if (host::checkWorkbookBytes(data, size, &why))
        return;
    const std::wstring head = L"파일 형식이 틀립니다";
    if (why.compare(0, head.size(), head) != 0 && why != L"메모리가 부족합니다") {
        std::fprintf(stderr, "fuzz check failed: a refusal without the reason\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Whole archives: as they come (the kept inputs are archives).
    if (size < 1 || data[0] >= 16 || (size >= 2 && data[0] == 'P' && data[1] == 'K')) {
        check(data, size);
        return 0;
    }
    // Otherwise one part of the template replaced by the rest of the input.
    auto parts = templateParts();
    auto it = parts.begin();
    std::advance(it, data[0] % parts.size());
    it->second.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string archive = storedArchive(parts);
    check(archive.data(), archive.size());
    return 0;
}
