// CString.h - the wide string class of the suite's interfaces.
//
// The suite's public members and functions pass text as CString, with the
// methods and the forgiving argument rules of the application framework it
// was written for: indexes and counts out of range are clamped rather than
// asserted, Find returns -1 when nothing is found, comparisons are ordinal
// (CompareNoCase folds ASCII letters only, as the C locale does). Text is
// wchar_t, one character per element (UTF-32 here); storage is a
// std::wstring, reachable with str().
#ifndef HOST_CSTRING_H
#define HOST_CSTRING_H

#include <cstdarg>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "HostFormat.h"
#include "WinTypes.h"
#include "host_base_export.h"

class HOST_BASE_EXPORT CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    ~CString() = default;

    // A null pointer gives the empty text.
    CString(const wchar_t* text) : mText(text ? text : L"") {}
    // The first len characters of text (all of them when len < 0).
    CString(const wchar_t* text, int len);
    CString(wchar_t ch, int repeat = 1);
    CString(std::wstring text) : mText(std::move(text)) {}
    CString(std::wstring_view text) : mText(text) {}
    // Narrow text in the ANSI code page (HostText.h); bytes that do not
    // convert become U+FFFD. Explicit so that no 8-bit text slips in unseen.
    explicit CString(const char* ansi);

    CString& operator=(const wchar_t* text);
    CString& operator=(wchar_t ch);
    CString& operator=(std::wstring text);

    int GetLength() const { return static_cast<int>(mText.size()); }
    bool IsEmpty() const { return mText.empty(); }
    void Empty() { mText.clear(); }
    // The character at index; L'\0' outside 0 .. GetLength() - 1.
    wchar_t GetAt(int index) const;
    wchar_t operator[](int index) const { return GetAt(index); }
    // Ignored outside 0 .. GetLength() - 1.
    void SetAt(int index, wchar_t ch);

    const wchar_t* GetString() const { return mText.c_str(); }
    operator const wchar_t*() const { return mText.c_str(); }
    const std::wstring& str() const { return mText; }
    std::wstring& str() { return mText; }

    // Substrings. A negative count gives the empty text, a count past the end
    // takes what there is, a negative first index counts as 0.
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    // The leading run of characters that are (are not) in set.
    CString SpanIncluding(const wchar_t* set) const;
    CString SpanExcluding(const wchar_t* set) const;

    // Index of the first match at or after start, or -1. A start past the
    // end gives -1; an empty sub matches at start.
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* sub, int start = 0) const;
    // Index of the first character that is in set, or -1.
    int FindOneOf(const wchar_t* set) const;
    // Index of the last ch, or -1.
    int ReverseFind(wchar_t ch) const;

    // Removing characters at the ends: without an argument the white space
    // (blank, tab, CR, LF, VT, FF); else the given character or any of the
    // given characters.
    CString& Trim();
    CString& Trim(wchar_t ch);
    CString& Trim(const wchar_t* chars);
    CString& TrimLeft();
    CString& TrimLeft(wchar_t ch);
    CString& TrimLeft(const wchar_t* chars);
    CString& TrimRight();
    CString& TrimRight(wchar_t ch);
    CString& TrimRight(const wchar_t* chars);

    // Case changes touch the ASCII letters only, so Hangul and other
    // scripts stay as they are.
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // Each returns the number of replacements or removals. Replacing an
    // empty or null text does nothing; a null replacement removes.
    int Replace(wchar_t oldCh, wchar_t newCh);
    int Replace(const wchar_t* oldText, const wchar_t* newText);
    int Remove(wchar_t ch);
    // Insert at index (clamped to 0 .. GetLength()); returns the new length.
    int Insert(int index, wchar_t ch);
    int Insert(int index, const wchar_t* text);
    // Delete count characters from index (both clamped); returns the new length.
    int Delete(int index, int count = 1);

    // Negative, zero or positive, as wcscmp. A null text compares as empty.
    int Compare(const wchar_t* other) const;
    int CompareNoCase(const wchar_t* other) const;

    // The next token at or after start, delimited by any of delims; start
    // moves past the delimiter that ended the token. When no token is left,
    // returns the empty text and sets start to -1. With no delimiters, the
    // rest of the text is the token.
    CString Tokenize(const wchar_t* delims, int& start) const;

    // Formatting by the wide-printf rules of HostFormat.h.
    template <class... A> void Format(const wchar_t* fmt, const A&... args)
    {
        mText = hostFormat(fmt, args...);
    }
    template <class... A> void AppendFormat(const wchar_t* fmt, const A&... args)
    {
        mText += hostFormat(fmt, args...);
    }
    void FormatV(const wchar_t* fmt, va_list ap);
    void AppendFormatV(const wchar_t* fmt, va_list ap);

    void Append(const wchar_t* text);
    void Append(const wchar_t* text, int len);
    void Append(const CString& text) { mText += text.mText; }
    void AppendChar(wchar_t ch) { mText += ch; }

    // Direct writing into the text. GetBuffer(minLen) gives room for at least
    // minLen characters and a terminator; after writing, ReleaseBuffer sets
    // the length: to newLen, or (newLen < 0) to the length up to the first
    // terminator. Until then GetLength() is the buffer's size.
    wchar_t* GetBuffer();
    wchar_t* GetBuffer(int minLen);
    wchar_t* GetBufferSetLength(int len);
    void ReleaseBuffer(int newLen = -1);
    void ReleaseBufferSetLength(int newLen) { ReleaseBuffer(newLen); }

    CString& operator+=(const CString& s)
    {
        mText += s.mText;
        return *this;
    }
    CString& operator+=(const wchar_t* s)
    {
        Append(s);
        return *this;
    }
    CString& operator+=(wchar_t ch)
    {
        mText += ch;
        return *this;
    }

    friend CString operator+(const CString& a, const CString& b)
    {
        return CString(a.mText + b.mText);
    }
    friend CString operator+(const CString& a, const wchar_t* b)
    {
        CString r(a);
        r.Append(b);
        return r;
    }
    friend CString operator+(const wchar_t* a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, wchar_t b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(wchar_t a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }

    friend bool operator==(const CString& a, const CString& b) { return a.mText == b.mText; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
    friend bool operator==(const wchar_t* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return a.mText != b.mText; }
    friend bool operator!=(const CString& a, const wchar_t* b) { return a.Compare(b) != 0; }
    friend bool operator!=(const wchar_t* a, const CString& b) { return b.Compare(a) != 0; }
    friend bool operator<(const CString& a, const CString& b) { return a.mText < b.mText; }
    friend bool operator<(const CString& a, const wchar_t* b) { return a.Compare(b) < 0; }
    friend bool operator<(const wchar_t* a, const CString& b) { return b.Compare(a) > 0; }
    friend bool operator>(const CString& a, const CString& b) { return b.mText < a.mText; }
    friend bool operator>(const CString& a, const wchar_t* b) { return a.Compare(b) > 0; }
    friend bool operator>(const wchar_t* a, const CString& b) { return b.Compare(a) < 0; }
    friend bool operator<=(const CString& a, const CString& b) { return !(b < a); }
    friend bool operator<=(const CString& a, const wchar_t* b) { return a.Compare(b) <= 0; }
    friend bool operator<=(const wchar_t* a, const CString& b) { return b.Compare(a) >= 0; }
    friend bool operator>=(const CString& a, const CString& b) { return !(a < b); }
    friend bool operator>=(const CString& a, const wchar_t* b) { return a.Compare(b) >= 0; }
    friend bool operator>=(const wchar_t* a, const CString& b) { return b.Compare(a) <= 0; }

private:
    std::wstring mText;
};

using CStringW = CString;

template <> struct std::hash<CString> {
    std::size_t operator()(const CString& s) const noexcept
    {
        return std::hash<std::wstring>()(s.str());
    }
};

#endif // HOST_CSTRING_H
