// The default workspace folder and store file names.
#include "prefs/record_store_locations.h"

#include "platform/linux/lnx_file_ops.h"
#include "platform/linux/lnx_path_text.h"
#include "resources/string_lists.h"

#include <cstdlib>
#include <string>

namespace Zantiq::Orvella::Prefs {

namespace {

// The user's data folder: $XDG_DATA_HOME when absolute, else ~/.local/share.
std::string dataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return Platform::Linux::WithoutTrailingSlashes(xdg);
    const std::string home = Platform::Linux::HomeFolder();
    if (home.empty()) return {};
    return Platform::Linux::WithoutTrailingSlashes(home) + "/.local/share";
}

// A name usable as one file inside a folder.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Entry index of string list 3, or the fixed name, for a content type.
TKvoStringUTF8 listedOrFixed(short index, const char* fixed) {
    TKvoStringUTF8 name;
    if (IndexStringExists(3, index) && GetIndexString(name, 3, index) && isPlainFileName(name.GetUTF8()))
        return name;
    name.FromUTF8(fixed);
    return name;
}

} // namespace

TKvoStringUTF8 IWorkspaceContent::GetUserFolderPath() {
    const std::string data = dataFolder();
    if (data.empty()) return {};
    const std::string folder = data + "/Orvella/Content/Default";
    if (!Platform::Linux::MakeFolders(folder, 0700)) return {};
    TKvoStringUTF8 path;
    path.FromUTF8((folder + "/").c_str());
    return path;
}

TKvoStringUTF8 IWorkspaceContent::GetDefaultFileName(int contentType, int platformType) {
    switch (contentType) {
    case kSettingsContentType:
        return listedOrFixed(7, "Orvella Settings.sqlite");
    case kSeparationsContentType:
        return TKvoStringUTF8("Orvella Separations.sqlite");
    case kPresetsContentType:
        return listedOrFixed(platformType == 1 ? 76 : 77, "Orvella Presets.sqlite");
    default:
        return {};
    }
}

} // namespace Zantiq::Orvella::Prefs
