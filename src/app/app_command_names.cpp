// The names of the commands the shell runs, with their command numbers; the
// names are stored in files (custom palettes, proxy source names), so each is
// kept exactly as written.
#include "app/app_command_names.h"

#include "commands/item_names.h"

namespace Zantiq::Orvella::App {
namespace {

// clang-format off
constexpr Commands::ItemNames::NameNumber kAppCommandNames[] = {
    {"Capture Texture", 42},
    {"Close", 57},
    {"Delete Floater", 93},
    {"Deselect", 98},
    {"Float", 133},
    {"General Prefs", 139},
    {"Group Floaters", 147},
    {"Invert Select", 165},
    {"Make Paper Texture", 189},
    {"New File", 214},
    {"New Floater", 215},
    {"Open File", 223},
    {"Palettes Prefs", 633},
    {"Playback Script", 247},
    {"Quit", 259},
    {"Record Script", 260},
    {"Reselect", 265},
    {"Revert", 270},
    {"Save As File", 277},
    {"Save File", 276},
    {"Select All", 291},
    {"Select Group Content", 824},
    {"Select Layer Content", 825},
    {"Shapes Prefs", 490},
    {"Thumbnail Mode Floaters Large", 678},
    {"Thumbnail Mode Floaters Medium", 677},
    {"Thumbnail Mode Floaters No", 675},
    {"Thumbnail Mode Floaters Small", 676},
    {"Toggle Selection Marquee", 572},
    {"Ungroup Floaters", 598},
};
// clang-format on

} // namespace

bool AddAppCommandNames() {
    return Commands::ItemNames::AddCommandNames(kAppCommandNames);
}

} // namespace Zantiq::Orvella::App
