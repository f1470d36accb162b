// DxfGroupsAhead.h - the groups the builder of a drawing reads, split
// ahead on a thread of their own over a large text file.
#ifndef HOST_DXF_DXFGROUPSAHEAD_H
#define HOST_DXF_DXFGROUPSAHEAD_H

#include "DxfGroupCursor.h"

#include <array>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace host::dxfread {

// The groups of a large text file split on a thread of their own, ahead of
// the objects being made of them on the calling one, and handed over in
// batches. A fixed number of batches (16 MB) are in flight, their room used
// again, so that memory stays as it is however large the file; enough of
// them that the batch the splitting thread fills again has long left the
// cache of the thread that took it, which otherwise stalls every store.
// What the cursor throws comes after the groups before it; the lines the
// cursor would tell at each point travel with the groups. Over a file the
// cursor reads through the windows given, which the taking side gives back
// behind what it holds, never the splitting thread, which runs ahead.
class GroupsAhead {
public:
    GroupsAhead(std::string_view text, TextWindows* windows) : mText(text), mWindows(windows)
    {
        mThread = std::thread([this] { split(); });
    }
    GroupsAhead(const GroupsAhead&) = delete;
    GroupsAhead& operator=(const GroupsAhead&) = delete;
    // A reading that stops early (a fault of its own) stops the thread too.
    ~GroupsAhead()
    {
        {
            std::lock_guard<std::mutex> hold(mLock);
            mStop = true;
        }
        mFreed.notify_one();
        mThread.join();
    }

    bool next(RawGroup& g)
    {
        while (!mBatch || mAt == mBatch->groups.size())
            if (!take())
                return false;
        g = mBatch->groups[mAt++];
        return true;
    }
    // The groups up to the next group 0 onto out, that group into zero;
    // false at the end.
    bool nextUpToZero(std::vector<RawGroup>& out, RawGroup& zero)
    {
        for (;;) {
            while (!mBatch || mAt == mBatch->groups.size())
                if (!take())
                    return false;
            const auto& gs = mBatch->groups;
            std::size_t k = mAt;
            while (k < gs.size() && gs[k].code != 0)
                ++k;
            out.insert(out.end(), gs.begin() + long(mAt), gs.begin() + long(k));
            mAt = k;
            if (k < gs.size()) {
                zero = gs[mAt++];
                return true;
            }
        }
    }
    int lastLine() const
    {
        if (mEnded)
            return mBatch->lastLine;
        // A text cursor's last line is the value line of its last group.
        return mAt ? mBatch->groups[mAt - 1].line + 1 : 0;
    }
    // Told once the EOF group is taken: it ends the batch it is in, which
    // need not be the last (it may fill its batch).
    int trailingLine() const
    {
        return mBatch && mAt == mBatch->groups.size() ? mBatch->trailing : 0;
    }

private:
    static constexpr std::size_t kGroups = 4096; // a batch
    static constexpr std::size_t kBatches = 128; // in flight, the one being taken from included

    struct Batch {
        std::vector<RawGroup> groups;
        bool last = false;        // no batch after this one
        int lastLine = 0;         // of the cursor at its end (the last batch)
        int trailing = 0;         // likewise
        std::exception_ptr fault; // thrown after the groups
    };

    // The splitting thread.
    void split()
    {
        std::optional<GroupCursor> in;
        for (std::size_t k = 0;; ++k) {
            {
                std::unique_lock<std::mutex> hold(mLock);
                mFreed.wait(hold, [&] { return mStop || k - mReleased < kBatches; });
                if (mStop)
                    return;
            }
            Batch& b = mBatches[k % kBatches];
            b.fault = nullptr;
            try {
                b.groups.clear();
                b.groups.reserve(kGroups);
                // The first read of a file may fail as any other.
                if (!in && mWindows)
                    in.emplace(*mWindows);
                else if (!in)
                    in.emplace(mText, true);
                RawGroup g{};
                b.trailing = 0;
                while (b.groups.size() < kGroups && in->next(g))
                    b.groups.push_back(g);
                b.last = b.groups.size() < kGroups;
                b.trailing = in->trailingLine();
            } catch (...) {
                b.fault = std::current_exception();
                b.last = true;
            }
            b.lastLine = in ? in->lastLine() : 0;
            {
                std::lock_guard<std::mutex> hold(mLock);
                mFilled = k + 1;
            }
            mReady.notify_one();
            if (b.last)
                return;
        }
    }

    // The next batch, the one taken from before given back; false at the end.
    bool take()
    {
        if (mBatch) {
            if (mBatch->fault)
                std::rethrow_exception(mBatch->fault);
            if (mBatch->last) {
                mEnded = true;
                return false;
            }
            {
                std::lock_guard<std::mutex> hold(mLock);
                ++mReleased;
            }
            mFreed.notify_one();
        }
        {
            std::unique_lock<std::mutex> hold(mLock);
            mReady.wait(hold, [&] { return mFilled > mTaken; });
        }
        mBatch = &mBatches[mTaken++ % kBatches];
        mAt = 0;
        return true;
    }

    const std::string_view mText;
    TextWindows* const mWindows;
    std::array<Batch, kBatches> mBatches;
    std::mutex mLock;
    std::condition_variable mReady; // a batch filled
    std::condition_variable mFreed; // a batch given back, or the reading stopped
    std::size_t mFilled = 0;        // batches filled (guarded by mLock)
    std::size_t mReleased = 0;      // batches given back (guarded by mLock)
    bool mStop = false;             // guarded by mLock
    // The taking side's own.
    const Batch* mBatch = nullptr;
    std::size_t mAt = 0;
    std::size_t mTaken = 0;
    bool mEnded = false;
    std::thread mThread; // last: started once all else is made
};

// The groups the builder reads: split ahead on another thread for a large
// text file (of the size whose first pass is read in parts), by a cursor
// on the calling thread otherwise, or when no thread can be had.
//
// Over a file, the windows of the text stay until release() is told what
// the builder no longer holds.
class BuilderGroups {
public:
    explicit BuilderGroups(const Source& s)
    {
        if (s.file)
            mWindows =
                std::make_unique<TextWindows>(*s.file, 0, s.size(), TextWindows::Behind::Held);
        if (gReadThreads && s.size() >= kPartedScan && std::thread::hardware_concurrency() > 1 &&
            (s.file || !isBinaryDxf(s.text))) {
            try {
                mAhead = std::make_unique<GroupsAhead>(s.text, mWindows.get());
                return;
            } catch (const std::system_error&) {
            }
        }
        if (mWindows)
            mHere.emplace(*mWindows);
        else
            mHere.emplace(s.text, true);
    }
    bool next(RawGroup& g) { return mAhead ? mAhead->next(g) : mHere->next(g); }
    // The groups up to the next group 0 onto out, that group into zero;
    // false at the end.
    bool nextUpToZero(std::vector<RawGroup>& out, RawGroup& zero)
    {
        if (mAhead)
            return mAhead->nextUpToZero(out, zero);
        RawGroup g{};
        while (mHere->next(g)) {
            if (g.code == 0) {
                zero = g;
                return true;
            }
            out.push_back(g);
        }
        return false;
    }
    bool ahead() const { return mAhead != nullptr; }
    int lastLine() const { return mAhead ? mAhead->lastLine() : mHere->lastLine(); }
    int trailingLine() { return mAhead ? mAhead->trailingLine() : mHere->trailingLine(); }
    // The builder holds no group read before the one whose value is p: the
    // text before it may go.
    void release(std::string_view p)
    {
        if (mWindows)
            mWindows->release(p.data());
    }

private:
    std::unique_ptr<TextWindows> mWindows; // over a file
    std::unique_ptr<GroupsAhead> mAhead;
    std::optional<GroupCursor> mHere;
};

} // namespace host::dxfread

#endif // HOST_DXF_DXFGROUPSAHEAD_H
