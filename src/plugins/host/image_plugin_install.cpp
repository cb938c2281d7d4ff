// Finding, registering and listing the image plug-ins at start-up.
#include "plugins/host/image_plugin_install.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "plugins/host/host_services.h"
#include "plugins/host/image_plugin_registry.h"
#include "plugins/host/plugin_registry.h"
#include "plugins/host/plugin_startup.h"
#include "prefs/user_prefs.h"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

namespace fs = std::filesystem;

// Turns a list of folders into registered plug-ins filed in the menu lists. The folder walk
// collects module paths, the host registers them, and an iterator then hands over one object per
// listed record, which add_plugin takes into the shared menus. Refusals are gathered on the way
// and come last in the returned report. Installation walks the whole registration list, so before
// a second one the menus must be cleared, or earlier plug-ins are listed twice; clearing also
// drops the program's own export entries, which must then be added again.
bool has_suffix(const std::string& name, const std::string& suffix) {
    // The length test comes first so that the subtraction cannot wrap; a string that is nothing
    // but the suffix does not match.
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void walk(const fs::path& folder, int depth, std::vector<std::string>& modules, std::vector<std::string>& problems) {
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    // A failure part way through the listing also lands here, and the entries already read are
    // dropped with the rest of the folder.
    if (error) {
        problems.push_back("image plug-in folder \"" + folder.string() + "\" cannot be read: " + error.message());
        return;
    }
    // Directory order is unspecified; sorting makes the registration order repeatable.
    std::sort(entries.begin(), entries.end());
    for (const fs::directory_entry& entry : entries) {
        const std::string path = entry.path().string();
        // The status of the entry itself, not of a link's target; following links could lead the
        // walk round in a circle.
        const fs::file_status status = entry.symlink_status(error);
        if (error) continue;
        if (fs::is_symlink(status)) {
            if (has_suffix(path, ORVELLA_IMAGE_PLUGIN_MODULE_SUFFIX))
                problems.push_back(path + ": a symbolic link, not followed; not registered");
            continue;
        }
        if (fs::is_directory(status)) {
            // The given folder is depth 1. From depth 7 a sub-folder is still walked, as level 8;
            // one found at depth 8 is only reported.
            if (depth < kMaxPluginFolderDepth)
                walk(entry.path(), depth + 1, modules, problems);
            else
                problems.push_back("image plug-in folder \"" + path + "\" is deeper than " +
                                   std::to_string(kMaxPluginFolderDepth) + " levels; not searched");
            continue;
        }
        if (!fs::is_regular_file(status) || !has_suffix(path, ORVELLA_IMAGE_PLUGIN_MODULE_SUFFIX)) continue;
        // Links are not followed here either, so a property file that is a link counts as absent.
        const fs::file_status beside = fs::symlink_status(property_file_of(path), error);
        if (error || !fs::is_regular_file(beside)) {
            problems.push_back(path + ": no property file " + property_file_of(path) + " beside it; not registered");
            continue;
        }
        modules.push_back(path);
    }
}

// The one host, kept to the end.

const char* kind_word(int32_t kindMask) {
    // Tested in this order, so a mask with several bits gets the first word that fits, and
    // anything else is called a filter.
    if (kindMask & kImageAcquire) return "acquire";
    if (kindMask & kImageExport) return "export";
    return "filter";
}

} // namespace

ImagePluginMenus& image_plugin_menus() { return *host_services().image_menus; }

// Assigning a fresh value also destroys the plug-in objects, so a copied entry's plugin pointer is
// dead afterwards; the filter menu id returns to 60.
void clear_image_plugin_menus() { image_plugin_menus() = ImagePluginMenus(); }

std::vector<std::string> FileEnumerator(const std::vector<std::string>& folders, std::vector<std::string>& problems) {
    std::vector<std::string> modules;
    for (const std::string& folder : folders) {
        // A relative path would depend on the working directory.
        if (!fs::path(folder).is_absolute()) {
            problems.push_back("image plug-in folder \"" + folder + "\" is not an absolute path; skipped");
            continue;
        }
        std::error_code error;
        if (!fs::is_directory(fs::symlink_status(folder, error))) {
            // A folder named in the settings may be a link the user made.
            if (!fs::is_directory(fs::status(folder, error))) continue;
        }
        walk(fs::path(folder), 1, modules, problems);
    }
    return modules;
}

void add_plugin(std::unique_ptr<TPSPlugin> plugin) {
    ImagePluginMenus& menus = image_plugin_menus();
    APIPSPluginInfo info;
    (void)plugin->GetInfo(info);
    PSPluginEntry entry;
    // Taken before the move below empties `plugin`; the object's address stays the same when the
    // owning vector grows.
    entry.plugin = plugin.get();
    entry.menu_text = info.menuName;
    menus.plugins.push_back(std::move(plugin));
    // Kinds are compared as whole masks, so a plug-in with more than one kind bit is kept but
    // filed nowhere.
    if (info.kindMask == uint32_t(kImageAcquire)) {
        menus.plugin_acquires.push_back(entry);
        return;
    }
    if (info.kindMask == uint32_t(kImageExport)) {
        // Hosted ones stay in front of the program's own.
        const auto own = std::find_if(menus.plugin_exports.begin(), menus.plugin_exports.end(),
                                      [](const PSPluginEntry& e) { return e.hosted == 0; });
        // With hosted A, B and own X, a new C gives A, B, C, X; with no own entry `own` is the end
        // and this appends.
        menus.plugin_exports.insert(own, entry);
        return;
    }
    if (info.kindMask != uint32_t(kImageFilter)) return;
    // Changed before the place is searched, so the list is sorted by the text as changed.
    std::replace(entry.menu_text.begin(), entry.menu_text.end(), '/', ':');
    int group = 0;
    if (!info.category.empty()) {
        const auto first = menus.categories.begin() + 1;
        // The end of the groups in use. At id 60 the range is empty; the first category raises it
        // to 61 and gets group 61 - 60 = 1. At 79 all of groups 1 to 19 are taken, and a further
        // new category leaves its filter in group 0.
        const auto last = menus.categories.begin() + (menus.max_filter_menu_id - kFirstFilterMenuId + 1);
        const auto known = std::find(first, last, info.category);
        if (known != last) {
            group = int(known - menus.categories.begin());
        } else if (menus.max_filter_menu_id < kLastFilterMenuId) {
            ++menus.max_filter_menu_id;
            group = menus.max_filter_menu_id - kFirstFilterMenuId;
            menus.categories[size_t(group)] = info.category;
            menus.plugin_filters[size_t(group)].clear();
        }
    }
    std::vector<PSPluginEntry>& list = menus.plugin_filters[size_t(group)];
    // Behind every entry of the same text: code-point order is byte order of UTF-8.
    const auto place = std::upper_bound(list.begin(), list.end(), entry.menu_text,
                                        [](const std::string& text, const PSPluginEntry& e) { return text < e.menu_text; });
    list.insert(place, entry);
}

void add_own_export_entries() {
    std::vector<PSPluginEntry>& exports = image_plugin_menus().plugin_exports;
    // Removing the earlier own entries first lets this run again without doubling them; hosted
    // entries keep their order.
    exports.erase(std::remove_if(exports.begin(), exports.end(), [](const PSPluginEntry& e) { return e.hosted == 0; }),
                  exports.end());
    for (AI_plugin_instance* format : registry().plugin_exports) {
        if (format->in_export_menu == 0) continue;
        PSPluginEntry entry;
        // This mark is what the removal above and the placing in add_plugin go by; `plugin` stays
        // null in such an entry.
        entry.hosted = 0;
        entry.own = format;
        entry.menu_text = utf8_of(format->name);
        exports.push_back(entry);
    }
}

TPSPluginHost* image_plugin_host() { return host_services().image_host.get(); }

std::vector<std::string> install_image_plugins(const std::vector<std::string>& folders) {
    std::vector<std::string> lines;
    std::vector<std::string> problems;
    const std::vector<std::string> modules = FileEnumerator(folders, problems);
    ImagePluginList& list = image_plugin_list();
    // The list may hold problems from before. With 3 there now and 2 added by the registration,
    // only those at index 3 and 4 are reported below.
    const size_t reported = list.problems.size();
    constexpr int kListed = kImageAcquire | kImageExport | kImageFilter;
    std::unique_ptr<TPSPluginHost>& host = host_services().image_host;
    if (!host) host = std::make_unique<TPSPluginHost>();
    const int32_t result = host->LoadPlugins(modules, kListed);
    std::unique_ptr<TPSPluginIterator> plugins;
    (void)host->GetPluginIter(plugins, kListed);
    std::unique_ptr<TPSPlugin> plugin;
    for (plugins->First(plugin); plugins->More(); plugins->Next(plugin)) {
        // Refers to the record in the plug-in list, not to the object that is moved away below.
        const sPluginInfo& record = *plugin->record();
        lines.push_back("image plug-in " + record.menuName + " (" + kind_word(record.kindMask) + ", " +
                        record.fullPath + ")");
        // Leaves `plugin` empty; the iterator keeps its own position, so Next can fill it again.
        add_plugin(std::move(plugin));
    }
    problems.insert(problems.end(), list.problems.begin() + long(reported), list.problems.end());
    if (result != 0) problems.push_back("not every image plug-in module found registered a plug-in");
    for (const std::string& problem : problems) lines.push_back("image plug-in problem: " + problem);
    return lines;
}

std::vector<std::string> install_image_plugins_of_settings() {
    return install_image_plugins(split_plugin_folders(std::string(plugin_folders_setting().get())));
}

} // namespace Zantiq::Orvella::Plugins::Host
