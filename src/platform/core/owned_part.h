// One part of an object that owns state for the program (its content library,
// its layers panel): made on first use and kept, or lent by a test while it
// runs.
#pragma once

#include <memory>
#include <utility>
#include <vector>

template <class Part>
class OwnedPart {
public:
    Part& get() {
        if (mLent) return *mLent;
        if (!mMade) mMade = Made(new Part());
        return *mMade;
    }
    // Lends a part in place of the owned one (null: the owned one again);
    // returns what was lent before.
    Part* lend(Part* part) {
        Part* before = mLent;
        mLent = part;
        return before;
    }
    Part* lent() const { return mLent; }
    // Makes the owned part anew from these arguments (a start-up's own). The
    // one made before stays alive until the owner goes: callers may still
    // hold it.
    template <class... Arguments>
    Part& makeAnew(Arguments&&... arguments) {
        if (mMade) mReplaced.push_back(std::move(mMade));
        mMade = Made(new Part(std::forward<Arguments>(arguments)...));
        return *mMade;
    }

private:
    // The part is deleted through the function its making chose, so that an
    // owner may hold the part of a type its own file declares only (the
    // part is complete where it is made, not where the owner goes).
    struct Deleter {
        void (*remove)(Part*) = nullptr;
        void operator()(Part* part) const { remove(part); }
    };
    using Owned = std::unique_ptr<Part, Deleter>;
    static Owned Made(Part* part) {
        return Owned(part, Deleter{[](Part* p) { delete p; }});
    }

    Owned mMade;
    Part* mLent = nullptr;
    std::vector<Owned> mReplaced;
};
