// DnxSource.cpp - the source tags of drawing entities: reading and writing
// extended data, the key=value store inside a tag, and finding and erasing
// entities by source code, id or text.
//
// Everything the suite draws carries a tag, and later operations find, replace
// or erase exactly what one part of the suite made by it; a tag that loses an
// item on rewrite, or an entry read by the wrong key, makes those operations
// miss or hit the wrong entities. So items are never dropped here, and the
// entries are matched by their whole key.
#include "DNXUtil.h"

#include <cwchar>
#include <new>

#include "COpenObject.h"
#include "CatchReport.h"
#include "DnxPrivate.h"
#include "HostRbChain.h"
#include "HostText.h"
#include "ProgressMeterGuard.h"
#include "HeldSelectionSet.h"
#include "SiteUtil.h"
#include "SourceTag.h"
#include "ZcEd.h"

namespace {

bool isString(const resbuf* rb, int code)
{
    return rb->restype == code && rb->resval.rstring;
}

bool isBrace(const resbuf* rb, wchar_t brace)
{
    return isString(rb, 1002) && rb->resval.rstring[0] == brace;
}

// The key of a key=value string: its first run of characters other than "=".
std::wstring keyOf(const wchar_t* text)
{
    const wchar_t* end = text;
    while (*end && *end != L'=')
        ++end;
    return std::wstring(text, end);
}

// Registers every application a chain names.
void registerAppsOf(ZcDbDatabase* db, const resbuf* chain, const wchar_t* app)
{
    // A name that cannot be registered leaves its data to the host to refuse.
    (void)qv::tag::ensureRegApp(db, qv::tag::appOrDefault(app));
    for (const resbuf* rb = chain; rb; rb = rb->rbnext)
        if (isString(rb, 1001))
            (void)qv::tag::ensureRegApp(db, rb->resval.rstring);
}

// Items of a chain, relinked into a new order for one call and put back as
// they were afterwards, so that chains the caller owns are never changed.
class Relinked {
public:
    explicit Relinked(std::vector<resbuf*> order) : mOrder(std::move(order))
    {
        mSaved.reserve(mOrder.size());
        for (resbuf* rb : mOrder)
            mSaved.push_back(rb->rbnext);
        for (std::size_t i = 0; i < mOrder.size(); ++i)
            mOrder[i]->rbnext = i + 1 < mOrder.size() ? mOrder[i + 1] : nullptr;
    }
    ~Relinked()
    {
        for (std::size_t i = 0; i < mOrder.size(); ++i)
            mOrder[i]->rbnext = mSaved[i];
    }
    Relinked(const Relinked&) = delete;
    Relinked& operator=(const Relinked&) = delete;
    resbuf* head() const { return mOrder.empty() ? nullptr : mOrder.front(); }

private:
    std::vector<resbuf*> mOrder;
    std::vector<resbuf*> mSaved;
};

// Where the group of a data chain (1001 app) ... closes: the item of the "}"
// that matches the first "{", null when there is no group or it is not
// closed. open receives the "{" item (null without one).
resbuf* groupEnd(resbuf* chain, resbuf*& open)
{
    open = nullptr;
    int depth = 0;
    for (resbuf* rb = chain; rb; rb = rb->rbnext) {
        if (isBrace(rb, L'{')) {
            if (depth++ == 0 && !open)
                open = rb;
        } else if (isBrace(rb, L'}') && depth > 0 && --depth == 0) {
            return rb;
        }
    }
    return nullptr;
}

// The entities of the drawing that carry data of app, as a selection set;
// their number (0 and no set when there are none).
long selectAllOfApp(const wchar_t* app, HeldSelectionSet& ss)
{
    ss.release();
    // The application is a name of the drawing, not a pattern.
    const host::RbChain filter(
        zcutBuildList(1001, qv::select::filterLiteral(qv::tag::appOrDefault(app)).c_str(), 0));
    if (!filter || ss.select(L"X", nullptr, nullptr, filter.get()) != RTNORM)
        return 0;
    const long n = ss.length();
    if (n <= 0)
        ss.release();
    return n > 0 ? n : 0;
}

// The 1000 strings of an object's data of app: f(text) for each until it
// returns false. Read through the utility library's walk over a tag, where
// the database keeps the data, without building a chain per entity.
template <class F> void visitStrings(const ZcDbObjectId& id, const wchar_t* app, F f)
{
    COpenObject obj(id, ZcDb::kForRead);
    if (!obj.isOpen())
        return;
    std::wstring text;
    qv::tag::visitTagStrings(obj.pObj, app, [&](std::string_view stored) {
        text = hostUtf8ToWideLossy(stored);
        return f(text.c_str());
    });
}
template <class F> void visitStrings(const ads_name ent, const wchar_t* app, F f)
{
    if (ZcDbObjectId id; zcdbGetObjectId(id, ent) == Zcad::eOk)
        visitStrings(id, app, f);
}

// Keeps the members of the set that pass the test, in their order; the rest
// leave it. Members are visited from the last to the first, the meter
// showing visit k of n as from + k * span / n. Returns the number kept; the
// set is replaced by a new one of the kept members (none for 0).
template <class Test>
long filterSelection(HeldSelectionSet& ss, long n, Test keep, ProgressMeterGuard* meter, int from,
                     int span)
{
    std::vector<char> kept(static_cast<std::size_t>(n), 0);
    long count = 0;
    for (long i = n - 1, k = 1; i >= 0; --i, ++k) {
        if (meter)
            meter->setPercent(from + static_cast<int>(k * span / n));
        ads_name ent;
        if (ss.entity(i, ent) && keep(ent)) {
            kept[static_cast<std::size_t>(i)] = 1;
            ++count;
        }
    }
    // A new set of the members kept, rather than taking the others out one
    // by one, each of which would search the set again.
    ads_name result;
    ads_name_clear(result);
    HeldSelectionSet made;
    for (long i = 0; i < n && count > 0; ++i) {
        ads_name ent;
        // The first member makes the new set, which is held from then on.
        if (kept[static_cast<std::size_t>(i)] && ss.entity(i, ent) &&
            zcedSSAdd(ent, made.valid() ? result : nullptr, result) == RTNORM && !made.valid())
            made.adopt(result);
    }
    // No member added leaves the nil name, which names no set.
    if (made.valid())
        made.handOver(result);
    ss.adopt(result);
    return count;
}

// The members of a set from the last to the first, each given to f.
template <class F> void visitBackwards(const ads_name ss, F f)
{
    long n = 0;
    if (zcedSSLength(ss, &n) != RTNORM)
        return;
    for (long i = n - 1, k = 1; i >= 0; --i, ++k) {
        ads_name ent;
        if (zcedSSName(ss, i, ent) == RTNORM)
            f(ent, k, n);
    }
}

// Selection by source code and a test of the entity's strings; the
// selected entities in ss.
template <class Test>
long selectBySource(CadSrc code, const wchar_t* app, HeldSelectionSet& ss, Test test,
                    ProgressMeterGuard& meter, int span)
{
    const long n = selectAllOfApp(app, ss);
    if (n == 0)
        return 0;
    if (code == srcNone || code == srcPlain) {
        ss.release();
        return 0;
    }
    const long count = filterSelection(
        ss, n, [&](const ads_name ent) { return test(ent); }, &meter, 0, span);
    if (count == 0)
        ss.release();
    return count;
}

// selectBySource for a caller that frees the set: ss is handed the set when
// entities were selected, else cleared.
template <class Test>
long selectBySourceFor(ads_name ss, CadSrc code, const wchar_t* app, Test test,
                       ProgressMeterGuard& meter, int span)
{
    ads_name_clear(ss);
    HeldSelectionSet held;
    const long count = selectBySource(code, app, held, test, meter, span);
    if (count > 0)
        held.handOver(ss);
    return count;
}

} // namespace

resbuf* DNXUtil::getXData(const ZcDbObjectId& id, const wchar_t* app)
{
    return SiteUtil::getXData(id, qv::tag::appOrDefault(app));
}

resbuf* DNXUtil::getXData(const ZcDbEntity* ent, const wchar_t* app)
{
    return SiteUtil::getXData(ent, qv::tag::appOrDefault(app));
}

int DNXUtil::addXData(const ZcDbObjectId& id, const resbuf* chain, const wchar_t* app)
{
    try {
        COpenObject obj(id, ZcDb::kForWrite);
        if (!obj.isOpen())
            return obj.error;
        registerAppsOf(obj.pObj->database(), chain, app);
        if (chain && chain->restype == -3)
            chain = chain->rbnext;
        return obj.pObj->setXData(chain);
    } catch (...) {
        qv::report::caught(L"DNXUtil::addXData");
        return RTERROR;
    }
}

int DNXUtil::appXData(const ZcDbObjectId& id, const resbuf* chain, const wchar_t* app)
{
    try {
        COpenObject obj(id, ZcDb::kForWrite);
        if (!obj.isOpen())
            return obj.error;
        registerAppsOf(obj.pObj->database(), chain, app);
        if (chain && chain->restype == -3)
            chain = chain->rbnext;
        resbuf* existing = obj.pObj->xData(qv::tag::appOrDefault(app));
        if (!existing)
            return obj.pObj->setXData(chain);
        const host::RbChain held(existing);

        // The caller's items behind its first 1001, without a brace pair
        // around them.
        std::vector<resbuf*> added;
        const resbuf* first = chain;
        while (first && first->restype != 1001)
            first = first->rbnext;
        for (const resbuf* rb = first ? first->rbnext : nullptr; rb; rb = rb->rbnext)
            added.push_back(const_cast<resbuf*>(rb));
        if (added.size() >= 2 && isBrace(added.front(), L'{') && isBrace(added.back(), L'}')) {
            added.erase(added.begin());
            added.pop_back();
        }

        resbuf* open = nullptr;
        resbuf* close = groupEnd(existing, open);
        std::vector<resbuf*> order;
        for (resbuf* rb = existing; rb; rb = rb->rbnext) {
            if (rb == close)
                order.insert(order.end(), added.begin(), added.end());
            order.push_back(rb);
        }
        if (!close)
            order.insert(order.end(), added.begin(), added.end());
        Relinked joined(std::move(order));
        return obj.pObj->setXData(joined.head());
    } catch (...) {
        qv::report::caught(L"DNXUtil::appXData");
        return RTERROR;
    }
}

int DNXUtil::appendStrXData(const ZcDbObjectId& id, const wchar_t* key, const wchar_t* value,
                            const wchar_t* app)
{
    try {
        const std::wstring entry = std::wstring(key ? key : L"") + L"=" + (value ? value : L"");
        const wchar_t* name = qv::tag::appOrDefault(app);
        resbuf* existing = nullptr;
        {
            COpenObject obj(id, ZcDb::kForRead);
            if (!obj.isOpen())
                return obj.error;
            existing = obj.pObj->xData(name);
        }
        if (!existing) {
            const host::RbChain group(
                zcutBuildList(1001, name, 1002, L"{", 1000, entry.c_str(), 1002, L"}", 0));
            if (!group)
                return Zcad::eOutOfMemory;
            return addXData(id, group.get(), name);
        }
        const host::RbChain held(existing);

        // The strings of the group that bear the key are replaced in place;
        // the new string takes the key as written here.
        const std::wstring wanted = keyOf(key ? key : L"");
        std::vector<resbuf*> order;
        std::vector<host::RbChain> made;
        auto newString = [&](int code, const wchar_t* text) -> resbuf* {
            resbuf* rb = zcutBuildList(code, text, 0);
            if (rb)
                made.emplace_back(rb);
            return rb;
        };
        resbuf* open = nullptr;
        resbuf* close = groupEnd(existing, open);
        bool found = false;
        bool inGroup = false;
        int depth = 0;
        for (resbuf* rb = existing; rb; rb = rb->rbnext) {
            if (!open && rb == existing) {
                // Data without a group gets one around its items.
                order.push_back(rb);
                resbuf* brace = newString(1002, L"{");
                if (!brace)
                    return Zcad::eOutOfMemory;
                order.push_back(brace);
                inGroup = true;
                depth = 1;
                continue;
            }
            if (rb == close && !found) {
                resbuf* added = newString(1000, entry.c_str());
                if (!added)
                    return Zcad::eOutOfMemory;
                order.push_back(added);
                found = true;
            }
            if (rb == open)
                inGroup = true;
            if (inGroup && isBrace(rb, L'{'))
                ++depth;
            else if (inGroup && isBrace(rb, L'}') && --depth == 0)
                inGroup = false;
            const bool replace =
                inGroup && depth == 1 && isString(rb, 1000) && !wanted.empty() &&
                qv::text::sameTextNoCase(keyOf(rb->resval.rstring).c_str(), wanted.c_str());
            if (replace) {
                resbuf* replacement = newString(1000, entry.c_str());
                if (!replacement)
                    return Zcad::eOutOfMemory;
                order.push_back(replacement);
                found = true;
            } else {
                order.push_back(rb);
            }
        }
        if (!found) {
            resbuf* added = newString(1000, entry.c_str());
            if (!added)
                return Zcad::eOutOfMemory;
            order.push_back(added);
        }
        if (!close) {
            resbuf* brace = newString(1002, L"}");
            if (!brace)
                return Zcad::eOutOfMemory;
            order.push_back(brace);
        }
        Relinked joined(std::move(order));
        return addXData(id, joined.head(), name);
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"DNXUtil::appendStrXData");
        return Zcad::eOutOfMemory;
    } catch (...) {
        qv::report::caught(L"DNXUtil::appendStrXData");
        return RTERROR;
    }
}

int DNXUtil::getStrXData(const ZcDbObjectId& id, const wchar_t* key, wchar_t* buffer,
                         std::size_t bufferSize, const wchar_t* app)
{
    if (!buffer || bufferSize == 0 || !key)
        return 0;
    const std::wstring prefix = std::wstring(key) + L"=";
    int written = 0;
    visitStrings(id, app, [&](const wchar_t* text) {
        if (std::wcsncmp(text, prefix.c_str(), prefix.size()) != 0)
            return true;
        const wchar_t* value = text + prefix.size();
        std::size_t n = std::wcslen(value);
        if (n > bufferSize - 1)
            n = bufferSize - 1;
        std::wmemcpy(buffer, value, n);
        buffer[n] = L'\0';
        written = static_cast<int>(n);
        return false;
    });
    return written;
}

int DNXUtil::selectEntBySrcId(CadSrc code, const wchar_t* id, ads_name ss, const wchar_t* app)
{
    if (!ss)
        return 0;
    try {
        ProgressMeterGuard meter;
        meter.start();
        auto matches = [&](const ads_name ent) {
            bool source = false, same = false;
            visitStrings(ent, app, [&](const wchar_t* text) {
                int found = 0;
                const wchar_t* value = nullptr;
                if (!source && qv::tag::readSource(text, found))
                    source = found == code;
                else if (!same && qv::tag::readId(text, value))
                    same = id && qv::text::sameTextNoCase(value, id);
                return !(source && same);
            });
            return source && same;
        };
        return static_cast<int>(selectBySourceFor(ss, code, app, matches, meter, 100));
    } catch (...) {
        qv::report::caught(L"DNXUtil::selectEntBySrcId");
        return 0;
    }
}

namespace {

// The test of selectEntBySrcFindStr: the code's SOURCE entry and a string
// beginning with text.
auto sourceAndText(CadSrc code, const wchar_t* text, const wchar_t* app)
{
    return [code, text, app](const ads_name ent) {
        if (!text)
            return false;
        const std::size_t length = std::wcslen(text);
        bool source = false, found = false;
        visitStrings(ent, app, [&](const wchar_t* s) {
            int c = 0;
            if (!source && qv::tag::readSource(s, c))
                source = c == code;
            if (!found)
                found = std::wcsncmp(s, text, length) == 0;
            return !(source && found);
        });
        return source && found;
    };
}

} // namespace

int DNXUtil::selectEntBySrcFindStr(CadSrc code, const wchar_t* text, ads_name ss,
                                   const wchar_t* app)
{
    if (!ss)
        return 0;
    try {
        ProgressMeterGuard meter;
        meter.start();
        return static_cast<int>(
            selectBySourceFor(ss, code, app, sourceAndText(code, text, app), meter, 100));
    } catch (...) {
        qv::report::caught(L"DNXUtil::selectEntBySrcFindStr");
        return 0;
    }
}

int DNXUtil::selectEntBySrcFindStr(CadSrc code, const wchar_t* text, std::vector<CString>& out,
                                   const wchar_t* app)
{
    out.clear();
    try {
        HeldSelectionSet ss;
        ProgressMeterGuard meter;
        meter.start();
        if (selectBySource(code, app, ss, sourceAndText(code, text, app), meter, 50) > 0) {
            visitBackwards(ss.name(), [&](const ads_name ent, long k, long n) {
                meter.setPercent(50 + static_cast<int>(k * 50 / n));
                ZcDbObjectId id;
                wchar_t handle[17];
                if (zcdbGetObjectId(id, ent) == Zcad::eOk && objIdToHandleStr(id, handle) == 0)
                    out.emplace_back(handle);
            });
        }
        return static_cast<int>(out.size());
    } catch (...) {
        qv::report::caught(L"DNXUtil::selectEntBySrcFindStr");
        return 0;
    }
}

int DNXUtil::deleteEntBySource(const CadSrc* codes, int n, bool showProgress, const wchar_t* app)
{
    try {
        HeldSelectionSet ss;
        ProgressMeterGuard meter;
        if (showProgress)
            meter.start();
        const long members = selectAllOfApp(app, ss);
        if (members == 0)
            return 1;
        auto listed = [&](int code) {
            for (int i = 0; codes && i < n; ++i)
                if (codes[i] == code)
                    return true;
            return false;
        };
        // An entity goes when it has a SOURCE entry and every one it has is
        // listed.
        auto doomed = [&](const ads_name ent) {
            bool any = false, every = true;
            visitStrings(ent, app, [&](const wchar_t* text) {
                int code = 0;
                if (qv::tag::readSource(text, code)) {
                    any = true;
                    every = every && listed(code);
                }
                return every;
            });
            return any && every;
        };
        const long count =
            filterSelection(ss, members, doomed, showProgress ? &meter : nullptr, 0, 100);
        if (count > 0) {
            if (showProgress)
                meter.start();
            visitBackwards(ss.name(), [&](const ads_name ent, long k, long total) {
                if (showProgress)
                    meter.setProgress(k, total);
                zcdbEntDel(ent);
            });
        }
        return 1;
    } catch (...) {
        qv::report::caught(L"DNXUtil::deleteEntBySource");
        return 0;
    }
}

void DNXUtil::deleteEntBySrcId(CadSrc code, const wchar_t* id, const wchar_t* app)
{
    try {
        ads_name ss;
        ads_name_clear(ss);
        if (selectEntBySrcId(code, id, ss, app) <= 0)
            return;
        // The set is this function's to free.
        HeldSelectionSet held;
        held.adopt(ss);
        ProgressMeterGuard meter;
        meter.start();
        visitBackwards(held.name(), [&](const ads_name ent, long k, long n) {
            meter.setProgress(k, n);
            zcdbEntDel(ent);
        });
    } catch (...) {
        qv::report::caught(L"DNXUtil::deleteEntBySrcId");
    }
}
