// The palette layouts the user saves: one XML file per layout in the
// workspace's "Palette Layouts" folder, holding where each palette sits, and
// the set of them beside the layouts the program comes with. The files are
// outside input: a file that breaks the format is refused whole, with a line
// that says why, and arranges nothing.
#pragma once

#include "platform/services/user_experience_facets.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Zantiq::Orvella::App {

// Limits of a layout file: its size, the palettes it names and the length of
// a palette's name.
inline constexpr size_t kMaxPaletteLayoutBytes = 1 << 20;
inline constexpr size_t kMaxPaletteLayoutPlaces = 1024;
inline constexpr size_t kMaxPaletteNameBytes = 255;
inline constexpr int32_t kMaxPaletteCoordinate = 100000;

// The text of a layout file: <palettelayout panels="..."> holding one
// <place palette area visible x y width height tab/> per palette, in order.
std::string palette_layout_text(const Framework::PaletteArrangement& arrangement);
// The arrangement of a layout file's text; nothing, with why set to one line,
// when the text is not one (too large, not XML, an unknown area, a number out
// of range, a palette named twice or a tab partner that is not in the file).
std::optional<Framework::PaletteArrangement> read_palette_layout(const std::string& text, std::string& why);

// The palette-layout service of the framework: the stock set comes from the
// framework, the user set from the files of the user's folder. Each set maps
// the layout's key (its file name) to the name its menus show, in key order;
// positions count in that order.
class PaletteLayoutStore {
public:
    using Set = std::map<std::wstring, std::wstring>;
    Set stockLayouts();
    Set userLayouts();
    void applyStockLayout(const uint64_t& position);
    // False, with a message shown, when the file cannot be read or is refused.
    bool applyUserLayout(const uint64_t& position);
    // True when no user layout has that name (with or without ".xml").
    bool isNameFree(const std::wstring& name);
    // Saves the current arrangement under the file name (a plain name ending
    // in ".xml"); false, with a message shown, when it is not one or the file
    // could not be written (an existing file is then as it was).
    bool saveUserLayout(const std::wstring& fileName, const std::wstring& name);
    // Deletes the user layout at a position of the user set; false when there
    // is none there or the file could not be removed.
    bool deleteUserLayout(size_t position);
    // The folder of the user layouts (ends with "/"), empty without a user folder.
    std::string folder() const;
};

PaletteLayoutStore& PaletteLayouts();

} // namespace Zantiq::Orvella::App
