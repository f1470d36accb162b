// Editor.h - the drawing editor of the running host: where prompts take
// their answers (the user, or the answer list of a command run from code),
// the per-document state the editor keeps (view, temporary graphics, the
// previous selection, the document's own system variables), selection sets,
// window-message filters and the cursor.
//
// The ZRX functions of ZcEd.h are thin wrappers over this class; the host's
// built-in commands use those functions like any plug-in does.
#ifndef HOST_EDITOR_H
#define HOST_EDITOR_H

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "HostApp.h"
#include "HostUi.h"
#include "ZcDb.h"
#include "ZcEd.h"

namespace host {

class SpatialIndex;
class Filter;

// The fixed screen of the virtual viewport, in pixels.
constexpr double kScreenWidth = 1600.0;
constexpr double kScreenHeight = 1000.0;

// The view of a document: centre in world x, y; height in drawing units.
struct View {
    ZcGePoint2d center{210.0, 148.5};
    double height = 297.0;
    ZcGePoint3d target;
    ZcGeVector3d direction{0, 0, 1};
    double twist = 0.0, lens = 50.0, front = 0.0, back = 0.0, elevation = 0.0;
    std::int16_t viewMode = 0, renderMode = 0;
    double width() const { return height * kScreenWidth / kScreenHeight; }
};

// Values of the system variables a document keeps outside its database.
struct SysValue {
    int type = RTNONE; // RTSHORT, RTREAL, RTSTR, RTPOINT, RT3DPOINT
    std::int16_t i = 0;
    double r = 0.0;
    std::wstring s;
    ZcGePoint3d p;
};

// The temporary vectors of a document, in the order they were drawn. A
// triangulation draws millions: they go into blocks that are never moved,
// which a vector would copy as it grows and a deque would take in a third of
// a million small allocations. After a small first block, for the few
// vectors most commands draw, the blocks are large and laid on huge pages:
// touching hundreds of megabytes one small page at a time costs more than
// the drawing.
class TempVectors {
public:
    TempVectors() = default;
    TempVectors(TempVectors&& o) noexcept { *this = std::move(o); }
    TempVectors& operator=(TempVectors&& o) noexcept
    {
        if (this == &o)
            return *this;
        mBlocks = std::move(o.mBlocks);
        mFill = std::exchange(o.mFill, 0);
        mCapacity = std::exchange(o.mCapacity, 0);
        mSize = std::exchange(o.mSize, 0);
        o.mBlocks.clear();
        return *this;
    }

    void push_back(const TempVector& v)
    {
        if (mFill == mCapacity)
            addBlock();
        new (mBlocks.back().get() + mFill) TempVector(v);
        ++mFill;
        ++mSize;
    }
    std::size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    // Empties the list and gives its memory back.
    void clear();
    std::vector<TempVector> all() const;

private:
    struct Free {
        void operator()(TempVector* p) const noexcept { std::free(p); }
    };
    void addBlock();
    std::size_t blockCapacity(std::size_t index) const;

    std::vector<std::unique_ptr<TempVector, Free>> mBlocks;
    std::size_t mFill = 0;     // used in the last block
    std::size_t mCapacity = 0; // of the last block
    std::size_t mSize = 0;
};

struct DocumentState {
    ZcApDocument* doc = nullptr;
    std::unique_ptr<ZcDbDatabase> db;
    std::wstring path;  // the drawing file, empty until saved
    std::wstring title; // file name shown
    int locks = 0;      // lockDocument calls not yet unlocked
    int commandDepth = 0;
    int hostWork = 0; // the host's own work on the document under way (AppInternal.h)
    View view;
    std::deque<View> previousViews;
    TempVectors graphics;
    std::vector<ZcDbObjectId> previousSelection;
    std::vector<ZcDbObjectId> highlighted; // in the order they were highlighted
    ZcGePoint3d lastPoint;
    std::map<std::wstring, SysValue> vars;
    std::unique_ptr<SpatialIndex> index;
    DocumentState();
    ~DocumentState();
};

// The entities of a selection set in the order they were added. Membership
// is answered from a hash of the members once the set is more than a few
// entities long, so that a set built one entity at a time (zcedSSAdd in a
// loop) costs linear time, not quadratic.
class SelectionSet {
public:
    SelectionSet() = default;
    // Takes the ids as given, in their order.
    explicit SelectionSet(std::vector<ZcDbObjectId> ids) : mIds(std::move(ids)) {}
    const std::vector<ZcDbObjectId>& ids() const { return mIds; }
    std::size_t size() const { return mIds.size(); }
    bool contains(const ZcDbObjectId& id) const;
    // Appends id unless it is a member already (then false).
    bool add(const ZcDbObjectId& id);
    // Removes id, keeping the order of the others (linear in the size of the
    // set); false when it is no member (answered at once).
    bool remove(const ZcDbObjectId& id);

private:
    // Builds the member hash when the set has grown past a linear search.
    bool indexed() const;
    std::vector<ZcDbObjectId> mIds;
    mutable std::unordered_multiset<const ObjectSlot*> mMembers;
    mutable bool mIndexed = false;
};

// A typed answer of zcedCommand / zcedCmd.
struct Token {
    enum class Kind { Text, Point, Real, Int, Name, Set, Pause };
    Kind kind = Kind::Text;
    std::wstring text;
    ZcGePoint3d point;
    double real = 0.0;
    long long integer = 0;
    std::int64_t name[2] = {0, 0};
    // As it is echoed on the command line.
    std::wstring display() const;
};

// What a prompt received.
struct Reply {
    enum class Kind { Text, Token, Cancel };
    Kind kind = Kind::Cancel;
    std::wstring text; // Text: the line as typed
    Token token;       // Token
    bool isText() const { return kind == Kind::Text; }
};

// The keywords of zcedInitGet.
struct Keywords {
    std::vector<std::wstring> local, global;
    bool empty() const { return local.empty(); }
    // The keyword the input names (global form when there is one), or nothing.
    std::optional<std::wstring> match(const std::wstring& input) const;
};

struct InitGet {
    int flags = 0;
    Keywords keywords;
};

// Thrown when a command keeps prompting after the input has ended; the
// command loop stops the session.
struct SessionAbort {};

// What the editor asks of the code above it: the current document is the
// application's to say (its document manager), the drawing view that
// window messages name is the window code's. The Application gives both.
struct EditorLinks {
    // The current document's state, null without one.
    std::function<DocumentState*()> currentDocument;
    // The drawing view's window.
    std::function<HWND()> drawingView;
};

class Editor {
public:
    Editor(Application& app, EditorLinks links);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    Application& app() const { return mApp; }
    UserInterface& ui() const { return mApp.ui(); }
    // The current document's state and database, null without a document.
    DocumentState* doc() const;
    ZcDbDatabase* db() const;

    // ---- Answers.
    // Writes the prompt and takes one answer: from the answer list of the
    // innermost command run from code, else from the user.
    Reply ask(std::wstring_view prompt);
    // Answers given to commands run from code.
    void pushTokens(std::vector<Token> tokens);
    // Pops the innermost list; returns the tokens it did not use.
    std::vector<Token> popTokens();
    bool runningFromCode() const { return !mSources.empty(); }
    // True when the innermost list ran out while a command asked.
    bool tokensExhausted() const { return !mSources.empty() && mSources.back().exhausted; }

    // A prompt refuses the answer it was given and asks again (or gives up):
    // says so (message, as the command line shows it; nothing for a refusal
    // that says nothing) and, when the answer was a line of the input, the
    // line is refused (UserInterface::refuseLine).
    void refuseAnswer(std::wstring_view message);
    // The same for a refusal the command line has shown already (said).
    void answerRefused(std::wstring_view said);

    void setInitGet(int flags, const wchar_t* keywords);
    InitGet takeInitGet();
    void setLastInput(std::wstring text) { mLastInput = std::move(text); }
    const std::wstring& lastInput() const { return mLastInput; }

    // ---- Cursor, windows and filters.
    ZcGePoint3d cursor() const { return mCursor; }
    // Writes the cursor position into the coordinate pane (while COORDS is
    // not 0) and sends WM_MOUSEMOVE to the drawing view. With COORDS 2 and a
    // prompt that draws a rubber band from a base point, the pane shows the
    // distance and angle from it, "d<a, z" (a in degrees), as the platform
    // does.
    void moveCursor(const ZcGePoint3d& p);
    // The base point of the rubber band of the prompt waiting now; none
    // between prompts and for prompts without one.
    void setRubberBase(const std::optional<ZcGePoint3d>& base) { mRubberBase = base; }
    void sendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The drawing view's window (EditorLinks).
    HWND drawingView() const;
    bool addFilter(ZcedFilterWinMsgFn f);
    bool removeFilter(ZcedFilterWinMsgFn f);
    const std::vector<ZcedFilterWinMsgFn>& filters() const { return mFilters; }
    // World point to pixel of the drawing view, and back.
    POINT toScreen(const ZcGePoint3d& p) const;
    ZcGePoint3d fromScreen(double x, double y) const;

    // ---- View and graphics of the current document.
    // Makes the view current (remembered for ZOOM P unless remember is
    // false), clears the temporary graphics and sends WM_PAINT.
    void setView(const View& v, bool remember = true);
    // Clears the temporary graphics and sends WM_PAINT (REDRAW, REGEN).
    void redraw();
    bool displayPaused() const { return mDisplayPaused; }
    void setDisplayPaused(bool on) { mDisplayPaused = on; }
    // Half the pick box in drawing units.
    double pickRadius() const;

    // ---- Selection sets.
    // A new set holding ids; its name in result.
    void newSelectionSet(const std::vector<ZcDbObjectId>& ids, ads_name result);
    SelectionSet* selectionSet(const ads_name name);
    bool freeSelectionSet(const ads_name name);
    std::size_t selectionSetCount() const { return mSets.size(); }

    // ---- System variables kept by the application (not per document).
    std::map<std::wstring, SysValue>& appVars() { return mAppVars; }
    int cmdEcho() const;

private:
    struct Source {
        std::vector<Token> tokens;
        std::size_t pos = 0;
        bool exhausted = false;
    };
    Reply askFromLevel(std::wstring_view prompt, std::size_t level);

    Application& mApp;
    EditorLinks mLinks;
    std::vector<Source> mSources;
    InitGet mInitGet;
    std::wstring mLastInput;
    ZcGePoint3d mCursor;
    std::optional<ZcGePoint3d> mRubberBase;
    std::vector<ZcedFilterWinMsgFn> mFilters;
    bool mDisplayPaused = false;
    std::map<std::int64_t, SelectionSet> mSets;
    std::int64_t mNextSet = 1;
    std::map<std::wstring, SysValue> mAppVars;
    int mPromptsAtEnd = 0;
    std::wstring mPrompt;         // of the last answer
    bool mAnswerFromUser = false; // the last answer was a line of the input
};

// The editor of the running host, or null.
Editor* currentEditor();

// Writes a document's view into its "*Active" viewport record, and reads it
// back (false when the record holds no usable view) (View.cpp).
Zcad::ErrorStatus storeView(DocumentState& d);
bool loadView(DocumentState& d);

// The user coordinate system of a drawing (View.cpp): a point or, with
// displacement, a vector from user to world coordinates and back. A null
// database stands for the world system.
ZcGePoint3d ucsToWorld(const ZcDbDatabase* db, const ZcGePoint3d& p, bool displacement = false);
ZcGePoint3d worldToUcs(const ZcDbDatabase* db, const ZcGePoint3d& p, bool displacement = false);

// ---- Parsing of typed answers (Prompts.cpp).
std::wstring trimmed(std::wstring_view s);
bool equalsNoCase(std::wstring_view a, std::wstring_view b);
std::wstring upperCase(std::wstring_view s);
// A whole number or a real in C notation, nothing else on the line.
std::optional<double> parseReal(std::wstring_view text);
std::optional<long long> parseInteger(std::wstring_view text);
// "x,y", "x,y,z", "@dx,dy[,dz]", "@d<a", "d<a" (a in degrees). knownTo, when
// given, receives how closely the text places the point in plan: half a
// unit of the finest last digit of its plan coordinates (of the distance,
// or of the angle as a length at that distance); 0 for "@" alone, the last
// point itself.
std::optional<ZcGePoint3d> parsePoint(std::wstring_view text, const ZcGePoint3d& lastPoint,
                                      double* knownTo = nullptr);
// Number text as the command line shows it (LUPREC decimals).
std::wstring formatLinear(double v);
std::wstring formatPoint(const ZcGePoint3d& p, bool threeD = true);

// ---- Prompts used by the host's own commands (Prompts.cpp). Each returns
// RTNORM, RTNONE (Enter), RTKWORD (keyword in keyword), RTCAN.
int askPoint(const wchar_t* prompt, ZcGePoint3d& point, const ZcGePoint3d* base = nullptr,
             int flags = 0, const wchar_t* keywords = nullptr, std::wstring* keyword = nullptr);
int askReal(const wchar_t* prompt, double& value, int flags = 0, const wchar_t* keywords = nullptr,
            std::wstring* keyword = nullptr);
int askDist(const wchar_t* prompt, double& value, const ZcGePoint3d* base = nullptr, int flags = 0,
            const wchar_t* keywords = nullptr, std::wstring* keyword = nullptr);
int askKeyword(const wchar_t* prompt, const wchar_t* keywords, std::wstring& keyword,
               int flags = 0);
int askString(const wchar_t* prompt, std::wstring& text);

} // namespace host

#endif // HOST_EDITOR_H
