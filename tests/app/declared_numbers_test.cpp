// The numbers the started program registers, each used by one thing: the
// script vocabulary's tokens, parameter numbers and keywords (the effects'
// lines and the simple parameters among them), the command table's command
// numbers, the menu update registrations, the menu items added at start, the
// item names' command numbers, the palette actions and the effects' undo
// codes; and the script list's label numbers and the undo codes the sources
// declare as named constants. A clash names both users. The command layer's
// tables, and the areas' tables of item names and palette rows, take a number
// the command layer's item names give by the item name, never write it
// again.
//
// The numbers the vocabulary reserves are users too, each named by what holds
// it (a parameter-change token, a classic line), so a row that takes one
// clashes and no reserved number is told free.
//
// ORVELLA_FREE_NUMBERS=1 prints the numbers each space leaves free: tokens,
// parameter numbers (simple parameters among them), command numbers (used by
// none of the four tables), label numbers (named, or written bare in a field
// listing) and undo codes (scripts/free-numbers.sh runs it).
#include "app/shell.h"
#include "color/color_area.h"
#include "commands/command_table.h"
#include "commands/item_names.h"
#include "commands/menu_update_manager.h"
#include "commands/palette_dispatch.h"
#include "effects/effect_declaration.h"
#include "program_fixture.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace app_test {
namespace {

namespace Fx = Zantiq::Orvella::Effects;
using Zantiq::Orvella::Commands::CommandTable;
using Zantiq::Orvella::Commands::CommandRegistration;

// The users of each number of one space, in the order they were met.
struct NumberSpace {
    const char* name;
    long size; // numbers 0 to size - 1; 0: as far as the last one used, and one past it
    std::map<long, std::vector<std::string>> users;
    bool (*allowed)(int) = nullptr; // the numbers the space may give; null: all

    void use(long number, const std::string& user) {
        std::vector<std::string>& u = users[number];
        for (const std::string& known : u)
            if (known == user) return;
        u.push_back(user);
    }
    // "space N: a and b" for each number of more than one user.
    std::vector<std::string> clashes() const {
        std::vector<std::string> out;
        for (const auto& [number, u] : users) {
            if (u.size() < 2) continue;
            std::string line = std::string(name) + " " + std::to_string(number) + ":";
            for (size_t i = 0; i < u.size(); ++i) line += (i ? " and " : " ") + u[i];
            out.push_back(line);
        }
        return out;
    }
    bool isFree(long n) const { return !users.count(n) && (!allowed || allowed(int(n))); }
    // The free numbers as ranges ("0, 10, 87-89").
    std::string free() const {
        const long end = size > 0 ? size : (users.empty() ? 1 : users.rbegin()->first + 2);
        std::string out;
        for (long n = 0; n < end; ++n) {
            if (!isFree(n)) continue;
            long last = n;
            while (last + 1 < end && isFree(last + 1)) ++last;
            if (!out.empty()) out += ", ";
            out += std::to_string(n) + (last > n ? "-" + std::to_string(last) : "");
            n = last;
        }
        return out;
    }
};

// The label numbers (string list 24 of the script list) and undo codes the
// sources declare as named constants, which the program keeps in no table:
// "constexpr short kFeatherLabel = 408", an enum's "kUndoMovePaths = 240,". A
// name is of the space whose word it ends nearest (kTextParametersUndo is an
// undo code); sizes and alert numbers are none. The effects' undo codes come
// from their declarations.
struct SourceNumber {
    bool label; // else an undo code
    long number;
    std::string user; // "kFeatherLabel (src/selection/bucket_scripts.h)"
};

namespace fs = std::filesystem;

fs::path SourceFolder() { return fs::weakly_canonical(fs::path(orvella_test::test_data_dir()) / ".." / ".." / "src"); }

// The source files (.h, .cpp, .inc) under the source folder, in name order.
std::vector<fs::path> SourceFiles() {
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(SourceFolder())) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".inc")) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Read whole: a character at a time, the program's sources take a quarter of this test's time.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<SourceNumber> SourceDeclaredNumbers() {
    static const std::regex constant(R"(\b(k\w+)\s*=\s*(\d+)\b)");
    static const std::regex notANumber("Bytes|Length|Head|Count|Fixed|Alert|Levels|Max|Size|Error|Err");
    const fs::path src = SourceFolder();
    std::vector<SourceNumber> out;
    for (const fs::path& path : SourceFiles()) {
        const std::string rel = "src/" + fs::relative(path, src).generic_string();
        const bool effect = rel.rfind("src/effects/", 0) == 0;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            const size_t first = line.find_first_not_of(" \t");
            if (line.find("constexpr") == std::string::npos && line.find("enum") == std::string::npos &&
                (first == std::string::npos || line[first] != 'k'))
                continue;
            for (std::sregex_iterator m(line.begin(), line.end(), constant), end; m != end; ++m) {
                const std::string name = (*m)[1];
                if (std::regex_search(name, notANumber)) continue;
                size_t word = std::string::npos, at = 0;
                for (const char* w : {"Token", "Param", "Label", "Command", "Undo"}) {
                    const size_t p = name.rfind(w);
                    if (p != std::string::npos && (word == std::string::npos || p > at)) word = std::strlen(w), at = p;
                }
                if (word == std::string::npos) continue;
                const std::string found = name.substr(at, word);
                if (found != "Label" && !(found == "Undo" && !effect)) continue;
                out.push_back({found == "Label", std::stol((*m)[2]), name + " (" + rel + ")"});
            }
        }
    }
    return out;
}

// The label numbers the field listings write bare: the first argument of a
// listing's make (Script::PascalString(93), SliderFixed(186, ...)) or the
// second of listedAs(Script::ShortValue, 213), and those the declared effects'
// fields list, from their declarations. They are texts any number of
// fields may show, so they take no part in the clashes; no named label may
// be told it is free when a listing shows it.
std::set<long> ListedLabelNumbers() {
    static const std::string makes = "(?:RadioButtons|SliderShort|SliderFloat|SliderDouble|SliderFixed|"
                                     "SliderUnsignedShort|CheckBox|CharCheckBox|Pixel|DoubleValue|FloatValue|"
                                     "FixedValue|ShortValue|LongValue|PascalString|StringBlocks|WordString)";
    static const std::regex made("\\b" + makes + R"(\(\s*(\d+)\s*[,)])");
    static const std::regex listed(R"(\.listedAs(?:Slider)?\(\s*&?(?:Script::)?)" + makes + R"(\s*,\s*(\d+)\s*[,)])");
    std::set<long> out;
    for (const fs::path& path : SourceFiles()) {
        const std::string text = FileText(path);
        if (text.find("Script::") == std::string::npos && text.find("listedAs") == std::string::npos) continue;
        for (const std::regex* r : {&made, &listed})
            for (std::sregex_iterator m(text.begin(), text.end(), *r), end; m != end; ++m) out.insert(std::stol((*m)[1]));
    }
    // The declared effects' fields say theirs, however the declaration
    // passes the number.
    for (const Fx::DeclaredEffect* d : Fx::declared_effects())
        for (int k = 0; k < d->fieldCount(); ++k)
            if (const short label = d->listedLabel(k); label >= 0) out.insert(label);
    return out;
}

std::string RowName(const builtin_handler_entry& e) {
    std::string s = e.name ? e.name : "(brush setting)";
    if (e.keyword) s += std::string(" \"") + e.keyword + "\"";
    return s;
}

class DeclaredNumbers : public ShellProgramTest {
protected:
    NumberSpace tokens{"token", kTokenTableSize, {}, [](int t) { return token_number_allowed(t); }};
    NumberSpace parameters{"parameter", kParameterTableSize, {}};
    NumberSpace commands{"command", 0, {}};
    NumberSpace registrations{"command registration", 0, {}};
    NumberSpace undoCodes{"undo code", 0, {}};
    NumberSpace labels{"label", 0, {}};
    NumberSpace itemNames{"item name command", 0, {}};
    NumberSpace paletteActions{"palette action", 0, {}};
    // The command numbers any of the four tables uses, for the free ones.
    NumberSpace anyCommand{"command", 0, {}};
    std::map<std::string, std::vector<std::string>> keywords, menuItems;

    // Everything the started program registered.
    void Gather() {
        size_t n = 0;
        const builtin_handler_entry* rows = builtin_handlers(&n);
        std::set<long> tableTokens, tableParameters;
        for (size_t i = 0; i < n; ++i) {
            const builtin_handler_entry& e = rows[i];
            if (e.token >= 0) {
                // Token 0 ends a session: a line on it would never play.
                if (!token_number_allowed(e.token))
                    ADD_FAILURE() << RowName(e) << " takes token " << e.token << ", which no line may take";
                tokens.use(e.token, RowName(e));
                tableTokens.insert(e.token);
            } else {
                parameters.use(e.parameter, RowName(e));
                tableParameters.insert(e.parameter);
            }
            for (const char* word : {e.keyword, e.keyword2})
                if (word) keywords[word].push_back(RowName(e));
        }
        // The numbers the vocabulary reserves are used by what holds them (a
        // row taking one clashes with it), and each is reserved as named.
        const script_vocabulary_tables& vocab = script_vocabulary();
        std::set<long> reservedTokens, reservedParameters;
        for (const reserved_number& r : reserved_numbers()) {
            const std::string user = std::string("reserved (") + r.holder + ")";
            if (r.parameter) {
                parameters.use(r.number, user);
                reservedParameters.insert(r.number);
                const parameter_table_entry& e = vocab.pn_table[r.number];
                EXPECT_TRUE(e.handler == nullptr && (e.flags & 0x4000)) << "parameter " << r.number << " not reserved";
            } else {
                tokens.use(r.number, user);
                reservedTokens.insert(r.number);
                const token_table_entry& e = vocab.to_table[r.number];
                EXPECT_TRUE(e.handler == nullptr && e.requirements == r.requirements)
                    << "token " << r.number << " not reserved as named";
            }
        }
        // A token registered behind the table's back is a use of its own; a
        // number reserved with no row naming what holds it is a fault.
        for (long t = 0; t < kTokenTableSize; ++t)
            if (!tableTokens.count(t)) {
                if (vocab.to_table[t].handler) tokens.use(t, "a handler outside the table");
                else if (vocab.to_table[t].requirements != 0 && !reservedTokens.count(t))
                    ADD_FAILURE() << "token " << t << " is reserved by no named row";
            }
        for (long p = 0; p < kParameterTableSize; ++p)
            if (!tableParameters.count(p) && !reservedParameters.count(p) && !vocab.pn_table[p].handler &&
                vocab.pn_table[p].flags != 0)
                ADD_FAILURE() << "parameter " << p << " is reserved by no named row";
        const builtin_simple_param_entry* params = builtin_simple_params(&n);
        // A stored parameter number is a simple parameter's before the
        // parameter table's: one space, and one of keywords.
        for (size_t i = 0; i < n; ++i) {
            const std::string user = std::string("simple parameter \"") + params[i].keyword + "\"";
            parameters.use(params[i].number, user);
            keywords[params[i].keyword].push_back(user);
        }

        for (const UIITEM_DATA& row : CommandTable::instance().rows())
            if (row.commandId != kNoCommandNumber) commands.use(long(row.commandId), row.guid);
        int r = 0;
        for (const CommandRegistration& row : CommandTable::instance().registrations()) {
            for (short c : row.commands) registrations.use(c, "registration " + std::to_string(r));
            ++r;
        }
        namespace ItemNames = Zantiq::Orvella::Commands::ItemNames;
        for (const ItemNames::NameNumber& row : ItemNames::CommandNames())
            itemNames.use(row.number, std::string(row.name));
        for (const Zantiq::Orvella::Commands::PaletteActionRow& row : Zantiq::Orvella::Commands::PaletteActionRows())
            paletteActions.use(row.number, "kind " + std::to_string(int(row.kind)));
        for (const auto& item : Zantiq::Orvella::Commands::added_menu_items()) menuItems[item.key].push_back(item.submenu);

        for (const NumberSpace* s : {&commands, &registrations, &itemNames, &paletteActions})
            for (const auto& [number, users] : s->users) anyCommand.use(number, s->name);
        // An effect without a line has undo code 0 unless it declares one.
        for (const Fx::DeclaredEffect* d : Fx::declared_effects())
            if (d->hasLine() || d->undoNumber() > 0) undoCodes.use(d->undoNumber(), d->name);
        for (const SourceNumber& s : SourceDeclaredNumbers()) (s.label ? labels : undoCodes).use(s.number, s.user);
    }
    std::vector<NumberSpace*> spaces() {
        return {&tokens, &parameters, &commands, &registrations, &undoCodes, &itemNames, &paletteActions, &labels};
    }
};

// The numbers used twice that the program means to share, each with why:
// the command table runs a shared number's first row.
const std::set<std::string> kMeantToShare = {
    // Capture Paper runs for both capture items.
    "command 42: MenuPapersPal|Capture_Paper and MenuFlowmapPal|Capture_Flowmap",
    // The same command from the Layers menu and the layer panel's menu.
    "command 93: MenuLayers|Delete_Layer and MenuOther|Delete_Layer",
    // Quit and Exit are one command under the platforms' names.
    "command 259: MenuFile|Quit and MenuFile|Exit",
    // The script panel's four items of one command number.
    "command 290: MenuScriptsPal|Script_Options and MenuScriptsPal|Get_Info and MenuScriptsPal|ImportScript and "
    "MenuScriptsPal|ExportScript",
    // The item name tables give one number to an item's older and newer names,
    // and to the toggles one command serves (shape fill or stroke, the variant
    // lock and the tracker's lock).
    "item name command 130: Find Color and Find Swatch...",
    "item name command 196: Clear Scratch Pad and Mixer Palette Clear",
    "item name command 200: Mixer Palette Reset and Restore Mixer Factory",
    "item name command 182: Make Image Color Set and New Swatch Set from Image",
    "item name command 183: Make Layer Color Set and New Swatch Set from Layer",
    "item name command 191: Make Selection Color Set and New Swatch Set from Selection",
    "item name command 213: New Color Set and New Empty Swatch Set",
    "item name command 222: Open Color Set and Open Swatch Set...",
    "item name command 536: Toggle Expression Feature Invert and Toggle Expression Feature Size Invert",
    "item name command 573: Toggle Shape Fill and Toggle Shape Stroke",
    "item name command 709: Toggle Variant Lock and Tracker Lock Selected",
    "item name command 710: Set Artists Oils Brush Tip and Set Artists' Oils Brush Tip",
    // Label numbers (string list 24) that fields of unlike lines show; where
    // the list has no text the field takes its line's label.
    // The clone source's name and the colour set's name ("Brush variant").
    "label 38: kCloneSourceNameLabel (src/autopaint/clone_source_line.cpp) and kOpenColorSetLabel "
    "(src/color/color_set_scripts.cpp)",
    // The file list's name and a clone document's name.
    "label 93: kChangeFileListLabel (src/app/shell_callbacks.cpp) and kNameLabel (src/autopaint/clone_documents.cpp)",
    // A channel's feather and Super Soften's radius ("Radius").
    "label 104: kFeatherLabel (src/canvasedit/channel_edit_commands.cpp) and kSuperSoftenRadiusLabel "
    "(src/effects/focus/super_soften_declaration.cpp)",
    // A clone point's x and Image Warp's first value.
    "label 152: kXLabel (src/autopaint/clone_tokens.cpp) and kImageWarpFirstValueLabel "
    "(src/effects/surface/image_warp_script.cpp)",
    // The colour range's lists and Adjust Selected Colors' closeness fields
    // start at the same six labels ("Hue Range").
    "label 214: kFirstClosenessLabel (src/effects/tonal/adjust_selected_colors_declaration.cpp) and kFirstListLabel "
    "(src/masks/colour_range_script.cpp)",
    // A fill's amount and edit source, and the aperture's sharpen amount and
    // aperture.
    "label 459: kAmountLabel (src/canvasedit/fill_scripts.cpp) and kSharpenAmountLabel "
    "(src/effects/focus/aperture_parameters.h)",
    "label 472: kEditSourceLabel (src/canvasedit/fill_scripts.cpp) and kApertureLabel "
    "(src/effects/focus/aperture_parameters.h)",
    // The brush tool's stroke playback takes the keyword first; the recorded
    // stroke's handler is reached by its token.
    "keyword stroke_playback: proc_a_stroke_playback \"stroke_playback\" and proc_stroke_playback "
    "\"stroke_playback\"",
};

TEST_F(DeclaredNumbers, EachNumberTheProgramRegistersHasOneUser) {
    // The colour area, which the program registers before it starts (headless
    // too), adds its palette rows and commands.
    Zantiq::Orvella::Color::RegisterColorArea();
    ASSERT_TRUE(shell->launch({}));
    Gather();
    // The program registers in each space.
    for (NumberSpace* s : spaces()) EXPECT_FALSE(s->users.empty()) << s->name;
    EXPECT_FALSE(keywords.empty());

    std::vector<std::string> clashes;
    for (NumberSpace* s : spaces())
        for (const std::string& c : s->clashes()) clashes.push_back(c);
    for (const auto& [word, users] : keywords) {
        if (users.size() < 2) continue;
        std::string line = "keyword " + word + ":";
        for (size_t i = 0; i < users.size(); ++i) line += (i ? " and " : " ") + users[i];
        clashes.push_back(line);
    }
    for (const auto& [key, submenus] : menuItems)
        if (submenus.size() > 1) clashes.push_back("menu item " + key + ": added " + std::to_string(submenus.size()) + " times");

    std::set<std::string> shared;
    for (const std::string& c : clashes) {
        if (kMeantToShare.count(c)) shared.insert(c);
        else ADD_FAILURE() << c;
    }
    // A number meant to share that no longer does leaves its note behind.
    for (const std::string& s : kMeantToShare) EXPECT_TRUE(shared.count(s)) << "no longer shared: " << s;

    if (const char* wanted = std::getenv("ORVELLA_FREE_NUMBERS"); wanted && std::strcmp(wanted, "1") == 0) {
        // A label is free when neither a named one nor a field listing's
        // bare one takes it.
        NumberSpace anyLabel = labels;
        for (long n : ListedLabelNumbers()) anyLabel.use(n, "a field listing");
        for (const NumberSpace* s : {&tokens, &parameters, &anyCommand, &anyLabel, &undoCodes})
            std::printf("free %s numbers%s: %s\n", s->name,
                        s == &anyLabel    ? " (of the named ones and the field listings' bare ones; another call's "
                                            "bare number is not seen)"
                        : s == &undoCodes ? " (of the named ones; a call's bare number is not seen)"
                                          : "",
                        s->free().c_str());
    }
}

// The command table's rows, the palette dispatcher's rows and cases and the
// menu update registrations take a number the command layer's item names
// give by the item name (command_number), so it is written once; a bare one
// is named with the item name to take it from.
TEST(DeclaredCommandNumbers, CommandRowsTakeTheItemNamesNumbersByName) {
    std::map<long, std::string> named;
    for (const Zantiq::Orvella::Commands::ItemNames::NameNumber& row :
         Zantiq::Orvella::Commands::ItemNames::CommandLayerNames())
        named.emplace(row.number, std::string(row.name));
    ASSERT_FALSE(named.empty());
    struct Table {
        const char* file;
        std::regex row; // the row's key (empty for a palette row) and its number
    };
    const Table tables[] = {
        {"commands/command_rows.cpp", std::regex(R"re(\{"([^"]*)", (\d+),)re")},
        {"commands/palette_dispatch.cpp", std::regex(R"(()\{(\d+), K::|()case (\d+):)")},
    };
    int rows = 0;
    for (const Table& t : tables) {
        std::ifstream in(SourceFolder() / t.file);
        ASSERT_TRUE(in) << t.file;
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (!std::regex_search(line, m, t.row)) continue;
            ++rows;
            const std::string number = m[2].matched ? m[2].str() : m[4].str();
            const auto name = named.find(std::stol(number));
            if (name != named.end())
                ADD_FAILURE() << t.file << ": " << (m[1].length() ? m[1].str() + " " : "") << "writes command "
                              << number << ", the number of item name \"" << name->second
                              << "\": take it with command_number(\"" << name->second << "\")";
        }
    }
    // The rows the command table writes with a number of their own (and
    // with none) are still read.
    EXPECT_GT(rows, 500);

    // The menu update registrations' commands ("{{a, b}, Rule::..."), the
    // item names' texts left out.
    const std::string text = std::regex_replace(FileText(SourceFolder() / "commands/menu_update_registrations.cpp"),
                                                std::regex(R"re("[^"]*")re"), "\"\"");
    ASSERT_FALSE(text.empty());
    static const std::regex registration(R"(\{\{([^}]*)\},\s*Rule::)");
    static const std::regex number(R"(\b\d+\b)");
    int registrations = 0;
    for (std::sregex_iterator r(text.begin(), text.end(), registration), end; r != end; ++r) {
        ++registrations;
        const std::string commands = (*r)[1];
        for (std::sregex_iterator n(commands.begin(), commands.end(), number); n != end; ++n) {
            const auto name = named.find(std::stol(n->str()));
            if (name != named.end())
                ADD_FAILURE() << "commands/menu_update_registrations.cpp: a registration writes command "
                              << name->first << ", the number of item name \"" << name->second
                              << "\": take it with command_number(\"" << name->second << "\")";
        }
    }
    EXPECT_GT(registrations, 100);
}

// The tables of procedures by name whose numbers are command numbers (the
// others are by update category, another space).
const std::set<std::string> kProceduresByCommand = {"kColorDoubleClickProcs"};

// The areas' own tables of item names, palette rows and slider procedures,
// and the palette actions they attach, take a number the command layer's item
// names give by the item name too: a row of a name table (NameNumber), a
// palette row table (PaletteActionRow) or a procedure table by command number
// (SliderRow, NamedProc), or an attached action (attach), anywhere in the
// sources, whose number is bare or a constant of the file with a bare value
// and is such a number, is named with the item name that gives it. The
// category names, another space, are not read.
TEST(DeclaredCommandNumbers, AreasTablesTakeTheItemNamesNumbersByName) {
    std::map<long, std::string> named;
    for (const Zantiq::Orvella::Commands::ItemNames::NameNumber& row :
         Zantiq::Orvella::Commands::ItemNames::CommandLayerNames())
        named.emplace(row.number, std::string(row.name));
    ASSERT_FALSE(named.empty());
    static const std::regex table(R"((NameNumber|PaletteActionRow|SliderRow|NamedProc)\s+(\w+)\[\]\s*=\s*\{)");
    static const std::regex nameRow(R"re(\{"((?:[^"\\]|\\.)*)",\s*(\w+)\})re");
    static const std::regex paletteRow(R"(\{(\w+),\s*[\w:]+\})");
    static const std::regex procedureRow(R"(\{(\w+),\s*")");
    static const std::regex attached(R"(\battach\((\w+),)");
    const fs::path src = SourceFolder();
    // A number written bare where the item name gives it.
    const auto written = [](const std::string& where, const std::pair<const long, std::string>& name) {
        ADD_FAILURE() << where << " writes command " << name.first << ", which item name \"" << name.second
                      << "\" gives (commands/item_name_rows.h): take it with command_number(\"" << name.second
                      << "\")";
    };
    int tables = 0;
    for (const fs::path& path : SourceFiles()) {
        const std::string rel = fs::relative(path, src).generic_string();
        if (rel == "commands/item_name_rows.h") continue;
        const std::string text = FileText(path);
        if (text.find("NameNumber") == std::string::npos && text.find("PaletteActionRow") == std::string::npos &&
            text.find("SliderRow") == std::string::npos && text.find("attach(") == std::string::npos)
            continue;
        // The value of a constant of the file ("kTrimFloater = 594"), or -1.
        const auto value = [&text](const std::string& word) -> long {
            if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) return std::stol(word);
            std::smatch m;
            if (std::regex_search(text, m, std::regex("\\b" + word + R"(\s*=\s*(\d+)\b)"))) return std::stol(m[1]);
            return -1;
        };
        // A palette action attached by number: attach(N, ...) or attach(kName, ...).
        for (std::sregex_iterator a(text.begin(), text.end(), attached), end; a != end; ++a)
            if (const auto name = named.find(value((*a)[1])); name != named.end())
                written(rel + ": a palette action attached by " + (*a)[1].str(), *name);
        for (std::sregex_iterator t(text.begin(), text.end(), table), end; t != end; ++t) {
            const std::string kind = (*t)[1];
            if ((*t)[2] == "kCategoryNames" || (kind == "NamedProc" && !kProceduresByCommand.count((*t)[2]))) continue;
            ++tables;
            const size_t from = size_t(t->position() + t->length());
            const std::string body = text.substr(from, text.find("};", from) - from);
            const bool names = kind == "NameNumber";
            const std::regex& row = names ? nameRow : kind == "PaletteActionRow" ? paletteRow : procedureRow;
            for (std::sregex_iterator r(body.begin(), body.end(), row); r != end; ++r)
                if (const auto name = named.find(value(names ? (*r)[2] : (*r)[1])); name != named.end())
                    written(rel + ": " + (*t)[2].str() + " row" + (names ? " \"" + (*r)[1].str() + "\"" : ""), *name);
        }
    }
    // The command layer's palette rows, the colour area's and the shell's are
    // among the tables read.
    EXPECT_GE(tables, 3);
}

} // namespace
} // namespace app_test
