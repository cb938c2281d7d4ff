// Chains of registered implementations: a link joins at the front once;
// joined again, in any order, it leaves the chain as it is, whether it stands
// in front or behind others; the walk along the chain ends at the first
// implementation that is not a link.
#include "platform/core/registered.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class IGreeter {
public:
    virtual ~IGreeter() = default;
    virtual std::string name() const { return "default"; }
};
using Greeters = Registered<IGreeter>;

class ChainedGreeter : public IGreeter {
public:
    explicit ChainedGreeter(std::string n) : mName(std::move(n)) {}
    std::string name() const override { return mName; }
    IGreeter* behind = nullptr;

private:
    std::string mName;
};

// An implementation that stands at the back of a chain and hands nothing on.
class PlainGreeter final : public IGreeter {
public:
    std::string name() const override { return "plain"; }
};

class RegisteredChain : public ::testing::Test {
protected:
    void SetUp() override { saved = Greeters::set(nullptr); }
    void TearDown() override { Greeters::set(saved); }
    // The names from the front along each link's `behind`; a link met again
    // ends the walk with "loop", so a looped chain fails instead of hanging.
    static std::string Chain() {
        std::string out;
        std::vector<const IGreeter*> seen;
        for (const IGreeter* at = Greeters::isRegistered() ? &Greeters::get() : nullptr; at != nullptr;) {
            for (const IGreeter* s : seen)
                if (s == at) return out + " loop";
            seen.push_back(at);
            out += (out.empty() ? "" : " ") + at->name();
            const auto* link = dynamic_cast<const ChainedGreeter*>(at);
            at = link != nullptr ? link->behind : nullptr;
        }
        return out;
    }
    IGreeter* saved = nullptr;
    ChainedGreeter a{"a"}, b{"b"}, c{"c"};
};

TEST_F(RegisteredChain, LinksJoinAtTheFrontOnceAndJoiningAgainInAnyOrderChangesNothing) {
    EXPECT_TRUE(join_chain(a, &ChainedGreeter::behind));
    EXPECT_EQ(a.behind, nullptr) << "the first link stands before the default";
    EXPECT_TRUE(join_chain(b, &ChainedGreeter::behind));
    EXPECT_TRUE(join_chain(c, &ChainedGreeter::behind));
    ASSERT_EQ(Chain(), "c b a");
    const struct Again {
        const char* order;
        std::vector<ChainedGreeter*> links;
    } orders[] = {
        {"the same order", {&a, &b, &c}},
        {"the back link alone", {&a}},
        {"a middle link alone", {&b}},
        {"the front link alone", {&c}},
        {"the reverse order", {&c, &b, &a}},
        {"mixed", {&b, &a, &c, &a}},
    };
    for (const Again& again : orders) {
        SCOPED_TRACE(again.order);
        for (ChainedGreeter* link : again.links) EXPECT_FALSE(join_chain(*link, &ChainedGreeter::behind));
        EXPECT_EQ(Chain(), "c b a");
    }
}

TEST_F(RegisteredChain, TheWalkEndsAtAnImplementationThatIsNotALink) {
    PlainGreeter plain;
    Greeters::set(&plain);
    EXPECT_TRUE(join_chain(a, &ChainedGreeter::behind));
    EXPECT_EQ(a.behind, &plain);
    EXPECT_FALSE(join_chain(a, &ChainedGreeter::behind));
    EXPECT_EQ(Chain(), "a plain");
    EXPECT_TRUE(in_chain(&Greeters::get(), &plain, &ChainedGreeter::behind));
    EXPECT_FALSE(in_chain(&Greeters::get(), &b, &ChainedGreeter::behind));
    EXPECT_FALSE(in_chain(nullptr, &a, &ChainedGreeter::behind));

    // The plain one registered again drops the links; they join anew.
    Greeters::set(&plain);
    EXPECT_TRUE(join_chain(a, &ChainedGreeter::behind));
    EXPECT_EQ(Chain(), "a plain");
}

} // namespace
