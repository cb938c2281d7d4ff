// Control procedures by name: which procedure names a control's name leads
// to, and that a lookup answers the registered procedure of that name and
// type (or the procedures bound to a slider's command number), or null.
#include "commands/control_procs.h"

#include "brushdef/brush_settings_table.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

using Zantiq::Orvella::Commands::ChangeProc;
using Zantiq::Orvella::Commands::ControlProcedures;
using Zantiq::Orvella::Commands::GroupDoubleClickProc;
using Zantiq::Orvella::Commands::IndicatorProc;
using Zantiq::Orvella::Commands::ScrollMetricsProc;
using Zantiq::Orvella::Commands::StuffingProc;
using Zantiq::Orvella::Commands::slider_procedure_names;

namespace {

// A length-prefixed copy of a name.
std::vector<unsigned char> pascal(const std::string& name) {
    std::vector<unsigned char> out{static_cast<unsigned char>(name.size())};
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

void changeA() {}
void changeB() {}
int32_t gVariable = 0;
int32_t* stuffer(slider_object*) { return &gVariable; }
void indicator(masked_24_bit_object*) {}
void metrics(scroll_bar_object*, unsigned long*, unsigned long*, unsigned long*, unsigned long*) {}
void groupClick(short) {}

class ControlProcs : public ::testing::Test {
protected:
    void TearDown() override {
        for (const std::string& name : added) ControlProcedures::instance().remove(name);
        for (int command : bound) ControlProcedures::instance().unbind_slider(command);
    }
    void bind(int command, ChangeProc change, StuffingProc stuffing) {
        ControlProcedures::instance().bind_slider(command, change, stuffing);
        bound.push_back(command);
    }
    std::vector<int> bound;
    template <class Proc> void add(const std::string& name, Proc proc) {
        ControlProcedures::instance().add(name, proc);
        added.push_back(name);
    }
    std::vector<std::string> added;
};

TEST_F(ControlProcs, SliderProcedureNames) {
    const struct {
        int command;
        const char* change;
        const char* stuffing;
    } cases[] = {
        {397, "opacity_floating_changeproc", nullptr},        // Set Floater Opacity
        {297, "blue_changeproc", "b_stuffer"},                // Set Blue
        {414, "MixerBrushSize_changeproc", "MixerBrushSize_stuffer"},
        {733, "UnderpaintingUI::SmartBlur_changeproc", "UnderpaintingUI::SmartBlur_stuffer"},
        {799, "layout_grid_horz_size_changeproc", "layout_grid_horz_size_stuffingproc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const char* change = nullptr;
        const char* stuffing = "unset";
        ASSERT_TRUE(slider_procedure_names(c.command, &change, &stuffing));
        EXPECT_STREQ(change, c.change);
        if (c.stuffing)
            EXPECT_STREQ(stuffing, c.stuffing);
        else
            EXPECT_EQ(stuffing, nullptr);
    }
    // The brush settings' sliders have no names: their procedures are bound.
    for (int command : {327, 818, 391}) {
        const char* change = "unset";
        EXPECT_FALSE(slider_procedure_names(command, &change, nullptr)) << command;
        EXPECT_EQ(change, nullptr);
    }
    int rows = 0;
    for (int n = -1; n <= 841; ++n) rows += slider_procedure_names(n, nullptr, nullptr) ? 1 : 0;
    EXPECT_EQ(rows, 50);
    EXPECT_FALSE(slider_procedure_names(486 + 1000, nullptr, nullptr));
}

// tests/data/commands/slider_procedures.tsv (number, change, stuffing; an
// empty stuffing for none) holds every slider of the command layer's rows and
// the brush settings table: the command layer's have exactly those names and
// no other number has any; the others are exactly the brush settings' sliders.
TEST_F(ControlProcs, SliderRowsAreTheRecordedTable) {
    std::map<int, std::pair<std::string, std::string>> expected;
    std::ifstream in(orvella_test::test_data_path("commands/slider_procedures.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find('\t'), second = line.find('\t', first + 1);
        ASSERT_NE(second, std::string::npos) << line;
        expected[std::stoi(line.substr(0, first))] = {line.substr(first + 1, second - first - 1),
                                                      line.substr(second + 1)};
    }
    ASSERT_EQ(expected.size(), 145u);
    std::set<int> brushSliders;
    for (const BrushDef::BrushSetting& s : BrushDef::brush_settings())
        if (s.control.kind == BrushDef::BrushControlKind::kSlider) brushSliders.insert(s.control.command);
    std::set<int> recordedBrushSliders;
    for (auto at = expected.begin(); at != expected.end();) {
        if (!brushSliders.count(at->first)) {
            ++at;
            continue;
        }
        recordedBrushSliders.insert(at->first);
        at = expected.erase(at);
    }
    EXPECT_EQ(recordedBrushSliders, brushSliders);
    std::map<int, std::pair<std::string, std::string>> built;
    for (int n = -1; n <= 1000; ++n) {
        const char* change = nullptr;
        const char* stuffing = nullptr;
        if (slider_procedure_names(n, &change, &stuffing)) built[n] = {change, stuffing ? stuffing : ""};
    }
    EXPECT_EQ(built, expected);
}

TEST_F(ControlProcs, SlidersFindTheirRegisteredProcedures) {
    // Not registered yet: the owner is not there.
    EXPECT_EQ(sldr_changeproc_dispatcher(pascal("Set Brush Opacity").data()), nullptr);
    EXPECT_EQ(sldr_stuffingproc_dispatcher(pascal("Set Brush Opacity").data()), nullptr);
    // A brush setting's slider is bound by its command number; a command
    // layer's is registered under its names.
    bind(327, &changeA, &stuffer);
    add("opacity_floating_changeproc", &changeB);
    const struct {
        const char* name;
        ChangeProc change;
        StuffingProc stuffing;
    } cases[] = {
        {"Set Brush Opacity", &changeA, &stuffer},
        {"Set Floater Opacity", &changeB, nullptr},
        {"set brush opacity", nullptr, nullptr},
        {"Brush Opacity", nullptr, nullptr}, // a category name, no command name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sldr_changeproc_dispatcher(pascal(c.name).data()), c.change);
        EXPECT_EQ(sldr_stuffingproc_dispatcher(pascal(c.name).data()), c.stuffing);
    }
    EXPECT_EQ(sldr_changeproc_dispatcher(nullptr), nullptr);
    // A procedure registered under the name with another type is not answered.
    add("b_stuffer", &changeA);
    EXPECT_EQ(sldr_stuffingproc_dispatcher(pascal("Set Blue").data()), nullptr);
    // Unbound, the brush slider answers nothing again.
    ControlProcedures::instance().unbind_slider(327);
    EXPECT_EQ(sldr_changeproc_dispatcher(pascal("Set Brush Opacity").data()), nullptr);
    EXPECT_EQ(sldr_stuffingproc_dispatcher(pascal("Set Brush Opacity").data()), nullptr);
}

TEST_F(ControlProcs, OtherControls) {
    add("color_ring_ind_proc", &indicator);
    add("bkg_color_dblclick", &changeA);
    add("mask_scroll_metrics", &metrics);
    add("tool_double_click", &groupClick);
    EXPECT_EQ(indicator_proc_dispatcher(pascal("Color Hue Ring").data()), &indicator);
    EXPECT_EQ(indicator_proc_dispatcher(pascal("Color Triangle").data()), nullptr); // not registered
    EXPECT_EQ(indicator_proc_dispatcher(pascal("Brush Size").data()), nullptr);
    EXPECT_TRUE(m24_handles_optionkey_dispatcher(pascal("Mixer Palette Click").data()));
    EXPECT_FALSE(m24_handles_optionkey_dispatcher(pascal("Mixer Palette Update").data()));
    EXPECT_FALSE(m24_handles_optionkey_dispatcher(nullptr));
    EXPECT_EQ(rect_prog_dblclick_proc_dispatcher(pascal("Set Background Color").data()),
              &changeA);
    EXPECT_EQ(rect_prog_dblclick_proc_dispatcher(pascal("Background Color").data()), nullptr);
    EXPECT_EQ(sb_metrics_proc_dispatcher(pascal("Mask List").data()), &metrics);
    EXPECT_EQ(sb_metrics_proc_dispatcher(pascal("Floater List").data()), nullptr);
    EXPECT_EQ(rb_dblclick_proc_dispatcher(pascal("Tool").data()), &groupClick);
    EXPECT_EQ(rb_dblclick_proc_dispatcher(pascal("Tools").data()), nullptr);
    EXPECT_EQ(rb_dblclick_proc_dispatcher(pascal("Mixer Tool").data()), nullptr);
}

} // namespace
