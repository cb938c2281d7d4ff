// What every effect declaration makes, checked over the real declarations:
// its vocabulary row, its registration, its dialog entry, its dialog
// controls' fields, and its range check agreeing with the line it records;
// and the dialog controls made from a declaration.
#include "effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "brushdef/brush_settings_table.h"
#include "commands/item_names.h"
#include "commands/menu_categories.h"
#include "commands/menu_update_manager.h"
#include "commands/ui_item_strings.h"
#include "databinding/quiet_palette_object.h"
#include "databinding/data_source_registry.h"
#include "effects/declared_controls.h"
#include "effects/declared_effect_lines.h"
#include "effects/effect_declaration.h"
#include "effects/esoterica/growth_effect.h"
#include "effects/focus/camera_motion_blur_effect.h"
#include "effects/surface/apply_lighting_effect.h"
#include "effects/surface/color_overlay_effect.h"
#include "effects/surface/distress_effect.h"
#include "effects/effects.h"
#include "platform/strings/string_conversions.h"
#include "script/builtin_vocabulary.h"
#include "script/script_in.h"
#include "script/vocabulary.h"
#include "script/vocabulary_rows.h"
#include "script/handler_rows.h"
#include "support/alert_recorder.h"
#include "support/golden_text.h"
#include "support/session_text.h"
#include "support/test_support.h"

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;
namespace Script = Zantiq::Orvella::Script;
namespace Commands = Zantiq::Orvella::Commands;

const builtin_handler_entry* VocabularyRow(const char* handler) {
    size_t n = 0;
    const builtin_handler_entry* rows = builtin_handlers(&n);
    for (size_t i = 0; i < n; ++i)
        if (rows[i].name != nullptr && std::strcmp(rows[i].name, handler) == 0) return &rows[i];
    return nullptr;
}

using EffectDeclarations = EffectsTest;

TEST_F(EffectDeclarations, EachHasItsVocabularyRowItsRegistrationAndItsDialogEntry) {
    ASSERT_FALSE(Fx::declared_effects().empty());
    Fx::register_builtin_effects(*manager);
    for (const Fx::DeclaredEffect* d : Fx::declared_effects()) {
        SCOPED_TRACE(d->name);
        EXPECT_NE(manager->findEffect(d->name), nullptr);
        if (d->hasLine()) {
            const builtin_handler_entry* row = VocabularyRow(d->handler);
            ASSERT_NE(row, nullptr) << d->handler;
            EXPECT_EQ(row->token, d->token());
            ASSERT_NE(row->keyword, nullptr);
            EXPECT_STREQ(row->keyword, d->keyword());
            EXPECT_STREQ(script_token_name(d->token(), false), d->keyword());
            EXPECT_TRUE(token_type_in_table(d->token())) << d->token();
        } else {
            // An effect without a line enters no row and names no handler.
            EXPECT_EQ(d->handler, nullptr);
            EXPECT_FALSE(d->inVocabulary());
        }
        if (d->menu.command == nullptr) {
            // An effect its owner runs has no item, no dialog and no row.
            EXPECT_FALSE(d->opensDialog());
            EXPECT_FALSE(d->addsMenuItem());
            EXPECT_FALSE(d->addMenuItem());
            continue;
        }
        const Fx::EffectDialogEntry* entry = Fx::find_effect_dialog_entry(d->menu.command);
        if (d->menu.run != nullptr) {
            // An item that runs the effect at once opens no dialog.
            EXPECT_FALSE(d->opensDialog());
            EXPECT_EQ(entry, nullptr);
        } else if (std::strcmp(d->name, Fx::kGrowthName) == 0) {
            // Growth's dialog attaches the command of its item itself.
            EXPECT_FALSE(d->opensDialog());
            EXPECT_EQ(entry, nullptr);
        } else {
            ASSERT_NE(entry, nullptr);
            EXPECT_STREQ(entry->dialogClass, d->menu.dialogClass);
            EXPECT_EQ(std::wstring(entry->layout), std::wstring(d->menu.layout));
            EXPECT_EQ(entry->form, d->menu.form);
            // Both forms, or the one form the dialog has.
            EXPECT_TRUE(entry->modal != nullptr || entry->semiModal != nullptr);
            EXPECT_EQ(entry->modal, d->menu.modal);
            EXPECT_EQ(entry->semiModal, d->menu.semiModal);
        }
        for (const Fx::DeclaredControl& c : d->dialog) EXPECT_GE(d->fieldIndex(c.field), 0) << c.field;
        for (const Fx::TakenRange& t : d->taken) EXPECT_GE(d->fieldIndex(t.field), 0) << t.field;
    }
}

// The rows the declared effects add to the vocabulary as
// tests/data/effects/declared_effect_handlers.tsv holds them, in the list's
// order, under lines saying how the list
// is written, what the vocabulary made with them holds (`rows`, `tokens`,
// `keywords` counted by the caller) and the fields.
std::string DeclaredHandlerList(size_t rows, size_t tokens, int keywords) {
    std::string list = "# The rows the effects library makes for the script vocabulary from its declared effects, as "
                       "the handler table holds them (columns as in ../script/builtin_handlers.tsv).\n"
                       "# Written from the declarations by ORVELLA_UPDATE_GOLDEN=1 build/test/tests/test_effects "
                       "--gtest_filter=EffectDeclarations.TheirRows*\n"
                       "# The vocabulary made with them: " +
                       std::to_string(rows) + " rows, " + std::to_string(tokens) + " tokens, " +
                       std::to_string(keywords) + " keywords.\n";
    std::string fields = script_test::HandlerList();
    list += fields.substr(0, fields.find('\n') + 1);
    // A declared line whose row a library declares (Grid Paper's, Fill's)
    // adds none: the gathered row is its row.
    std::set<std::string> declaredRows;
    for (const ScriptLineRow* const* const* lists = gathered_script_line_lists(); *lists; ++lists)
        for (const ScriptLineRow* const* row = *lists; *row; ++row) declaredRows.insert((*row)->name);
    for (const Fx::DeclaredEffect* d : Fx::declared_effects())
        if (d->hasLine() && !declaredRows.count(d->handler))
            list += script_test::HandlerLine(d->vocabularyRow()) + "\n";
    return list;
}

// With the effects library the vocabulary is the one recorded: the rows the
// libraries the effects stand on declare and the declared effects' rows, as
// the whole program's table holds them, each registered at its token. The
// declared rows and the counts of the vocabulary made with them are in a list
// written from the declarations (ORVELLA_UPDATE_GOLDEN=1 writes it anew).
TEST_F(EffectDeclarations, TheirRowsMakeTheFullVocabularyAsItWasRecorded) {
    ASSERT_FALSE(Fx::declared_effects().empty());
    // A vocabulary made now holds every row: the list counts its handlers,
    // tokens and keywords.
    ASSERT_TRUE(initialize_scripts());
    size_t n = 0;
    const builtin_handler_entry* rows = builtin_handlers(&n);
    std::set<int> tokens;
    int keywords = 0;
    for (size_t i = 0; i < n; ++i) {
        keywords += (rows[i].keyword ? 1 : 0) + (rows[i].keyword2 ? 1 : 0);
        if (rows[i].token >= 0) tokens.insert(rows[i].token);
    }
    if (orvella_test::CompareGoldenText("effects/declared_effect_handlers.tsv",
                                        DeclaredHandlerList(n, tokens.size(), keywords)))
        GTEST_SKIP() << "wrote effects/declared_effect_handlers.tsv";

    std::set<std::string> faceKeywords;
    namespace BrushDef = Zantiq::Orvella::BrushDef;
    for (const BrushDef::BrushSetting* s : BrushDef::brush_script_controls()) faceKeywords.insert(s->control.script.keyword);
    std::map<std::string, std::string> recorded =
        script_test::RecordedHandlerLines("script/builtin_handlers.tsv", faceKeywords);
    const std::map<std::string, std::string> declared =
        script_test::RecordedHandlerLines("effects/declared_effect_handlers.tsv");
    ASSERT_FALSE(declared.empty());
    for (const auto& [name, line] : declared) {
        const auto row = recorded.find(name);
        ASSERT_NE(row, recorded.end()) << name;
        EXPECT_EQ(row->second, line);
    }
    std::set<std::string> twice;
    const std::map<std::string, std::string> built = script_test::BuiltHandlerLines(&twice);
    // Every row is the recorded one; every declared row is among them.
    for (const auto& [name, line] : built) {
        const auto row = recorded.find(name);
        ASSERT_NE(row, recorded.end()) << name;
        EXPECT_EQ(line, row->second);
    }
    for (const auto& [name, line] : declared) EXPECT_TRUE(built.count(name)) << name;
    EXPECT_TRUE(twice.empty()) << *twice.begin();
    EXPECT_EQ(built.size(), n);
    // Each declaration makes its table row; each recorded declared row is a
    // declaration's.
    std::set<std::string> handlers;
    for (const Fx::DeclaredEffect* d : Fx::declared_effects()) {
        if (!d->hasLine()) continue;
        handlers.insert(d->handler);
        const auto row = built.find(d->handler);
        ASSERT_NE(row, built.end()) << d->handler;
        EXPECT_EQ(script_test::HandlerLine(d->vocabularyRow()), row->second);
    }
    for (const auto& entry : declared) EXPECT_TRUE(handlers.count(entry.first)) << entry.first;

    // Each declared line's token holds its row's requirements.
    const script_vocabulary_tables& vocab = script_vocabulary();
    for (const Fx::DeclaredEffect* d : Fx::declared_effects()) {
        if (!d->hasLine()) continue;
        const token_table_entry& slot = vocab.to_table[d->token()];
        EXPECT_NE(slot.handler, nullptr) << d->name;
        EXPECT_EQ(slot.requirements, d->vocabulary.requirements) << d->name;
        EXPECT_TRUE(d->inVocabulary()) << d->name;
    }
    const size_t entered = n;
    EXPECT_EQ((builtin_handlers(&n), n), entered);
}

// The declared effects' rows, Posterize's moved onto the token of a line the
// effects library declares (Colour Overlay's older line).
void MakeClashingDeclaredRows(std::vector<ScriptLineRow>& rows, std::vector<std::string>& faults) {
    Fx::make_declared_effect_lines(rows, faults);
    for (ScriptLineRow& row : rows)
        if (std::strcmp(row.name, "proc_posterize") == 0) row.token = kColorOverlayScriptLine.token;
}
constexpr ScriptLineMaker kClashingMaker{&MakeClashingDeclaredRows};
const ScriptLineMaker* const kClashingMakers[] = {&kClashingMaker, nullptr};
const ScriptLineMaker* const* const kClashingMakerLists[] = {kClashingMakers, nullptr};

// The declared lines' rows are gathered with every library's: a table made
// anew, before any start-up, holds each once under its token and keyword,
// and a declared line that clashes with another row stops the program as the
// table is made, naming both, instead of being left out.
TEST_F(EffectDeclarations, TheirLinesAreGatheredWithEveryLibrarysRows) {
    const Zantiq::Orvella::Script::VocabularyTable fresh;
    int lines = 0;
    for (const Fx::DeclaredEffect* d : Fx::declared_effects()) {
        if (!d->hasLine()) continue;
        SCOPED_TRACE(d->name);
        ++lines;
        EXPECT_TRUE(fresh.holds(d->vocabularyRow()));
        EXPECT_EQ(std::count_if(fresh.rows().begin(), fresh.rows().end(),
                                [d](const builtin_handler_entry& e) {
                                    return e.token == d->token() ||
                                           (e.keyword != nullptr && std::strcmp(e.keyword, d->keyword()) == 0);
                                }),
                  1);
    }
    EXPECT_GT(lines, 30);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH({ const Zantiq::Orvella::Script::VocabularyTable clashing(kClashingMakerLists); },
                 "proc_posterize: token 18 is taken by proc_color_overlay");
}

// Keywords are found by their text, not by their hash alone: a declared
// line's keyword and a brush panel slider's share a hash, and each
// finds its own entry.
TEST_F(EffectDeclarations, KeywordsSharingAHashEachFindTheirOwnEntry) {
    EXPECT_EQ(scriptin_hash_function("correct_colors"), scriptin_hash_function("vmin_squeeze"));
    (void)Fx::declared_effects();
    ASSERT_TRUE(initialize_scripts());
    ASSERT_TRUE(init_scriptin_hash_table());
    short colors = -1, squeeze = -1;
    ASSERT_TRUE(lookup_opcode("correct_colors", &colors));
    ASSERT_TRUE(lookup_opcode("vmin_squeeze", &squeeze));
    EXPECT_STREQ(script_vocabulary().kw_table[colors].getKeyword(), "correct_colors");
    EXPECT_STREQ(script_vocabulary().kw_table[squeeze].getKeyword(), "vmin_squeeze");
    term_scriptin_hash_table();
}

std::string Shipped(const std::string& relative) {
    std::ifstream in(orvella_test::resource_path(relative));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The menu bar layout holds each declared item in its declared submenu (or
// menu of the bar), or
// the item it follows there where the declaration adds the item, which the
// file then leaves to it; the item strings give it its declared label.
TEST(EffectDeclarationMenus, EachItemSitsInItsSubmenuUnderItsLabel) {
    const std::string bar = Shipped("en.lproj/Framework/Layouts/MainOrvellaMenuBar.xml");
    ASSERT_FALSE(bar.empty());
    for (const Fx::DeclaredEffect* d : Fx::declared_effects()) {
        SCOPED_TRACE(d->name);
        if (d->menu.command == nullptr) continue; // no item of its own
        ASSERT_NE(d->menu.submenu, nullptr);
        ASSERT_NE(d->menu.label, nullptr);
        // A submenu, or a menu of the bar itself.
        size_t opens = bar.find("<submenu title=\"" + std::string(d->menu.submenu) + "\">");
        size_t closes = bar.find("</submenu>", opens);
        if (opens == std::string::npos) {
            opens = bar.find("<menu title=\"" + std::string(d->menu.submenu) + "\"");
            closes = bar.find("</menu>", opens);
        }
        ASSERT_NE(opens, std::string::npos) << d->menu.submenu;
        const size_t item = bar.find("<item key=\"" + std::string(d->menu.command) + "\" />", opens);
        if (d->addsMenuItem()) {
            EXPECT_EQ(bar.find("\"" + std::string(d->menu.command) + "\""), std::string::npos) << d->menu.command;
            EXPECT_TRUE(hasEntry(d->menu.command, true)) << "its command row";
            // The item it follows is the file's or another declared one of
            // that submenu.
            if (d->menu.after != nullptr) {
                const bool declared =
                    std::any_of(Fx::declared_effects().begin(), Fx::declared_effects().end(),
                                [&](const Fx::DeclaredEffect* e) {
                                    return e != d && e->menu.submenu != nullptr &&
                                           std::string(e->menu.submenu) == d->menu.submenu &&
                                           std::string(e->menu.command) == d->menu.after;
                                });
                if (!declared)
                    EXPECT_LT(bar.find("<item key=\"" + std::string(d->menu.after) + "\" />", opens), closes)
                        << d->menu.after;
            }
        } else {
            EXPECT_LT(item, closes) << d->menu.command;
        }
        std::wstring label;
        EXPECT_TRUE(GetUIItemString(d->menu.command, label));
        EXPECT_EQ(label, utf8_to_w(d->menu.label)) << d->menu.command;
    }
}

// An effect that adds its own menu item brings what the command layer's
// tables held of it: its row's number and enabling rule, its number filed
// under its rule for the menus' updates, and its item name. A number whose
// filing keeps records of its own stays filed as the update table writes it.
TEST(EffectDeclarationMenus, AnAddedItemBringsItsRowNumberRuleAndName) {
    using Commands::Rule;
    struct Case {
        const char* command;
        const char* name;
        uint32_t number;
        Rule filed;
        short primary;
        bool ownRecords = false;
    };
    const Case cases[] = {
        {"MenuFocus|Smart_Blur", "Smart Blur", 80, Rule::EffectsType3, 16},
        {"MenuFocus|Zoom_Blur", "Zoom Blur", 609, Rule::EffectsType3, 16},
        {"MenuFocus|Motion_Blur", "Motion Blur", 202, Rule::EffectsType3, 16},
        {"MenuTonalControl|BrightnessContrast", "Brightness/Contrast", 31, Rule::EffectsType3, 16},
        {"MenuTonalControl|Negative", "Negative", 212, Rule::EffectsType3, 16},
        {"MenuTonalControl|Posterize", "Posterize", 254, Rule::EffectsType3, 16},
        {"MenuTonalControl|Video_Legal_Colors", "Video Legal Colors", 601, Rule::EffectsType1, 16},
        {"MenuSurfaceControl|Dye_Concentration", "Dye Concentration", 117, Rule::EffectsType2, 16},
        {"MenuSurfaceControl|Distress", "Distress", 103, Rule::NonFpuEffects, 0},
        {"MenuSurfaceControl|Sketch", "Sketch", 632, Rule::NonFpuEffects, 0},
        {"MenuSurfaceControl|Apply_Screen", "Apply Screen", 19, Rule::EffectsType2, 16},
        {"MenuSurfaceControl|Color_Overlay", "Color Overlay", 62, Rule::EffectsType2, 16},
        {"MenuSurfaceControl|Express_Texture", "Express Texture", 125, Rule::None, 32, true},
        {"MenuSurfaceControl|Quick_Warp", "Quick Warp", 258, Rule::NonFpuEffects, 0},
        {"MenuFocus|Camera_Motion_Blur", "Camera Motion Blur", 37, Rule::EffectsType3, 16},
        {"MenuSurfaceControl|Image_Warp", "Image Warp", 155, Rule::EffectsType1, 16},
        {"MenuSurfaceControl|Apply_Lighting", "Apply Lighting", 17, Rule::NonFpuEffects, 0},
        {"MenuFocus|Glass_Distortion", "Glass Distortion", 143, Rule::EffectsType3, 16},
        {"MenuSurfaceControl|Apply_Surface_Tex", "Apply Surface Texture", 21, Rule::NonFpuEffects, 0},
        {"MenuEsoterica|Apply_Marbling", "Apply Marbling", 18, Rule::EffectsType1, 16},
        {"MenuSurfaceControl|Woodcut", "Woodcut", 608, Rule::NonFpuEffects, 0},
        {"MenuEsoterica|Blobs", "Blobs", 29, Rule::NonFpuEffects, 0},
        {"MenuEsoterica|Custom_Tile", "Custom Tile", 82, Rule::None, 24, true},
        {"MenuTonalControl|Correct_Colors", "Correct Colors", 78, Rule::EffectsType3, 16},
        {"MenuEsoterica|Growth", "Growth", 149, Rule::EffectsType2, 12, true},
        {"MenuEsoterica|Highpass", "Highpass", 154, Rule::EffectsType3, 16},
        {"MenuEsoterica|Maze", "Maze", 195, Rule::None, 20, true},
        {"MenuEsoterica|Place_Elements", "Place Elements", 245, Rule::None, 0, true},
        {"MenuEsoterica|Pop_Art_Fill", "Pop Art Fill", 253, Rule::None, 24, true},
        {"MenuTonalControl|Adjust_Colors", "Adjust Colors", 10, Rule::EffectsType1, 16},
        {"MenuTonalControl|Adj_Sel_Colors", "Adjust Selected Colors", 13, Rule::EffectsType1, 16},
        {"MenuGradientsPal|Express_in_Image", "Express In Image", 124, Rule::EffectsType3, 16},
        {"MenuTonalControl|Equalize", "Equalize", 121, Rule::EffectsType3, 16},
        {"MenuTonalControl|Match_Palette", "Match Palette", 194, Rule::EffectsType1, 16},
        {"MenuFocus|Depth_Of_Field", "Depth Of Field", 97, Rule::EffectsType3, 16},
        {"MenuFocus|Sharpen", "Sharpen", 491, Rule::EffectsType3, 16},
        {"MenuFocus|Soften", "Soften", 501, Rule::EffectsType3, 16},
        {"MenuFocus|Super_Soften", "Super Soften", 507, Rule::EffectsType3, 24, true},
        {"MenuRulers|Ruler_Options", "Ruler Options", 274, Rule::NoDocument, 2},
        {"MenuEsoterica|Grid_Paper", "Grid Paper", 146, Rule::EffectsType2, 16},
        {"MenuEffects|Fill", "Fill", 129, Rule::NoWritableLayer, 16, true},
    };
    (void)Fx::declared_effects();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(get_command_id(c.command), c.number);
        EXPECT_EQ(get_guid(c.number), c.command);
        EXPECT_EQ(NameToCommand(c.name), int(c.number));
        const Commands::CommandRegistration* filed = Commands::find_command_registration(int(c.number));
        ASSERT_NE(filed, nullptr);
        EXPECT_EQ(filed->rule, c.filed);
        EXPECT_EQ(filed->primary, c.primary);
        EXPECT_EQ(!filed->groups.empty(), c.ownRecords);
    }
    for (const Fx::DeclaredEffect* d : Fx::declared_effects()) {
        if (!d->addsMenuItem()) continue;
        SCOPED_TRACE(d->menu.command);
        EXPECT_EQ(get_command_id(d->menu.command), d->menu.row.number);
        EXPECT_FALSE(d->addMenuItem()) << "a second time adds nothing";
    }
}

// A palette control named by a declared item whose number has records of its
// own is filed, and looked up, as the item's registration says: the records
// of its shared rule and its own, each once, under the category it reports
// under; removed, it leaves none.
TEST(EffectDeclarationMenus, AnItemWithRecordsOfItsOwnFilesThem) {
    using Records = std::map<short, short>; // category: kind (2 enable, 1 disable)
    struct Case {
        const char* name;
        Records records;
        short primary;
    };
    const Case cases[] = {
        {"Super Soften", {{3, 2}, {16, 1}, {24, 1}, {32, 1}, {174, 1}}, 24},
        {"Maze", {{3, 2}, {16, 1}, {20, 1}, {24, 1}, {32, 1}}, 20},
        {"Custom Tile", {{3, 2}, {16, 1}, {24, 1}, {32, 1}}, 24},
        {"Pop Art Fill", {{3, 2}, {16, 1}, {24, 1}, {32, 1}}, 24},
        {"Place Elements", {{0, 2}, {3, 2}, {16, 1}, {24, 1}, {32, 1}, {75, 1}}, 0},
        {"Fill", {{3, 2}, {16, 1}, {32, 1}}, 16},
        {"Express Texture", {{3, 2}, {16, 1}, {32, 1}, {174, 1}}, 32},
    };
    (void)Fx::declared_effects();
    init_menu_update_table();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DB::QuietPaletteObject<> control;
        unsigned char name[64] = {static_cast<unsigned char>(std::strlen(c.name))};
        std::memcpy(name + 1, c.name, name[0]);
        const auto filed = [&] {
            Records found;
            for (short category = 0; category < Commands::kMenuCategoryCount; ++category)
                for (const menu_updt_table_item* r : Commands::MenuUpdateTable::instance().categoryRecords(category))
                    if (r != nullptr && r->control == &control) EXPECT_TRUE(found.emplace(category, r->kind).second);
            return found;
        };
        menu_update_table_manager(kMenuUpdtAdd, nullptr, 0, &control, name, nullptr);
        EXPECT_EQ(filed(), c.records);
        short primary = -1;
        menu_update_table_manager(kMenuUpdtLookUp, nullptr, 0, &control, name, &primary);
        EXPECT_EQ(primary, c.primary);
        menu_update_table_manager(kMenuUpdtRemove, nullptr, 0, &control, name, nullptr);
        EXPECT_TRUE(filed().empty());
    }
    init_menu_update_table();
}

TEST_F(EffectDeclarations, ARangeTheEffectTakesIsTheRangeItRecords) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Fx::DeclaredEffect* d : Fx::declared_effects()) {
        for (const Fx::TakenRange& t : d->taken) {
            SCOPED_TRACE(std::string(d->name) + " " + t.field);
            const int k = d->fieldIndex(t.field);
            const double least = t.range.least, most = t.range.most;
            struct Case {
                double value;
                bool taken;
            } cases[] = {{least, !t.range.above_least}, {most, true}, {(least + most) / 2, true},
                         {least - 1, false}, {most + 1, false}, {nan, false}};
            for (const Case& c : cases) {
                SCOPED_TRACE(c.value);
                // A value the field's type cannot hold is no case of its range.
                const double held = d->heldAs(k, c.value);
                if (!(held == c.value) && !(std::isnan(held) && std::isnan(c.value))) continue;
                EXPECT_EQ(d->takes(k, c.value), c.taken);
                const std::string line = d->recordedText(k, c.value);
                EXPECT_EQ(line.empty(), !c.taken) << line;
                if (c.taken) EXPECT_EQ(line.rfind(std::string(d->keyword()) + " ", 0), 0u) << line;
            }
        }
    }
}

// A record of a slider held to its range, one that keeps any value and a
// check box.
struct Knobs {
    float held = 0.0f;
    double free = 0.0;
    int16_t on = 7;
};

const Script::TokenDescriptor<Knobs> kKnobsLine{
    1, "knobs",
    {{"held", &Knobs::held, {0, 10}, {0, 10}, "%g"},
     {"free", &Knobs::free, {0, 1}, {0, 1}, "%g"},
     {"on", &Knobs::on, {0, 1}, {0, 1}, "%d"}}};

const std::vector<Fx::DeclaredControl> kKnobs{
    Fx::DeclaredSlider("knobs-held", "held", 2.0f, Fx::slider_held_to(1.0f, 5.0f)),
    Fx::DeclaredSlider("knobs-free", "free", 0.25f),
    Fx::DeclaredCheckBox("knobs-on", "on", true),
};

// A dialog control made from a parameter row agrees with the row's range
// check: its default is taken and recorded, a range it keeps lies within the
// range taken, and the slider's value goes into the field the row names.
TEST_F(EffectDeclarations, EachDialogControlAgreesWithItsRowsCheck) {
    for (const Fx::DeclaredEffect* d : Fx::declared_effects()) {
        for (const Fx::DeclaredControl& c : d->dialog) {
            SCOPED_TRACE(std::string(d->name) + " " + c.field);
            const int k = d->fieldIndex(c.field);
            ASSERT_GE(k, 0);
            EXPECT_TRUE(d->takes(k, double(c.initial)));
            const std::string line = d->recordedText(k, double(c.initial));
            EXPECT_EQ(line.rfind(std::string(d->keyword()) + " ", 0), 0u) << line;
            const Fx::TakenRange* taken = nullptr;
            for (const Fx::TakenRange& t : d->taken)
                if (std::string(t.field) == c.field) taken = &t;
            if (!c.kept.checked) continue;
            ASSERT_NE(taken, nullptr) << "a kept range with no range taken";
            EXPECT_GE(double(c.kept.least), taken->range.least);
            EXPECT_LE(double(c.kept.most), taken->range.most);
            EXPECT_TRUE(d->takes(k, double(c.kept.least)));
            EXPECT_TRUE(d->takes(k, double(c.kept.most)));
        }
    }
}

// A row declares its field, its check and its control at once.
TEST(DeclaredParameters, ARowMakesTheFieldTheCheckAndTheControl) {
    using Row = Fx::DeclaredParameter<Knobs>;
    struct Case {
        Row row;
        bool checked;
        Script::FieldRange taken;
        Script::FieldRange stored;
        bool control;
        Fx::SliderRange kept;
    };
    const Case cases[] = {
        {Row("held", &Knobs::held, {0, 10}, "%g"), false, Script::kAnyValue, {0, 10}, false, Fx::kAnyKeptValue},
        {Row("held", &Knobs::held, {0, 10}, "%g").taken().slider("s", 1.0f), true, {0, 10}, {0, 10}, true,
         Fx::kAnyKeptValue},
        {Row("held", &Knobs::held, {0, 10}, "%g").stored(Script::kAnyValue).takes({1, 5}), true, {1, 5},
         Script::kAnyValue, false, Fx::kAnyKeptValue},
        {Row("held", &Knobs::held, {0, 10}, "%g").takenAndKept("s", 2.0f, Fx::slider_held_to(1.0f, 5.0f)), true,
         {1, 5}, {0, 10}, true, Fx::slider_held_to(1.0f, 5.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        EXPECT_STREQ(c.row.field.name, "held");
        EXPECT_EQ(c.row.field.text.least, 0);
        EXPECT_EQ(c.row.field.text.most, 10);
        EXPECT_EQ(c.row.field.stored.least, c.stored.least);
        EXPECT_EQ(c.row.field.stored.most, c.stored.most);
        EXPECT_EQ(c.row.checked, c.checked);
        EXPECT_EQ(c.row.takenRange.least, c.taken.least);
        EXPECT_EQ(c.row.takenRange.most, c.taken.most);
        EXPECT_EQ(c.row.hasControl, c.control);
        if (!c.control) continue;
        EXPECT_STREQ(c.row.control.field, "held") << "the control sets the row's own field";
        EXPECT_EQ(c.row.control.kept.checked, c.kept.checked);
        EXPECT_EQ(c.row.control.kept.least, c.kept.least);
        EXPECT_EQ(c.row.control.kept.most, c.kept.most);
    }
    const Row box = Row("on", &Knobs::on, {0, 1}, "%d").checkBox("b", true);
    EXPECT_EQ(box.control.kind, Fx::DeclaredControlKind::kCheckBox);
    EXPECT_STREQ(box.control.field, "on");
    EXPECT_EQ(box.control.initial, 1.0f);
}

template <class T> DB::TypedDataSource<T>* Source(const char* name) {
    return dynamic_cast<DB::TypedDataSource<T>*>(DB::DataSourceRegistry::instance()->find(std::string(name), false));
}

TEST(DeclaredControls, EachControlFeedsItsFieldAndResetsToItsDefault) {
    Fx::DeclaredControls<Knobs> controls(kKnobsLine, kKnobs);
    Knobs k;
    int changes = 0;
    controls.bind(k, [&] { ++changes; });
    EXPECT_EQ(k.held, 2.0f);
    EXPECT_EQ(k.free, 0.25);
    EXPECT_EQ(k.on, 1) << "a check box gives 1 or 0";
    EXPECT_EQ(changes, 0) << "binding previews nothing";

    struct Move {
        const char* source;
        float value;
        float heldField;
        double freeField;
        float shown;
    } moves[] = {
        {"knobs-held", 4.5f, 4.5f, 0.25, 4.5f},
        {"knobs-held", 9.0f, 5.0f, 0.25, 5.0f},  // held to the range, and shown so
        {"knobs-held", -3.0f, 1.0f, 0.25, 1.0f},
        {"knobs-free", 0.75f, 1.0f, 0.75, 0.75f}, // taken as it is
        {"knobs-free", 40.0f, 1.0f, 40.0, 40.0f}, // unchecked: the effect refuses it
    };
    int expected = 0;
    for (const Move& m : moves) {
        SCOPED_TRACE(std::string(m.source) + " " + std::to_string(m.value));
        Source<float>(m.source)->setValue(m.value, nullptr);
        EXPECT_EQ(k.held, m.heldField);
        EXPECT_EQ(k.free, m.freeField);
        EXPECT_EQ(Source<float>(m.source)->getValue(), m.shown);
        EXPECT_EQ(changes, ++expected) << "one preview a move";
    }
    Source<bool>("knobs-on")->setValue(false, nullptr);
    EXPECT_EQ(k.on, 0);

    controls.reset();
    EXPECT_EQ(k.held, 2.0f);
    EXPECT_EQ(k.free, 0.25);
    EXPECT_EQ(k.on, 1);

    controls.disconnect();
    Source<float>("knobs-free")->setValue(0.5f, nullptr);
    EXPECT_EQ(k.free, 0.25) << "a disconnected control feeds nothing";
    Knobs taken;
    controls.take(taken);
    EXPECT_EQ(taken.free, 0.5);
    controls.finalize();
}

TEST(DeclaredControls, AKeptValueOutOfItsRangeIsHeldByHold) {
    // As a value kept from an earlier session would stand before the binding.
    Fx::DeclaredControls<Knobs> controls(kKnobsLine, kKnobs);
    controls.slider(0).setValue(8.0f, nullptr);
    controls.slider(1).setValue(8.0f, nullptr);
    controls.hold();
    EXPECT_EQ(controls.slider(0).getValue(), 5.0f);
    EXPECT_EQ(controls.slider(1).getValue(), 8.0f) << "an unchecked value stays";
    controls.finalize();
}

// A slider whose row converts its value gives its field the converted value,
// on binding, on a move and on a take; the slider keeps showing its own.
TEST(DeclaredControls, AConvertedSliderFeedsItsFieldTheConvertedValue) {
    struct Fixed {
        int32_t radius = 0;
    };
    const Script::TokenDescriptor<Fixed> line{1, "fixed", {{"radius", &Fixed::radius, {0, 100}, {0, 100}, "%d"}}};
    Fx::DeclaredControl pixels = Fx::DeclaredSlider("fixed-radius", "radius", 1.5f);
    pixels.toField = [](float v) { return double(v) * 65536.0; };
    Fx::DeclaredControls<Fixed> controls(line, {pixels});
    Fixed f;
    controls.bind(f, [] {});
    EXPECT_EQ(f.radius, 0x18000);
    Source<float>("fixed-radius")->setValue(2.25f, nullptr);
    EXPECT_EQ(f.radius, 0x24000);
    EXPECT_EQ(Source<float>("fixed-radius")->getValue(), 2.25f);
    controls.disconnect();
    Fixed taken;
    controls.take(taken);
    EXPECT_EQ(taken.radius, 0x24000);
    controls.finalize();
}

// A record whose line has its own handler and writer: an amount of 0 to 1
// taken by its range, and no channel target, which only the effect refuses.
struct OwnLineArgs : Fx::TypedEffectArguments<OwnLineArgs> {
    double amount = 0.5;
};

std::vector<double> gOwnLinesWritten;

bool OwnLineOnAPicture(const OwnLineArgs& a) { return !a.isMask; }
void WriteOwnLine(const OwnLineArgs& a) { gOwnLinesWritten.push_back(a.amount); }
bool NoOwnLine(short, session_channel*, token_header*, char**, bool) { return true; }

} // namespace
} // namespace effects_test

namespace Zantiq::Orvella::Effects {
template <> const EffectDeclaration<effects_test::OwnLineArgs>& declaration<effects_test::OwnLineArgs>() {
    using A = effects_test::OwnLineArgs;
    static const EffectDeclaration<A> d{{
        .name = "OwnLine",
        .handler = "proc_own_line",
        .line = {1, "own_line", {}},
        .parameters = {DeclaredParameter<A>("amount", &A::amount, {0, 1}, "%g").taken()},
        .alsoTakes = &effects_test::OwnLineOnAPicture,
        .recordChecksAlsoTakes = true,
        .handledBy = &effects_test::NoOwnLine,
        .writtenBy = &effects_test::WriteOwnLine,
    }};
    return d;
}
} // namespace Zantiq::Orvella::Effects

namespace effects_test {
namespace {

// A line of its own writer is recorded through it, and only from a record the
// effect takes whole: its ranges and what it refuses beyond them.
TEST(OwnLineDeclarations, ARecordingWritesThroughTheOwnWriterWhatTheEffectTakes) {
    const auto& d = Fx::declaration<OwnLineArgs>();
    struct Case {
        double amount;
        bool onChannel;
        bool written;
    };
    const Case cases[] = {
        {0.25, false, true}, {1.0, false, true}, {1.5, false, false}, {0.25, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        gOwnLinesWritten.clear();
        OwnLineArgs a;
        a.amount = c.amount;
        a.isMask = c.onChannel;
        EXPECT_EQ(d.recordInRange(a), c.written);
        EXPECT_EQ(gOwnLinesWritten, c.written ? std::vector<double>{c.amount} : std::vector<double>{});
    }
    gOwnLinesWritten.clear();
    OwnLineArgs played;
    played.amount = 0.75;
    d.record(played);
    EXPECT_EQ(gOwnLinesWritten, std::vector<double>{0.75}) << "a played line is written by the own writer";
    gOwnLinesWritten.clear();
}

} // namespace
} // namespace effects_test

namespace effects_test {
namespace {

// Every declared effect's line with each number it gives set to no number,
// the infinities, ±1e30, -1, one below its least and one above its most, and
// just outside each end (half a unit for a real): either the line is refused
// as it is read, its line and field named, or the effect takes what the line
// gives, a value outside the line's range held at the nearer end and the
// reading telling it did, naming the line and the field: no line plays a
// value it did not take as written without a word.
TEST_F(EffectDeclarations, EveryFieldsValueOutsideItsRangeIsRefusedOrToldHeldAsTheLineIsRead) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    int fields = 0, refused = 0, held = 0;
    std::set<std::string> heldLines;
    for (const Fx::DeclaredEffect* d : Fx::declared_effects()) {
        // A line of several lines is read with its continuation lines.
        const std::string recorded = d->hasLine() ? d->recordedText(-1, 0) : std::string();
        if (recorded.empty()) continue;
        for (int k = 0; k < d->fieldCount(); ++k) {
            const Script::FieldRange range = d->lineRange(k);
            if (d->lineGiving(k, "0").empty()) continue;
            ++fields;
            std::vector<std::pair<std::string, double>> values = {{"nan", nan},  {"inf", inf},     {"-inf", -inf},
                                                                  {"1e30", 1e30}, {"-1e30", -1e30}, {"-1", -1}};
            // A range of its least above its most takes any number as written.
            const bool any = range.any() || range.least > range.most;
            const auto text_of = [](double v) {
                char t[64];
                std::snprintf(t, sizeof t, "%.17g", v);
                return std::string(t);
            };
            // Just outside: a whole number's next, a real's half a unit on.
            const bool whole = d->heldAs(k, 0.5) == 0;
            const double step = whole ? 1 : 0.5;
            for (const double outside : {range.least - step, range.most + step, range.least - 1, range.most + 1})
                if (!any && std::isfinite(outside)) values.push_back({text_of(outside), outside});
            for (const auto& [text, value] : values) {
                const std::string line = d->lineGiving(k, text.c_str());
                SCOPED_TRACE(line);
                const std::string keyword = std::string(d->keyword()) + " ";
                ASSERT_EQ(line.rfind(keyword, 0), 0u);
                script_reader().failing_field.clear();
                script_reader().held.clear();
                err_code = 0;
                err_abort = false;
                bool taken = false;
                double read = 0;
                const bool reads = d->readsLine(line.substr(keyword.size()), k, taken, read);
                const short code = err_code;
                err_code = 0;
                err_abort = false;
                const std::vector<std::string> notes = script_reader().held;
                script_reader().held.clear();
                if (!reads) {
                    ++refused;
                    EXPECT_TRUE(code == kErrOutOfRange || code == kErrNotANumber || code == kErrNumberTooLarge)
                        << "refused with code " << code;
                    EXPECT_NE(script_reader().failing_field.find(d->keyword()),
                              std::string::npos)
                        << "the refusal names the line";
                    EXPECT_TRUE(notes.empty()) << "a refused line tells only its refusal";
                    continue;
                }
                EXPECT_TRUE(taken) << "the effect refuses what the line gave, read as " << read;
                if (any || range.holds(value)) {
                    EXPECT_NEAR(read, value, std::max(1e-4, std::fabs(value) * 1e-6)) << "read as written";
                    continue;
                }
                // Held: told, naming the line and the field, and read at an end.
                ++held;
                heldLines.insert(d->keyword());
                // (The line's other values may be held too.)
                ASSERT_FALSE(notes.empty()) << "a value held without a word, read as " << read;
                for (const std::string& note : notes) {
                    EXPECT_NE(note.find(std::string(d->keyword()) + " "), std::string::npos) << note;
                    EXPECT_NE(note.find(" is held at "), std::string::npos) << note;
                }
                const bool atAnEnd = std::fabs(read - range.least) <= std::max(1e-4, std::fabs(range.least) * 1e-6) ||
                                     std::fabs(read - range.most) <= std::max(1e-4, std::fabs(range.most) * 1e-6);
                EXPECT_TRUE(atAnEnd) << "held at " << read;
            }
        }
    }
    EXPECT_GT(fields, 50);
    EXPECT_GT(refused, fields * 2) << "no number, the infinities and the numbers no field holds";
    EXPECT_GT(held, 100);
    // The effects whose values were held without a word before.
    for (const char* line : {"motion_blur", "adjust_selected_colors", "custom_tile", "sketch", "blobs", "sharpen"})
        EXPECT_TRUE(heldLines.count(line)) << line;
}

// A colour's values, which the sweep above cannot write alone, are held at 0
// or 255 and told, naming the line and the colour's keywords.
TEST_F(EffectDeclarations, AColoursValueOutsideItsRangeIsHeldAndTold) {
    const struct {
        const char* line;
        const char* told;
    } cases[] = {
        {"adjust_selected_colors using 1 h 0 s 0 v 0 hf 0.3 he 0.5 sf 1 se 0.5 vf 1 ve 0.5 red 300 green 32 blue 32",
         "adjust_selected_colors red green blue 300 is held at 255"},
        {"color_overlay_with_color opacity 0.5 using 3 model 1 red1 1 green1 -2 blue1 9",
         "color_overlay_with_color red1 green1 blue1 -2 is held at 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string line = c.line;
        const std::string keyword = line.substr(0, line.find(' '));
        const Fx::DeclaredEffect* effect = nullptr;
        for (const Fx::DeclaredEffect* d : Fx::declared_effects())
            if (d->hasLine() && keyword == d->keyword()) effect = d;
        ASSERT_NE(effect, nullptr);
        script_reader().held.clear();
        bool taken = false;
        double value = 0;
        EXPECT_TRUE(effect->readsLine(line.substr(keyword.size()) + "\n", -1, taken, value));
        err_code = 0;
        err_abort = false;
        EXPECT_TRUE(taken);
        const std::vector<std::string> notes = script_reader().held;
        script_reader().held.clear();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find(c.told), std::string::npos) << notes[0];
    }
}

// A line its effect reads with its own handler holds a value outside its
// range and tells it too, as the script reader reads a script.
TEST_F(EffectDeclarations, AnOwnHandlersLineTellsTheValuesItHeld) {
    AttachDeclaredLines<Fx::CameraMotionBlurArguments>();
    AttachDeclaredLines<Fx::ApplyLightingArguments>();
    const struct {
        const char* text;
        const char* told;
    } cases[] = {
        {"path_blur bias 2 size 8\n  hex_data  00 01 00 00 00 02 00 00\n", "path_blur bias 2 is held at 1"},
        {"apply_lighting exposure 5 ambient red -1 green 0.5 blue 2 lights 0\nend_lighting\n",
         "apply_lighting exposure 5 is held at 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool read = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(
            std::string("is_orvella_3\nscript_version_number version 15\n") + c.text, &read);
        EXPECT_TRUE(read);
        EXPECT_FALSE(bytes.empty());
        std::string told;
        for (const std::string& note : script_reader().held) told += note + "\n";
        EXPECT_NE(told.find(std::string("line 3: ") + c.told), std::string::npos) << told;
    }
}

// Every declared effect's stored token (a recording kept in its binary form,
// or a token handed to the player without its text) with each number it
// holds set to no number, the infinities, ±1e30, one below its least, one
// above its most and -1: one the effect would not take is refused as it is
// played, the alert naming the line and the field, and the playback stops.
TEST_F(EffectDeclarations, EveryStoredValueOutsideItsRangeIsRefusedWithAnAlertAsItIsPlayed) {
    orvella_test::ShippedStrings strings;
    orvella_test::InstalledAlertPresenter alerts;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    int refused = 0;
    for (const Fx::DeclaredEffect* d : Fx::declared_effects()) {
        if (!d->hasLine()) continue;
        // The handlers this test attaches are detached again after it.
        struct Attached {
            const Fx::DeclaredEffect* d;
            bool before;
            ~Attached() {
                if (!before) attach_script_handler(d->handler, nullptr);
            }
        } attached{d, script_operation_available(d->handler)};
        d->attachScript();
        const script_handler handler = script_vocabulary().to_table[d->token()].handler;
        if (handler == nullptr) continue;
        for (int k = 0; k < d->fieldCount(); ++k) {
            const Script::FieldRange range = d->playedRange(k);
            if (range.any()) continue;
            for (const double value : {nan, inf, -inf, 1e30, -1e30, range.least - 1, range.most + 1, -1.0}) {
                const double held = d->heldAs(k, value);
                if (range.holds(held)) continue;
                SCOPED_TRACE(std::string(d->keyword()) + " field " + std::to_string(k) + " holding " +
                             std::to_string(held));
                orvella_test::RecordingChannel channel;
                d->putTokenGiving(k, value);
                const std::vector<unsigned char> bytes = channel.bytes();
                // The stored token, after the recording's opening tokens.
                const auto at_token = [&](session_channel* played, token_header& header) {
                    while (session_get_header(played, &header) == 0 && header.token != 0 &&
                           header.token != d->token())
                        if (!skip_token(played, &header)) return false;
                    return header.token == d->token();
                };
                session_channel* played = session_init(1, bytes.data(), bytes.size());
                token_header header{};
                ASSERT_TRUE(at_token(played, header));
                alerts.shown.clear();
                aborted = false;
                char* state = nullptr;
                const bool plays = handler(kRequestReplay, played, &header, &state, false);
                session_dispose(played);
                if (plays) {
                    // A token that holds the value in its own form (a colour's
                    // low 24 bits) plays what the effect takes.
                    session_channel* read = session_init(1, bytes.data(), bytes.size());
                    bool taken = false;
                    ASSERT_TRUE(at_token(read, header));
                    EXPECT_TRUE(d->readsToken(read, &header, taken));
                    session_dispose(read);
                    EXPECT_TRUE(taken) << "the token plays a value the effect refuses";
                    EXPECT_TRUE(alerts.shown.empty());
                    EXPECT_FALSE(aborted);
                    continue;
                }
                EXPECT_TRUE(aborted) << "the playback stops";
                aborted = false;
                ++refused;
                EXPECT_EQ(alerts.shown.size(), 1u) << "never refused without a word";
                if (alerts.shown.empty()) continue;
                EXPECT_EQ(alerts.shown.back().rfind("The recorded script stops: ", 0), 0u) << alerts.shown.back();
                EXPECT_NE(alerts.shown.back().find(std::string(": ") + d->keyword() + " "), std::string::npos)
                    << "the alert names the line: " << alerts.shown.back();
            }
        }
    }
    EXPECT_GT(refused, 100);
}

// A recording kept as tokens whose distress amount lies beyond what the
// effect takes stops at that token with the alert, the picture untouched.
TEST_F(EffectDeclarations, AStoredTokenOutsideItsRangeStopsThePlaybackWithItsAlert) {
    AttachDeclaredLines<Fx::DistressArguments>();
    orvella_test::ShippedStrings strings;
    orvella_test::InstalledAlertPresenter alerts;
    Picture::canvas* c = Shown(12, 10);
    const Image picture = Noise(10, 12, 3);
    Write(c, picture);
    const Fx::DeclaredEffect& distress = Fx::declaration<Fx::DistressArguments>();
    orvella_test::RecordingChannel channel;
    distress.putTokenGiving(distress.fieldIndex("edge_amount"), 5);
    const std::vector<unsigned char> bytes = channel.bytes();
    EXPECT_FALSE(playback_session(bytes.data(), bytes.size(), "distress", false));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown.back(),
              "The recorded script stops: The value is outside the range of the setting: distress edge_amount.");
    EXPECT_EQ(Read(c), picture);
}

// The script reader's alert for a refused value names its line and field:
// one the effect would not take, a number no field holds and no number.
TEST_F(EffectDeclarations, ARefusedValuesAlertNamesItsLineAndField) {
    AttachDeclaredLines<Fx::DistressArguments>();
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    auto* before = Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"distress edge_size 10 edge_amount 5 smoothing 50 variance 1 threshold 2 using 1\n",
         "The value is outside the range of the setting: distress edge_amount (line 1)"},
        {"distress edge_size 10 edge_amount 0.5 smoothing 50 variance 1 threshold 2 using 1e30\n",
         "A number is too large: distress using (line 1)"},
        {"super_soften radius -inf wraps 0\n", "A number was expected: super_soften radius (line 1)"},
    };
    for (const auto& c : cases) {
        const orvella_test::LineRecord record = orvella_test::session_line_record(c.line, alerts.shown);
        EXPECT_FALSE(record.forms.read) << c.line;
        EXPECT_NE(record.alert.find(c.says), std::string::npos) << c.line << ": " << record.alert;
    }
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(before);
}

} // namespace
} // namespace effects_test
