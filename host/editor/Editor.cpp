// Editor.cpp - answers, cursor, window messages, views and selection sets
// of the running host's editor.
#include "host/Editor.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <new>
#include <type_traits>

#include "HostFormat.h"
#include "ZcStatusBar.h"
#include "SpatialIndex.h"
#include "host/SysVars.h"
#include "host/UiInternal.h"
#include "host_base/HugePages.h"

namespace host {

namespace {
// Second half of a selection set's ads_name. selectionSet and freeSelectionSet turn down a name
// without it before looking at the number in the first half.
constexpr std::int64_t kSetMarker = 0x5353;
// A command that keeps asking after the input ended is stopped after this
// many unanswered prompts.
constexpr int kPromptsAfterEndLimit = 10000;
} // namespace

DocumentState::DocumentState() = default;
DocumentState::~DocumentState() = default;

namespace {
// The first block, for the few vectors most commands draw, and the later
// ones: four huge pages each.
constexpr std::size_t kFirstBlock = 4096;
// Counted in vectors, not bytes; the division rounds down, so a block never exceeds the four
// pages.
constexpr std::size_t kLargeBlock = 4 * hostmem::kHugePage / sizeof(TempVector);
static_assert(std::is_trivially_copyable_v<TempVector> &&
                  std::is_trivially_destructible_v<TempVector>,
              "blocks are freed without destroying their vectors");
} // namespace

std::size_t TempVectors::blockCapacity(std::size_t index) const
{
    return index == 0 ? kFirstBlock : kLargeBlock;
}

// Starts a new last block. mFill and mCapacity describe that block only; the ones before it count
// as full, which all() relies on.
void TempVectors::addBlock()
{
    const std::size_t capacity = blockCapacity(mBlocks.size());
    // Room in the list is made before the block is allocated. If growing the list threw after
    // that, nothing would own p yet and it would leak.
    mBlocks.reserve(mBlocks.size() + 1);
    void* p = mBlocks.empty() ? std::malloc(capacity * sizeof(TempVector))
                              : hostmem::allocHugeBlock(capacity * sizeof(TempVector));
    if (!p)
        throw std::bad_alloc();
    mBlocks.emplace_back(static_cast<TempVector*>(p));
    mFill = 0;
    mCapacity = capacity;
}

void TempVectors::clear()
{
    // Swapping with an empty vector releases the list's own storage as well as the blocks, which a
    // plain clear() need not do.
    std::vector<std::unique_ptr<TempVector, Free>>().swap(mBlocks);
    mFill = mCapacity = mSize = 0;
}

std::vector<TempVector> TempVectors::all() const
{
    std::vector<TempVector> out;
    out.reserve(mSize);
    for (std::size_t i = 0; i < mBlocks.size(); ++i) {
        // Only the last block can be partly filled. With two blocks and mFill at 10, this copies
        // 4096 vectors and then 10.
        const std::size_t n = i + 1 == mBlocks.size() ? mFill : blockCapacity(i);
        out.insert(out.end(), mBlocks[i].get(), mBlocks[i].get() + n);
    }
    return out;
}

namespace {
// The editor of the running Application (there is at most one of each).
Editor* gCurrentEditor = nullptr;
} // namespace

Editor* currentEditor()
{
    return gCurrentEditor;
}

std::wstring Token::display() const
{
    switch (kind) {
    case Kind::Text:
        return text;
    case Kind::Point:
        return formatPoint(point);
    case Kind::Real:
        return formatLinear(real);
    case Kind::Int:
        return std::to_wstring(integer);
    case Kind::Name:
        return hostFormat(L"<Entity name: %llx>", (unsigned long long)name[0]);
    case Kind::Set:
        return hostFormat(L"<Selection set: %lld>", (long long)name[0]);
    case Kind::Pause:
        return L"\\";
    }
    return {};
}

// ---------------------------------------------------------------------------
std::optional<std::wstring> Keywords::match(const std::wstring& rawInput) const
{
    // Returns the keyword's global name if there is a global list, otherwise the local one,
    // whichever list the input matched. Blank input matches nothing.
    std::wstring input = trimmed(rawInput);
    if (input.empty())
        return std::nullopt;
    bool wantGlobal = input[0] == L'_';
    if (wantGlobal)
        input.erase(0, 1);
    // The shortcut is the run of characters before the first small letter: "LType" gives "LT". A
    // word that starts with a small letter gives its capitals instead, so "eXit" gives "X", and
    // one without capitals must be typed whole.
    auto shortcut = [](const std::wstring& kw) {
        std::wstring lead;
        for (wchar_t c : kw) {
            if (std::iswlower(c))
                break;
            lead += c;
        }
        if (!lead.empty())
            return lead;
        std::wstring caps;
        for (wchar_t c : kw)
            if (std::iswupper(c))
                caps += c;
        return caps.empty() ? kw : caps;
    };
    auto matches = [&](const std::wstring& kw) {
        if (equalsNoCase(input, kw))
            return true;
        std::wstring sc = shortcut(kw);
        if (equalsNoCase(input, sc))
            return true;
        // Anything between the shortcut and the full word is accepted if the word starts with it.
        // For "LType", "LTY" matches but "L" is too short.
        return input.size() >= sc.size() && input.size() <= kw.size() &&
               equalsNoCase(input, std::wstring_view(kw).substr(0, input.size()));
    };
    // Both lists are paired by index. setInitGet keeps the global list either empty or as long as
    // the local one, so i is valid in the list that is read.
    auto result = [&](std::size_t i) { return i < global.size() ? global[i] : local[i]; };
    // An underscore makes the global names win where the same input fits a word in each list.
    // Within a list the first match wins, so the keywords' order matters.
    const std::vector<std::wstring>& first = wantGlobal && !global.empty() ? global : local;
    for (std::size_t i = 0; i < first.size(); ++i)
        if (matches(first[i]))
            return result(i);
    const std::vector<std::wstring>& second = wantGlobal ? local : global;
    for (std::size_t i = 0; i < second.size(); ++i)
        if (matches(second[i]))
            return result(i);
    return std::nullopt;
}

// ---------------------------------------------------------------------------
Editor::Editor(Application& app, EditorLinks links) : mApp(app), mLinks(std::move(links))
{
    // currentEditor() returns the editor built last; it is set before initAppVars runs.
    gCurrentEditor = this;
    initAppVars(*this);
    // A directive that cannot be carried out is said, and its line refused.
    auto refuse = [this](const std::wstring& said) {
        ui().print(L"\n" + said);
        ui().refuseLine(L"the host", said);
    };
    // The handler returns true for each directive name it knows, even when the arguments were
    // refused, and false for a name it doesn't know.
    mApp.ui().setDirectiveHandler([this, refuse](std::wstring_view name, std::wstring_view args) {
        if (equalsNoCase(name, L"move")) {
            std::optional<ZcGePoint3d> p = parsePoint(args, mCursor);
            if (!p) {
                refuse(hostFormat(L"~move needs a point, not \"%s\".", std::wstring(args)));
                return true;
            }
            moveCursor(*p);
            return true;
        }
        // The user zooms (the view's height in drawing units) or pans (the
        // view's new centre) while a prompt waits.
        if (equalsNoCase(name, L"zoom") || equalsNoCase(name, L"pan")) {
            // v is a copy that reaches the document through setView only if the arguments were
            // good. Without a document ok stays false and the directive is refused.
            DocumentState* d = doc();
            View v = d ? d->view : View();
            bool ok = d != nullptr;
            if (ok && equalsNoCase(name, L"zoom")) {
                std::optional<double> h = parseReal(args);
                ok = h && *h > 0.0;
                if (ok)
                    v.height = *h;
            } else if (ok) {
                std::optional<ZcGePoint3d> c =
                    parsePoint(args, ZcGePoint3d(v.center.x, v.center.y, 0));
                ok = c.has_value();
                if (ok)
                    v.center.set(c->x, c->y);
            }
            if (!ok)
                refuse(hostFormat(L"~%s needs %s, not \"%s\".", std::wstring(name),
                                  equalsNoCase(name, L"zoom") ? L"a view height" : L"a point",
                                  std::wstring(args)));
            else
                setView(v);
            return true;
        }
        if (equalsNoCase(name, L"click")) {
            std::optional<long long> n = parseInteger(args);
            if (!n || !zcedGetApplicationStatusBar()->click(int(*n)))
                refuse(hostFormat(L"~click needs the index of a status-bar pane, not \"%s\".",
                                  std::wstring(args)));
            return true;
        }
        return false;
    });
}

Editor::~Editor()
{
    // The handler captured this, so it has to go before the editor does; a later directive would
    // otherwise call into a destroyed object.
    mApp.ui().setDirectiveHandler({});
    // A newer editor may have registered itself since, and its pointer must stay.
    if (gCurrentEditor == this)
        gCurrentEditor = nullptr;
}

DocumentState* Editor::doc() const
{
    return mLinks.currentDocument ? mLinks.currentDocument() : nullptr;
}

ZcDbDatabase* Editor::db() const
{
    DocumentState* d = doc();
    return d ? d->db.get() : nullptr;
}

int Editor::cmdEcho() const
{
    // A missing CMDECHO counts as 1, so answers are echoed unless it was set to 0.
    auto it = mAppVars.find(L"CMDECHO");
    return it == mAppVars.end() ? 1 : it->second.i;
}

// ---------------------------------------------------------------------------
void Editor::pushTokens(std::vector<Token> tokens)
{
    // The new list becomes the innermost one, and ask() reads from it until popTokens removes it.
    // Each push needs its own pop.
    mSources.push_back({std::move(tokens), 0, false});
}

// Removes the innermost list and returns the tokens that were not read, or nothing if there is no
// list.
std::vector<Token> Editor::popTokens()
{
    std::vector<Token> rest;
    if (mSources.empty())
        return rest;
    Source& s = mSources.back();
    // The copy has to come before pop_back, which destroys the list s refers to.
    rest.assign(s.tokens.begin() + std::ptrdiff_t(std::min(s.pos, s.tokens.size())),
                s.tokens.end());
    mSources.pop_back();
    return rest;
}

Reply Editor::ask(std::wstring_view prompt)
{
    // Kept so that answerRefused can name the prompt when the caller later turns the answer down.
    mPrompt = prompt;
    return askFromLevel(prompt, mSources.size());
}

void Editor::refuseAnswer(std::wstring_view message)
{
    if (!message.empty())
        ui().print(message);
    answerRefused(message.empty() ? std::wstring_view(L"Enter is no answer there") : message);
}

void Editor::answerRefused(std::wstring_view said)
{
    // Answers that came from a token list are not reported as refused lines, since the user typed
    // none. The flag holds the source of the latest answer, so call this before asking again.
    if (!mAnswerFromUser)
        return;
    std::wstring prompt = trimmed(mPrompt);
    std::replace(prompt.begin(), prompt.end(), L'\n', L' ');
    ui().refuseLine(L"the prompt \"" + prompt + L"\"", said);
}

// Level n reads from the n-th answer list (0: the user).
Reply Editor::askFromLevel(std::wstring_view prompt, std::size_t level)
{
    if (level > 0) {
        Source& src = mSources[level - 1];
        bool echo = cmdEcho() != 0;
        // A list that has run out cancels the prompt instead of falling through to the user; only
        // a Pause token passes a prompt outward.
        if (src.pos >= src.tokens.size()) {
            src.exhausted = true;
            mAnswerFromUser = false;
            return {Reply::Kind::Cancel, {}, {}};
        }
        Token t = src.tokens[src.pos++];
        // The Pause is already consumed, so the next prompt goes on with the token after it. The
        // outer level may hold a Pause too: with two lists, both at a Pause, the question moves
        // from level 2 to 1 to 0, the user.
        if (t.kind == Token::Kind::Pause)
            return askFromLevel(prompt, level - 1);
        mAnswerFromUser = false;
        // The user interface never showed this prompt, so it is printed here together with the
        // answer.
        if (echo) {
            ui().print(prompt);
            ui().print(t.display());
        }
        if (t.kind == Token::Kind::Text)
            return {Reply::Kind::Text, t.text, {}};
        return {Reply::Kind::Token, {}, t};
    }
    Answer a = ui().prompt(prompt);
    mAnswerFromUser = true;
    if (a.kind == Answer::Kind::End) {
        // The first 10000 prompts after the end of input are answered with Cancel, and the next
        // one throws. This ends a command that loops on Cancel.
        if (++mPromptsAtEnd > kPromptsAfterEndLimit)
            throw SessionAbort{};
        return {Reply::Kind::Cancel, {}, {}};
    }
    if (a.kind == Answer::Kind::Cancel)
        return {Reply::Kind::Cancel, {}, {}};
    return {Reply::Kind::Text, a.text, {}};
}

// Replaces all that an earlier call set, the keywords included, even when keywords is null.
void Editor::setInitGet(int flags, const wchar_t* keywords)
{
    mInitGet = {};
    mInitGet.flags = flags;
    if (!keywords)
        return;
    std::wstring all = keywords;
    std::vector<std::wstring> words;
    std::wstring cur;
    for (wchar_t c : all) {
        if (c == L' ' || c == L'\t' || c == L',') {
            if (!cur.empty())
                words.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        words.push_back(cur);
    // A "_" standing alone separates local from global names: "Ja Nein _ Yes No" gives Ja/Yes and
    // Nein/No. A word such as "_Yes" is an ordinary keyword to this search.
    auto underscore = std::find(words.begin(), words.end(), L"_");
    if (underscore == words.end()) {
        mInitGet.keywords.local = words;
    } else {
        mInitGet.keywords.local.assign(words.begin(), underscore);
        mInitGet.keywords.global.assign(underscore + 1, words.end());
        // Names are paired by position, so lists of unequal length can't be matched up; the global
        // one is dropped and match() returns local names.
        if (mInitGet.keywords.global.size() != mInitGet.keywords.local.size())
            mInitGet.keywords.global.clear();
    }
}

InitGet Editor::takeInitGet()
{
    // Taking the settings also resets them, so they serve one request and don't leak into the
    // next.
    InitGet g = std::move(mInitGet);
    mInitGet = {};
    return g;
}

// ---------------------------------------------------------------------------
POINT Editor::toScreen(const ZcGePoint3d& p) const
{
    DocumentState* d = doc();
    View v = d ? d->view : View();
    double w = v.width();
    // The view's left edge maps to 0 and its right edge to kScreenWidth. Screen y grows downwards,
    // so it is measured from the view's top edge.
    double x = (p.x - (v.center.x - w / 2)) / w * kScreenWidth;
    double y = ((v.center.y + v.height / 2) - p.y) / v.height * kScreenHeight;
    // A point far outside the view could exceed a 32-bit LONG; the clamp to a thousand million
    // either way keeps the conversion in range.
    return POINT{LONG(std::lround(std::clamp(x, -1e9, 1e9))),
                 LONG(std::lround(std::clamp(y, -1e9, 1e9)))};
}

ZcGePoint3d Editor::fromScreen(double x, double y) const
{
    DocumentState* d = doc();
    View v = d ? d->view : View();
    double w = v.width();
    // The inverse of toScreen, apart from its rounding; the point is put at z 0.
    return ZcGePoint3d(v.center.x - w / 2 + x / kScreenWidth * w,
                       v.center.y + v.height / 2 - y / kScreenHeight * v.height, 0.0);
}

void Editor::moveCursor(const ZcGePoint3d& p)
{
    // Must be set before the message is sent, because sendMessage takes msg.pt from mCursor.
    mCursor = p;
    SysValue coords;
    if (getSysVar(*this, L"COORDS", coords) && coords.i != 0) {
        std::wstring text;
        // With COORDS at 2 and a rubber-band base the pane shows distance<angle. atan2 gives -180
        // to 180 degrees, so a cursor straight below the base comes out as -90 and is shown as
        // 270.
        if (coords.i == 2 && mRubberBase) {
            const double dx = p.x - mRubberBase->x, dy = p.y - mRubberBase->y;
            double degrees = std::atan2(dy, dx) * 180.0 / M_PI;
            if (degrees < 0.0)
                degrees += 360.0;
            text = hostFormat(L"%s<%s, %s", formatLinear(std::hypot(dx, dy)),
                              hostFormat(L"%g", degrees), formatLinear(p.z));
        } else {
            text =
                hostFormat(L"%s, %s, %s", formatLinear(p.x), formatLinear(p.y), formatLinear(p.z));
        }
        if (ZcPane* pane = zcedGetApplicationStatusBar()->GetDefaultPane(ZCSBPANE_APP_CURSORCOORD))
            pane->SetText(text.c_str());
    }
    POINT s = toScreen(p);
    // x goes in the low word and y in the high word: 100, 50 gives 0x00320064. The casts through
    // uint16 stop a negative x from spreading its sign bits into y's half.
    LPARAM lp =
        LPARAM((std::uint32_t(std::uint16_t(s.x))) | (std::uint32_t(std::uint16_t(s.y)) << 16));
    sendMessage(drawingView(), WM_MOUSEMOVE, 0, lp);
}

HWND Editor::drawingView() const
{
    return mLinks.drawingView ? mLinks.drawingView() : nullptr;
}

void Editor::sendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.pt = toScreen(mCursor);
    // A filter may remove itself (or another) while it runs.
    std::vector<ZcedFilterWinMsgFn> filters = mFilters;
    for (ZcedFilterWinMsgFn f : filters) {
        // The loop runs over a copy, so a filter removed by an earlier one must be skipped here.
        // One added meanwhile first sees the next message.
        if (std::find(mFilters.begin(), mFilters.end(), f) == mFilters.end())
            continue;
        // A filter that returns true has handled the message, and the filters after it don't get
        // it.
        if (f(&msg))
            break;
    }
}

bool Editor::addFilter(ZcedFilterWinMsgFn f)
{
    if (!f)
        return false;
    // Adding a filter again still reports success but keeps a single entry, so one removeFilter is
    // enough.
    if (std::find(mFilters.begin(), mFilters.end(), f) == mFilters.end())
        mFilters.push_back(f);
    return true;
}

bool Editor::removeFilter(ZcedFilterWinMsgFn f)
{
    auto it = std::find(mFilters.begin(), mFilters.end(), f);
    if (it == mFilters.end())
        return false;
    mFilters.erase(it);
    return true;
}

// ---------------------------------------------------------------------------
void Editor::setView(const View& v, bool remember)
{
    DocumentState* d = doc();
    if (!d)
        return;
    // The history holds the last ten views and drops the oldest. Pass remember as false when going
    // back to a view, or the step back is itself recorded.
    if (remember) {
        d->previousViews.push_back(d->view);
        if (d->previousViews.size() > 10)
            d->previousViews.pop_front();
    }
    d->view = v;
    redraw();
}

void Editor::redraw()
{
    // Temporary graphics don't survive a redraw. The summary is sent only when there was something
    // to clear, while the paint message goes out in either case.
    if (DocumentState* d = doc()) {
        if (!d->graphics.empty()) {
            d->graphics.clear();
            ui().graphicsSummary(0);
        }
    }
    sendMessage(drawingView(), WM_PAINT);
}

double Editor::pickRadius() const
{
    SysValue pickbox;
    double px = getSysVar(*this, L"PICKBOX", pickbox) ? pickbox.i : 3;
    DocumentState* d = doc();
    double h = d ? d->view.height : View().height;
    // PICKBOX is in pixels, 3 if it can't be read. One pixel covers height / kScreenHeight drawing
    // units, so the radius grows as the user zooms out.
    return px * h / kScreenHeight;
}

// ---------------------------------------------------------------------------
void Editor::newSelectionSet(const std::vector<ZcDbObjectId>& ids, ads_name result)
{
    // Numbers count up and are not handed out again when a set is freed, so a stale name finds
    // nothing rather than another set.
    std::int64_t id = mNextSet++;
    mSets[id] = SelectionSet(ids);
    result[0] = id;
    result[1] = kSetMarker;
}

SelectionSet* Editor::selectionSet(const ads_name name)
{
    if (!name || name[1] != kSetMarker)
        return nullptr;
    auto it = mSets.find(name[0]);
    return it == mSets.end() ? nullptr : &it->second;
}

bool Editor::freeSelectionSet(const ads_name name)
{
    if (!name || name[1] != kSetMarker)
        return false;
    return mSets.erase(name[0]) != 0;
}

// ---------------------------------------------------------------------------
namespace {
// Below this many members a search of the list is as quick as a hash.
constexpr std::size_t kLinearMembers = 32;
} // namespace

// Builds the hash on the first search of a list with more than 32 members. Once built it stays,
// even if the set shrinks, so add and remove must keep it in step with mIds.
bool SelectionSet::indexed() const
{
    if (!mIndexed && mIds.size() > kLinearMembers) {
        mMembers.reserve(mIds.size() * 2);
        for (const ZcDbObjectId& id : mIds)
            mMembers.insert(id.slot());
        mIndexed = true;
    }
    return mIndexed;
}

bool SelectionSet::contains(const ZcDbObjectId& id) const
{
    if (indexed())
        return mMembers.count(id.slot()) != 0;
    return std::find(mIds.begin(), mIds.end(), id) != mIds.end();
}

bool SelectionSet::add(const ZcDbObjectId& id)
{
    if (contains(id))
        return false;
    mIds.push_back(id);
    // contains() may just have built the index, without the new id, so the id is entered here. At
    // 32 members there is no index yet, and the next search builds it with all 33.
    if (mIndexed)
        mMembers.insert(id.slot());
    return true;
}

bool SelectionSet::remove(const ZcDbObjectId& id)
{
    // The hash quickly rules out an id that isn't a member; one that is still needs the search
    // below for its place in the list.
    if (indexed() && !mMembers.count(id.slot()))
        return false;
    auto it = std::find(mIds.begin(), mIds.end(), id);
    if (it == mIds.end())
        return false;
    // erase moves the later ids up, so the members keep their order.
    mIds.erase(it);
    // Erasing through the iterator takes out a single entry, matching the single id removed from
    // mIds. The find succeeds because the index holds each id in the list.
    if (mIndexed)
        mMembers.erase(mMembers.find(id.slot()));
    return true;
}

} // namespace host
