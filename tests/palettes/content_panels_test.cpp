// The content panel set: a panel's forwarder wraps whatever was registered
// before it, stays in place when connected again and keeps the forwarders it
// replaced alive; the pattern, weave and gradient panels are the set's own,
// made on first use and gone after their discard.
#include "palettes/content_panels.h"
#include "palettes/gradients_palette.h"
#include "palettes/pattern_palette.h"
#include "palettes/weaves_palette.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace content_panels_test {
namespace {

using Zantiq::Orvella::Palettes::GradientsPalette;
using Zantiq::Orvella::Palettes::PatternPalette;
using Zantiq::Orvella::Palettes::WeavesPalette;
using Zantiq::Orvella::Palettes::ContentPanelsOfProgram;
using Zantiq::Orvella::Palettes::PanelForwarder;
using orvella_test::ScopedSlot;

// A stand-in for a content-area interface: each implementation says who it
// is and hands on to the one it wraps.
class IGreeting {
public:
    virtual ~IGreeting() = default;
    virtual void greet(std::vector<std::string>& heard) { heard.push_back("default"); }
};

class Forwarding final : public IGreeting {
public:
    explicit Forwarding(IGreeting* earlier) : mEarlier(earlier) {}
    void greet(std::vector<std::string>& heard) override {
        heard.push_back("panel");
        if (mEarlier) mEarlier->greet(heard);
    }

private:
    IGreeting* mEarlier;
};

// Registered after a panel's forwarder, and handing on to it.
class Later final : public IGreeting {
public:
    explicit Later(IGreeting* earlier) : mEarlier(earlier) {}
    void greet(std::vector<std::string>& heard) override {
        heard.push_back("later");
        mEarlier->greet(heard);
    }

private:
    IGreeting* mEarlier;
};

std::vector<std::string> Greeting() {
    std::vector<std::string> heard;
    Registered<IGreeting>::get().greet(heard);
    return heard;
}

TEST(PanelForwarder, WrapsWhatWasRegisteredAndKeepsWhatItReplaced) {
    ScopedSlot<Registered<IGreeting>> slot{nullptr};
    PanelForwarder<IGreeting> forwarder;
    forwarder.connect<Forwarding>();
    ASSERT_TRUE(Registered<IGreeting>::isRegistered());
    IGreeting* first = &Registered<IGreeting>::get();
    EXPECT_EQ(Greeting(), (std::vector<std::string>{"panel"}));

    // Connected again while its forwarder is the registered one: it stays.
    forwarder.connect<Forwarding>();
    EXPECT_EQ(&Registered<IGreeting>::get(), first);

    // Someone registered after it and hands on to it: a new forwarder wraps
    // that one, and the replaced forwarder still answers behind it.
    Later later(first);
    Registered<IGreeting>::set(&later);
    forwarder.connect<Forwarding>();
    EXPECT_NE(&Registered<IGreeting>::get(), first);
    EXPECT_EQ(Greeting(), (std::vector<std::string>{"panel", "later", "panel"}));
}

TEST(ContentPanelSet, OwnsThePatternWeaveAndGradientPanels) {
    PatternPalette::Finalize();
    WeavesPalette::Discard();
    GradientsPalette::Discard();
    auto& panels = ContentPanelsOfProgram();
    EXPECT_EQ(panels.pattern, nullptr);
    EXPECT_EQ(panels.weaves, nullptr);
    EXPECT_EQ(panels.gradients, nullptr);

    PatternPalette* pattern = PatternPalette::Instance();
    WeavesPalette* weaves = WeavesPalette::instance();
    GradientsPalette* gradients = GradientsPalette::instance();
    EXPECT_EQ(panels.pattern.get(), pattern);
    EXPECT_EQ(panels.weaves.get(), weaves);
    EXPECT_EQ(panels.gradients.get(), gradients);
    // Each call after the first finds the same panel.
    EXPECT_EQ(PatternPalette::Instance(), pattern);
    EXPECT_EQ(WeavesPalette::instance(), weaves);
    EXPECT_EQ(GradientsPalette::instance(), gradients);

    PatternPalette::Finalize();
    WeavesPalette::Discard();
    GradientsPalette::Discard();
    EXPECT_EQ(panels.pattern, nullptr);
    EXPECT_EQ(panels.weaves, nullptr);
    EXPECT_EQ(panels.gradients, nullptr);
}

} // namespace
} // namespace content_panels_test
