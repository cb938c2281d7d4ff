// The size, opacity and grain controls while a tool's brush stands in for the
// main one: they change the tool's brush, and while it is swapped into the
// chosen brush, only through the chosen brush's door.
#include "brushpanels/brush_control_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "../brushparams/brushparams_fixture.h"
#include "../commands/quiet_palette_object.h"
#include "brush/engine/active_brush.h"
#include "brush/engine/chosen_brush.h"
#include "brushdef/brush_definition.h"
#include "brushparams/substitution_values.h"
#include "commands/control_procs.h"
#include "commands/palette_dispatch.h"
#include "support/current_brush.h"
#include "tools/brush_substitution.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace substitution_door_test {
namespace {

using Zantiq::Orvella::BrushParams::substitution_values;
using Zantiq::Orvella::Tools::BrushSubstitution;

// The fields the controls change.
struct Fields {
    float radius, opacity, grain;
    bool operator==(const Fields&) const = default;
};
Fields fields(const BrushDef::BrushDefinition& b) {
    return {b.radius, b.opacity, b.grain};
}

// The chosen brush's hand: counts the changes through its door, and the
// changes made to the brush outside it (seen at the next change, or asked).
struct WatchingHand : Brush::IChosenBrush {
    void change(const std::function<void(Brush::ActiveBrush&)>& edit, bool bind) override {
        note_outside();
        ++changes;
        binds += bind ? 1 : 0;
        IChosenBrush::change(edit, bind);
        left = fields(definition());
    }
    void note_outside() {
        if (!(fields(definition()) == left)) ++outside;
        left = fields(definition());
    }
    Fields left{};
    int changes = 0, binds = 0, outside = 0;
};

// A slider reporting its value to the command it is bound to.
class Slider : public orvella_test::QuietPaletteObject<> {
public:
    bool HasFixed() override { return true; }
    int GetFixed() override { return fixed; }
    int fixed = 0;
};

std::vector<unsigned char> pascal(const char* name) {
    std::vector<unsigned char> p{uint8_t(std::strlen(name))};
    p.insert(p.end(), name, name + std::strlen(name));
    return p;
}

// A control step and the value it leaves in the substitution brush's field.
struct Step {
    const char* what;
    std::function<void()> run;
    float BrushDef::BrushDefinition::*field;
    float expected;
};

const std::vector<Step>& steps() {
    static const std::vector<Step> all = {
        {"the opacity command",
         [] {
             Slider slider;
             slider.fixed = 32768;
             function_dispatcher("Set Brush Opacity", &slider, 0, 0);
         },
         &BrushDef::BrushDefinition::opacity, 0.5f},
        {"the opacity slider's live step",
         [] {
             *substitution_values().subst_opacity.stuff() = 13107;
             sldr_changeproc_dispatcher(pascal("Set Brush Opacity").data())();
         },
         &BrushDef::BrushDefinition::opacity, 13107 / 65536.0f},
        {"the substitution's opacity value", [] { substitution_values().subst_opacity.set(49152); },
         &BrushDef::BrushDefinition::opacity, 0.75f},
        {"the substitution's grain value", [] { substitution_values().subst_grain.set(16384); },
         &BrushDef::BrushDefinition::grain, 0.25f},
        {"the grain slider's live step",
         [] {
             *substitution_values().subst_grain.stuff() = 45875;
             sldr_changeproc_dispatcher(pascal("Set Brush Grain").data())();
         },
         &BrushDef::BrushDefinition::grain, 45875 / 65536.0f},
        {"the size", [] { set_max_radius_log(int32_t(std::log(20.0) * 65536)); },
         &BrushDef::BrushDefinition::radius, 20.0f},
    };
    return all;
}

class SubstitutionDoor : public brushparams_test::BrushParamsTest {
protected:
    void SetUp() override {
        BrushParamsTest::SetUp();
        attach_brush_control_commands();
        tool = active_brush().bdef;
        tool.radius = 9.0f;
        tool.opacity = 0.9f;
        tool.grain = 0.1f;
        BrushSubstitution::instance()->setSubstitution(&tool);
        // The substitution's values (kept for the process) loaded from it.
        update_brush_globals();
        main = fields(active_brush().bdef);
        before = Brush::ChosenBrush::set(&hand);
        hand.left = fields(active_brush().bdef);
    }
    void TearDown() override {
        Brush::ChosenBrush::set(before);
        BrushSubstitution::finalize();
        BrushParamsTest::TearDown();
    }
    BrushDef::BrushDefinition tool;
    Fields main{};
    WatchingHand hand;
    Brush::IChosenBrush* before = nullptr;
};

TEST_F(SubstitutionDoor, TheControlsChangeTheSwappedInToolBrushThroughTheDoor) {
    BrushSubstitution& s = *BrushSubstitution::instance();
    s.switchToSubstitution();
    ASSERT_TRUE(s.active());
    hand.note_outside();
    hand.outside = 0;
    for (const Step& step : steps()) {
        SCOPED_TRACE(step.what);
        hand.changes = 0;
        step.run();
        hand.note_outside();
        EXPECT_GT(hand.changes, 0);
        EXPECT_EQ(hand.outside, 0) << "the swapped-in brush changed outside the door";
        EXPECT_EQ(hand.binds, 0);
        EXPECT_NEAR(active_brush().bdef.*step.field, step.expected, 0.01f);
        hand.outside = 0;
    }
    // The tool's brush keeps the changes once the main brush is back.
    s.switchToMain();
    EXPECT_FLOAT_EQ(tool.opacity, 0.75f);
    EXPECT_FLOAT_EQ(tool.grain, 45875 / 65536.0f);
    EXPECT_NEAR(tool.radius, 20.0f, 0.01f);
    EXPECT_EQ(fields(active_brush().bdef), main);
}

TEST_F(SubstitutionDoor, TheControlsChangeTheToolsOwnBrushWhileTheMainOneIsIn) {
    for (const Step& step : steps()) {
        SCOPED_TRACE(step.what);
        step.run();
        hand.note_outside();
        EXPECT_EQ(hand.outside, 0) << "the main brush changed outside the door";
        EXPECT_NEAR(tool.*step.field, step.expected, 0.01f);
        EXPECT_EQ(fields(active_brush().bdef), main);
    }
}

} // namespace
} // namespace substitution_door_test
