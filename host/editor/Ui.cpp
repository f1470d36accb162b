// Ui.cpp - the user-interface base (transcript forms, answers, directives,
// ESC polling) and its console and recording implementations.
//
// All transcript wording of the host's user interface is kept here, in one
// place, because script tests compare it byte for byte.
#include "HostUi.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <iostream>
#include <poll.h>
#include <unistd.h>

#include "HostFormat.h"
#include "HostPath.h"
#include "host_base/Utf8.h"
#include "host/Editor.h"
#include "host/UiInternal.h"

namespace host {

namespace {

// Not owned: setCurrentUi stores whatever pointer it is given, and the destructor of the interface
// it points at sets it back to null.
UserInterface* gCurrentUi = nullptr;
// One handler for the whole process, shared by all interfaces. Null means that none is installed,
// and handleDirective checks for that before calling it.
WindowDirectiveFn gWindowDirectives = nullptr;

// Turns both "\r\n" and a lone "\r" into one "\n", so "a\r\nb\rc" becomes "a\nb\nc". The
// transcript then has a single form of line break, which out relies on when it tests for '\n' at
// either end of a text.
std::wstring normaliseNewlines(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\r') {
            out += L'\n';
            if (i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Text of a box or dialog on one event line: leading line feeds dropped,
// inner lines indented so that the event stays readable.
std::wstring eventText(std::wstring_view text)
{
    std::wstring t = normaliseNewlines(text);
    std::size_t start = t.find_first_not_of(L'\n');
    // Text that is empty or made of line feeds alone gives an empty string.
    if (start == std::wstring::npos)
        return {};
    t.erase(0, start);
    // Trailing breaks go before the indenting, otherwise the result would end in a line of four
    // spaces. "\nOne\r\nTwo\n" becomes "One\n    Two".
    while (!t.empty() && t.back() == L'\n')
        t.pop_back();
    std::wstring out;
    for (wchar_t c : t) {
        out += c;
        if (c == L'\n')
            out += L"    ";
    }
    return out;
}

// Buttons stand in display order, and that order matters: messageBox uses the default-button
// number from the type as an index into it.
struct ButtonSet {
    std::vector<std::pair<const wchar_t*, int>> buttons;
    int escape; // the answer at the end of the input or on ESC
};

// Each set has at least one button, which messageBox needs for its call to front(), and the names
// in a set differ in their first letter, which lets it accept a single letter as an answer. Keep
// both true when adding a set.
ButtonSet buttonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{{L"OK", IDOK}, {L"Cancel", IDCANCEL}}, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {{{L"Abort", IDABORT}, {L"Retry", IDRETRY}, {L"Ignore", IDIGNORE}}, IDABORT};
    case MB_YESNOCANCEL:
        return {{{L"Yes", IDYES}, {L"No", IDNO}, {L"Cancel", IDCANCEL}}, IDCANCEL};
    case MB_YESNO:
        return {{{L"Yes", IDYES}, {L"No", IDNO}}, IDNO};
    case MB_RETRYCANCEL:
        return {{{L"Retry", IDRETRY}, {L"Cancel", IDCANCEL}}, IDCANCEL};
    default:
        // With only OK, escape is IDOK too. messageBox does not ask in this case, it answers at
        // once.
        return {{{L"OK", IDOK}}, IDOK};
    }
}

// The names carry their leading space so that they can be appended straight after the quoted
// caption; a box without an icon adds nothing.
const wchar_t* iconName(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return L" error";
    case MB_ICONQUESTION:
        return L" question";
    case MB_ICONWARNING:
        return L" warning";
    case MB_ICONINFORMATION:
        return L" information";
    default:
        return L"";
    }
}

} // namespace

UserInterface* currentUi()
{
    return gCurrentUi;
}
void setCurrentUi(UserInterface* ui)
{
    gCurrentUi = ui;
}
void setWindowDirectives(WindowDirectiveFn handler)
{
    gWindowDirectives = handler;
}

// ---------------------------------------------------------------------------
UserInterface::UserInterface() = default;

// Clears the registration only if it is this object's own, so destroying an older interface does
// not unregister a newer one.
UserInterface::~UserInterface()
{
    if (gCurrentUi == this)
        gCurrentUi = nullptr;
}

// The base drops events. RecordingUi keeps them, so code here can record without asking which
// implementation is running.
void UserInterface::record(const UiEvent&) {}

// Text for the transcript passes through here to write, which keeps mWritten and mAtLineStart in
// step with what was put out. Calling write directly would leave both stale.
void UserInterface::out(std::wstring_view text)
{
    // The transcript starts at its first line, not with an empty one.
    if (!mWritten && !text.empty() && text[0] == L'\n')
        text.remove_prefix(1);
    // A first text of just "\n" is empty by now, so mWritten stays false and the next text loses
    // its leading line feed as well.
    if (text.empty())
        return;
    write(text);
    mWritten = true;
    mAtLineStart = text.back() == L'\n';
}

// The break comes before the event and not after it, so an event starts on a new line even after
// an unfinished prompt. The line stays open until the next text or finishLine.
void UserInterface::eventLine(std::wstring_view text)
{
    std::wstring line = L"\n";
    line += text;
    out(line);
}

void UserInterface::finishLine()
{
    if (!mAtLineStart)
        out(L"\n");
}

void UserInterface::print(std::wstring_view text)
{
    std::wstring t = normaliseNewlines(text);
    out(t);
    record({UiEventKind::Text, t, {}, 0});
}

// Returns true only for a cancel, with result filled in. False covers both a directive that was
// carried out and an unknown one; readAnswer then goes on to the next line.
bool UserInterface::handleDirective(const std::wstring& line, Answer& result)
{
    std::wstring body = trimmed(std::wstring_view(line).substr(1));
    std::size_t sp = body.find_first_of(L" \t");
    std::wstring name = body.substr(0, sp);
    std::wstring args =
        sp == std::wstring::npos ? std::wstring() : trimmed(std::wstring_view(body).substr(sp));
    // Arguments are ignored here: "~esc 3" read at a prompt cancels just as "~esc" does. The count
    // has a meaning only in pollBreak.
    if (equalsNoCase(name, L"esc") || equalsNoCase(name, L"cancel")) {
        result = {Answer::Kind::Cancel, {}};
        return true;
    }
    // The interface's own handler is asked first and the window handler only if that one is absent
    // or returns false. The line is refused when neither takes it.
    if ((!mDirective || !mDirective(name, args)) &&
        (!gWindowDirectives || !gWindowDirectives(name, args))) {
        const std::wstring said = hostFormat(L"Unknown directive \"~%s\".", name);
        eventLine(said);
        refuseLine(L"the host", said);
    }
    return false;
}

namespace {
// As much of a line as the error output shows of it.
constexpr std::size_t kShownLine = 200;
} // namespace

// Must be called once for each line taken from the input, comments and directives included. The
// count is what refuseLine reports and what it uses to tell one line from the next.
void UserInterface::tookLine(std::wstring_view line)
{
    ++mLineNumber;
    // A line of 250 characters is kept as its first 200 and "..."; one of exactly 200 is kept
    // whole.
    mLineText.assign(line.substr(0, kShownLine));
    if (line.size() > kShownLine)
        mLineText += L"...";
}

void UserInterface::refuseLine(std::wstring_view who, std::wstring_view said)
{
    // A line refused twice (a window action and what it set off) counts once.
    if (mRefusedLines > 0 && mLastRefused == mLineNumber)
        return;
    mLastRefused = mLineNumber;
    ++mRefusedLines;
    // Later refusals are counted, but only the first one keeps its line number, text and reason.
    if (mFirstRefused)
        return;
    std::wstring words = eventText(said);
    // The reason has to fit on one line, so the breaks eventText leaves in become spaces.
    for (wchar_t& c : words)
        if (c == L'\n')
            c = L' ';
    std::wstring why = std::wstring(who) + L" refused it";
    if (!words.empty())
        why += L" (" + words + L")";
    mFirstRefused = RefusedLine{mLineNumber, mLineText, std::move(why)};
}

// Loops until a line is a real answer: comments and directives that were carried out or refused
// are consumed on the way. A line that is empty is an answer too, and callers such as messageBox
// take it as the default.
Answer UserInterface::readAnswer()
{
    mLastSample = false;
    for (;;) {
        std::optional<std::wstring> line = readLine();
        if (!line) {
            mAtEnd = true;
            return {Answer::Kind::End, {}};
        }
        std::wstring& l = *line;
        // A script with "\r\n" line ends still has its "\r" here, as the readers split at "\n"
        // only.
        if (!l.empty() && l.back() == L'\r')
            l.pop_back();
        tookLine(l);
        if (!l.empty() && l[0] == L';')
            continue;
        // A doubled tilde lets an answer begin with one: "~~abc" gives the text "~abc". This test
        // must come before the directive test, which would take the line otherwise.
        if (l.size() >= 2 && l[0] == L'~' && l[1] == L'~')
            return {Answer::Kind::Text, l.substr(1)};
        if (!l.empty() && l[0] == L'~') {
            Answer a;
            if (handleDirective(l, a))
                return a;
            // While sampling, a move also counts as an answer: "~move 10,20" gives the text
            // "10,20". mLastSample lets prompt echo it with its "~move " again. The line has
            // already been through handleDirective at this point.
            if (mSampling) {
                std::wstring body = trimmed(std::wstring_view(l).substr(1));
                std::size_t sp = body.find_first_of(L" \t");
                if (equalsNoCase(body.substr(0, sp), L"move") && sp != std::wstring::npos) {
                    mLastSample = true;
                    return {Answer::Kind::Text, trimmed(std::wstring_view(body).substr(sp))};
                }
            }
            continue;
        }
        return {Answer::Kind::Text, l};
    }
}

// With quiet set, neither the prompt nor a text answer reaches the transcript and no Prompt event
// is recorded; the Answer event still is.
Answer UserInterface::prompt(std::wstring_view promptText, bool quiet)
{
    if (!quiet) {
        std::wstring p = normaliseNewlines(promptText);
        out(p);
        record({UiEventKind::Prompt, p, {}, 0});
    }
    Answer a = readAnswer();
    // The end of the input is reported at most once. Meeting it first at a command prompt also
    // uses up the report, so a later prompt does not call mInputEnd either.
    if (a.kind == Answer::Kind::End && !mEndTold) {
        mEndTold = true;
        if (!mCommandPrompt && mInputEnd)
            mInputEnd(trimmed(normaliseNewlines(promptText)));
    }
    if (!quiet && a.kind == Answer::Kind::Text)
        out(mLastSample ? L"~move " + a.text : a.text);
    // The event's number tells the kinds apart: 0 for text, 1 for cancel, 2 for the end of the
    // input.
    record({UiEventKind::Answer,
            a.text,
            {},
            a.kind == Answer::Kind::Cancel ? 1
            : a.kind == Answer::Kind::End  ? 2
                                           : 0});
    return a;
}

Answer UserInterface::commandPrompt(std::wstring_view promptText)
{
    mCommandPrompt = true;
    Answer a = prompt(promptText);
    mCommandPrompt = false;
    return a;
}

// Looks ahead in the input without waiting for an answer. It consumes only comments and "~esc"
// lines; anything else, "~cancel" included, stays for the next readAnswer.
bool UserInterface::pollBreak()
{
    // While a countdown runs, the input is not looked at, so each call takes off one and the last
    // one reports the break.
    if (mBreakCountdown > 0) {
        if (--mBreakCountdown == 0) {
            record({UiEventKind::Break, {}, {}, 0});
            return true;
        }
        return false;
    }
    for (;;) {
        std::optional<std::wstring> line = peekLine();
        if (!line)
            return false;
        std::wstring l = *line;
        if (!l.empty() && l.back() == L'\r')
            l.pop_back();
        if (!l.empty() && l[0] == L';') {
            dropPeekedLine();
            tookLine(l);
            continue;
        }
        if (l.size() < 2 || l[0] != L'~' || l[1] == L'~')
            return false;
        std::wstring body = trimmed(std::wstring_view(l).substr(1));
        std::size_t sp = body.find_first_of(L" \t");
        std::wstring name = body.substr(0, sp);
        // Other directives must not run in the middle of a computation that is only polling, so
        // they are left unread.
        if (!equalsNoCase(name, L"esc"))
            return false;
        dropPeekedLine();
        tookLine(l);
        long n = 1;
        if (sp != std::wstring::npos) {
            std::wstring arg = trimmed(std::wstring_view(body).substr(sp));
            wchar_t* end = nullptr;
            // An argument that is no number gives 0, and that, like a negative count, is raised to
            // 1: the break comes at once.
            n = std::wcstol(arg.c_str(), &end, 10);
            if (n < 1)
                n = 1;
        }
        if (n <= 1) {
            record({UiEventKind::Break, {}, {}, 0});
            return true;
        }
        // This call is the first of the n polls. For "~esc 3" the countdown becomes 2, the next
        // poll returns false with 1 left, and the third poll returns true.
        mBreakCountdown = int(n - 1);
        return false;
    }
}

int UserInterface::messageBox(std::wstring_view text, std::wstring_view caption, UINT type)
{
    std::wstring head = L"[MessageBox \"";
    head += caption;
    head += L"\"";
    head += iconName(type);
    if (type & MB_TOPMOST)
        head += L" topmost";
    head += L"] ";
    head += eventText(text);
    eventLine(head);
    // The event keeps the text as the caller passed it; only the transcript gets the trimmed and
    // indented form.
    record({UiEventKind::MessageBox, std::wstring(text), std::wstring(caption), (long long)type});

    ButtonSet set = buttonsOf(type);
    // Stands as the answer for a box with one button, which does not read any input.
    int answer = set.buttons.front().second;
    if (set.buttons.size() > 1) {
        // The default button is held in the type in steps of 0x100: MB_DEFBUTTON2 gives index 1.
        // An index beyond the set falls back to the first button.
        int def = int((type & MB_DEFMASK) >> 8);
        if (def >= int(set.buttons.size()))
            def = 0;
        std::wstring names;
        for (std::size_t i = 0; i < set.buttons.size(); ++i) {
            if (i)
                names += L'/';
            names += set.buttons[i].first;
        }
        std::wstring question =
            L"\n[Choose " + names + L" <" + set.buttons[std::size_t(def)].first + L">] ";
        for (;;) {
            Answer a = prompt(question);
            if (a.kind != Answer::Kind::Text) {
                // prompt echoes text answers only, so on a cancel or at the end of the input the
                // name of the button chosen is written here to complete the line.
                answer = set.escape;
                for (auto& b : set.buttons)
                    if (b.second == answer)
                        out(b.first);
                break;
            }
            std::wstring t = trimmed(a.text);
            if (t.empty()) {
                answer = set.buttons[std::size_t(def)].second;
                break;
            }
            bool found = false;
            for (auto& b : set.buttons) {
                // The full name in any case or its first letter will do: "yes", "Y" and "y" all
                // give IDYES.
                std::wstring_view name = b.first;
                if (equalsNoCase(t, name) ||
                    (t.size() == 1 && wchar_t(std::towupper(t[0])) == name[0])) {
                    answer = b.second;
                    found = true;
                    break;
                }
            }
            if (found)
                break;
            const std::wstring said = L"Answer one of " + names + L".";
            eventLine(said);
            // The loop then asks again with a new line, so each wrong answer counts as a refusal
            // of its own.
            refuseLine(L"the message box \"" + std::wstring(caption) + L"\"", said);
        }
    }
    record({UiEventKind::MessageAnswer, {}, {}, answer});
    return answer;
}

// Gives no value on a cancel, at the end of the input and for a blank answer alike. Whether the
// path exists is not checked here.
std::optional<std::wstring> UserInterface::fileDialog(const FileDialogRequest& r)
{
    std::wstring head = L"[FileDialog ";
    head += r.open ? L"open" : L"save";
    head += L" \"" + r.title + L"\"";
    if (!r.filter.empty()) {
        std::wstring f = r.filter;
        // Closing bars of the filter are cut for display only; r.filter itself is untouched.
        while (!f.empty() && f.back() == L'|')
            f.pop_back();
        head += L" " + f;
    }
    head += L"] path: ";
    Answer a = prompt(L"\n" + head);
    std::optional<std::wstring> result;
    if (a.kind == Answer::Kind::Text && !trimmed(a.text).empty())
        result = trimmed(a.text);
    record({UiEventKind::FileDialog, r.title, result ? *result : std::wstring(), result ? 1 : 0});
    return result;
}

// A blank answer takes the preset as it is, without the range check typed numbers get. No value
// means cancelled, recorded as -1.
std::optional<int> UserInterface::colorDialog(int preset)
{
    for (;;) {
        Answer a = prompt(hostFormat(L"\n[ColorDialog %d] colour: ", preset));
        if (a.kind != Answer::Kind::Text) {
            record({UiEventKind::ColorDialog, {}, {}, -1});
            return std::nullopt;
        }
        std::wstring t = trimmed(a.text);
        if (t.empty()) {
            record({UiEventKind::ColorDialog, {}, {}, preset});
            return preset;
        }
        if (equalsNoCase(t, L"Cancel")) {
            record({UiEventKind::ColorDialog, {}, {}, -1});
            return std::nullopt;
        }
        wchar_t* end = nullptr;
        long v = std::wcstol(t.c_str(), &end, 10);
        // The whole text must be a number: "12x" stops at the "x" and is refused, and so are 0 and
        // 256.
        if (end && *end == 0 && v >= 1 && v <= 255) {
            record({UiEventKind::ColorDialog, {}, {}, v});
            return int(v);
        }
        const wchar_t* said = L"A colour number from 1 to 255 is needed.";
        eventLine(said);
        refuseLine(L"the colour dialog", said);
    }
}

void UserInterface::dialogEvent(std::wstring_view dialog, std::wstring_view text)
{
    eventLine(L"[Dialog \"" + std::wstring(dialog) + L"\"] " + eventText(text));
    record({UiEventKind::Dialog, std::wstring(text), std::wstring(dialog), 0});
}

Answer UserInterface::dialogAnswer(std::wstring_view dialog, std::wstring_view question)
{
    Answer a =
        prompt(L"\n[Dialog \"" + std::wstring(dialog) + L"\"] " + eventText(question) + L": ");
    // Comes on top of the Prompt and Answer events prompt has recorded. The number 1 marks an
    // answer, where dialogEvent records 0.
    record({UiEventKind::Dialog, a.text, std::wstring(dialog), 1});
    return a;
}

void UserInterface::progressStart(std::wstring_view label, int minPos, int maxPos)
{
    mProgressActive = true;
    mProgressPos = minPos;
    eventLine(hostFormat(L"[Progress \"%s\" %d..%d]", std::wstring(label), minPos, maxPos));
    record({UiEventKind::ProgressStart, std::wstring(label), {}, maxPos});
}

// The position is stored and recorded on every call, but shown only when verbose. progressEnd
// reports the last one stored.
void UserInterface::progressPos(int pos)
{
    mProgressPos = pos;
    if (mVerbose)
        eventLine(hostFormat(L"[Progress %d]", pos));
    record({UiEventKind::ProgressPos, {}, {}, pos});
}

void UserInterface::progressEnd()
{
    // An end without a start, or a second end, leaves no trace in the transcript or the events.
    if (!mProgressActive)
        return;
    mProgressActive = false;
    eventLine(hostFormat(L"[Progress done at %d]", mProgressPos));
    record({UiEventKind::ProgressEnd, {}, {}, mProgressPos});
}

// Calls nest, and only the outermost pair is reported: on, on, off, off gives one "on" and one
// "off". A surplus "off" at depth 0 is ignored, which keeps the depth from going negative.
void UserInterface::waitCursor(bool on)
{
    if (on) {
        if (mWaitDepth++ > 0)
            return;
    } else {
        if (mWaitDepth == 0 || --mWaitDepth > 0)
            return;
    }
    if (mVerbose)
        eventLine(on ? L"[Wait cursor on]" : L"[Wait cursor off]");
    record({UiEventKind::WaitCursor, {}, {}, on ? 1 : 0});
}

void UserInterface::paneEvent(int index, std::wstring_view what, std::wstring_view text)
{
    // Plain text is the unnamed case: "[Pane 2] Ready", while another kind is named inside the
    // brackets.
    std::wstring head = what == L"text" ? hostFormat(L"[Pane %d]", index)
                                        : hostFormat(L"[Pane %d %s]", index, std::wstring(what));
    eventLine(text.empty() ? head : head + L" " + std::wstring(text));
    record({UiEventKind::Pane, std::wstring(text), std::wstring(what), index});
}

void UserInterface::graphicsSummary(std::size_t vectors)
{
    if (mVerbose)
        eventLine(hostFormat(L"[Temporary graphics: %d vectors]", (long long)vectors));
    record({UiEventKind::Graphics, {}, {}, (long long)vectors});
}

// ---------------------------------------------------------------------------
// UTF-8.
std::wstring utf8ToWide(std::string_view s)
{
    std::wstring out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned cp = 0;
        std::size_t extra = 0;
        if (c < 0x80) {
            out += static_cast<wchar_t>(c);
            ++i;
            continue;
        }
        // The lead byte gives its payload bits and the number of bytes to follow. For C3 A9, cp
        // starts as 3, and the second byte makes it (3 << 6) | 0x29 = 0xE9.
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out += L'\uFFFD';
            ++i;
            continue;
        }
        // False for a sequence cut off by the end of the text; the loop then does not run and
        // reads nothing past the end.
        bool ok = i + extra < s.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest code point allowed for each number of following bytes, used to reject overlong
        // forms: C0 80 decodes to 0, below 0x80, and gives U+FFFD for each of its two bytes.
        static const unsigned kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += L'\uFFFD';
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i += extra + 1;
    }
    return out;
}

std::string wideToUtf8(std::wstring_view w)
{
    return utf8Of(w);
}

// ---------------------------------------------------------------------------
ConsoleUi::ConsoleUi(std::istream& in, std::ostream& out) : mIn(&in), mOut(out) {}
ConsoleUi::ConsoleUi(int fd, std::ostream& out) : mFd(fd), mOut(out) {}
// The output stream is used here for the last time, so it must outlive this object.
ConsoleUi::~ConsoleUi()
{
    mOut.flush();
}

void ConsoleUi::write(std::wstring_view text)
{
    mOut << wideToUtf8(text);
    // Flushed at every write so that a prompt is visible before the program waits for its answer.
    mOut.flush();
}

// Reads more bytes from the descriptor; with wait false only what is ready.
bool ConsoleUi::fillFromFd(bool wait)
{
    // Once the end has been seen it sticks, and the descriptor is not read again.
    if (mFdEof)
        return false;
    if (!wait) {
        pollfd p{mFd, POLLIN, 0};
        int r = ::poll(&p, 1, 0);
        // A timeout of 0 makes poll return at once. POLLHUP counts as ready so that the read below
        // gets to see the end of a closed pipe.
        if (r <= 0 || !(p.revents & (POLLIN | POLLHUP)))
            return false;
    }
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(mFd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // A read error other than EINTR is treated as the end of the input.
        if (n <= 0) {
            mFdEof = true;
            return false;
        }
        mFdBuffer.append(buf, std::size_t(n));
        return true;
    }
}

std::wstring ConsoleUi::decodeLine(std::string_view bytes)
{
    // A script saved by a Windows editor as UTF-8 (which its Korean labels
    // need) starts with a byte-order mark: not part of the first command.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (mFirstLine && bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
    // Cleared whether or not a mark was found, so the same bytes at the start of a later line are
    // kept.
    mFirstLine = false;
    // Bytes that are no UTF-8 are kept as the escapes a path is made of, so
    // that a file name typed in a script (a Latin-1 or code page 949 name as
    // archives unpack) opens that very file; shown, stored or written they
    // are U+FFFD as before.
    return hostPathToWide(bytes);
}

// Gives the next line without its "\n", or nothing at the end, when no full line is ready yet, or
// after a refusal. The wait flag affects only the descriptor.
std::optional<std::string> ConsoleUi::nextLineBytes(bool wait)
{
    // A refusal is final: every later call gives nothing, which readAnswer sees as the end of the
    // input.
    if (!mRefusal.empty())
        return std::nullopt;
    std::string line;
    if (mIn) {
        // Looking ahead first keeps a final "\n" from producing one more, empty line: "a\n" is one
        // line.
        if (!mIn->good() || mIn->peek() == std::char_traits<char>::eof())
            return std::nullopt;
        // Read up to the bound, not the whole of a line that never ends.
        std::streambuf* in = mIn->rdbuf();
        for (;;) {
            const int c = in->sbumpc();
            if (c == std::char_traits<char>::eof()) {
                // Reading from the buffer directly does not set the stream's state, so the end is
                // marked by hand. What was collected so far still counts as the last line.
                mIn->setstate(std::ios::eofbit);
                break;
            }
            if (c == '\n')
                break;
            if (line.size() == kLongestInputLine) {
                mRefusal = inputLineTooLong(mLinesRead + 1);
                return std::nullopt;
            }
            line += static_cast<char>(c);
        }
    } else {
        for (;;) {
            const std::size_t nl = mFdBuffer.find('\n');
            if (nl != std::string::npos) {
                line.assign(mFdBuffer, 0, nl);
                mFdBuffer.erase(0, nl + 1);
                break;
            }
            if (mFdBuffer.size() > kLongestInputLine) {
                mRefusal = inputLineTooLong(mLinesRead + 1);
                return std::nullopt;
            }
            if (!fillFromFd(wait)) {
                // Without waiting, an unfinished line stays in the buffer for a later call. With
                // waiting, what is left at the end of the input is the last line, even without its
                // break.
                if (!wait || mFdBuffer.empty())
                    return std::nullopt;
                line = std::move(mFdBuffer);
                mFdBuffer.clear();
                break;
            }
        }
    }
    // A descriptor's read may bring a line past the bound and its break at once.
    if (line.size() > kLongestInputLine)
        mRefusal = inputLineTooLong(mLinesRead + 1);
    else if (++mLinesRead == 1)
        mRefusal = inputEncodingProblem(line);
    return mRefusal.empty() ? std::optional<std::string>(std::move(line)) : std::nullopt;
}

std::optional<std::wstring> ConsoleUi::peekLine()
{
    // Repeated peeks give the same line until it is dropped or read, and each line is decoded only
    // once, which the first-line handling in decodeLine needs.
    if (mPeeked)
        return mPeeked;
    std::optional<std::string> bytes = nextLineBytes(false);
    if (!bytes)
        return std::nullopt;
    mPeeked = decodeLine(*bytes);
    return mPeeked;
}

void ConsoleUi::dropPeekedLine()
{
    mPeeked.reset();
}

std::optional<std::wstring> ConsoleUi::readLine()
{
    // A peeked line has already left the input, so it must be handed out first or lines would be
    // lost or out of order.
    if (mPeeked) {
        std::optional<std::wstring> l = std::move(mPeeked);
        mPeeked.reset();
        return l;
    }
    mOut.flush();
    std::optional<std::string> bytes = nextLineBytes(true);
    if (!bytes)
        return std::nullopt;
    return decodeLine(*bytes);
}

// ---------------------------------------------------------------------------
RecordingUi::RecordingUi() = default;
RecordingUi::RecordingUi(std::vector<std::wstring> answers)
{
    addAnswers(answers);
}
RecordingUi::~RecordingUi() = default;

// Appends behind the answers still waiting, so a script can be extended between prompts.
void RecordingUi::addAnswers(const std::vector<std::wstring>& answers)
{
    for (const std::wstring& a : answers)
        mAnswers.push_back(a);
}

std::string RecordingUi::transcriptUtf8() const
{
    return wideToUtf8(mTranscript);
}

std::vector<UiEvent> RecordingUi::events(UiEventKind kind) const
{
    std::vector<UiEvent> out;
    for (const UiEvent& e : mEvents)
        if (e.kind == kind)
            out.push_back(e);
    return out;
}

void RecordingUi::write(std::wstring_view text)
{
    mTranscript += text;
}

std::optional<std::wstring> RecordingUi::readLine()
{
    // Running out of answers reads as the end of the input, so a prompt returns instead of
    // waiting.
    if (mAnswers.empty())
        return std::nullopt;
    std::wstring l = std::move(mAnswers.front());
    mAnswers.pop_front();
    return l;
}

std::optional<std::wstring> RecordingUi::peekLine()
{
    if (mAnswers.empty())
        return std::nullopt;
    return mAnswers.front();
}

void RecordingUi::dropPeekedLine()
{
    if (!mAnswers.empty())
        mAnswers.pop_front();
}

void RecordingUi::record(const UiEvent& event)
{
    mEvents.push_back(event);
}

} // namespace host
