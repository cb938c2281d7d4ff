#include "color/color_set_storage.h"

#include "color/color_sets.h"
#include "content/content_folders.h"
#include "content/content_paths.h"
#include "content/types/color_set_library.h"
#include "platform/strings/string_conversions.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace Zantiq::Orvella::Color {

using Content::ColorSetItem;
using Content::ColorSetLibrary;

namespace {

bool haveWorkspace() {
    return Content::ContentsManager::GetInstance()->IsInitialized();
}

// The "<key>.colors" files of a folder, by key.
std::map<std::wstring, std::wstring> setFilesIn(const std::wstring& folder) {
    std::map<std::wstring, std::wstring> files;
    if (!Content::Paths::FolderExists(folder)) return files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(Content::Paths::FsPath(folder), error), end;
         !error && it != end; it.increment(error)) {
        std::error_code kind;
        const std::filesystem::path& path = it->path();
        if (!it->is_regular_file(kind) || path.extension() != ".colors") continue;
        const std::wstring key = utf8_to_w(path.stem().string());
        if (ColorSetLibrary::ValidKey(key)) files[key] = utf8_to_w(path.string());
    }
    return files;
}

} // namespace

std::wstring ColorSetKey(const std::wstring& name) {
    std::wstring key = name.empty() ? std::wstring(L"Colour Set") : name;
    std::replace_if(
        key.begin(), key.end(), [](wchar_t c) { return c == L'/' || c == L'\\' || c == L'\0'; },
        L'-');
    if (key.find_first_not_of(L'.') == std::wstring::npos) key = L"Colour Set " + key;
    return key;
}

ColorSetLibrary* MirrorColorSet(const ColorSet& set) {
    const std::wstring key = ColorSetKey(set.name);
    Content::ColorSetCollection& collection = ColorSetLibrary::Collection();
    auto* library = dynamic_cast<ColorSetLibrary*>(collection.GetLibraryByKey(key));
    if (!library) {
        library = new ColorSetLibrary();
        library->SetKey(key);
        collection.Add(key, library, true);
    }
    if (set.name != key) library->SetLibraryName_forsave(set.name);
    // Colours whose names line up are changed in place (adding a colour adds
    // one item); a set reordered or cut is built again.
    const auto sameName = [](const ColorSetItem* item, const ColorSetEntry& entry) {
        return item && (entry.name.empty() ? item->unnamed
                                           : !item->unnamed && item->GetKey() == entry.name);
    };
    bool lineUp = library->ItemCount() <= set.entries.size();
    for (std::size_t i = 0; lineUp && i < library->ItemCount(); ++i)
        lineUp = sameName(library->Colour(i), set.entries[i]);
    if (!lineUp) library->Clear();
    const bool grows = library->ItemCount() != set.entries.size();
    for (std::size_t i = 0; i < set.entries.size(); ++i) {
        const ColorSetEntry& entry = set.entries[i];
        ColorSetItem* item = i < library->ItemCount() ? library->Colour(i) : nullptr;
        if (!item) {
            item = new ColorSetItem(entry.name.empty() ? L"#" + std::to_wstring(entry.index)
                                                       : entry.name);
            item->unnamed = entry.name.empty();
            library->AddAndIndex(item, false);
        }
        item->colour = entry.colour;
        item->hv = entry.hv, item->sv = entry.sv, item->vv = entry.vv;
        // The set's own running index names the colour across the program.
        item->index = entry.index;
    }
    // The item list is rebuilt only when items came or went.
    if (grows || !lineUp) library->UpdateList();
    library->MakeCurrentWithoutSelect();
    if (set.selected >= 0 && std::size_t(set.selected) < library->ItemCount()) {
        Content::NonUserSelect quiet(library);
        library->Select(library->GetItem(std::size_t(set.selected)), false);
    }
    return library;
}

bool StoreColorSet(const ColorSet& set) {
    ColorSetLibrary* library = MirrorColorSet(set);
    return haveWorkspace() && library->SaveLibrary();
}

int StoreAllColorSets() {
    ColorSets& sets = ColorSets::instance();
    int written = 0;
    for (const ColorSet& set : sets.sets)
        written += StoreColorSet(set) ? 1 : 0;
    // The current set stays the current library.
    MirrorColorSet(sets.currentSet());
    return written;
}

int LoadStoredColorSets() {
    if (!haveWorkspace()) return 0;
    ColorSetLibrary probe;
    // The user's sets replace the program's of the same name, unless the
    // user's copy holds no colour line.
    const std::map<std::wstring, std::wstring> program = setFilesIn(probe.GetDefaultReadPath());
    std::map<std::wstring, std::wstring> files = program;
    const std::map<std::wstring, std::wstring> user = setFilesIn(probe.GetDefaultWritePath());
    for (const auto& [key, path] : user)
        files[key] = path;
    std::vector<ColorSet> loaded;
    for (const auto& [key, path] : files) {
        ColorSetLibrary library;
        library.SetKey(key);
        if (library.LoadFromTextFile(path) == 0 && user.count(key) > 0 && program.count(key) > 0) {
            library.Clear();
            library.SetLibraryName_nosave(L"");
            library.LoadFromTextFile(program.at(key));
        }
        ColorSet set;
        set.name = library.GetLibraryName();
        for (std::size_t i = 0; i < library.ItemCount(); ++i) {
            const ColorSetItem* item = library.Colour(i);
            ColorSetEntry entry;
            if (!item->unnamed) entry.name = item->GetKey();
            entry.colour = item->colour & 0xFFFFFFu;
            entry.hv = item->hv, entry.sv = item->sv, entry.vv = item->vv;
            set.addAndIndex(std::move(entry));
        }
        loaded.push_back(std::move(set));
    }
    if (loaded.empty()) return 0;
    ColorSets& sets = ColorSets::instance();
    sets.sets = std::move(loaded);
    sets.current = 0;
    sets.publish();
    return int(sets.sets.size());
}

} // namespace Zantiq::Orvella::Color
