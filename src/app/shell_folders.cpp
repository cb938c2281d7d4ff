/*
 * Works out the user's folders from the environment, the home folder and the user-dirs file.
 * XdgFolder sends configuration, data and cache to baseFolder, and documents and pictures to
 * userDirsFolder, which tries the file before the fixed name below home. An empty string means
 * "unknown" at each level and is passed up, so callers must test for it. Nothing is cached: each
 * call reads the environment, and where needed the file, again.
 */
#include "app/shell_folders.h"

#include "platform/linux/lnx_file_ops.h"
#include "platform/linux/lnx_path_text.h"

#include <cstdlib>
#include <fstream>

namespace Zantiq::Orvella::App {
namespace {

// The home folder without a trailing "/"; empty when unknown.
std::string homeFolder() {
    return Platform::Linux::WithoutTrailingSlashes(Platform::Linux::HomeFolder());
}

// A relative value counts as unset: with home /home/user, XDG_CONFIG_HOME=conf gives
// /home/user/.config.
std::string baseFolder(const char* variable, const char* belowHome) {
    const char* named = std::getenv(variable);
    if (named && named[0] == '/') return Platform::Linux::WithoutTrailingSlashes(named);
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/" + belowHome;
}

// One entry of user-dirs.dirs: XDG_<NAME>_DIR="$HOME/Folder" or an absolute
// path. Only these two forms are taken; anything else (other variables,
// relative paths, shell text) is ignored, as the file is read, never run.
std::string userDirsEntry(const std::string& variable) {
    const std::string config = baseFolder("XDG_CONFIG_HOME", ".config");
    if (config.empty()) return {};
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = variable + "=\"";
    // A missing file ends the loop at once and gives an empty result. Lines that fail a check are
    // passed over, so a later valid line for the same variable still counts; the first valid one
    // wins.
    while (std::getline(file, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        const std::size_t close = line.find('"', prefix.size());
        if (close == std::string::npos) continue;
        std::string value = line.substr(prefix.size(), close - prefix.size());
        if (value.compare(0, 6, "$HOME/") == 0) {
            const std::string home = homeFolder();
            if (home.empty()) return {};
            // Position 5 keeps the slash: "$HOME/Art" becomes home + "/Art".
            value = home + value.substr(5);
        }
        if (value.empty() || value[0] != '/' || value.find("/../") != std::string::npos) continue;
        return Platform::Linux::WithoutTrailingSlashes(value);
    }
    return {};
}

std::string userDirsFolder(const std::string& variable, const char* belowHome) {
    std::string folder = userDirsEntry(variable);
    if (!folder.empty()) return folder;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/" + belowHome;
}

} // namespace

std::string XdgFolder(XdgKind kind) {
    switch (kind) {
    case XdgKind::Config:
        return baseFolder("XDG_CONFIG_HOME", ".config");
    case XdgKind::Data:
        return baseFolder("XDG_DATA_HOME", ".local/share");
    case XdgKind::Cache:
        return baseFolder("XDG_CACHE_HOME", ".cache");
    case XdgKind::Documents:
        return userDirsFolder("XDG_DOCUMENTS_DIR", "Documents");
    case XdgKind::Pictures:
        return userDirsFolder("XDG_PICTURES_DIR", "Pictures");
    }
    return {};
}

std::string UserFolder(XdgKind kind) {
    const std::string base = XdgFolder(kind);
    // An empty base stays empty; otherwise the result would be "/Orvella", a folder at the root of
    // the file system.
    return base.empty() ? std::string() : base + "/Orvella";
}

} // namespace Zantiq::Orvella::App
