// CString.cpp - the wide string class.
//
// Every index and count a caller passes is clamped into the text, as the
// framework this class stands in for does in its release builds: the suite's
// code relies on Mid and Left past the end giving what there is.
#include "CString.h"

#include "HostText.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

// The set that Trim, TrimLeft and TrimRight use when called without an argument; wider Unicode
// spaces such as U+3000 are not in it and stay.
const wchar_t kWhiteSpace[] = L" \t\r\n\v\f";

// Serves positions and counts alike: with a size of 5, -3 gives 0 and 9 gives 5, so the result may
// equal size and is then a valid substr start but not a readable element.
std::size_t clampIndex(int index, std::size_t size)
{
    // Negatives go before the cast, since -1 as size_t would be huge and clamp to the end instead
    // of the start.
    if (index <= 0)
        return 0;
    return std::min(static_cast<std::size_t>(index), size);
}

// Only a to z change; accented and Hangul letters pass through, whatever the locale.
wchar_t asciiUpper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

wchar_t asciiLower(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Turns null into an empty view, because building a wstring_view from a null pointer is undefined.
std::wstring_view viewOf(const wchar_t* text)
{
    return text ? std::wstring_view(text) : std::wstring_view();
}

} // namespace

// A negative len reads up to the terminator. Any other len copies exactly that many characters,
// embedded NULs included, so the caller must have that many readable.
CString::CString(const wchar_t* text, int len)
{
    if (text == nullptr)
        return;
    if (len < 0)
        mText = text;
    else
        mText.assign(text, static_cast<std::size_t>(len));
}

CString::CString(wchar_t ch, int repeat)
{
    if (repeat > 0)
        mText.assign(static_cast<std::size_t>(repeat), ch);
}

CString::CString(const char* ansi)
{
    if (ansi)
        mText = hostAnsiToWideLossy(ansi);
}

// Null empties the text.
CString& CString::operator=(const wchar_t* text)
{
    mText = text ? text : L"";
    return *this;
}

CString& CString::operator=(wchar_t ch)
{
    mText.assign(1, ch);
    return *this;
}

CString& CString::operator=(std::wstring text)
{
    mText = std::move(text);
    return *this;
}

// An index outside the text, the length itself included, reads as NUL, so a loop may run until it
// sees L'\0'.
wchar_t CString::GetAt(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= mText.size())
        return L'\0';
    return mText[static_cast<std::size_t>(index)];
}

void CString::SetAt(int index, wchar_t ch)
{
    if (index >= 0 && static_cast<std::size_t>(index) < mText.size())
        mText[static_cast<std::size_t>(index)] = ch;
}

CString CString::Left(int count) const
{
    return CString(mText.substr(0, clampIndex(count, mText.size())));
}

CString CString::Right(int count) const
{
    // The clamp keeps the subtraction from wrapping: Right(9) of "hello" gives n = 5 and starts at
    // 0.
    std::size_t n = clampIndex(count, mText.size());
    return CString(mText.substr(mText.size() - n));
}

CString CString::Mid(int first) const
{
    return CString(mText.substr(clampIndex(first, mText.size())));
}

CString CString::Mid(int first, int count) const
{
    std::size_t from = clampIndex(first, mText.size());
    // The count is clamped to what remains after from: Mid(3, 10) of "hello" starts at 3 and takes
    // 2 characters, "lo".
    return CString(mText.substr(from, clampIndex(count, mText.size() - from)));
}

CString CString::SpanIncluding(const wchar_t* set) const
{
    // When every character is in the set n is npos, and substr then returns the whole text. A null
    // or empty set gives an empty result.
    std::size_t n = mText.find_first_not_of(viewOf(set));
    return CString(mText.substr(0, n));
}

CString CString::SpanExcluding(const wchar_t* set) const
{
    // The reverse of SpanIncluding: a null or empty set stops nothing, so the whole text comes
    // back.
    std::size_t n = mText.find_first_of(viewOf(set));
    return CString(mText.substr(0, n));
}

int CString::Find(wchar_t ch, int start) const
{
    if (start < 0)
        start = 0;
    if (static_cast<std::size_t>(start) >= mText.size())
        return -1;
    std::size_t at = mText.find(ch, static_cast<std::size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const wchar_t* sub, int start) const
{
    if (start < 0)
        start = 0;
    // Start may equal the length here, unlike in the search for one character: an empty sub
    // matches at the very end.
    if (static_cast<std::size_t>(start) > mText.size())
        return -1;
    std::size_t at = mText.find(viewOf(sub), static_cast<std::size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const wchar_t* set) const
{
    std::wstring_view s = viewOf(set);
    if (s.empty())
        return -1;
    std::size_t at = mText.find_first_of(s);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(wchar_t ch) const
{
    std::size_t at = mText.rfind(ch);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

CString& CString::Trim()
{
    // The right end goes first so that TrimLeft has fewer characters to move down.
    return TrimRight().TrimLeft();
}

CString& CString::Trim(wchar_t ch)
{
    return TrimRight(ch).TrimLeft(ch);
}

CString& CString::Trim(const wchar_t* chars)
{
    return TrimRight(chars).TrimLeft(chars);
}

CString& CString::TrimLeft()
{
    return TrimLeft(kWhiteSpace);
}

CString& CString::TrimLeft(wchar_t ch)
{
    std::size_t n = mText.find_first_not_of(ch);
    // npos means that nothing but ch is left, so the whole text is erased.
    mText.erase(0, n == std::wstring::npos ? mText.size() : n);
    return *this;
}

CString& CString::TrimLeft(const wchar_t* chars)
{
    std::size_t n = mText.find_first_not_of(viewOf(chars));
    mText.erase(0, n == std::wstring::npos ? mText.size() : n);
    return *this;
}

CString& CString::TrimRight()
{
    return TrimRight(kWhiteSpace);
}

CString& CString::TrimRight(wchar_t ch)
{
    std::size_t n = mText.find_last_not_of(ch);
    // n is the last character to keep, so the cut is at n + 1; npos means there is none, and the
    // cut is at 0.
    mText.erase(n == std::wstring::npos ? 0 : n + 1);
    return *this;
}

CString& CString::TrimRight(const wchar_t* chars)
{
    std::size_t n = mText.find_last_not_of(viewOf(chars));
    mText.erase(n == std::wstring::npos ? 0 : n + 1);
    return *this;
}

CString& CString::MakeUpper()
{
    std::transform(mText.begin(), mText.end(), mText.begin(), asciiUpper);
    return *this;
}

CString& CString::MakeLower()
{
    std::transform(mText.begin(), mText.end(), mText.begin(), asciiLower);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(mText.begin(), mText.end());
    return *this;
}

int CString::Replace(wchar_t oldCh, wchar_t newCh)
{
    // Replacing a character by itself reports 0, not the number of occurrences.
    if (oldCh == newCh)
        return 0;
    int n = 0;
    for (wchar_t& c : mText) {
        if (c == oldCh) {
            c = newCh;
            ++n;
        }
    }
    return n;
}

// Builds the result aside and leaves mText alone until the end, so either argument may point into
// this text.
int CString::Replace(const wchar_t* oldText, const wchar_t* newText)
{
    std::wstring_view from = viewOf(oldText);
    std::wstring_view to = viewOf(newText);
    // An empty pattern would match at every position without moving pos, and the loop would not
    // end.
    if (from.empty())
        return 0;
    std::wstring out;
    int n = 0;
    std::size_t pos = 0;
    while (true) {
        std::size_t at = mText.find(from, pos);
        if (at == std::wstring::npos)
            break;
        out.append(mText, pos, at - pos);
        out += to;
        // The search goes on after the match, so matches do not overlap and inserted text is not
        // searched again: "aa" to "b" in "aaa" gives "ba" and 1.
        pos = at + from.size();
        ++n;
    }
    if (n > 0) {
        out.append(mText, pos, std::wstring::npos);
        mText = std::move(out);
    }
    return n;
}

int CString::Remove(wchar_t ch)
{
    std::size_t before = mText.size();
    std::erase(mText, ch);
    return static_cast<int>(before - mText.size());
}

int CString::Insert(int index, wchar_t ch)
{
    mText.insert(clampIndex(index, mText.size()), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const wchar_t* text)
{
    mText.insert(clampIndex(index, mText.size()), viewOf(text));
    return GetLength();
}

// A negative index becomes 0 without shortening count: Delete(-2, 3) removes the first three
// characters.
int CString::Delete(int index, int count)
{
    std::size_t from = clampIndex(index, mText.size());
    mText.erase(from, clampIndex(count, mText.size() - from));
    return GetLength();
}

int CString::Compare(const wchar_t* other) const
{
    int c = mText.compare(viewOf(other));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Folds ASCII letters only and orders by character value, not by locale.
int CString::CompareNoCase(const wchar_t* other) const
{
    std::wstring_view b = viewOf(other);
    std::size_t n = std::min(mText.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        wchar_t x = asciiLower(mText[i]);
        wchar_t y = asciiLower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // The common part is equal here, so the shorter text comes first: "ab" is less than "ABC".
    if (mText.size() == b.size())
        return 0;
    return mText.size() < b.size() ? -1 : 1;
}

// The caller keeps start between calls, beginning with 0, and stops when it turns -1. For "a,b"
// split at "," the calls give "a" with start 2, "b" with start 4, then an empty string with start
// -1.
CString CString::Tokenize(const wchar_t* delims, int& start) const
{
    if (start < 0 || static_cast<std::size_t>(start) >= mText.size()) {
        start = -1;
        return CString();
    }
    std::wstring_view d = viewOf(delims);
    if (d.empty()) {
        CString rest(mText.substr(static_cast<std::size_t>(start)));
        start = -1;
        return rest;
    }
    // Leading delimiters are skipped as a group, so "a,,b" yields two tokens and no empty one
    // between them.
    std::size_t from = mText.find_first_not_of(d, static_cast<std::size_t>(start));
    if (from == std::wstring::npos) {
        start = -1;
        return CString();
    }
    std::size_t to = mText.find_first_of(d, from);
    if (to == std::wstring::npos)
        to = mText.size();
    // One past the delimiter. The last token leaves size + 1, so -1 comes only with the next call
    // and the token is not mistaken for the end.
    start = static_cast<int>(std::min(to + 1, mText.size() + 1));
    return CString(mText.substr(from, to - from));
}

void CString::FormatV(const wchar_t* fmt, va_list ap)
{
    // The result is complete before mText changes, so the arguments may point into this very text.
    mText = hostFormatV(fmt, ap);
}

void CString::AppendFormatV(const wchar_t* fmt, va_list ap)
{
    mText += hostFormatV(fmt, ap);
}

void CString::Append(const wchar_t* text)
{
    mText += viewOf(text);
}

void CString::Append(const wchar_t* text, int len)
{
    if (text == nullptr || len <= 0)
        return;
    // The scan for the terminator comes first, so a len longer than the text takes only what there
    // is.
    std::size_t n = std::wcslen(text);
    mText.append(text, std::min(n, static_cast<std::size_t>(len)));
}

wchar_t* CString::GetBuffer()
{
    return mText.data();
}

// Grows the text with NULs so that minLen characters can be written; it never shrinks it. The
// pointer holds until the text is next resized, and ReleaseBuffer must follow to set the real
// length.
wchar_t* CString::GetBuffer(int minLen)
{
    if (minLen > 0 && static_cast<std::size_t>(minLen) > mText.size())
        mText.resize(static_cast<std::size_t>(minLen), L'\0');
    return mText.data();
}

wchar_t* CString::GetBufferSetLength(int len)
{
    mText.resize(len > 0 ? static_cast<std::size_t>(len) : 0, L'\0');
    return mText.data();
}

void CString::ReleaseBuffer(int newLen)
{
    // Without a length the text ends at the first NUL: after GetBuffer(10) and writing "hello"
    // with its terminator, 10 characters shrink to 5.
    if (newLen < 0)
        mText.resize(std::wcslen(mText.c_str()));
    else
        mText.resize(std::min(static_cast<std::size_t>(newLen), mText.size()));
}
