// The colour-set panel's display and colour commands: the display mode is the
// colour-set collection's, the swatch size the colour palette's; a colour is
// renamed and deleted in the set the colour area edits, which the colour-set
// library mirrors, so the two never part.
#include "color/color_set_commands.h"

#include "color/color_set_storage.h"
#include "color/color_sets.h"
#include "commands/command_table.h"
#include "commands/update_dispatch.h"
#include "content/library_collection.h"
#include "content/types/color_set_library.h"
#include "content/content_folders.h"
#include "content/content_services.h"
#include "platform/strings/string_conversions.h"
#include "resources/alerts.h"

#include <string>

namespace Zantiq::Orvella::Color {

namespace {

using Content::ColorSetLibrary;
// The alerts the colour area's delete uses: a locked set, and the question.
constexpr short kStopLockedSet = 287;
constexpr short kAskDeleteColour = 222, kAskDeleteColourItem = 183;
using DisplayMode = DataBinding::LibraryDisplayMode::DisplayMode;

void ColorSetReport(const std::string& text) { Content::ContentReporter().report(text); }

template <DisplayMode Mode> void SetColorSetDisplay(const CMDParams&) {
    ColorSetLibrary::Collection().setDisplayMode(Mode);
}
template <DisplayMode Mode> bool ColorSetDisplayUpdate(CMDUpdateParams& params) {
    params.checkState = ColorSetLibrary::Collection().getDisplayMode() == Mode ? 1 : 2;
    return true;
}

// The swatch-size items: a display mode (0 keeps the one in use) and a size.
template <int Mode, int16_t Width, int16_t Height> void SetSwatchSize(const CMDParams&) {
    if (Mode != 0) ColorSetLibrary::Collection().setDisplayMode(DisplayMode(Mode));
    colorset_set_swatch_size(Width, Height);
}

// The colour of the set the colour area edits that the library item mirrors.
// Null when the item's set is not the one the colour area edits now.
ColorSetEntry* MirroredEntryOf(const Content::ColorSetItem& item, long* at = nullptr) {
    Color::ColorSet& set = ColorSets::instance().currentSet();
    const Content::Library* owner = item.GetLibrary();
    if (owner == nullptr || owner->GetKey() != KeyOfSet(set)) return nullptr;
    for (std::size_t i = 0; i < set.entries.size(); ++i)
        if (set.entries[i].index == item.index) {
            if (at) *at = long(i);
            return &set.entries[i];
        }
    return nullptr;
}

// Renames the selected colour; the colour area's set takes the new name and
// is written, so that the next mirror of the set keeps it.
void RenameColor(const CMDParams&) {
    ColorSetLibrary* library = ColorSetLibrary::Current();
    auto* item = library ? dynamic_cast<Content::ColorSetItem*>(library->GetSelected(false)) : nullptr;
    if (!item || !item->RenameItem()) return;
    if (ColorSetEntry* entry = MirroredEntryOf(*item)) {
        entry->name = item->GetDisplayName();
        if (!StoreColorSet(ColorSets::instance().currentSet()))
            ColorSetReport("the renamed colour's set could not be written");
    }
    item->OnItemChanged();
}

// Deletes the selected colour through the colour area, which asks first,
// refuses in a locked set and writes the set. A set the colour area does not
// edit now (one chosen in the list of sets) loses its selected colour, or
// its first when none is selected, in the library, after the same question,
// and its file is written.
void DeleteColor(const CMDParams&) {
    ColorSetLibrary* library = ColorSetLibrary::Current();
    if (!library) return;
    auto* item = dynamic_cast<Content::ColorSetItem*>(library->GetSelected(false));
    long at = -1;
    if (item && MirroredEntryOf(*item, &at)) {
        ColorSets::instance().currentSet().selected = at;
        delete_color_from_color_set();
        return;
    }
    if (!item) return;
    if (ColorSets::instance().color_set_locked) {
        stop_alert(kStopLockedSet);
        return;
    }
    if (caution_alert(kAskDeleteColour, kAskDeleteColourItem, TKvoStringUTF8(), 0) == 2) return;
    if (!library->DeleteSelected()) return;
    if (Content::ContentsManager::GetInstance()->IsInitialized() && !library->SaveLibrary())
        ColorSetReport("the colour set \"" + w_to_utf8(library->GetKey()) + "\" could not be written");
}

struct ColorSetCommandRow {
    const char* key;
    CMDHandler handler;
    CMDUpdate update;
};

const ColorSetCommandRow kColorSetCommands[] = {
    {"Colorset|SetDisplaySmall", &SetColorSetDisplay<DisplayMode::kSmall>, &ColorSetDisplayUpdate<DisplayMode::kSmall>},
    {"Colorset|SetDisplayMedium", &SetColorSetDisplay<DisplayMode::kMedium>,
     &ColorSetDisplayUpdate<DisplayMode::kMedium>},
    {"Colorset|SetDisplayLarge", &SetColorSetDisplay<DisplayMode::kLarge>, &ColorSetDisplayUpdate<DisplayMode::kLarge>},
    {"Colorset|SetDisplayList", &SetColorSetDisplay<DisplayMode::kList>, &ColorSetDisplayUpdate<DisplayMode::kList>},
    {"MenuColorSize|8_x_8_Pixels", &SetSwatchSize<1, 8, 8>, nullptr},
    {"MenuColorSize|8_x_16_Pixels", &SetSwatchSize<0, 8, 16>, nullptr},
    {"MenuColorSize|16_x_16_Pixels", &SetSwatchSize<2, 16, 16>, nullptr},
    {"MenuColorSize|24_x_24_Pixels", &SetSwatchSize<3, 24, 24>, nullptr},
    {"Colorset|RenameItem", &RenameColor, nullptr},
    {"Colorset|DeleteItem", &DeleteColor, nullptr},
};

} // namespace

void colorset_set_swatch_size(int16_t width, int16_t height) {
    ColorSets& sets = ColorSets::instance();
    sets.ct_width = width;
    sets.ct_height = height;
    update_short_dispatcher(123, height, false);
    update_short_dispatcher(124, width, false);
    update_void_dispatcher(113, false);
}

void attach_color_set_display_commands() {
    for (const ColorSetCommandRow& row : kColorSetCommands) attach_command(row.key, row.handler, row.update);
}

} // namespace Zantiq::Orvella::Color
