// Orders rows by the names each needs: the start-up rows of one phase, and
// any other rows that name what they follow.
#include "utility/start_up_rows.h"

#include <algorithm>
#include <map>

namespace Zantiq::Orvella::Utility {

namespace {

std::string quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// The needs a row names, up to its first empty one.
std::span<const std::string_view> needs_of(const StartUpRow& row) {
    const auto end = std::find(row.after.begin(), row.after.end(), std::string_view());
    return {row.after.begin(), end};
}

} // namespace

NeedsOrder order_by_needs(std::span<const NeedsRow> rows, std::span<const std::string_view> met) {
    NeedsOrder order;
    std::map<std::string_view, size_t> position;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!position.emplace(rows[i].name, i).second) {
            order.error = "two rows are named " + quoted(rows[i].name);
            return order;
        }
    // Each row's count of needs not yet in the order, and who waits on whom.
    std::vector<int> waiting(rows.size(), 0);
    std::vector<std::vector<size_t>> neededBy(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::span<const std::string_view> after = rows[i].after;
        for (size_t n = 0; n < after.size(); ++n) {
            const std::string_view need = after[n];
            if (std::find(after.begin(), after.begin() + static_cast<long>(n), need) !=
                after.begin() + static_cast<long>(n)) {
                order.error = quoted(rows[i].name) + " names " + quoted(need) + " twice";
                return order;
            }
            const auto found = position.find(need);
            if (found != position.end()) {
                ++waiting[i];
                neededBy[found->second].push_back(i);
            } else if (std::find(met.begin(), met.end(), need) == met.end()) {
                order.error =
                    quoted(rows[i].name) + " needs " + quoted(need) + ", which no row is named";
                return order;
            }
        }
    }
    // Kahn's order, the free rows taken by name, so that the order never
    // depends on where the rows were declared.
    const auto byName = [&rows](size_t a, size_t b) { return rows[a].name > rows[b].name; };
    std::vector<size_t> free;
    for (size_t i = 0; i < rows.size(); ++i)
        if (waiting[i] == 0) free.push_back(i);
    std::make_heap(free.begin(), free.end(), byName);
    while (!free.empty()) {
        std::pop_heap(free.begin(), free.end(), byName);
        const size_t next = free.back();
        free.pop_back();
        order.order.push_back(next);
        for (const size_t after : neededBy[next])
            if (--waiting[after] == 0) {
                free.push_back(after);
                std::push_heap(free.begin(), free.end(), byName);
            }
    }
    if (order.order.size() != rows.size()) {
        std::vector<std::string_view> circle;
        for (size_t i = 0; i < rows.size(); ++i)
            if (waiting[i] > 0) circle.push_back(rows[i].name);
        std::sort(circle.begin(), circle.end());
        std::string names;
        for (const std::string_view name : circle)
            names += (names.empty() ? "" : ", ") + quoted(name);
        order.error = "the rows " + names + " cannot run: their needs go round in a circle";
        order.order.clear();
    }
    return order;
}

StartUpOrder order_start_up_rows(std::span<const StartUpRow* const> rows, StartUpPhase phase) {
    StartUpOrder order;
    std::map<std::string_view, const StartUpRow*> byName;
    for (const StartUpRow* row : rows) {
        if (row->name.empty() || row->run == nullptr) {
            order.error = "the start-up row " +
                          (row->name.empty() ? std::string("without a name") : quoted(row->name)) +
                          " does nothing";
            return order;
        }
        if (!byName.emplace(row->name, row).second) {
            order.error = "two start-up rows are named " + quoted(row->name);
            return order;
        }
    }
    // The phase's rows; a need of an earlier phase has run already.
    std::vector<const StartUpRow*> phaseRows;
    std::vector<NeedsRow> needs;
    std::vector<std::string_view> earlier;
    for (const StartUpRow* row : rows) {
        if (row->phase < phase) earlier.push_back(row->name);
        if (row->phase != phase) continue;
        for (const std::string_view need : needs_of(*row)) {
            const auto found = byName.find(need);
            if (found != byName.end() && found->second->phase > phase) {
                order.error = "the start-up row " + quoted(row->name) + " needs " + quoted(need) +
                              ", which starts in a later phase";
                return order;
            }
        }
        phaseRows.push_back(row);
        needs.push_back({row->name, needs_of(*row)});
    }
    const NeedsOrder sorted = order_by_needs(needs, earlier);
    if (!sorted.error.empty()) {
        order.error = "start-up: " + sorted.error;
        return order;
    }
    for (const size_t i : sorted.order)
        order.rows.push_back(phaseRows[i]);
    return order;
}

} // namespace Zantiq::Orvella::Utility
