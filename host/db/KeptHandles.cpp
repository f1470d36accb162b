// KeptHandles.cpp - the handles an object holds as text: found, followed
// to the objects they own, and renumbered.
#include "host_drawing/KeptHandles.h"
#include "host_drawing/DbImpl.h"

#include <algorithm>
#include <string>

namespace host {

namespace {
using Group = ZcDbProxyEntity::Group;

// The groups of o kept as text: an unread type's own, a known one's kept
// groups. Negative codes are the host's notes, not the file's groups.
template <class F> void eachKeptList(const ZcDbObject& o, F f)
{
    if (auto* p = ZcDbProxyEntity::cast(&o))
        f(const_cast<ZcDbProxyEntity*>(p)->groups());
    else if (auto* q = ZcDbProxyObject::cast(&o))
        f(const_cast<ZcDbProxyObject*>(q)->groups());
    if (ObjectData* d = o.hostData(); d && !std::as_const(*d).extra().empty())
        f(d->extraRef());
}
} // namespace

namespace {
// The references of o's kept groups and record data, which are all its
// kept handles but those of its extended data.
void eachGroupHandle(const ZcDbObject& o, FunctionRef<void(int code, std::uint64_t h)> f)
{
    eachKeptList(o, [&](std::vector<Group>& groups) {
        for (const Group& g : groups)
            if (std::uint64_t h = 0; referenceCode(g.code) && parseHandleText(g.value, h))
                f(g.code, h);
    });
    if (auto* x = ZcDbXrecord::cast(&o); x && x->holdsReferences())
        x->visitGroups([&](const resbuf& rb) {
            if (std::uint64_t h = 0; referenceCode(rb.restype) && rb.resval.rstring &&
                                     parseHandleText(toUtf8(rb.resval.rstring), h))
                f(rb.restype, h);
        });
}
} // namespace

void forEachKeptHandle(const ZcDbObject& o, FunctionRef<void(int code, std::uint64_t h)> f)
{
    eachGroupHandle(o, f);
    if (const ObjectData* d = o.hostData(); d && !d->xdata.empty())
        visitXdata(d->xdata, nullptr, [&](int code, std::string_view value) {
            if (std::uint64_t h = 0; code == 1005 && parseHandleText(value, h))
                f(code, h);
            return true;
        });
}

void forEachKeptOwnerHandle(const ZcDbObject& o, FunctionRef<void(std::uint64_t h)> f)
{
    eachGroupHandle(o, [&](int code, std::uint64_t h) {
        if (ownerCode(code))
            f(h);
    });
}

std::vector<ZcDbObjectId> keptOwned(const ZcDbObject& o)
{
    std::vector<ZcDbObjectId> owned;
    const ObjectSlot* self = o.hostSlot();
    if (!self)
        return owned;
    forEachKeptOwnerHandle(o, [&](std::uint64_t h) {
        ObjectSlot* s = implOf(self->db)->find(h);
        if (!s || !s->obj || s->undoneCreation || s == self || s->obj->ownerId().slot() != self)
            return;
        const ZcDbObjectId id(s);
        if (std::find(owned.begin(), owned.end(), id) == owned.end())
            owned.push_back(id);
    });
    return owned;
}

void rewriteKeptHandles(ZcDbObject& o, FunctionRef<std::uint64_t(int code, std::uint64_t h)> f)
{
    eachKeptList(o, [&](std::vector<Group>& groups) {
        for (Group& g : groups)
            if (std::uint64_t h = 0; referenceCode(g.code) && parseHandleText(g.value, h))
                g.value = handleTextUtf8(f(g.code, h));
    });
    if (ObjectData* d = o.hostData(); d && !d->xdata.empty()) {
        std::string rewritten;
        if (rewriteXdataHandles(
                d->xdata, [&](std::uint64_t h) { return f(1005, h); }, rewritten))
            d->xdata = XdataBytes(rewritten, XdataBytes::Sharing::kOwn);
    }
    auto* x = ZcDbXrecord::cast(&o);
    if (!x || !x->holdsReferences())
        return;
    // The groups are rewritten in their compact form, as they are: a
    // record's data may hold what a chain given to the record may not (a
    // 1001 and the groups after it, as other programs write them).
    std::string& groups = UndoAccess::groups(*x);
    std::string rewritten;
    bool changed = false;
    std::wstring text;
    forEachGroup(groups, [&](const resbuf& rb) {
        std::uint64_t h = 0;
        if (referenceCode(rb.restype) && rb.resval.rstring &&
            parseHandleText(toUtf8(rb.resval.rstring), h)) {
            text = handleText(f(rb.restype, h));
            if (text != rb.resval.rstring) {
                resbuf renamed = rb;
                renamed.resval.rstring = text.data();
                groupPut(rewritten, renamed);
                changed = true;
                return;
            }
        }
        groupPut(rewritten, rb);
    });
    if (changed)
        groups = std::move(rewritten);
}

} // namespace host
