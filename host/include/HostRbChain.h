// HostRbChain.h - a result-buffer chain owned by one holder at a time.
//
// Chains come from the host (zcutBuildList, ZcDbXrecord::rbChain, xData) or
// are built group by group, and must be released with zcutRelRb on every way
// out, early returns and exceptions included. The holder does that, can
// hand its chain on to an owner that keeps it as a plain pointer, and builds
// chains with a single failure report: a chain is either complete or gone.
//
// A chain built group by group is kept compactly (host::groupPut) until it
// is first asked for as a chain: an xrecord takes it in that form
// (ZcDbXrecord::setFromRbChain), so that a record of millions of groups is
// never a chain of millions of result buffers. The compact groups are let
// go by a swap, never by assigning an empty string, which would keep their
// buffer.
#ifndef HOST_HOSTRBCHAIN_H
#define HOST_HOSTRBCHAIN_H

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "ZcDbCore.h"

namespace host {

// The appending calls a chain being built and a match against kept groups
// (RbMatch) share: each adds one group at the end, code a group code (or an
// RT type) whose value kind is the one the call names, as the table in
// ZcDbCore.h gives it. Derived::add takes the group.
template <class Derived> class RbGroups {
public:
    // A text group; null is taken as the empty text.
    Derived& addString(int code, const wchar_t* value)
    {
        resbuf rb{};
        rb.restype = static_cast<short>(code);
        rb.resval.rstring = const_cast<wchar_t*>(value ? value : L"");
        return self().add(rb, RbKind::String);
    }
    Derived& addReal(int code, double value)
    {
        resbuf rb{};
        rb.restype = static_cast<short>(code);
        rb.resval.rreal = value;
        return self().add(rb, RbKind::Real);
    }
    // The value is cut to 16 bits, as zcutBuildList does.
    Derived& addInt16(int code, int value)
    {
        resbuf rb{};
        rb.restype = static_cast<short>(code);
        rb.resval.rint = static_cast<short>(value);
        return self().add(rb, RbKind::Int16);
    }
    Derived& addInt32(int code, std::int32_t value)
    {
        resbuf rb{};
        rb.restype = static_cast<short>(code);
        rb.resval.rlong = value;
        return self().add(rb, RbKind::Int32);
    }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
};

class RbChain : public RbGroups<RbChain> {
public:
    RbChain() noexcept = default;
    // Takes over a chain (null: none) that was made with the host's
    // functions; it is released with zcutRelRb.
    explicit RbChain(resbuf* chain) noexcept : mHead(chain) {}
    ~RbChain() { zcutRelRb(mHead); }

    RbChain(RbChain&& other) noexcept
        : mHead(other.mHead), mTail(other.mTail), mGroups(std::move(other.mGroups)),
          mCount(other.mCount), mStatus(other.mStatus)
    {
        other.forget();
    }
    RbChain& operator=(RbChain&& other) noexcept
    {
        if (this != &other) {
            zcutRelRb(mHead);
            mHead = other.mHead;
            mTail = other.mTail;
            mGroups = std::move(other.mGroups);
            mCount = other.mCount;
            mStatus = other.mStatus;
            other.forget();
        }
        return *this;
    }
    RbChain(const RbChain&) = delete;
    RbChain& operator=(const RbChain&) = delete;

    // The first group; null when the holder is empty (or when memory ran
    // out making the chain of groups kept compactly: the status says so).
    resbuf* get() const noexcept
    {
        asChain();
        return mHead;
    }
    explicit operator bool() const noexcept { return mHead != nullptr || mCount > 0; }

    // Hands the chain to its next owner, which must release it with
    // zcutRelRb; the holder is left empty, its status eOk.
    [[nodiscard]] resbuf* release() noexcept
    {
        asChain();
        resbuf* chain = mHead;
        forget();
        return chain;
    }
    // Releases the chain held and takes over chain (null: none); the status
    // becomes eOk.
    void reset(resbuf* chain = nullptr) noexcept
    {
        if (chain != mHead)
            zcutRelRb(mHead);
        mHead = chain;
        mTail = nullptr;
        std::string().swap(mGroups);
        mCount = 0;
        mStatus = Zcad::eOk;
    }

    // Internal: the groups built so far in their compact form, while the
    // chain has not been asked for (count 0 otherwise).
    std::string_view compactGroups() const noexcept { return mGroups; }
    int compactCount() const noexcept { return mCount; }

    // Appending (RbGroups): the first failure is kept as the status:
    // eOutOfMemory when the host cannot allocate the group or its text,
    // eInvalidInput for a code of another kind. The chain is then released
    // and every later call does nothing, so a chain is never used half
    // built; check status() once, before the chain is used.

    // eOk while every append succeeded, else the failure of the first one.
    [[nodiscard]] Zcad::ErrorStatus status() const noexcept { return mStatus; }

private:
    friend class RbGroups<RbChain>;
    void forget() noexcept
    {
        mHead = nullptr;
        mTail = nullptr;
        std::string().swap(mGroups);
        mCount = 0;
        mStatus = Zcad::eOk;
    }
    void fail(Zcad::ErrorStatus es) const noexcept
    {
        zcutRelRb(mHead);
        mHead = nullptr;
        mTail = nullptr;
        std::string().swap(mGroups);
        mCount = 0;
        mStatus = es;
    }
    // Appends one group: to the compact groups while the holder has no
    // chain, else a copy at the end of the chain.
    RbChain& add(const resbuf& rb, RbKind kind) noexcept
    {
        if (mStatus != Zcad::eOk)
            return *this;
        if (rbKindOf(rb.restype) != kind) {
            fail(Zcad::eInvalidInput);
            return *this;
        }
        if (mHead == nullptr) {
            try {
                groupPut(mGroups, rb);
                ++mCount;
            } catch (const std::bad_alloc&) {
                fail(Zcad::eOutOfMemory);
            }
            return *this;
        }
        resbuf one = rb;
        one.rbnext = nullptr;
        resbuf* copy = zcutDupRb(&one);
        if (copy == nullptr) {
            fail(Zcad::eOutOfMemory);
            return *this;
        }
        if (mTail == nullptr)
            for (mTail = mHead; mTail != nullptr && mTail->rbnext != nullptr;)
                mTail = mTail->rbnext;
        mTail->rbnext = copy;
        mTail = copy;
        return *this;
    }
    // Makes the chain of the groups kept compactly, once they are asked
    // for as a chain.
    void asChain() const noexcept
    {
        if (mCount == 0 || mStatus != Zcad::eOk)
            return;
        bool ok = true;
        resbuf* chain = groupsToChain(mGroups, ok);
        if (!ok) {
            fail(Zcad::eOutOfMemory);
            return;
        }
        mHead = chain;
        mTail = nullptr;
        std::string().swap(mGroups);
        mCount = 0;
    }

    // Mutable: the compact groups become a chain when first asked for.
    mutable resbuf* mHead = nullptr;
    mutable resbuf* mTail = nullptr; // null until the first append finds the end
    mutable std::string mGroups;
    mutable int mCount = 0;
    mutable Zcad::ErrorStatus mStatus = Zcad::eOk;
};

// Groups given one by one, as a chain being built takes them, set against
// groups kept compactly (an xrecord's: ZcDbXrecord::matcher) without being
// kept: a store that may hold what it would write already is told so
// without building what it would write, which for a terrain model's
// records is megabytes that a memory near its ceiling may not have in one
// piece. The groups kept must stay as they are while the match runs.
class RbMatch : public RbGroups<RbMatch> {
public:
    RbMatch(std::string_view groups, int count) noexcept : mGroups(groups), mCount(count) {}
    // eOk while the groups given are those kept so far; eInvalidInput from
    // the first that differs (or comes beyond them, or is of a code of
    // another kind), eOutOfMemory when a group could not be set against
    // them. Every later call then does nothing.
    [[nodiscard]] Zcad::ErrorStatus status() const noexcept { return mStatus; }
    // Whether the groups given are exactly those kept, all of them.
    bool matches() const noexcept
    {
        return mStatus == Zcad::eOk && mAt == mGroups.size() && mGiven == mCount;
    }

private:
    friend class RbGroups<RbMatch>;
    RbMatch& add(const resbuf& rb, RbKind kind) noexcept
    {
        if (mStatus != Zcad::eOk)
            return *this;
        if (rbKindOf(rb.restype) != kind) {
            mStatus = Zcad::eInvalidInput;
            return *this;
        }
        try {
            mOne.clear();
            groupPut(mOne, rb);
        } catch (const std::bad_alloc&) {
            mStatus = Zcad::eOutOfMemory;
            return *this;
        }
        if (mOne.size() > mGroups.size() - mAt || mGroups.substr(mAt, mOne.size()) != mOne)
            mStatus = Zcad::eInvalidInput;
        mAt += mOne.size();
        ++mGiven;
        return *this;
    }

    std::string_view mGroups;
    std::size_t mAt = 0;
    int mCount = 0;
    int mGiven = 0;
    Zcad::ErrorStatus mStatus = Zcad::eOk;
    std::string mOne; // one group as kept; its room serves the next
};

} // namespace host

#endif // HOST_HOSTRBCHAIN_H
