// The item-name tables: the given edge cases of each lookup, the shape of
// each table (how many names and numbers, which numbers no name reaches),
// which catches a name lost or mistyped in the tables, and the rows areas add
// to the command table.
#include "commands/item_names.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_table.h"
#include "support/test_support.h"

namespace ItemNames = Zantiq::Orvella::Commands::ItemNames;

namespace {

// The whole command table as the program's areas complete it
// (tests/data/commands/command_names.tsv: number, tab, name), with the
// storage its names live in.
struct CommandNameFixture {
    std::deque<std::string> names;
    std::vector<ItemNames::NameNumber> rows;
};
const CommandNameFixture& programCommandNames() {
    static const CommandNameFixture fixture = [] {
        CommandNameFixture f;
        std::ifstream in(orvella_test::test_data_path("commands/command_names.tsv"));
        std::string line;
        while (std::getline(in, line)) {
            const size_t tab = line.find('\t');
            if (tab == std::string::npos) continue;
            f.names.push_back(line.substr(tab + 1));
            f.rows.push_back({f.names.back(), short(std::stoi(line.substr(0, tab)))});
        }
        return f;
    }();
    return fixture;
}

// The lookups of the whole table: the areas' rows added as the program adds
// them at start-up (the command layer's own rows are taken again unchanged).
void addTheAreasRows() {
    ASSERT_TRUE(ItemNames::AddCommandNames(programCommandNames().rows));
}

struct NameCase {
    const char* name;
    int expected;
};

TEST(ItemNames, CommandLookups) {
    addTheAreasRows();
    const NameCase cases[] = {
        {"Zoom In", 610},
        {"zoom in", -1},
        {"Zoom in", -1},
        {"Zoom In ", -1},
        {" Zoom In", -1},
        {"Zoom", -1},
        {"", -1},
        {"abc", -1},
        {"0", -1},
        {"~", -1},
        {"\xC3\xA9t\xC3\xA9", -1},
        {"Set Brush Size", 332},
        {"Set Brush Size Plus Minus", 333},
        {"Set Brush", -1},
        {"Find Color", 130},
        {"Find Swatch...", 130},
        {"Find Swatch", -1},
        {"Mixer Palette Clear", 196},
        {"Clear Scratch Pad", 196},
        {"Toggle Shape Fill", 573},
        {"Toggle Shape Stroke", 573},
        {"Set Artists Oils Brush Tip", 710},
        {"Set Artists' Oils Brush Tip", 710},
        {"Clear reference image", 839},
        {"Open reference image", 840},
        {"Clear Reference Image", -1},
        {"Open Reference Image", -1},
        {"HLS", 347},
        {"LHS", 348},
        {"SHL", 350},
        {"16 x 16 Pixels", 0},
        {"Show Grid", 47},
        {"Set Transition Finish", 818},
        {"Swap Colors", 508},
        {"Set Oil Trail-off", 432},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameToCommand(c.name), c.expected);
    }
    EXPECT_EQ(NameToCommand(nullptr), -1);
}

TEST(ItemNames, CategoryLookups) {
    const NameCase cases[] = {
        {"Brush Size", 81},
        {"brush size", -1},
        {"Brush Size ", -1},
        {"Brush", 41},
        {"Blue", 103},
        {"Color Blue", 103},
        {"Floater Opacity", 196},
        {"Clear Scratch Pad", 196},
        {"Artists Oils Brush Tip", 400},
        {"Artists' Oils Brush Tip", 400},
        {"Canvas Resoultion", 95},
        {"Canvas Resolution", -1},
        {"4-Point Tiling", 0},
        {"Current ReferenceImage Tool", 487},
        {"Swap Colors", 311},
        {"Current Tool", 148},
        {"Script Playing", 292},
        {"Show vertical grid", 354},
        {"Show Vertical Grid", -1},
        {"Tool", -1},
        {"Set Brush Size", -1},
        {"", -1},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameToCategory(c.name), c.expected);
    }
    EXPECT_EQ(NameToCategory(nullptr), -1);
}

TEST(ItemNames, RadioButtonDoubleClickNames) {
    const NameCase cases[] = {
        {"Tool", 0}, {"Mixer Tool", 1}, {"Mixer", -1}, {"tool", -1}, {"Tools", -1}, {"", -1},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameToRadioButtonDoubleClick(c.name), c.expected);
    }
    EXPECT_EQ(NameToRadioButtonDoubleClick(nullptr), -1);
}

// Every name finds its own number, the names are counted, and exactly the
// listed numbers below the highest have no name.
void checkShape(std::span<const ItemNames::NameNumber> table, int (*lookup)(const char*),
                size_t names, size_t numbers, int highest, const std::set<int>& unused) {
    std::set<int> seen;
    for (const ItemNames::NameNumber& entry : table) {
        const std::string name(entry.name);
        EXPECT_EQ(lookup(name.c_str()), entry.number) << name;
        seen.insert(entry.number);
    }
    EXPECT_EQ(table.size(), names);
    EXPECT_EQ(seen.size(), numbers);
    EXPECT_EQ(*seen.rbegin(), highest);
    std::set<int> missing;
    for (int n = 0; n <= highest; ++n)
        if (!seen.count(n)) missing.insert(n);
    EXPECT_EQ(missing, unused);
}

TEST(ItemNames, CommandTableShape) {
    std::set<int> unused = {36,  43,  56,  84,  119, 138, 185, 186, 192, 294, 304,
                            426, 434, 452, 506, 511, 513, 548, 558, 561, 562, 595,
                            618, 619, 620, 708, 711, 724, 725, 732, 753};
    for (int n = 807; n <= 811; ++n) unused.insert(n);
    for (int n = 826; n <= 836; ++n) unused.insert(n);
    addTheAreasRows();
    checkShape(ItemNames::CommandNames(), &NameToCommand, 806, 794, 840, unused);
}

TEST(ItemNames, CategoryTableShape) {
    checkShape(ItemNames::CategoryNames(), &NameToCategory, 499, 478, 487,
               {138, 227, 238, 263, 350, 387, 394, 484, 485, 486});
}

// The command layer's own rows are today's table less the rows the areas
// above it add, and each of those is in the table once.
TEST(ItemNames, CommandLayerRowsArePartOfTheProgramsTable) {
    const auto& all = programCommandNames().rows;
    ASSERT_EQ(all.size(), 806u);
    std::set<std::pair<std::string, int>> program;
    for (const ItemNames::NameNumber& row : all)
        program.insert({std::string(row.name), row.number});
    const auto own = ItemNames::CommandLayerNames();
    EXPECT_LT(own.size(), all.size());
    for (const ItemNames::NameNumber& row : own)
        EXPECT_TRUE(program.count({std::string(row.name), row.number})) << row.name;
}

class ReportingHost : public Zantiq::Orvella::Commands::ICommandHost {
public:
    void Report(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// Rows an area adds are found; the same rows again change nothing; a name
// taken by another number, in the table or within the call, refuses the
// whole call and the host is told the name.
TEST(ItemNames, AddedCommandRowsAreFoundAndConflictsAreRefused) {
    ReportingHost host;
    Zantiq::Orvella::Commands::CommandHostSlot::set(&host);
    const ItemNames::NameNumber colour[] = {{"Swap Colors", 508}, {"HLS", 347}};
    EXPECT_TRUE(ItemNames::AddCommandNames(colour));
    const size_t size = ItemNames::CommandNames().size();
    EXPECT_TRUE(ItemNames::AddCommandNames(colour));
    EXPECT_EQ(ItemNames::CommandNames().size(), size);
    EXPECT_EQ(NameToCommand("Swap Colors"), 508);
    EXPECT_EQ(NameToCommand("HLS"), 347);
    EXPECT_TRUE(host.lines.empty());

    const ItemNames::NameNumber takenInTable[] = {{"Zz Fresh Name", 900}, {"Zoom In", 611}};
    const ItemNames::NameNumber takenInCall[] = {{"Zz Fresh Name", 900}, {"Zz Fresh Name", 901}};
    for (const auto rows : {std::span<const ItemNames::NameNumber>(takenInTable),
                            std::span<const ItemNames::NameNumber>(takenInCall)}) {
        host.lines.clear();
        EXPECT_FALSE(ItemNames::AddCommandNames(rows));
        EXPECT_EQ(NameToCommand("Zz Fresh Name"), -1);
        EXPECT_EQ(ItemNames::CommandNames().size(), size);
        ASSERT_EQ(host.lines.size(), 1u);
        EXPECT_NE(host.lines[0].find(std::string(rows[1].name)), std::string::npos)
            << host.lines[0];
    }
    EXPECT_EQ(NameToCommand("Zoom In"), 610);
    Zantiq::Orvella::Commands::CommandHostSlot::set(nullptr);
}

TEST(ItemNames, LengthPrefixedNames) {
    EXPECT_EQ(ItemNames::FromLengthPrefixed(nullptr), "");
    const unsigned char empty[] = {0};
    EXPECT_EQ(ItemNames::FromLengthPrefixed(empty), "");
    const unsigned char zoom[] = {7, 'Z', 'o', 'o', 'm', ' ', 'I', 'n', 'x'};
    EXPECT_EQ(ItemNames::FromLengthPrefixed(zoom), "Zoom In");
    // A zero byte inside the counted characters ends the name.
    const unsigned char cut[] = {5, 'A', 'b', 0, 'c', 'd'};
    EXPECT_EQ(ItemNames::FromLengthPrefixed(cut), "Ab");
    unsigned char longest[256];
    longest[0] = 255;
    for (int i = 1; i < 256; ++i) longest[i] = 'a' + (i % 26);
    EXPECT_EQ(ItemNames::FromLengthPrefixed(longest).size(), 255u);
}

} // namespace
