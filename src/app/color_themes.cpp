/*
 * Turns the persistent theme number into a colour scheme and loads it over the application
 * defaults. LoadCurrentColorScheme reads the number through CurrentTheme, ThemeName maps it to a
 * fixed key, and the string table's text for that key names the scheme to load. A stored 2, for
 * instance, looks up "Frost". A failed load is reported and leaves the stored number alone, so the
 * next call tries the same theme again.
 */
#include "app/color_themes.h"

#include "app/application_defaults.h"
#include "app/missing_services.h"
#include "app/shell_folders.h"
#include "platform/strings/kvo_string_bytes.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"

namespace Zantiq::Orvella::App {

DataBinding::DataSource<short>& ColorThemesDispatcher::CurrentTheme() {
    // Made once, safely from any thread; ends (and stores its value) at exit.
    static DataBinding::DataSource<short> theme("current-color-theme", 0, true);
    return theme;
}

const char* ColorThemesDispatcher::ThemeName(short value) {
    switch (value) {
    case 1:
        return "DarkGrey";
    case 2:
        return "Frost";
    case 3:
        return "Sepia";
    default:
        return "Default";
    }
}

std::string ColorThemesDispatcher::GetStringValue() {
    const std::wstring name = utf8_to_w(ThemeName(CurrentTheme().getValue()));
    return w_to_utf8(Platform::String::Table::instance()->getString(L"ColorThemes", name));
}

bool LoadCurrentColorScheme() {
    const std::string scheme = ColorThemesDispatcher::GetStringValue();
    if (ApplicationDefaults::LoadColorScheme(Platform::KvoStringFromUtf8(scheme))) return true;
    Registered<IShellReporter>::get().report(
        "the colour scheme \u201C" + scheme +
        "\u201D could not be loaded; the interface keeps its colours");
    return false;
}

} // namespace Zantiq::Orvella::App
