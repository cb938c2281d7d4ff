// The colour theme of the user interface: one small persistent number,
// published as the data source "current-color-theme", whose colours live in
// a colour-scheme file per theme that merges into the application defaults.
#pragma once

#include "databinding/data_source.h"

#include <string>

namespace Zantiq::Orvella::App {

class ColorThemesDispatcher {
public:
    // The theme data source (0 Default, 1 DarkGrey, 2 Frost, 3 Sepia), made
    // and registered on first use, the same object for every caller.
    static DataBinding::DataSource<short>& CurrentTheme();
    // The theme's scheme name (UTF-8): the text of its theme name in the
    // string table's "ColorThemes" category; a value outside 0 to 3 is the
    // Default theme.
    static std::string GetStringValue();
    // The theme name of a value ("Default" for a value outside 0 to 3).
    static const char* ThemeName(short value);
};

// Merges the current theme's colour scheme into the application defaults;
// false (reported) when the scheme's file is missing or damaged.
bool LoadCurrentColorScheme();

} // namespace Zantiq::Orvella::App
