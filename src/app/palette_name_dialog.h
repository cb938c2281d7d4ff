// The dialog that names a new palette layout or a custom palette: it asks
// again until the name is not empty and not too long, or the user cancels.
#pragma once

#include <string>

namespace Zantiq::Orvella::App {

enum class PaletteNameMode : int {
    CustomPalette = 0, // at most 31 characters
    PaletteLayout = 1, // at most 63 characters
};

// The longest name of the mode.
size_t palette_name_limit(PaletteNameMode mode);

// name: the proposed name on entry, the accepted one on true. False, with
// name untouched, when the user cancelled or no dialog could be shown.
bool do_palette_name_dlog(std::wstring& name, PaletteNameMode mode);

} // namespace Zantiq::Orvella::App
