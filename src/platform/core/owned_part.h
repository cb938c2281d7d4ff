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
        if (!mMade) mMade = std::make_unique<Part>();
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
        mMade = std::make_unique<Part>(std::forward<Arguments>(arguments)...);
        return *mMade;
    }

private:
    std::unique_ptr<Part> mMade;
    Part* mLent = nullptr;
    std::vector<std::unique_ptr<Part>> mReplaced;
};
