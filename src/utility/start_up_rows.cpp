// Orders the gathered start-up rows of one phase by the rows each names.
#include "utility/start_up_rows.h"

#include <algorithm>
#include <map>

namespace Zantiq::Orvella::Utility {

namespace {

std::string quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

} // namespace

StartUpOrder order_start_up_rows(std::span<const StartUpRow* const> rows, StartUpPhase phase) {
    StartUpOrder order;
    std::map<std::string_view, const StartUpRow*> byName;
    for (const StartUpRow* row : rows) {
        if (row->name.empty() || row->run == nullptr) {
            order.error = "a start-up row " +
                          (row->name.empty() ? std::string("without a name") : quoted(row->name)) +
                          " does nothing";
            return order;
        }
        if (!byName.emplace(row->name, row).second) {
            order.error = "two start-up rows are named " + quoted(row->name);
            return order;
        }
    }
    // Each row of the phase and the count of its needs not yet run.
    std::map<std::string_view, int> waiting;
    std::map<std::string_view, std::vector<std::string_view>> neededBy;
    for (const StartUpRow* row : rows) {
        if (row->phase != phase) continue;
        int count = 0;
        for (size_t i = 0; i < row->after.size() && !row->after[i].empty(); ++i) {
            const std::string_view need = row->after[i];
            const auto found = byName.find(need);
            if (found == byName.end()) {
                order.error = "the start-up row " + quoted(row->name) + " needs " + quoted(need) +
                              ", which no row is named";
                return order;
            }
            if (found->second->phase > phase) {
                order.error = "the start-up row " + quoted(row->name) + " needs " + quoted(need) +
                              ", which starts in a later phase";
                return order;
            }
            if (std::find(row->after.begin(), row->after.begin() + static_cast<long>(i), need) !=
                row->after.begin() + static_cast<long>(i)) {
                order.error =
                    "the start-up row " + quoted(row->name) + " names " + quoted(need) + " twice";
                return order;
            }
            if (found->second->phase < phase) continue;
            ++count;
            neededBy[need].push_back(row->name);
        }
        waiting[row->name] = count;
    }
    // Kahn's order, the free rows taken by name, so that the order never
    // depends on where the rows were declared.
    std::vector<std::string_view> free;
    for (const auto& [name, count] : waiting)
        if (count == 0) free.push_back(name);
    while (!free.empty()) {
        const auto first = std::min_element(free.begin(), free.end());
        const std::string_view name = *first;
        free.erase(first);
        order.rows.push_back(byName[name]);
        waiting.erase(name);
        for (const std::string_view next : neededBy[name])
            if (--waiting[next] == 0) free.push_back(next);
    }
    if (!waiting.empty()) {
        std::string circle;
        for (const auto& entry : waiting)
            circle += (circle.empty() ? "" : ", ") + quoted(entry.first);
        order.error = "the start-up rows " + circle + " need each other in a circle";
        order.rows.clear();
    }
    return order;
}

} // namespace Zantiq::Orvella::Utility
