#include "color/color_set_storage.h"

#include "color/color_sets.h"
#include "content/content_folders.h"
#include "content/content_paths.h"
#include "content/types/color_set_library.h"
#include "platform/strings/string_conversions.h"

#include <algorithm>

namespace Zantiq::Orvella::Color {

using Content::ColorSetItem;
using Content::ColorSetLibrary;

namespace {

bool haveWorkspace() {
    return Content::ContentsManager::GetInstance()->IsInitialized();
}

// The set the colour area edits made from a colour-set library.
ColorSet SetOf(const ColorSetLibrary& library) {
    ColorSet set;
    set.key = library.GetKey();
    set.name = library.GetLibraryName();
    for (std::size_t i = 0; i < library.ItemCount(); ++i) {
        const ColorSetItem* item = library.Colour(i);
        if (item == nullptr) continue;
        ColorSetEntry entry;
        if (!item->unnamed) entry.name = item->GetKey();
        entry.colour = item->colour & 0xFFFFFFu;
        entry.hv = item->hv, entry.sv = item->sv, entry.vv = item->vv;
        set.addAndIndex(std::move(entry));
    }
    return set;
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

std::wstring KeyOfSet(const ColorSet& set) {
    return set.key.empty() ? ColorSetKey(set.name) : set.key;
}

ColorSetLibrary* MirrorColorSet(const ColorSet& set) {
    const std::wstring key = KeyOfSet(set);
    Content::ColorSetCollection& collection = ColorSetLibrary::Collection();
    auto* library = dynamic_cast<ColorSetLibrary*>(collection.GetLibraryByKey(key));
    if (!library) {
        library = new ColorSetLibrary();
        library->SetKey(key);
        collection.Add(key, library, true);
    }
    if (set.name != key && set.name != library->GetLibraryName()) library->SetLibraryName_forsave(set.name);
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
    Content::ColorSetCollection& collection = ColorSetLibrary::Collection();
    // The sets are opened afresh; what was mirrored before goes.
    collection.ClearCollection();
    // False (nothing opened, or no start-up set) leaves what did open.
    (void)ColorSetLibrary::OpenAll(ColorSetLibrary::kStartupKey);
    std::vector<ColorSet> loaded;
    std::size_t current = 0;
    for (const std::wstring& key : collection.GetAllKeys())
        if (auto* library = dynamic_cast<ColorSetLibrary*>(collection.GetLibraryByKey(key))) {
            if (library == ColorSetLibrary::Current()) current = loaded.size();
            loaded.push_back(SetOf(*library));
        }
    ColorSets& sets = ColorSets::instance();
    // What the area holds is what the files hold now.
    sets.color_set_changes = false;
    if (loaded.empty()) {
        // A workspace without stored sets begins with a new empty one, as the
        // program does: the sets of the workspace left do not stay.
        sets.startAfresh();
        return 0;
    }
    sets.sets = std::move(loaded);
    sets.current = current;
    sets.publish();
    return int(sets.sets.size());
}

ColorSet& AdoptColorSetLibrary(const ColorSetLibrary& library) {
    ColorSets& sets = ColorSets::instance();
    ColorSet adopted = SetOf(library);
    std::size_t at = 0;
    while (at < sets.sets.size() && KeyOfSet(sets.sets[at]) != library.GetKey()) ++at;
    if (at == sets.sets.size())
        sets.sets.push_back(std::move(adopted));
    else
        sets.sets[at] = std::move(adopted);
    sets.current = at;
    sets.publish();
    return sets.currentSet();
}

namespace {

class AreaColorSetsFollow : public Content::IColorSetReloaded {
public:
    void colorSetReloaded(const ColorSetLibrary& library) override {
        ColorSets& sets = ColorSets::instance();
        for (std::size_t i = 0; i < sets.sets.size(); ++i)
            if (KeyOfSet(sets.sets[i]) == library.GetKey()) {
                sets.sets[i] = SetOf(library);
                if (i == sets.current) sets.publish();
                return;
            }
    }
    void colorSetRemoved(const ColorSetLibrary& library) override {
        ColorSets& sets = ColorSets::instance();
        for (std::size_t i = 0; i < sets.sets.size(); ++i)
            if (KeyOfSet(sets.sets[i]) == library.GetKey()) {
                sets.sets.erase(sets.sets.begin() + std::ptrdiff_t(i));
                // The area always has a set to edit.
                if (sets.sets.empty()) {
                    sets.sets.emplace_back();
                    sets.sets.back().name = L"Colour Set";
                }
                if (i < sets.current) --sets.current;
                sets.current = std::min(sets.current, sets.sets.size() - 1);
                sets.publish();
                return;
            }
    }
};

} // namespace

void FollowColorSetLibraries() {
    static AreaColorSetsFollow follow;
    Content::ColorSetReloaded::set(&follow);
}

} // namespace Zantiq::Orvella::Color
