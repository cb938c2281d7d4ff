// The program's start-up is made of rows, one or more a library, each naming
// the rows it needs: the build gathers every row of the sources, and start-up
// runs them phase by phase, each after the rows it names.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Zantiq::Orvella::Utility {

// The phases of start-up, in the order they run: content and resources, the
// core modules, the workspace and user interface, then the input devices and
// the final steps.
enum class StartUpPhase { content, modules, interface, input };

// A start-up step: its name, its phase, the names of the rows it needs (of its
// own phase or an earlier one) and what it does; `run` answers false when the
// program cannot start (it has said why). A source file declares one on a line
// that opens `extern const Utility::StartUpRow k...{`, which the build gathers.
struct StartUpRow {
    std::string_view name;
    StartUpPhase phase = StartUpPhase::content;
    std::array<std::string_view, 6> after{};
    bool (*run)() = nullptr;
};

// The rows of one phase in the order they run: every row after the rows of
// that phase it names, and of rows free to go at once the first by name. A
// need that names no row, a row of a later phase or a row already named, two
// rows of one name, or needs that go round in a circle leave `rows` empty and
// say which in `error`.
struct StartUpOrder {
    std::vector<const StartUpRow*> rows;
    std::string error;
};
StartUpOrder order_start_up_rows(std::span<const StartUpRow* const> rows, StartUpPhase phase);

// The same order for rows of any kind: a row's name, the names it needs and
// the names that count as done already. `order` holds the rows' positions, or
// is empty and `error` says why: two rows of one name, a need named twice, a
// need neither a row nor `met` answers, needs in a circle.
struct NeedsRow {
    std::string_view name;
    std::span<const std::string_view> after;
};
struct NeedsOrder {
    std::vector<size_t> order;
    std::string error;
};
NeedsOrder order_by_needs(std::span<const NeedsRow> rows,
                          std::span<const std::string_view> met = {});

} // namespace Zantiq::Orvella::Utility
