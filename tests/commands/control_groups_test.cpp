// The control-group enablers (each switches the categories its family's
// names give, in order) and the rectangle readouts (only while a tool that
// edits such a rectangle is current).
#include "commands/control_groups.h"

#include "commands/item_names.h"
#include "commands/update_dispatch.h"
#include "platform/core/registered.h"
#include "support/test_support.h"
#include "tools/tool_selector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Zantiq::Orvella::Commands::DispatchCache;
using Zantiq::Orvella::Commands::IControlGroupNeighbours;
namespace Tools = Zantiq::Orvella::Tools;

namespace {

// Checks the control-group enablers through the enable values they leave in the shared
// DispatchCache, and the rectangle readouts through the calls that reach a recording neighbour.
// The fixture registers that neighbour before each test and removes it afterwards. Recorded calls
// are turned into text, so one vector comparison checks the arguments, the number of calls and
// their order. The current tool is also global, so teardown sets it back to the brush.
class GroupNeighbours : public IControlGroupNeighbours {
public:
    short clone_max() override { return cloneMax; }
    void SetClonesourceColorMode(bool on) override { calls.push_back(on ? "clone colour on" : "clone colour off"); }
    void InfoPal_SetSelRect(const Rect& r) override { calls.push_back("info " + text(r)); }
    void SetNavigatorRect(const Rect& r) override { calls.push_back("navigator " + text(r)); }
    static std::string text(const Rect& r) {
        // Fields are written as top, left, bottom, right; the expected strings in the readout test
        // depend on this order.
        return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) +
               "," + std::to_string(r.right);
    }
    // Starts at 0, below the four points the tiling test needs, so a test that wants tiling
    // enabled must raise it.
    short cloneMax = 0;
    std::vector<std::string> calls;
};

class ControlGroups : public ::testing::Test {
protected:
    void SetUp() override { Registered<IControlGroupNeighbours>::set(&neighbours); }
    void TearDown() override {
        // The registered pointer refers to a member of this fixture, so it is removed before that
        // member is destroyed.
        Registered<IControlGroupNeighbours>::set(nullptr);
        Tools::set_tool(Tools::kBrushToolNumber);
    }
    static bool enabled(const char* name) {
        const int category = NameToCategory(name);
        EXPECT_GE(category, 0) << name;
        // A category counts as enabled only if the cache holds a value for it and that value is
        // true; one that was never set reads as disabled.
        return DispatchCache::instance()->hasEnableValue(short(category)) &&
               DispatchCache::instance()->getEnableValue(short(category));
    }
    GroupNeighbours neighbours;
};

TEST_F(ControlGroups, EachEnablerSwitchesItsFamily) {
    // Each case pairs an enabler with the category names it must switch. The clone row leaves out
    // "4-Point Tiling", because that name also depends on clone_max(), which is 0 here.
    const struct {
        const char* family;
        std::function<void(bool)> enabler;
        std::vector<const char*> names;
    } cases[] = {
        {"rake", [](bool on) { enable_disable_rake_controls(on, false); },
         {"Rake Brush Scale", "Rake Contact Angle", "Rake Spread Bristles",
          "Rake Soften Bristle Edge", "Rake Turn Amount"}},
        {"wet", [](bool on) { enable_disable_wet_controls(on, false); },
         {"Brush Wetness", "Brush Pickup", "Brush Dry Rate", "Brush Evaporation Threshold",
          "Brush Diffusion Amount", "Brush Capillary Factor", "Brush Grain Soak In",
          "Wind Direction Indicator", "Brush Diffuse Direction Amount", "Diffuse Accurate",
          "Delayed Diffuse"}},
        {"bristle", [](bool on) { enable_disable_bristle_controls(on, false); },
         {"Bristle Clumpiness", "Bristle Hair Scale", "Bristle Scale Size", "Bristle Thickness"}},
        {"floater", [](bool on) { enable_disable_floater_controls(on, false); },
         {"Auto Select Layer", "Active Floater", "Floater Composite Depth",
          "Floater Composite Method", "Floater Mask View Mode", "Floater Show Marquee",
          "Floater Opacity", "Floater Group", "Preserve Transparency", "Pick Up Underlying Color"}},
        {"clone", [](bool on) { enable_disable_clone_controls(on, false); },
         {"Clone Location Text", "Clone Location Randomness", "Clone How Often Randomness",
          "Clone Source Random", "Clone Type", "Obey Source Selection", "Copy Source Selection"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        // Switching on first gives the later check its meaning: the names are known to be enabled,
        // so reading them as disabled shows that the second call changed them.
        c.enabler(true);
        for (const char* name : c.names) EXPECT_TRUE(enabled(name)) << name;
        c.enabler(false);
        for (const char* name : c.names) EXPECT_FALSE(enabled(name)) << name;
    }
}

TEST_F(ControlGroups, FourPointTilingNeedsFourSourcePoints) {
    // Three points is just under the limit: the tiling stays disabled although the rest of the
    // family, checked by "Clone Type", is switched on.
    neighbours.cloneMax = 3;
    enable_disable_clone_controls(true, false);
    EXPECT_FALSE(enabled("4-Point Tiling"));
    EXPECT_TRUE(enabled("Clone Type"));
    neighbours.cloneMax = 4;
    enable_disable_clone_controls(true, false);
    EXPECT_TRUE(enabled("4-Point Tiling"));
    // cloneMax is still 4, so it is the false argument alone that disables the tiling here.
    enable_disable_clone_controls(false, false);
    EXPECT_FALSE(enabled("4-Point Tiling"));
    // One colour-mode call per enabler call, following the on argument and not the point count:
    // the first is "on" even with three points.
    EXPECT_EQ(neighbours.calls,
              (std::vector<std::string>{"clone colour on", "clone colour on", "clone colour off"}));
}

TEST_F(ControlGroups, ReadoutsOnlyForTheirTools) {
    // Four different values, so a swapped edge would show up in the recorded text.
    const Rect rect{10, 20, 110, 220};
    // The same tool can suit one readout and not another: tool 2 shows the floater rectangle but
    // not the selection's, while tool 10 shows both the selection's and the path's.
    const struct {
        short tool; // -1: none current
        std::function<void()> readout;
        bool shown;
    } cases[] = {
        {2, [&] { update_floater_rect_info(rect, false); }, true},
        {13, [&] { update_floater_rect_info(rect, false); }, true},
        {4, [&] { update_floater_rect_info(rect, false); }, false},
        {2, [&] { update_selection_rect_info(rect, false); }, false},
        {9, [&] { update_selection_rect_info(rect, false); }, true},
        {10, [&] { update_selection_rect_info(rect, false); }, true},
        {10, [&] { update_path_rect_info(rect, false); }, true},
        {5, [&] { update_path_rect_info(rect, false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        // The neighbour lives through the whole loop, so calls from the previous case must be
        // dropped before this one is judged.
        neighbours.calls.clear();
        // The tool has to be current before the readout runs, since the readout's effect depends
        // on it.
        Tools::set_tool(c.tool);
        c.readout();
        // A shown rectangle goes to the info palette first and then to the navigator; otherwise
        // neither may be called.
        if (c.shown)
            EXPECT_EQ(neighbours.calls,
                      (std::vector<std::string>{"info 10,20,110,220", "navigator 10,20,110,220"}));
        else
            EXPECT_TRUE(neighbours.calls.empty());
    }
}

} // namespace
