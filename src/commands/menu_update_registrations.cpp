// The commands that take part in menu updates: for each command number, the
// categories its items are filed under (E enable, D disable, T text, C check
// records; one record per letter, filed under each of its categories), the
// shared registration rule it follows, and its primary category. A command
// takes its number by its item name (item_name_rows.h); the few without one
// are written by number.
#include "commands/command_table.h"
#include "commands/item_name_rows.h"
#include "commands/menu_update_manager.h"

#include <utility>

namespace Zantiq::Orvella::Commands {

namespace {

// The written rows in four runs, kept in their order: the first row that
// names a command is the one it follows.

// The rows from "2nd Last Effect" to "Build Brush".
std::vector<CommandRegistration> registrations_2nd_last_effect_to_build_brush() {
    using ItemNames::command_number;
    // clang-format off
    return {
        {{command_number("2nd Last Effect")}, Rule::None, {{'T', {112}}}, 112},
        {{command_number("Add Current Color To Color Set"),
          command_number("Decrement Color Set Cols By One"),
          command_number("Decrement Color Set Rows By One"),
          command_number("Decrement Color Square Height By One"),
          command_number("Decrement Color Square Width By One"),
          command_number("Delete Color From Color Set"),
          command_number("Double Color Set Cols"),
          command_number("Double Color Set Rows"),
          command_number("Double Color Square Height"),
          command_number("Double Color Square Width"),
          command_number("Halve Color Set Cols"),
          command_number("Halve Color Set Rows"),
          command_number("Halve Color Square Height"),
          command_number("Halve Color Square Width"),
          command_number("Increment Color Set Cols By One"),
          command_number("Increment Color Set Rows By One"),
          command_number("Increment Color Square Height By One"),
          command_number("Increment Color Square Width By One")},
         Rule::ColourSetLocked, {}, 67},
        {{command_number("Add Frames"),
          command_number("Delete Frames"),
          command_number("Erase Frames"),
          command_number("Go To Frame"),
          command_number("Insert Movie"),
          command_number("Movie"),
          command_number("Set Grain Position"),
          command_number("Set Movie Clone Source")},
         Rule::NoMovie, {}, 7},
        {{command_number("Add Image To Library")}, Rule::None, {{'E', {8}}}, 8},
        {{command_number("Add Nozzle To Library"),
          command_number("Auto Select"),
          command_number("Clone"),
          command_number("Close"),
          command_number("Color Select"),
          command_number("Grid Options"),
          command_number("Make Image Color Set"),
          command_number("Make Layer Color Set"),
          command_number("New Floater"),
          command_number("New Liquid Ink Layer"),
          command_number("New Mask"),
          command_number("Place File"),
          command_number("Select All"),
          command_number("Set Paper Color"),
          command_number("Wet Paint"),
          command_number("Zoom In"),
          command_number("Zoom Out"),
          command_number("Zoom To Fit Screen"),
          command_number("Grid Perspective Options")},
         Rule::NoDocument, {}, 2},
        {{command_number("Posterize Using Color Set")}, Rule::EffectsType1, {}, 16},
        {{command_number("Align")}, Rule::None, {{'E', {16}}}, 16},
        {{command_number("Apply Brush Stroke To Movie")}, Rule::None, {{'E', {2, 7, 82}}, {'D', {12}}}, 82},
        {{command_number("Spot Color")}, Rule::NonFpuEffects, {}, 0},
        {{command_number("Apply Script To Movie")}, Rule::None, {{'E', {2, 7}}}, 82},
        {{command_number("Auto Clone")}, Rule::None, {{'E', {3, 72}}, {'D', {16, 32, 24, 75}}}, 16},
        {{command_number("Auto Mask"), command_number("Color Mask")}, Rule::EffectsType3, {}, 16},
        {{command_number("Auto Playback")}, Rule::None, {{'E', {3, 82}}}, 82},
        {{command_number("Auto Quorrin")}, Rule::None, {{'E', {3, 72}}, {'D', {31, 24, 75}}}, 24},
        {{command_number("Average Points")}, Rule::None, {{'E', {49}}}, 49},
        {{command_number("Blend")}, Rule::None, {{'E', {50}}}, 50},
        {{command_number("Border Selection"),
          command_number("Contract Selection"),
          command_number("Smooth Selection"),
          command_number("Widen Selection")},
         Rule::None, {{'E', {2, 19}}}, 19},
        {{command_number("Build Brush")}, Rule::None, {{'D', {69}}}, 69},
    };
    // clang-format on
}

// The rows from "Canvas Size" to "Duplicate Shape".
std::vector<CommandRegistration> registrations_canvas_size_to_duplicate_shape() {
    using ItemNames::command_number;
    // clang-format off
    return {
        {{command_number("Canvas Size")}, Rule::None, {{'E', {2}}, {'D', {31, 7}}}, 7},
        {{command_number("Capture Brush"),
          command_number("Capture Grad"),
          command_number("Capture Texture")},
         Rule::None, {{'E', {2, 15, 17}}, {'D', {178}}}, 17},
        {{command_number("Capture Pattern")}, Rule::None, {{'E', {2}}, {'D', {178}}}, 2},
        {{command_number("Show Grid")}, Rule::None, {{'C', {168}}}, 168},
        {{command_number("Clear")}, Rule::None, {{'E', {26}}, {'D', {16, 27, 45, 37, 36, 38}}}, 26},
        {{command_number("Clear Impasto")}, Rule::None, {{'E', {2, 81}}}, 81},
        {{command_number("Clear Mask"),
          command_number("Duplicate Mask"),
          command_number("Feather Mask"),
          command_number("Invert Mask")},
         Rule::None, {{'E', {2, 24}}}, 24},
        {{command_number("Clear Script List Item"),
          command_number("Copy Script List Item"),
          command_number("Cut Script List Item"),
          command_number("Deselect Script List Item")},
         Rule::None, {{'E', {55}}}, 55},
        {{command_number("Close Script"),
          command_number("Select All Script List Items")},
         Rule::None, {{'E', {54}}}, 54},
        {{command_number("Collapse Floater Group")}, Rule::None, {{'E', {4, 31, 176, 114}}}, 32},
        {{command_number("Commit Plugin Floater")}, Rule::None, {{'E', {3, 76, 31, 37}}}, 37},
        {{command_number("Commit Transform"),
          command_number("Set Transform")},
         Rule::None, {{'E', {36}}, {'D', {16, 32}}}, 36},
        {{command_number("Compact Colors")}, Rule::None, {{'C', {64}}}, 64},
        {{command_number("Convert Selection to Path")}, Rule::NoDocument, {{'E', {15, 115}}}, 115},
        {{command_number("Convert Selection to Shape")}, Rule::NoDocument, {{'E', {15}}}, 15},
        {{command_number("Convert Text To Shapes")}, Rule::None, {{'E', {2, 3, 38}}, {'D', {16, 105}}}, 38},
        {{command_number("Convert To Default Layer")}, Rule::None, {{'E', {2, 3, 39}}, {'D', {16}}}, 39},
        {{command_number("Convert To Floater")}, Rule::None, {{'E', {2, 4, 45, 46}}}, 46},
        {{command_number("Convert To Selection")}, Rule::None, {{'E', {47}}}, 47},
        {{command_number("Copy"), 811}, Rule::None, {{'E', {26}}, {'D', {16, 1}}}, 26},
        {{command_number("Create Drop Shadow")}, Rule::None, {{'E', {3, 31}}, {'D', {16, 28, 29, 38}}}, 16},
        {{command_number("Cut")}, Rule::None, {{'E', {26}}, {'D', {16, 27, 1}}}, 26},
        {{command_number("Define Pattern")}, Rule::None, {{'E', {2}}, {'C', {104}}}, 104},
        {{command_number("Delete Floater"),
          command_number("Drop Floater With Mask")},
         Rule::None, {{'E', {4, 31, 116}}}, 31},
        {{command_number("Delete Mask")}, Rule::None, {{'E', {2, 24}}, {'D', {25}}}, 25},
        {{command_number("Delete Variant")}, Rule::None, {{'E', {175}}}, 175},
        {{command_number("Deselect"),
          command_number("Feather Select"),
          command_number("Invert Select")},
         Rule::None, {{'E', {15}}}, 15},
        {{command_number("Deselect All Floaters"),
          command_number("Duplicate Layer")},
         Rule::None, {{'E', {31}}}, 31},
        {{command_number("Display Name")}, Rule::None, {{'C', {169}}}, 169},
        {{command_number("Distort")}, Rule::None, {{'E', {2, 4, 33, 46}}, {'D', {24}}}, 46},
        {{command_number("Drop")}, Rule::None, {{'E', {4, 31, 116}}, {'D', {178}}}, 31},
        {{command_number("Drop All Floaters")}, Rule::None, {{'E', {2, 30, 5}}}, 31},
        {{command_number("Drop Floaters"),
          command_number("Move Floater Back One Layer"),
          command_number("Move Floater Forwards One Layer"),
          command_number("Move Floater To Front")},
         Rule::None, {{'E', {4, 31}}}, 31},
        {{command_number("Dry Canvas"),
          command_number("Diffuse Digital Watercolor")},
         Rule::None, {{'E', {2, 79}}}, 79},
        {{command_number("Dry Watercolor Layer"),
          command_number("Wet Entire Watercolor Layer")},
         Rule::None, {{'E', {2, 3, 78}}, {'D', {16}}}, 78},
        {{command_number("Duplicate Shape")}, Rule::None, {{'E', {2, 45, 46}}}, 46},
    };
    // clang-format on
}

// The rows from "Expand Floater" to "Stroke Selection".
std::vector<CommandRegistration> registrations_expand_floater_to_stroke_selection() {
    using ItemNames::command_number;
    // clang-format off
    return {
        {{command_number("Expand Floater")}, Rule::None, {{'E', {35}}, {'D', {45}}}, 31},
        {{command_number("Fade")}, Rule::None, {{'E', {98, 99, 2}}}, 99},
        {{command_number("Flip Horizontal"),
          command_number("Flip Vertical")},
         Rule::None, {{'E', {2, 4, 33}}}, 33},
        {{command_number("Float"),
          command_number("Make Selection Color Set")},
         Rule::None, {{'E', {22}}}, 15},
        {{command_number("Floater Attributes")}, Rule::None, {{'E', {3, 31}}, {'D', {16}}}, 31},
        {{command_number("Free Transform")}, Rule::None, {{'E', {3, 31}}, {'D', {16, 32, 45, 36, 37, 38}}}, 36},
        {{command_number("Get Info"), command_number("Resize")}, Rule::None, {{'E', {2}}, {'D', {7}}}, 7},
        {{command_number("Group Floaters")}, Rule::None, {{'E', {4, 31, 116}}, {'D', {28, 178}}}, 31},
        {{command_number("Impasto Lighting"),
          command_number("Lift Canvas To Watercolor Layer")},
         Rule::None, {{'E', {2}}}, 2},
        {{command_number("Invoke Acquire Plugin")}, Rule::None, {{'T', {107}}}, 107},
        {{command_number("Invoke AI Filter Plugin")}, Rule::None, {{'E', {3}}, {'D', {24}}}, 24},
        {{command_number("Invoke AI Plugin Floater"),
          command_number("Record Stroke")},
         Rule::NoWritableLayer, {}, 3},
        {{command_number("Invoke Current Plugin Floater")}, Rule::None, {{'E', {3, 41, 76}}, {'D', {12, 32}}}, 41},
        {{command_number("Invoke Export Plugin"),
          command_number("Print")},
         Rule::None, {{'E', {2}}, {'D', {1}}}, 1},
        {{command_number("Invoke Filter Plugin")}, Rule::None, {{'E', {4}}, {'D', {24}}}, 24},
        {{command_number("Join Endpoints")}, Rule::None, {{'E', {48}}}, 48},
        {{command_number("Last Effect")}, Rule::None, {{'T', {111}}}, 111},
        {{command_number("Load Selection")}, Rule::None, {{'E', {2, 166}}}, 166},
        {{command_number("Make Compound")}, Rule::None, {{'E', {51}}}, 51},
        {{185}, Rule::None, {{'E', {2}}}, 31},
        {{command_number("Make Nozzle From Group")}, Rule::None, {{'E', {2, 30, 32}}, {'D', {12}}}, 12},
        {{command_number("Make Nozzle From Movie")}, Rule::None, {{'E', {2, 7}}, {'D', {12}}}, 12},
        {{command_number("Mask Attributes")}, Rule::None, {{'E', {2, 23, 24}}, {'D', {25}}}, 25},
        {{command_number("Move Floater To Back")}, Rule::None, {{'E', {4, 31}}}, 32},
        {{command_number("New File")}, Rule::None, {{'T', {106}}}, 106},
        {{command_number("Open File")}, Rule::None, {{'T', {108}}}, 108},
        {{command_number("Open Recent")}, Rule::None, {{'D', {108}}}, 108},
        {{command_number("Open Script")}, Rule::None, {{'D', {54}}}, 54},
        {{command_number("Output Preview Options")}, Rule::None, {{'E', {2, 97}}}, 97},
        {{command_number("Page Setup")}, Rule::None, {{'T', {109}}}, 109},
        {{command_number("Paste Normal"),
          command_number("Paste In Place")},
         Rule::None, {{'E', {2, 77}}}, 77},
        {{command_number("Paste In New Image")}, Rule::None, {{'E', {77}}}, 77},
        {{command_number("Paste Script List Item")}, Rule::None, {{'E', {56}}}, 56},
        {{command_number("Playback Stroke")}, Rule::None, {{'E', {3, 82}}, {'C', {83}}}, 83},
        {{command_number("Plugin Brush Options")}, Rule::None, {{'E', {74}}}, 74},
        {{command_number("Plugin Floater Option")}, Rule::None, {{'E', {2, 31, 42}}}, 42},
        {{command_number("Quit")}, Rule::None, {{'T', {110}}}, 110},
        {{command_number("Record Script")}, Rule::None, {{'T', {57}}}, 57},
        {{command_number("Redo")}, Rule::None, {{'E', {3, 100}}}, 100},
        {{command_number("Release Compound")}, Rule::None, {{'E', {52}}}, 52},
        {{command_number("Reselect")}, Rule::None, {{'E', {2, 21}}}, 21},
        {{command_number("Revert")}, Rule::None, {{'E', {6, 9}}}, 9},
        {{command_number("Revert To Original")}, Rule::None, {{'E', {2, 31, 37, 40, 76}}}, 40},
        {{command_number("RGB Colors")}, Rule::None, {{'C', {65}}}, 65},
        {{command_number("Rotate"),
          command_number("Scale")},
         Rule::None, {{'E', {2, 4, 33}}, {'D', {24}}}, 33},
        {{command_number("Save File")}, Rule::None, {{'E', {6}}, {'D', {1}}}, 6},
        {{command_number("Save As File")}, Rule::None, {{'E', {2}}, {'D', {1}}}, 2},
        {{command_number("Save Grad")}, Rule::None, {{'E', {95}}}, 95},
        {{command_number("Save Selection")}, Rule::None, {{'E', {2, 15}}}, 15},
        {{command_number("Save Stroke")}, Rule::None, {{'E', {82}}}, 82},
        {{command_number("Save Weave")}, Rule::None, {{'E', {96}}}, 96},
        {{command_number("Select All Floaters")}, Rule::None, {{'E', {2, 30}}}, 30},
        {{command_number("Set Shape Attributes")}, Rule::None, {{'T', {45, 46}}}, 46},
        {{command_number("Standard Colors")}, Rule::None, {{'C', {63}}}, 63},
        {{command_number("Stroke Selection")}, Rule::None, {{'E', {3, 19, 22}}}, 19},
    };
    // clang-format on
}

// The rows from "Toggle Brushes Palette" to the last.
std::vector<CommandRegistration> registrations_toggle_brushes_palette_to_the_end() {
    using ItemNames::command_number;
    // clang-format off
    return {
        {{command_number("Toggle Brushes Palette")}, Rule::None, {{'T', {59}}}, 59},
        {{command_number("Toggle Clear New Frames")}, Rule::NoMovie, {{'C', {113}}}, 113},
        {{command_number("Toggle Color Info HSV")}, Rule::None, {{'T', {167}}}, 167},
        {{command_number("Toggle Color Set Palette")}, Rule::None, {{'T', {66}}}, 66},
        {{command_number("Toggle Controls Palette")}, Rule::None, {{'T', {60}}}, 60},
        {{command_number("Toggle Display Floater Marquee")}, Rule::None, {{'E', {31}}, {'T', {43}}}, 43},
        {{command_number("Toggle Floater Lock")}, Rule::None, {{'E', {31}}, {'T', {34}}}, 34},
        {{command_number("Toggle Grid")}, Rule::None, {{'E', {2}}, {'T', {91}}}, 91},
        {{command_number("Toggle Guides")}, Rule::None, {{'E', {88}}, {'T', {90}}}, 90},
        {{command_number("Toggle HSV RGB Square")}, Rule::None, {{'T', {101}}}, 101},
        {{command_number("Toggle Playback Stroke")}, Rule::None, {{'E', {82, 2}}, {'C', {83}}}, 83},
        {{command_number("Toggle Rulers")}, Rule::None, {{'E', {2}}, {'T', {87}}}, 87},
        {{command_number("Toggle Screen Mode")}, Rule::None, {{'E', {2}}, {'C', {94}}}, 94},
        {{command_number("Toggle Selection Marquee")}, Rule::None, {{'E', {2}}, {'T', {18}}}, 18},
        {{command_number("Toggle Shape Marquee")}, Rule::None, {{'E', {2, 45}}, {'T', {53}}}, 53},
        {{command_number("Toggle Snap To Grid")}, Rule::None, {{'E', {91}}, {'C', {93}}}, 93},
        {{command_number("Toggle Snap To Guides")}, Rule::None, {{'E', {88}}, {'C', {89}}}, 89},
        {{command_number("Toggle Snap To Rulers")}, Rule::None, {{'E', {85}}, {'C', {86}}}, 86},
        {{command_number("Toggle Tools Palette")}, Rule::None, {{'T', {58}}}, 58},
        {{command_number("Toggle Use Clone Color")}, Rule::None, {{'C', {102}}}, 102},
        {{command_number("Toggle Use Stroke Data")}, Rule::None, {{'C', {103}}}, 103},
        {{command_number("Tracing Paper")}, Rule::None, {{'E', {2}}, {'C', {84}}}, 84},
        {{command_number("Trim Floater")}, Rule::None, {{'E', {3, 31}}, {'D', {45, 37}}}, 37},
        {{command_number("Undo")}, Rule::None, {{'E', {2, 98}}}, 98},
        {{command_number("Ungroup Floaters")}, Rule::None, {{'E', {4, 31, 32, 116}}}, 32},
        {{command_number("Toggle Perspective Grid")}, Rule::None, {{'E', {2}}, {'T', {92}}}, 92},
        {{command_number("Toggle Tracker Palette")}, Rule::None, {{'T', {149}}}, 149},
        {{command_number("Toggle Color Wheel")}, Rule::None, {{'T', {122}}}, 119},
        {{command_number("Toggle Mixer")}, Rule::None, {{'T', {123}}}, 123},
        {{command_number("Toggle Swatches")}, Rule::None, {{'T', {124}}}, 124},
        {{command_number("Toggle Color Info")}, Rule::None, {{'T', {125}}}, 125},
        {{command_number("Toggle Color Variability")}, Rule::None, {{'T', {143}}}, 143},
        {{command_number("Toggle Color Expression")}, Rule::None, {{'T', {144}}}, 144},
        {{command_number("Toggle Deformable Media")}, Rule::None, {{'T', {145}}}, 145},
        {{command_number("Toggle Layers")}, Rule::None, {{'T', {146}}}, 146},
        {{command_number("Toggle Channels")}, Rule::None, {{'T', {147}}}, 147},
        {{command_number("Toggle Info")}, Rule::None, {{'T', {148}}}, 148},
        {{command_number("Toggle Papers")}, Rule::None, {{'T', {150}}}, 150},
        {{command_number("Toggle Gradients")}, Rule::None, {{'T', {151}}}, 151},
        {{command_number("Toggle Patterns")}, Rule::None, {{'T', {152}}}, 152},
        {{command_number("Toggle Weaves")}, Rule::None, {{'T', {153}}}, 153},
        {{command_number("Toggle Image Portfolio")}, Rule::None, {{'T', {154}}}, 154},
        {{command_number("Toggle Selection Portfolio")}, Rule::None, {{'T', {155}}}, 155},
        {{command_number("Toggle Text")}, Rule::None, {{'T', {156}}}, 156},
        {{command_number("Toggle Scripts")}, Rule::None, {{'T', {157}}}, 157},
        {{command_number("Info Actual")}, Rule::None, {{'C', {117}}}, 117},
        {{command_number("Info Percentage")}, Rule::None, {{'C', {118}}}, 118},
        {{command_number("Info Hex")}, Rule::None, {{'C', {119}}}, 119},
        {{command_number("Layer Mask New")}, Rule::None, {{'D', {170}}}, 170},
        {{command_number("Layer Mask New From Transparency")}, Rule::None, {{'D', {171}}}, 171},
        {{command_number("Layer Mask Enable")}, Rule::None, {{'D', {172}}, {'T', {173}}}, 173},
        {{command_number("Layer Mask Apply"),
          command_number("Layer Mask Delete"),
          command_number("Layer Mask Attributes")},
         Rule::None, {{'D', {172}}}, 172},
        {{command_number("Info Canvas Preview")}, Rule::None, {{'C', {120}}}, 120},
        {{command_number("Info Layout Preview")}, Rule::None, {{'C', {121}}}, 121},
        {{command_number("Toggle Underpainting")}, Rule::None, {{'T', {158}}}, 158},
        {{724}, Rule::None, {{'T', {162}}}, 162},
        {{725}, Rule::None, {{'T', {163}}}, 163},
        {{command_number("Toggle Auto-Painting")}, Rule::None, {{'T', {161}}}, 161},
        {{command_number("Export Look"), command_number("Edit Look")}, Rule::None, {{'E', {177}}}, 177},
        {{command_number("Select Group Content")}, Rule::None, {{'E', {4, 31, 32}}}, 32},
        {{command_number("Select Layer Content")}, Rule::None, {{'E', {4, 31, 32}}}, 31},
        {{command_number("Toggle RefImage")}, Rule::None, {{'T', {166}}}, 166},
    };
    // clang-format on
}

} // namespace

// Joins the four runs into one list that belongs to the caller and is built anew at each call. A
// row gives its command numbers, a shared rule, its own record groups and its primary category.
// "Toggle Clear New Frames" shows all four: NoMovie brings an enable record under 2 and 7 and a
// disable record under 12, its own group adds a check record under 113, and a look-up answers 113.
// Because the earlier row wins, naming a command again further down has no effect; change the row
// it already has.
std::vector<CommandRegistration> written_command_registrations() {
    // The primary is written by hand in each row and not derived from the groups: "Apply Script To
    // Movie" is filed under 2 and 7 but reports 82, and "Move Floater To Back" is filed under 4
    // and 31 but reports 32. Editing a group therefore leaves the reported category as it was.
    // Rows with a rule alone repeat the rule's primary, such as 7 for NoMovie and 67 for
    // ColourSetLocked, so a change to a primary in ruleRecords must be made in those rows too,
    // since look-ups read the row.
    std::vector<CommandRegistration> rows = registrations_2nd_last_effect_to_build_brush();
    // The order of the functions in the braces is the order in which their rows are added, which
    // decides between two rows naming the same command. A further run must be named here or its
    // rows never reach the list, and it needs the same signature, since the loop deduces a single
    // function pointer type for them all. Each run is called once; its temporary list lives until
    // the inner loop ends, and the rows are taken by non-const reference so that their vectors are
    // moved out instead of copied.
    for (auto run : {registrations_canvas_size_to_duplicate_shape,
                     registrations_expand_floater_to_stroke_selection,
                     registrations_toggle_brushes_palette_to_the_end})
        for (CommandRegistration& row : run()) rows.push_back(std::move(row));
    // The rows leave as written: nothing here sorts them, looks for a repeated number or checks a
    // category. A mistyped category such as 200 raises no error later either, because insert and
    // remove ignore a category out of range and the item just never follows it. Numbers sharing a
    // row stay together, so "Copy" and 811 have the same records and both report 26.
    return rows;
}

// Gives the command table's own list by reference, without building the written rows again. The
// reference is const, so rows are added through the two functions below and not through this list.
const std::vector<CommandRegistration>& command_registrations() { return CommandTable::instance().registrations(); }

// For a command whose records are exactly those of a shared rule. Filed under NoMovie, its items
// get an enable record under 2 and 7 and a disable record under 12, as the items of "Add Frames"
// do. Add the number before registering its items: menu_update_table_manager looks the row up at
// the moment of its call and files nothing when there is none, so an item registered too early
// would follow no category.
bool add_command_registration(short command, Rule rule) {
    return CommandTable::instance().addRegistration(command, rule);
}

// For a command with records of its own, filed on top of the rule's. A row with NoDocument, an E
// group under 15 and primary 15 behaves like "Convert Selection to Shape": two enable records, one
// under 2 and one under 15, so a palette control is disabled when either reads 0, and a look-up
// answers 15. Group letters should be E, D, T or C, since recordShape turns a different one into a
// text record. The row must be added before its items are registered, as above.
bool add_command_registration(const CommandRegistration& row) {
    return CommandTable::instance().addRegistration(row);
}

} // namespace Zantiq::Orvella::Commands
