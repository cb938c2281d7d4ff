// Tests of a part of an owner of program state: made on first use and kept,
// lent by a test in its place, and made anew by a start-up while callers
// still hold the one before.
#include "platform/core/owned_part.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Named {
    Named() = default;
    explicit Named(std::string n) : name(std::move(n)) {}
    std::string name = "plain";
};

TEST(OwnedPart, MadeOnFirstUseAndKeptLentInItsPlaceAndBackWhenTheLoanEnds) {
    OwnedPart<Named> part;
    EXPECT_EQ(part.lent(), nullptr);
    Named& made = part.get();
    EXPECT_EQ(&part.get(), &made) << "made once and kept";
    made.name = "changed";

    Named mine{"mine"};
    EXPECT_EQ(part.lend(&mine), nullptr);
    EXPECT_EQ(&part.get(), &mine);
    Named other{"other"};
    EXPECT_EQ(part.lend(&other), &mine) << "a loan answers what was lent before";
    EXPECT_EQ(part.lend(&mine), &other);
    EXPECT_EQ(part.lend(nullptr), &mine);
    EXPECT_EQ(&part.get(), &made);
    EXPECT_EQ(part.get().name, "changed") << "the owned part kept its state through the loans";
}

TEST(OwnedPart, MadeAnewTheOneBeforeStaysAliveAndALoanStillWins) {
    OwnedPart<Named> part;
    Named& before = part.get();
    Named& started = part.makeAnew("started");
    EXPECT_NE(&started, &before);
    EXPECT_EQ(&part.get(), &started);
    EXPECT_EQ(before.name, "plain") << "a caller holding the part made before may still read it";

    Named mine{"mine"};
    (void)part.lend(&mine);
    Named& again = part.makeAnew("again");
    EXPECT_EQ(&part.get(), &mine) << "making anew leaves the loan in place";
    (void)part.lend(nullptr);
    EXPECT_EQ(&part.get(), &again);
    EXPECT_EQ(started.name, "started");
}

// Each part made, the one in use and those made before it, goes with its
// owner, whatever the owner's file knows of the part's type.
struct CountedPart {
    explicit CountedPart(int* alive) : alive(alive) { ++*alive; }
    CountedPart(const CountedPart&) = delete;
    ~CountedPart() { --*alive; }
    int* alive;
};

TEST(OwnedPart, EveryPartMadeGoesWithItsOwner) {
    int alive = 0;
    {
        OwnedPart<CountedPart> part;
        (void)part.makeAnew(&alive);
        (void)part.makeAnew(&alive);
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 0);
}

} // namespace
