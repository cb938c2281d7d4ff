// The names of the colour commands, with their command numbers; the names are
// stored in files (custom palettes, proxy source names), so each is kept
// exactly as written.
#include "color/color_command_names.h"

#include "commands/item_names.h"

namespace Zantiq::Orvella::Color {
namespace {

// clang-format off
constexpr Commands::ItemNames::NameNumber kColorCommandNames[] = {
    {"Add Current Color To Color Set", 5},
    {"Display Name", 101},
    {"HLS", 347},
    {"LHS", 348},
    {"Make Image Color Set", 182},
    {"Make Layer Color Set", 183},
    {"Make Selection Color Set", 191},
    {"New Color Set", 213},
    {"New Empty Swatch Set", 213},
    {"New Swatch Set from Image", 182},
    {"New Swatch Set from Layer", 183},
    {"New Swatch Set from Selection", 191},
    {"SHL", 350},
    {"Saved", 349},
    {"Set Paper Color", 438},
    {"Show Grid", 47},
    {"Swap Colors", 508},
    {"Toggle HSV RGB Square", 547},
};
// clang-format on

} // namespace

bool AddColorCommandNames() {
    return Commands::ItemNames::AddCommandNames(kColorCommandNames);
}

} // namespace Zantiq::Orvella::Color
