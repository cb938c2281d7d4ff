// The program's gathered start-up rows: every phase can be ordered, each row
// runs after every row it names, and the rows come from the libraries that
// declare them beside their code.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace App = Zantiq::Orvella::App;
namespace Utility = Zantiq::Orvella::Utility;

namespace {

TEST(ProgramStartUpRows, EveryPhaseOrdersAndEachRowRunsAfterItsNeeds) {
    const auto rows = App::start_up_rows();
    std::map<std::string_view, int> position;
    int next = 0;
    for (const Utility::StartUpPhase phase :
         {Utility::StartUpPhase::content, Utility::StartUpPhase::modules,
          Utility::StartUpPhase::interface, Utility::StartUpPhase::input}) {
        const Utility::StartUpOrder order = Utility::order_start_up_rows(rows, phase);
        ASSERT_EQ(order.error, "");
        for (const Utility::StartUpRow* row : order.rows) {
            for (const std::string_view need : row->after) {
                if (need.empty()) break;
                ASSERT_TRUE(position.count(need)) << row->name << " runs before " << need;
            }
            position[row->name] = next++;
        }
    }
    // Every row runs in one phase or another.
    EXPECT_EQ(position.size(), rows.size());
}

TEST(ProgramStartUpRows, LibrariesBelowTheShellDeclareTheirOwnRows) {
    std::set<std::string_view> names;
    for (const Utility::StartUpRow* row : App::start_up_rows())
        names.insert(row->name);
    for (const char* name : {"wet", "transform", "auto-painting", "brush-panels", "script-lines",
                             "clipboard", "undo-memory", "brush-settings", "variant-lines"})
        EXPECT_TRUE(names.count(name)) << name;
}

} // namespace
