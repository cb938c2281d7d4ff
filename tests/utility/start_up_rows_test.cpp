// The order of a phase's start-up rows: each after the rows it names, free
// rows by name, and every need that cannot be met refused with a word.
#include "utility/start_up_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;
using Utility::StartUpPhase;
using Utility::StartUpRow;

namespace {

// Gives the rows a non-null action; a null one is refused, as the case "a row that does nothing"
// expects.
bool ran() {
    return true;
}

// An order without rows gives the empty string, which is what the refused cases expect.
std::string names_of(const Utility::StartUpOrder& order) {
    std::string names;
    for (const StartUpRow* row : order.rows)
        names += (names.empty() ? "" : " ") + std::string(row->name);
    return names;
}

// A case fills either `order` or `error`. The rows are held by value, and the pointers handed to
// the ordering refer into them, so a case must outlive its result.
struct OrderCase {
    const char* what;
    std::vector<StartUpRow> rows;
    StartUpPhase phase;
    const char* order; // the names in their order, or empty
    const char* error; // a part of the error, or empty
};

TEST(StartUpRows, OrdersEachRowAfterWhatItNamesAndRefusesNeedsThatCannotBeMet) {
    const StartUpPhase content = StartUpPhase::content;
    const StartUpPhase modules = StartUpPhase::modules;
    // In "m z a", a waits for z, which leaves m and z free; they go by name and a follows. In the
    // fork, a frees both b and c, and d waits for the two. "early" is met but not listed, since
    // its phase comes before the one asked for. Names must be unique across phases: the second "a"
    // is refused although it belongs to another phase. In the circle, c is named because it waits
    // on a, while "free" is not named, yet even that row is left out of the order.
    const OrderCase cases[] = {
        {"free rows by name",
         {{"c", content, {}, &ran}, {"a", content, {}, &ran}, {"b", content, {}, &ran}},
         content,
         "a b c",
         ""},
        {"a need before a row whose name comes first",
         {{"a", content, {"z"}, &ran}, {"z", content, {}, &ran}, {"m", content, {}, &ran}},
         content,
         "m z a",
         ""},
        {"a chain and a fork",
         {{"d", content, {"b", "c"}, &ran},
          {"c", content, {"a"}, &ran},
          {"b", content, {"a"}, &ran},
          {"a", content, {}, &ran}},
         content,
         "a b c d",
         ""},
        {"only the phase asked for; a need of an earlier phase is met",
         {{"early", content, {}, &ran},
          {"late", modules, {"early"}, &ran},
          {"later", modules, {"late"}, &ran}},
         modules,
         "late later",
         ""},
        {"a need no row answers",
         {{"a", content, {"nobody"}, &ran}},
         content,
         "",
         "\"a\" needs \"nobody\", which no row is named"},
        {"a need of a later phase",
         {{"a", content, {"b"}, &ran}, {"b", modules, {}, &ran}},
         content,
         "",
         "\"a\" needs \"b\", which starts in a later phase"},
        {"one need named twice",
         {{"a", content, {"b", "b"}, &ran}, {"b", content, {}, &ran}},
         content,
         "",
         "\"a\" names \"b\" twice"},
        {"two rows of one name",
         {{"a", content, {}, &ran}, {"a", modules, {}, &ran}},
         modules,
         "",
         "two start-up rows are named \"a\""},
        {"a row that does nothing",
         {{"a", content, {}, nullptr}},
         content,
         "",
         "\"a\" does nothing"},
        {"a circle, and the row that waits on it",
         {{"a", content, {"b"}, &ran},
          {"b", content, {"a"}, &ran},
          {"c", content, {"a"}, &ran},
          {"free", content, {}, &ran}},
         content,
         "",
         "the rows \"a\", \"b\", \"c\" cannot run: their needs go round in a circle"},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<const StartUpRow*> rows;
        // Takes addresses of the rows inside c.rows, so the loops must go by reference; a copied
        // row would leave a dangling pointer in the list and in the order made from it.
        for (const StartUpRow& row : c.rows)
            rows.push_back(&row);
        const Utility::StartUpOrder order = Utility::order_start_up_rows(rows, c.phase);
        // Checked for refused cases too: an error must come with no rows at all, not with the part
        // that could be ordered.
        EXPECT_EQ(names_of(order), c.order);
        // An empty expectation needs its own branch, because find("") succeeds on any string and
        // would let an unexpected error pass.
        if (*c.error == '\0')
            EXPECT_EQ(order.error, "");
        else
            EXPECT_NE(order.error.find(c.error), std::string::npos) << order.error;
    }
}

} // namespace
