// HostUi.h - the one interface through which the host talks to its user:
// command line, prompt answers, message boxes, file and colour dialogs,
// progress meter, wait cursor, status-bar panes, ESC polling and the
// dialogs of the dialog model.
//
// The user is a script or a person at a terminal. Everything a user would
// see is written to the transcript as text, and every answer is one line of
// the input:
//   - a blank line is Enter;
//   - a line beginning with ";" is a comment and is skipped;
//   - a line beginning with "~" is a directive to the host, not an answer:
//       ~esc [n]      the user presses ESC: a prompt waiting for an answer is
//                     cancelled; a running loop sees the break at its n-th
//                     poll (zcedUsrBrk) from now (default the first);
//       ~move x,y     the cursor moves to (x, y) in the drawing: the status
//                     bar's coordinates change and the message filters see a
//                     WM_MOUSEMOVE; while an entity is dragged (ZcEdJig.h)
//                     the move is also a cursor sample of the drag;
//       ~click n      a left click on the status-bar pane at index n;
//       ~window title action
//                     the user acts on the modeless window or palette with
//                     that title (HostDialog.h: the actions);
//     "~~" at the start stands for a literal "~";
//   - the end of the input cancels whatever waits for an answer, so that no
//     loop can wait forever.
//
// Two implementations: ConsoleUi reads from a stream or a file descriptor
// and writes the transcript as UTF-8; RecordingUi takes its answers from a
// list, keeps the transcript in memory and records each event with its kind,
// for tests.
//
// Transcript forms (each event starts on a new line, as the suite's command
// line messages do):
//   [MessageBox "caption" icon topmost] text
//   [Choose Yes/No] Yes                                 (when the box asks)
//   [FileDialog open "title" filter] path: answer
//   [ColorDialog 7] colour: answer
//   [Progress "label" 1..100]   ...   [Progress done at 100]
//   [Pane 4] text                                       (pane text changes)
//   [Dialog "name"] text   /   [Dialog "name"] question: answer
// With verbose events also progress positions, the wait cursor and the
// temporary graphics are written.
#ifndef HOST_HOSTUI_H
#define HOST_HOSTUI_H

#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "HostWindow.h"
#include "host_export.h"

namespace host {

// One answer from the input.
struct Answer {
    enum class Kind {
        Text,   // a line (possibly empty: Enter)
        Cancel, // the user pressed ESC
        End,    // the input is exhausted
    };
    Kind kind = Kind::End;
    std::wstring text;
    bool isText() const { return kind == Kind::Text; }
};

enum class UiEventKind {
    Text,          // command-line output
    Prompt,        // a prompt was written (text: the prompt)
    Answer,        // an answer was read (text: the answer; value: 1 cancel, 2 end)
    MessageBox,    // text, detail: caption, value: type flags; answer in Answer
    MessageAnswer, // value: the button chosen (IDOK ...)
    FileDialog,    // text: title, detail: the path chosen (empty when cancelled)
    ColorDialog,   // value: colour chosen, -1 when cancelled
    ProgressStart, // text: label, value: maximum
    ProgressPos,   // value: position
    ProgressEnd,   // value: last position
    WaitCursor,    // value: 1 on, 0 off
    Pane,          // text: pane text, value: pane index, detail: "insert", "remove", "text"
    Dialog,        // text: event, detail: dialog name
    Graphics,      // text: summary, value: number of temporary vectors
    Break,         // the user break was seen by a poll
};

struct UiEvent {
    UiEventKind kind;
    std::wstring text;
    std::wstring detail;
    long long value = 0;
};

struct FileDialogRequest {
    bool open = true;
    std::wstring title;
    // The framework's form: "description|pattern|description|pattern||".
    std::wstring filter;
    std::wstring defaultExt;
    std::wstring initialName;
    DWORD flags = 0; // OFN_ flags (ZcEd.h)
};

class HOST_EXPORT UserInterface {
public:
    UserInterface();
    virtual ~UserInterface();
    UserInterface(const UserInterface&) = delete;
    UserInterface& operator=(const UserInterface&) = delete;

    // ---- Command line.
    // Writes text as the command line shows it (CR LF and CR become LF).
    void print(std::wstring_view text);
    // Writes the prompt (unless quiet), reads one answer and writes it after
    // the prompt. Comments are skipped and directives carried out on the way.
    Answer prompt(std::wstring_view promptText, bool quiet = false);
    // The command prompt: as prompt, but the input may end here (the end
    // of a script), and that is not told to the input-end handler.
    Answer commandPrompt(std::wstring_view promptText);
    // Reads one answer without writing a prompt (the caller wrote it).
    Answer readAnswer();
    // True when the user has pressed ESC since the last poll (see ~esc).
    bool pollBreak();
    // True once the input is exhausted.
    bool atEnd() const { return mAtEnd; }
    // While on (a drag), a "~move x,y" line is carried out and then answers
    // the read as a cursor sample: a Text answer "x,y", written after the
    // prompt as the line was typed, with lastAnswerIsSample() true. Off by
    // default; a drag turns it on for its length.
    void setCursorSampling(bool on) { mSampling = on; }
    bool cursorSampling() const { return mSampling; }
    bool lastAnswerIsSample() const { return mLastSample; }

    // ---- Boxes and dialogs.
    // Returns IDOK ... IDNO; see MessageBoxW for the rules.
    int messageBox(std::wstring_view text, std::wstring_view caption, UINT type);
    // The chosen path, or nothing when cancelled or at the end of the input.
    // The caller checks existence and overwriting.
    std::optional<std::wstring> fileDialog(const FileDialogRequest& request);
    // An ACI colour 1..255 (the preset on a blank answer), or nothing when
    // cancelled.
    std::optional<int> colorDialog(int preset);
    // For the dialog model: an event of a dialog, and an answer to one of
    // its questions (a control value, the button that ends it).
    void dialogEvent(std::wstring_view dialog, std::wstring_view text);
    Answer dialogAnswer(std::wstring_view dialog, std::wstring_view question);

    // ---- Status bar and cursor.
    void progressStart(std::wstring_view label, int minPos, int maxPos);
    void progressPos(int pos);
    void progressEnd();
    bool progressActive() const { return mProgressActive; }
    int progressPosition() const { return mProgressPos; }
    void waitCursor(bool on);
    void paneEvent(int index, std::wstring_view what, std::wstring_view text);
    void graphicsSummary(std::size_t vectors);

    // ---- Settings.
    // Also write progress positions, the wait cursor and temporary graphics.
    void setVerbose(bool on) { mVerbose = on; }
    bool verbose() const { return mVerbose; }
    // Handler of the directives other than ~esc (name without "~", rest of
    // the line). Returns false for a directive it does not know.
    using DirectiveHandler = std::function<bool(std::wstring_view name, std::wstring_view args)>;
    void setDirectiveHandler(DirectiveHandler handler) { mDirective = std::move(handler); }
    // Makes sure the transcript ends with a line feed.
    void finishLine();
    // Told when the input ends at a prompt, a box or a dialog that waits for
    // an answer (the end cancels it) rather than at the command prompt: once,
    // with the prompt's text. Nothing is told by default.
    using InputEndHandler = std::function<void(std::wstring_view prompt)>;
    void setInputEndHandler(InputEndHandler handler) { mInputEnd = std::move(handler); }
    // A line for the error output, beside the transcript, about what a
    // script cannot see (a dialog that refused the name it was given);
    // nothing is told by default.
    using NoticeHandler = std::function<void(std::wstring_view text)>;
    void setNoticeHandler(NoticeHandler handler) { mNotice = std::move(handler); }
    void notice(std::wstring_view text) const
    {
        if (mNotice)
            mNotice(text);
    }

    // ---- Lines the host could not take.
    // The line of the input read last is refused: the command prompt found
    // no command in it, or the prompt, box, dialog or window it answered
    // refused it (and asks again, or gives up), or it is a directive the host
    // cannot carry out. The session goes on past it, as CAD scripts do; a
    // script that goes on so has gone astray, which the program's status says
    // with the first such line. who: what refused it ("the prompt \"...\"");
    // said: what the host said of it, as the transcript has it.
    void refuseLine(std::wstring_view who, std::wstring_view said);
    struct RefusedLine {
        std::size_t number = 0; // counted from 1 (0: before the first line)
        std::wstring text;      // the line, its start only when it is long
        std::wstring why;       // who refused it, and what was said
    };
    // The first refused line; nothing while there was none.
    const std::optional<RefusedLine>& firstRefusedLine() const { return mFirstRefused; }
    // How many lines were refused.
    std::size_t refusedLines() const { return mRefusedLines; }

protected:
    // Writes transcript text (already normalised).
    virtual void write(std::wstring_view text) = 0;
    // The next raw line of input without its line end; nothing at the end.
    virtual std::optional<std::wstring> readLine() = 0;
    // A raw line that is ready without waiting, left in place; nothing when
    // none is ready (or at the end).
    virtual std::optional<std::wstring> peekLine() = 0;
    // Drops the line peekLine returned.
    virtual void dropPeekedLine() = 0;
    // Every event, after it has been written.
    virtual void record(const UiEvent& event);

private:
    void out(std::wstring_view text);
    void eventLine(std::wstring_view text);
    bool handleDirective(const std::wstring& line, Answer& result);
    // A line of the input is taken (an answer, a comment, a directive).
    void tookLine(std::wstring_view line);
    DirectiveHandler mDirective;
    InputEndHandler mInputEnd;
    NoticeHandler mNotice;
    int mBreakCountdown = 0;
    bool mAtEnd = false;
    bool mEndTold = false; // the first answer of the end has been given
    bool mCommandPrompt = false;
    bool mSampling = false;
    bool mLastSample = false;
    bool mVerbose = false;
    bool mAtLineStart = true;
    bool mWritten = false;
    bool mProgressActive = false;
    int mProgressPos = 0;
    int mWaitDepth = 0;
    std::size_t mLineNumber = 0; // of the line taken last
    std::wstring mLineText;      // its start
    std::optional<RefusedLine> mFirstRefused;
    std::size_t mRefusedLines = 0;
    std::size_t mLastRefused = 0; // the number of the line refused last
};

// The console's input is UTF-8 text of lines (a UTF-8 byte-order mark
// before the first is dropped). Input that cannot be that is refused before
// its lines run; each of these gives the reason as the end of a sentence
// whose subject is the input ("the script 'job.scr' " + reason), empty when
// there is none.
//
// The most bytes a line may hold: a script is one command or answer a line
// (a long LISP expression included), so that a file without line breaks is
// not read whole as one line, many times its size in memory.
inline constexpr std::size_t kLongestInputLine = std::size_t(1) << 20;
// Input whose first bytes are these is UTF-16 text (by its byte-order mark,
// or plainly by the zero bytes beside its ASCII characters).
HOST_EXPORT std::string inputEncodingProblem(std::string_view start);
// The given line (counted from 1) is longer than kLongestInputLine.
HOST_EXPORT std::string inputLineTooLong(std::size_t line);
// The input open on the descriptor, read from its offset without moving it:
// a folder; a regular file checked whole for UTF-16 text and a line past
// the bound. A pipe or terminal gives nothing here (ConsoleUi checks its
// lines as it reads them).
HOST_EXPORT std::string inputFileProblem(int fd);

// Reads answers from a stream (never blocks beyond the stream) or from a file
// descriptor polled without waiting for ESC directives, and writes the
// transcript as UTF-8.
class HOST_EXPORT ConsoleUi : public UserInterface {
public:
    ConsoleUi(std::istream& in, std::ostream& out);
    // Input from a file descriptor (standard input: 0).
    ConsoleUi(int fd, std::ostream& out);
    ~ConsoleUi() override;
    // Why the input was refused (inputEncodingProblem of its first line, or
    // a line past kLongestInputLine), empty while it is read: from the
    // refusal on, the input reads as ended.
    const std::string& refusal() const { return mRefusal; }

protected:
    void write(std::wstring_view text) override;
    std::optional<std::wstring> readLine() override;
    std::optional<std::wstring> peekLine() override;
    void dropPeekedLine() override;

private:
    bool fillFromFd(bool wait);
    // The bytes of the next line without its line break; nothing at the end
    // of the input, once it is refused, or (wait false) when a descriptor
    // has no whole line ready.
    std::optional<std::string> nextLineBytes(bool wait);
    // A line of the input as text (a byte-order mark before the first dropped).
    std::wstring decodeLine(std::string_view bytes);
    std::istream* mIn = nullptr;
    int mFd = -1;
    std::ostream& mOut;
    std::string mFdBuffer;
    bool mFdEof = false;
    std::optional<std::wstring> mPeeked;
    bool mFirstLine = true;
    std::size_t mLinesRead = 0;
    std::string mRefusal;
};

// Answers from a list, transcript and events in memory.
class HOST_EXPORT RecordingUi : public UserInterface {
public:
    RecordingUi();
    explicit RecordingUi(std::vector<std::wstring> answers);
    ~RecordingUi() override;
    // Appends answers (lines as the input would hold them).
    void addAnswers(const std::vector<std::wstring>& answers);
    void addAnswer(std::wstring answer) { mAnswers.push_back(std::move(answer)); }
    std::size_t pendingAnswers() const { return mAnswers.size(); }
    const std::wstring& transcript() const { return mTranscript; }
    // The transcript as UTF-8, convenient for comparisons with expected files.
    std::string transcriptUtf8() const;
    void clearTranscript() { mTranscript.clear(); }
    const std::vector<UiEvent>& events() const { return mEvents; }
    // The events of one kind.
    std::vector<UiEvent> events(UiEventKind kind) const;
    void clearEvents() { mEvents.clear(); }

protected:
    void write(std::wstring_view text) override;
    std::optional<std::wstring> readLine() override;
    std::optional<std::wstring> peekLine() override;
    void dropPeekedLine() override;
    void record(const UiEvent& event) override;

private:
    std::deque<std::wstring> mAnswers;
    std::wstring mTranscript;
    std::vector<UiEvent> mEvents;
};

// UTF-8 conversions of the transcript and the input (invalid bytes become
// U+FFFD).
HOST_EXPORT std::wstring utf8ToWide(std::string_view text);
HOST_EXPORT std::string wideToUtf8(std::wstring_view text);

// The user interface of the running host, null when none runs.
HOST_EXPORT UserInterface* currentUi();

} // namespace host

#endif // HOST_HOSTUI_H
