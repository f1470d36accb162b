// HostRbChain.h - a result-buffer chain owned by one holder at a time.
//
// Chains come from the host (zcutBuildList, ZcDbXrecord::rbChain, xData) or
// are built group by group, and must be released with zcutRelRb on every way
// out, early returns and exceptions included. The holder does that, can
// hand its chain on to an owner that keeps it as a plain pointer, and builds
// chains with a single failure report: a chain is either complete or gone.
#ifndef HOST_HOSTRBCHAIN_H
#define HOST_HOSTRBCHAIN_H

#include <cstdint>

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
        : mHead(other.mHead), mTail(other.mTail), mStatus(other.mStatus)
    {
        other.forget();
    }
    RbChain& operator=(RbChain&& other) noexcept
    {
        if (this != &other) {
            zcutRelRb(mHead);
            mHead = other.mHead;
            mTail = other.mTail;
            mStatus = other.mStatus;
            other.forget();
        }
        return *this;
    }
    RbChain(const RbChain&) = delete;
    RbChain& operator=(const RbChain&) = delete;

    // The first group; null when the holder is empty.
    resbuf* get() const noexcept { return mHead; }
    explicit operator bool() const noexcept { return mHead != nullptr; }

    // Hands the chain to its next owner, which must release it with
    // zcutRelRb; the holder is left empty, its status eOk.
    [[nodiscard]] resbuf* release() noexcept
    {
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
        mStatus = Zcad::eOk;
    }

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
        if (resbuf* rb = append(code, RbKind::String)) {
            zcutDelString(rb->resval.rstring);
            rb->resval.rstring = zcutNewString(value ? value : L"");
            if (rb->resval.rstring == nullptr)
                fail(Zcad::eOutOfMemory);
        }
        return *this;
    }
    RbChain& addReal(int code, double value)
    {
        if (resbuf* rb = append(code, RbKind::Real))
            rb->resval.rreal = value;
        return *this;
    }
    // The value is cut to 16 bits, as zcutBuildList does.
    RbChain& addInt16(int code, int value)
    {
        if (resbuf* rb = append(code, RbKind::Int16))
            rb->resval.rint = static_cast<short>(value);
        return *this;
    }
    RbChain& addInt32(int code, std::int32_t value)
    {
        if (resbuf* rb = append(code, RbKind::Int32))
            rb->resval.rlong = value;
        return *this;
    }

    // eOk while every append succeeded, else the failure of the first one.
    [[nodiscard]] Zcad::ErrorStatus status() const noexcept { return mStatus; }

private:
    void forget() noexcept
    {
        mHead = nullptr;
        mTail = nullptr;
        mStatus = Zcad::eOk;
    }
    void fail(Zcad::ErrorStatus es) noexcept
    {
        zcutRelRb(mHead);
        mHead = nullptr;
        mTail = nullptr;
        mStatus = es;
    }
    // A new last group of the code, or null (and the status set).
    resbuf* append(int code, RbKind kind) noexcept
    {
        if (mStatus != Zcad::eOk)
            return nullptr;
        if (rbKindOf(code) != kind) {
            fail(Zcad::eInvalidInput);
            return nullptr;
        }
        resbuf* rb = zcutNewRb(code);
        if (rb == nullptr) {
            fail(Zcad::eOutOfMemory);
            return nullptr;
        }
        if (mTail == nullptr)
            for (mTail = mHead; mTail != nullptr && mTail->rbnext != nullptr;)
                mTail = mTail->rbnext;
        (mTail ? mTail->rbnext : mHead) = rb;
        mTail = rb;
        return rb;
    }

    resbuf* mHead = nullptr;
    resbuf* mTail = nullptr; // null until the first append finds the end
    Zcad::ErrorStatus mStatus = Zcad::eOk;
};

} // namespace host

#endif // HOST_HOSTRBCHAIN_H
