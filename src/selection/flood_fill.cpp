/*
 * Finds a 4-connected region row by row, without recursion: each run found casts shadows, which
 * are intervals of neighbouring rows where the region may go on. The walk starts from a one-point
 * shadow, then repeatedly takes the pending shadows of one row, sorts them by left end and scans
 * them, which adds new pending shadows, until none are left. The lists are threaded through one
 * pool by index, so a shadow is on at most one list at a time and its link must be read before it
 * is released.
 */
#include "selection/flood_fill.h"

#include <new>
#include <vector>

namespace Zantiq::Orvella::Selection {

namespace {

constexpr int kNil = -1;

// A horizontal interval of a row still to be searched, with the row of the
// run that cast it.
struct Shadow {
    int next = kNil;
    int left = 0;
    int right = 0;
    int row = 0;
    int parentRow = 0;
    bool valid = false;
};

struct OutOfShadows {};

// One fill's lists: shadows live in one pool and are linked by index; freed
// shadows are recycled through the free list.
class ShadowWalk {
public:
    ShadowWalk(FloodRegion& region, std::size_t limit, const bool& aborted)
        : mRegion(region), mLimit(limit), mAborted(aborted) {}

    bool run(int x, int y);
    // The pool grows only when the free list is empty, so its size is the largest number of
    // shadows held at once, including cancelled ones still waiting in a list.
    std::size_t peak() const { return mPool.size(); }

private:
    int make(int left, int right, int row, int parentRow) {
        int s;
        if (mFree != kNil) {
            s = mFree;
            mFree = mPool[size_t(s)].next;
        } else {
            if (mLimit != 0 && mPool.size() >= mLimit) throw OutOfShadows{};
            mPool.emplace_back();
            s = int(mPool.size()) - 1;
        }
        // Taken only after the pool has grown, because growth can move the shadows and leave an
        // older reference dangling.
        Shadow& sh = mPool[size_t(s)];
        sh = Shadow{kNil, left, right, row, parentRow, true};
        return s;
    }
    void push_pending(int left, int right, int row, int parentRow) {
        const int s = make(left, right, row, parentRow);
        mPool[size_t(s)].next = mPend;
        mPend = s;
    }
    void release(int s) {
        mPool[size_t(s)].next = mFree;
        mFree = s;
    }
    void release_list(int& head) {
        while (head != kNil) {
            const int next = mPool[size_t(head)].next;
            release(head);
            head = next;
        }
    }
    bool make_row();
    void scan_shadow(int seed);
    void cancel_overlaps(int right);
    Shadow& at(int s) { return mPool[size_t(s)]; }

    FloodRegion& mRegion;
    std::size_t mLimit;
    // A reference to the filler's flag, so an abort_flood() made from a callback is seen by run()
    // at its next check.
    const bool& mAborted;
    std::vector<Shadow> mPool;
    int mFree = kNil, mRowHead = kNil, mPend = kNil;
    int mCurrRow = 0;
};

// Gathers the valid shadows of one row, sorted by their left end, from the
// pending list; the others stay pending. False when none is left.
bool ShadowWalk::make_row() {
    int walk = mPend;
    mPend = kNil;
    mRowHead = kNil;
    bool found = false;
    while (walk != kNil) {
        const int s = walk;
        walk = at(s).next;
        Shadow& sh = at(s);
        if (!sh.valid) {
            release(s);
        } else if (!found) {
            // The first valid shadow met decides which row this round works on.
            found = true;
            mCurrRow = sh.row;
            sh.next = kNil;
            mRowHead = s;
        } else if (sh.row == mCurrRow) {
            if (sh.left <= at(mRowHead).left) {
                sh.next = mRowHead;
                mRowHead = s;
            } else {
                int prev = mRowHead;
                while (at(prev).next != kNil && at(at(prev).next).left < sh.left) prev = at(prev).next;
                sh.next = at(prev).next;
                at(prev).next = s;
            }
        } else {
            sh.next = mPend;
            mPend = s;
        }
    }
    return found;
}

// A run of the current row reaches into later shadows of the same row: the
// part of each such shadow's parent interval that the run's own shadows
// search again is dropped, and so is the shadow's part the run covers.
void ShadowWalk::cancel_overlaps(int right) {
    // With c = 10..14 and p = 8..20, the pieces 8..8 and 16..20 replace p; columns 9 and 15 are
    // left out because c's parent run ended there. Here c is dropped, as it does not reach past
    // column 21.
    for (int c = mRowHead; c != kNil && at(c).left <= right; c = at(c).next) {
        if (!at(c).valid) continue;
        int p = mPend;
        while (p != kNil && at(p).row != at(c).parentRow) p = at(p).next;
        if (p == kNil) continue;
        // Copied to locals, since push_pending may move the pool.
        const int pLeft = at(p).left, pRight = at(p).right, pRow = at(p).row;
        const int cLeft = at(c).left, cRight = at(c).right, cRow = at(c).row;
        if (pLeft < cLeft - 1) push_pending(pLeft, cLeft - 2, pRow, cRow);
        if (pRight > cRight + 1) push_pending(cRight + 2, pRight, pRow, cRow);
        if (cRight > pRight + 1)
            at(c).left = pRight + 2;
        else
            at(c).valid = false;
        at(p).valid = false;
    }
}

void ShadowWalk::scan_shadow(int seed) {
    // A copy for the same reason: the pushes below can move the pool.
    const Shadow s = at(seed);
    const int r = mCurrRow;
    int x = s.left;
    while (x <= s.right) {
        if (!mRegion.is_interior(x, r)) {
            ++x;
            continue;
        }
        int left = x;
        // Only a run that touches the shadow's left end can extend further left; a later one
        // starts right after a point that was already refused.
        if (x == s.left)
            while (mRegion.is_interior(left - 1, r)) --left;
        int right = x;
        while (mRegion.is_interior(right + 1, r)) ++right;
        mRegion.span(left, right, r);

        if (r != s.parentRow) {
            // The full run is cast onward, but only its overhang is cast back. A run 2..12 found
            // from shadow 5..9 goes back as 2..3 and 11..12, because the parent run ended at 4 and
            // 10.
            const int dir = r > s.parentRow ? 1 : -1;
            push_pending(left, right, r + dir, r);
            if (left < s.left - 1) push_pending(left, s.left - 2, r - dir, r);
            if (right > s.right + 1) push_pending(s.right + 2, right, r - dir, r);
        } else {
            push_pending(left, right, r + 1, r);
            push_pending(left, right, r - 1, r);
        }
        cancel_overlaps(right);
        x = right + 2;
    }
}

bool ShadowWalk::run(int x, int y) {
    try {
        // Equal row and parent row mark the seed, whose run is cast both up and down.
        push_pending(x, x, y, y);
        while (mPend != kNil) {
            if (!make_row()) break;
            while (mRowHead != kNil) {
                if (mAborted) {
                    release_list(mRowHead);
                    release_list(mPend);
                    return false;
                }
                const int seed = mRowHead;
                // Unlinked before the scan, so that cancel_overlaps sees only the shadows still to
                // come.
                mRowHead = at(seed).next;
                if (at(seed).valid && at(seed).left <= at(seed).right) scan_shadow(seed);
                release(seed);
            }
        }
        return true;
    } catch (const OutOfShadows&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
}

} // namespace

int FloodFiller::flood_fill(int x, int y, FloodRegion& region) {
    mAborted = false;
    ShadowWalk walk(region, mShadowLimit, mAborted);
    const bool complete = walk.run(x, y);
    mPeak = walk.peak();
    // A failed allocation also raises the flag, so flood_aborted() is true after any incomplete
    // fill.
    if (!complete) mAborted = true;
    return complete ? 0 : -1;
}

int flood_fill(int x, int y, FloodRegion& region) {
    FloodFiller filler;
    return filler.flood_fill(x, y, region);
}

} // namespace Zantiq::Orvella::Selection
