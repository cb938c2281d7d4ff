// Palette visibility: the sources of the palette table, toggling by number,
// hide-all and show-all with what they remember, the framework's bracket
// around them, and shut-down while hide-all is in force.
#include "palettes/palette_visibility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databinding/data_source_registry.h"

namespace palette_visibility_test {
namespace {

using Zantiq::Orvella::DataBinding::DataSource;
using Zantiq::Orvella::DataBinding::IDataSource;
using Zantiq::Orvella::Palettes::IPaletteAnimation;
using Zantiq::Orvella::Palettes::PaletteAnimation;
using PV = PaletteVisibility;

constexpr short kAll[] = {0, 122, 126, 127, 128, 129, 130, 150, 151, 152, 153, 154, 155};

// The bracket calls and the source writes between them, in order.
struct Log : IPaletteAnimation, Zantiq::Orvella::DataBinding::IDataListener {
    void begin() override { lines.push_back("begin"); }
    void end() override { lines.push_back("end"); }
    void onSourceChanged(const IDataSource*) override { lines.push_back("write"); }
    std::vector<std::string> lines;
};

class PaletteVisibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        before = PaletteAnimation::set(&log);
        // The table's start: all shown but the last three, nothing remembered.
        for (short n : kAll) *pv.source(n) = n < 153;
        pv.show(PV::kLayers);
    }
    void TearDown() override {
        for (short n : kAll) pv.source(n)->unregisterForChangeNotifications(&log);
        for (short n : kAll) *pv.source(n) = n < 153;
        pv.show(PV::kLayers);
        PaletteAnimation::set(before);
    }
    std::vector<bool> Visible() const {
        std::vector<bool> v;
        for (short n : kAll) v.push_back(pv.isVisible(n));
        return v;
    }
    PV& pv = *PV::instance();
    Log log;
    IPaletteAnimation* before = nullptr;
};

// Every source of the table is registered under its name; only the colour
// panel's is not persistent; an unknown number has none.
TEST_F(PaletteVisibilityTest, TheTableSourcesAreRegisteredByName) {
    auto* registry = Zantiq::Orvella::DataBinding::DataSourceRegistry::instance();
    const std::pair<short, const char*> names[] = {{126, "media-controls-visible"}, {122, "color-visible"},
                                                   {129, "layers-palette-visible"}, {153, "autopainting-palette-visible"}};
    for (const auto& [n, name] : names) {
        EXPECT_EQ(registry->find(name, false), static_cast<IDataSource*>(pv.source(n))) << name;
        EXPECT_EQ(pv.source(n)->isPersistent(), n != 122) << name;
    }
    EXPECT_EQ(pv.source(99), nullptr);
    EXPECT_FALSE(pv.isVisible(99));
    pv.toggle(99);
    EXPECT_EQ(pv.source(99), nullptr);
    pv.toggle(PV::kSketchPad);
    EXPECT_FALSE(pv.isVisible(PV::kSketchPad));
}

// Hide-all twice then show-all brings back the first state; the writes sit
// inside one bracket per call, and the second hide-all does nothing.
TEST_F(PaletteVisibilityTest, HideAllThenShowAllRestoresWhatWasOpen) {
    pv.hide(PV::kPaper);
    const std::vector<bool> start = Visible();
    pv.source(PV::kPaper)->registerForChangeNotifications(&log, false);
    pv.hideAll();
    EXPECT_FALSE(pv.anyVisible());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"begin", "end"})); // paper was hidden already
    log.lines.clear();
    pv.source(PV::kLayers)->registerForChangeNotifications(&log, false);
    pv.hideAll();
    EXPECT_TRUE(log.lines.empty());
    pv.showAll();
    EXPECT_EQ(Visible(), start);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"begin", "write", "end"}));
}

// Showing one palette forgets what hide-all remembered: show-all then does
// nothing. Hiding one keeps it: show-all restores the sketch pad.
TEST_F(PaletteVisibilityTest, ShowingOnePaletteEndsHideAllButHidingOneDoesNot) {
    pv.hideAll();
    pv.show(PV::kLayers);
    EXPECT_FALSE(pv.allHidden());
    pv.showAll();
    EXPECT_TRUE(pv.isVisible(PV::kLayers));
    EXPECT_FALSE(pv.isVisible(PV::kToolbox));

    for (short n : kAll) *pv.source(n) = false;
    pv.show(PV::kSketchPad);
    pv.hideAll();
    pv.hide(PV::kSketchPad);
    EXPECT_TRUE(pv.allHidden());
    pv.showAll();
    EXPECT_TRUE(pv.isVisible(PV::kSketchPad));
    EXPECT_FALSE(pv.isVisible(PV::kLayers));
}

// With every palette hidden and nothing remembered, show-all opens all
// thirteen, those that start hidden too.
TEST_F(PaletteVisibilityTest, ShowAllWithNothingOpenOpensEveryPalette) {
    for (short n : kAll) *pv.source(n) = false;
    pv.showAll();
    EXPECT_EQ(Visible(), std::vector<bool>(std::size(kAll), true));
}

// Shut-down during hide-all: each remembered source holds its value from
// before, its listeners detached and not told.
TEST_F(PaletteVisibilityTest, FinalizeDuringHideAllPutsBackTheOpenStateSilently) {
    pv.source(PV::kToolbox)->registerForChangeNotifications(&log, false);
    pv.hideAll();
    log.lines.clear();
    pv.finalize();
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(pv.isVisible(PV::kToolbox));
    EXPECT_FALSE(pv.isVisible(PV::kAutoPainting));
    EXPECT_FALSE(pv.allHidden());
    *pv.source(PV::kToolbox) = false;
    EXPECT_TRUE(log.lines.empty());
}

// A second source for a number replaces the first, which stays registered
// under its own name.
TEST_F(PaletteVisibilityTest, AddingANumberAgainReplacesItsSource) {
    DataSource<bool>* first = pv.source(PV::kRestoration);
    pv.addPalette(PV::kRestoration, "restoration-palette-visible-2", true, false);
    auto* registry = Zantiq::Orvella::DataBinding::DataSourceRegistry::instance();
    EXPECT_NE(pv.source(PV::kRestoration), first);
    EXPECT_TRUE(pv.isVisible(PV::kRestoration));
    EXPECT_EQ(registry->find("restoration-palette-visible", false), static_cast<IDataSource*>(first));
}

} // namespace
} // namespace palette_visibility_test
