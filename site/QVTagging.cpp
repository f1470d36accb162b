// QVTagging.cpp - builders and readers of the QUARVELO blocks of survey
// points and segments.
//
// The block layouts are stored in drawings made by every release of the
// suite, the older "KEY" / value item pairs included, so the readers accept
// both forms while the builders write only the current one.
#include "QVTagging.h"

#include <cwchar>
#include <string>

#include "CString.h"
#include "SitePrivate.h"

namespace {

// The value of a "KEY=value" entry ends at a line feed.
std::wstring valueUpToLineFeed(const wchar_t* text)
{
    const wchar_t* end = std::wcschr(text, L'\n');
    return end ? std::wstring(text, end) : std::wstring(text);
}

bool isString1000(const resbuf* rb)
{
    return rb && rb->restype == 1000 && rb->resval.rstring;
}

} // namespace

int qvMultiCodeAttrib(const wchar_t* code, int attrib)
{
    attrib &= ~attrMultiCode;
    const std::wstring_view text = site::orEmpty(code);
    if (text.size() < 3)
        return attrib;
    int parts = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t plus = text.find(L'+', start);
        if (plus == std::wstring_view::npos)
            plus = text.size();
        if (plus > start)
            ++parts;
        start = plus + 1;
    }
    if (parts >= 2)
        attrib |= attrMultiCode;
    return attrib;
}

site::PointBlock::PointBlock(const wchar_t* app, const wchar_t* code, const wchar_t* pointNo,
                             int attrib)
{
    auto entry = [](wchar_t(&out)[256], const wchar_t* key, const wchar_t* value) {
        const std::size_t k = std::wcslen(key);
        std::wmemcpy(out, key, k);
        std::size_t n = 0;
        for (const wchar_t* v = orEmpty(value); v[n] != L'\0' && k + n < 255; ++n)
            out[k + n] = v[n];
        out[k + n] = L'\0';
    };
    entry(mCode, L"CODE=", code);
    entry(mNumber, L"PNO=", pointNo);
    hostFormatTo(mAttrib, 32, L"ATTRIB=%d", attrib);
    const short codes[6] = {1001, 1002, 1000, 1000, 1000, 1002};
    wchar_t* texts[6] = {const_cast<wchar_t*>(app ? app : QV_APP_NAME),
                         const_cast<wchar_t*>(L"{"),
                         mCode,
                         mNumber,
                         mAttrib,
                         const_cast<wchar_t*>(L"}")};
    for (int i = 0; i < 6; ++i) {
        mNodes[i].rbnext = i < 5 ? &mNodes[i + 1] : nullptr;
        mNodes[i].restype = codes[i];
        mNodes[i].resval.rstring = texts[i];
    }
}

resbuf* qvPointXData(const wchar_t* app, const wchar_t* code, const wchar_t* pointNo, int attrib)
{
    const site::PointBlock block(app, code, pointNo, attrib);
    return zcutDupRb(block.chain());
}

bool qvReadPointXData(const resbuf* chain, SurvPoint& pt)
{
    bool haveCode = false;
    bool haveNumber = false;
    for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
        if (!isString1000(rb))
            continue;
        const wchar_t* text = rb->resval.rstring;
        std::wstring key, value;
        if (site::splitEntry(text, key, value)) {
            if (key == L"CODE") {
                qvtypes::copyText(pt.code, value.c_str());
                haveCode = true;
            } else if (key == L"PNO") {
                qvtypes::copyText(pt.pointNo, value.c_str());
                haveNumber = true;
            } else if (key == L"ATTRIB") {
                pt.attrib = static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
            }
            continue;
        }
        // The older form: the key stands alone and its value is the next item.
        const resbuf* next = rb->rbnext;
        if (std::wcscmp(text, L"CODE") == 0) {
            if (!isString1000(next))
                return false;
            qvtypes::copyText(pt.code, next->resval.rstring);
            haveCode = true;
            rb = next;
        } else if (std::wcscmp(text, L"PNO") == 0) {
            if (next && next->restype == 1071) {
                qvtypes::copyText(pt.pointNo, std::to_wstring(next->resval.rlong).c_str());
            } else if (isString1000(next)) {
                qvtypes::copyText(pt.pointNo, next->resval.rstring);
            } else {
                return false;
            }
            haveNumber = true;
            rb = next;
        } else if (std::wcscmp(text, L"ATTRIB") == 0) {
            if (!haveCode || !haveNumber || !next || next->restype != 1071)
                return false;
            pt.attrib = static_cast<int>(next->resval.rlong);
            rb = next;
        }
    }
    return true;
}

resbuf* qvSegmentXData(const wchar_t* app, const wchar_t* pt1Handle, const wchar_t* pt2Handle,
                       bool brk)
{
    const std::wstring source = hostFormat(L"SOURCE=%d", static_cast<int>(srcSegment));
    const std::wstring pt1 = std::wstring(L"PT1=") + site::orEmpty(pt1Handle);
    const std::wstring pt2 = std::wstring(L"PT2=") + site::orEmpty(pt2Handle);
    return zcutBuildList(1001, app ? app : QV_APP_NAME, 1002, L"{", 1000, source.c_str(), 1000,
                         pt1.c_str(), 1000, pt2.c_str(), 1000, brk ? L"BRK=1" : L"BRK=0", 1002,
                         L"}", 0);
}

int qvReadSegmentXData(const resbuf* chain, ConnectData& rec)
{
    bool complete = false;
    for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
        if (!isString1000(rb))
            continue;
        const wchar_t* text = rb->resval.rstring;
        if (std::wcsncmp(text, L"PT1=", 4) == 0) {
            qvtypes::copyText(rec.pt1Handle, valueUpToLineFeed(text + 4).c_str());
        } else if (std::wcsncmp(text, L"PT2=", 4) == 0) {
            qvtypes::copyText(rec.pt2Handle, valueUpToLineFeed(text + 4).c_str());
            complete = true;
        } else if (std::wcsncmp(text, L"BRK=", 4) == 0) {
            rec.brk = text[4] == L'1';
        } else if (std::wcscmp(text, L"PT1") == 0 || std::wcscmp(text, L"PT2") == 0) {
            const resbuf* next = rb->rbnext;
            if (!next || next->restype != 1005 || !next->resval.rstring)
                return 5000;
            if (text[2] == L'1') {
                qvtypes::copyText(rec.pt1Handle, next->resval.rstring);
            } else {
                qvtypes::copyText(rec.pt2Handle, next->resval.rstring);
                complete = true;
            }
            rb = next;
        }
    }
    return complete ? 0 : 5000;
}

bool qvSplitEntry(const wchar_t* entry, std::wstring& key, std::wstring& value)
{
    return site::splitEntry(entry, key, value);
}
