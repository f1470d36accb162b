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

class RbChain {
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

    // Appending. Each call adds one group at the end: code is a group code
    // (or an RT type) whose value kind is the one the call names, as the
    // table in ZcDbCore.h gives it. The first failure is kept as the
    // status: eOutOfMemory when the host cannot allocate the group or its
    // text, eInvalidInput for a code of another kind. The chain is then
    // released and every later call does nothing, so a chain is never used
    // half built; check status() once, before the chain is used.

    // A text group; null is taken as the empty text.
    RbChain& addString(int code, const wchar_t* value)
    {
        resbuf rb{};
        rb.restype = static_cast<short>(code);
        rb.resval.rstring = const_cast<wchar_t*>(value ? value : L"");
        return add(rb, RbKind::String);
    }
    RbChain& addReal(int code, double value)
    {
        resbuf rb{};
        rb.restype = static_cast<short>(code);
        rb.resval.rreal = value;
        return add(rb, RbKind::Real);
    }
    // The value is cut to 16 bits, as zcutBuildList does.
    RbChain& addInt16(int code, int value)
    {
        resbuf rb{};
        rb.restype = static_cast<short>(code);
        rb.resval.rint = static_cast<short>(value);
        return add(rb, RbKind::Int16);
    }
    RbChain& addInt32(int code, std::int32_t value)
    {
        resbuf rb{};
        rb.restype = static_cast<short>(code);
        rb.resval.rlong = value;
        return add(rb, RbKind::Int32);
    }

    // eOk while every append succeeded, else the failure of the first one.
    [[nodiscard]] Zcad::ErrorStatus status() const noexcept { return mStatus; }

private:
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

} // namespace host

#endif // HOST_HOSTRBCHAIN_H
