// Colour-set files: import, append, export, writing every set and the quit
// step. A file chosen by the user is outside input: its size is checked
// before it is copied or read, and a file in which no colour can be read
// leaves no copy and no set behind.
#include "color/color_set_files.h"

#include "color/color_set_scripts.h"
#include "color/color_set_storage.h"
#include "color/color_sets.h"
#include "commands/command_table.h"
#include "content/content_folders.h"
#include "content/content_paths.h"
#include "content/content_services.h"
#include "content/types/color_set_library.h"
#include "fileio/dialog_locations.h"
#include "platform/strings/string_conversions.h"
#include "prefs/user_prefs.h"
#include "resources/file_dialogs.h"
#include "resources/string_lists.h"
#include "script/playback.h"
#include "utility/fileutils.h"

#include <filesystem>
#include <memory>

namespace Utility = Zantiq::Orvella::Utility;

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace Zantiq::Orvella::Color {

namespace {

using Content::ColorSetItem;
using Content::ColorSetLibrary;

constexpr short kPromptOpen = 227, kPromptExport = 226;
// The longest colour name the legacy form keeps, in UTF-8 bytes.
constexpr std::size_t kLegacyNameBytes = 255;

void ColorSetFileReport(const std::string& text) { Content::ContentReporter().alert(text); }

bool HaveColorSetFolder() { return Content::ContentsManager::GetInstance()->IsInitialized(); }

std::wstring ColorSetFolder() { return ColorSetLibrary().GetDefaultWritePath(); }

// The file is one the reader takes: a regular file of at most the largest
// colour-set size. False, reported, otherwise.
bool ReadableColorSetFile(const std::wstring& path) {
    std::error_code error;
    const std::filesystem::path file = Content::Paths::FsPath(path);
    const bool regular = std::filesystem::is_regular_file(file, error);
    const auto size = regular ? std::filesystem::file_size(file, error) : 0;
    if (!regular || error) {
        ColorSetFileReport("The colour set file " + w_to_utf8(path) + " cannot be read.");
        return false;
    }
    if (size > std::uintmax_t(ColorSetLibrary::kMostFileBytes)) {
        ColorSetFileReport("The colour set file " + w_to_utf8(path) + " is too large to be a colour set.");
        return false;
    }
    return true;
}

// A name cut to at most `most` bytes of UTF-8, before a character that
// would not fit whole.
std::string CutUtf8(std::string text, std::size_t most) {
    if (text.size() <= most) return text;
    std::size_t size = most;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
    text.resize(size);
    return text;
}

// The key a file imported from `path` gets: its name without extension,
// numbered while the collection holds it or the folder has a file of it.
std::wstring ImportKey(const std::wstring& path, const std::wstring& folder) {
    std::wstring base = utf8_to_w(Content::Paths::FsPath(path).stem().string());
    if (!ColorSetLibrary::ValidKey(base)) base = ColorSetKey(base);
    const auto taken = [&folder](const std::wstring& key) {
        return ColorSetLibrary::Collection().GetLibraryByKey(key) != nullptr ||
               Content::Paths::FileExists(folder + key + L"." + ColorSetLibrary::kExtension);
    };
    std::wstring key = base;
    for (int k = 1; taken(key); ++k) key = base + L"-" + std::to_wstring(k);
    return key;
}

// The open dialog of the colour-set files; empty when cancelled.
std::wstring AskColorSetFile() {
    const unsigned types[2] = {kExportedColorSetType, kColorSetFolderType};
    TKvoStringUTF8 path, prompt;
    unsigned type = 0;
    (void)GetIndexString(prompt, 1, kPromptOpen);
    if (!POpenFileDialogEx(path, type, prompt, 2, types, *FileIO::FileLocation(FileIO::DialogLocation::ColorSets)))
        return {};
    return utf8_to_w(path.GetUTF8() ? path.GetUTF8() : "");
}

void CMDOpenColorSet(const CMDParams&) { open_existing_color_set(false); }
void CMDOpenLegacyColorSet(const CMDParams&) { open_existing_color_set(true); }
void CMDAppendColorSet(const CMDParams&) { (void)append_existing_color_set(); }
void CMDSaveSwatchSet(const CMDParams&) { (void)save_color_set(); }

} // namespace

bool import_color_set_file(const std::wstring& path, bool legacy) {
    if (!HaveColorSetFolder()) {
        ColorSetFileReport("Colour sets cannot be imported without a workspace to keep them in.");
        return false;
    }
    if (!ReadableColorSetFile(path)) return false;
    const std::wstring folder = ColorSetFolder();
    if (!Content::Paths::MakeFolder(folder)) {
        ColorSetFileReport("The colour set folder " + w_to_utf8(folder) + " cannot be made.");
        return false;
    }
    const std::wstring key = ImportKey(path, folder);
    const std::wstring copy = folder + key + L"." + ColorSetLibrary::kExtension;
    std::error_code error;
    if (!std::filesystem::copy_file(Content::Paths::FsPath(path), Content::Paths::FsPath(copy), error) || error) {
        ColorSetFileReport("The colour set file " + w_to_utf8(path) + " could not be copied into " +
                           w_to_utf8(folder) + ".");
        return false;
    }
    // Read once on its own: a file without a colour leaves no copy and no
    // set behind.
    {
        ColorSetLibrary probe;
        if (probe.LoadFromTextFile(copy) <= 0) {
            std::filesystem::remove(Content::Paths::FsPath(copy), error);
            ColorSetFileReport("No colour could be read from the colour set file " + w_to_utf8(path) + ".");
            return false;
        }
    }
    ColorSetLibrary* library = ColorSetLibrary::Open(folder, key, false);
    if (library == nullptr || library->ItemCount() == 0) {
        std::filesystem::remove(Content::Paths::FsPath(copy), error);
        ColorSetFileReport("The colour set file " + w_to_utf8(path) + " could not be opened.");
        return false;
    }
    if (legacy)
        for (std::size_t i = 0; i < library->ItemCount(); ++i) {
            ColorSetItem* item = library->Colour(i);
            if (item == nullptr || item->unnamed || item->GetKey().empty()) continue;
            item->SetKey(utf8_to_w(CutUtf8(w_to_utf8(item->GetKey()), kLegacyNameBytes)));
        }
    if (!ColorSetLibrary::SwitchTo(key, true)) return false;
    AdoptColorSetLibrary(*library);
    rec_open_color_set(key);
    // An imported set starts from the default display state, unchanged.
    init_old_color_set_selectors_statics();
    return true;
}

bool append_color_set_file(const std::wstring& path) {
    ColorSets& sets = ColorSets::instance();
    if (!isFullPlayback() && sets.color_set_locked) return false;
    if (!ReadableColorSetFile(path)) return false;
    ColorSetLibrary read;
    if (read.LoadFromTextFile(path) <= 0) {
        ColorSetFileReport("No colour could be read from the colour set file " + w_to_utf8(path) + ".");
        return false;
    }
    ColorSet& set = sets.currentSet();
    for (std::size_t i = 0; i < read.ItemCount(); ++i) {
        const ColorSetItem* item = read.Colour(i);
        // A set keeps at most as many colours as its file can give back.
        if (item == nullptr || set.entries.size() >= std::size_t(ColorSetLibrary::kMostColours)) continue;
        ColorSetEntry entry;
        if (!item->unnamed) entry.name = item->GetKey();
        entry.colour = item->colour & 0xFFFFFFu;
        entry.hv = item->hv, entry.sv = item->sv, entry.vv = item->vv;
        set.addAndIndex(std::move(entry));
    }
    grow_color_set_grid(int(set.entries.size()));
    sets.color_set_locked = false;
    sets.color_set_changes = true;
    sets.publish();
    publish_color_set_display_state();
    return true;
}

bool export_color_set_file(const std::wstring& key, const std::wstring& path) {
    ColorSets& sets = ColorSets::instance();
    // The set the area edits is mirrored first, so the file has its colours.
    for (const ColorSet& set : sets.sets)
        if (KeyOfSet(set) == key) MirrorColorSet(set);
    MirrorColorSet(sets.currentSet());
    auto* library = dynamic_cast<ColorSetLibrary*>(ColorSetLibrary::Collection().GetLibraryByKey(key));
    if (library == nullptr || library->SaveToTextFile(path, true) < 0) {
        ColorSetFileReport("The colour set could not be written to " + w_to_utf8(path) + ".");
        return false;
    }
    (void)Utility::SetCreatorAndFiletype(TKvoStringUTF8(path), kColorSetCreator,
                                         kExportedColorSetType);
    return true;
}

void attach_color_set_file_commands() {
    attach_command("MenuColorSetPal|Open_Color_Set", &CMDOpenColorSet, nullptr);
    attach_command("MenuColorSetPal|Open_Legacy_Clrset", &CMDOpenLegacyColorSet, nullptr);
    attach_command("MenuColorSetPal|Append_Color_Set", &CMDAppendColorSet, nullptr);
    attach_command("MenuColorSetPal|Save_Color_Set", &CMDSaveSwatchSet, nullptr);
}

} // namespace Zantiq::Orvella::Color

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Color;

void open_existing_color_set(bool legacy) {
    const std::wstring path = AskColorSetFile();
    if (!path.empty()) (void)import_color_set_file(path, legacy);
}

int append_existing_color_set() {
    // A locked set refuses before anything is asked.
    if (!isFullPlayback() && ColorSets::instance().color_set_locked) return 0;
    const std::wstring path = AskColorSetFile();
    if (!path.empty()) (void)append_color_set_file(path);
    return 0;
}

int save_color_set() {
    Content::ColorSetCollection& collection = Content::ColorSetLibrary::Collection();
    // The set the panel shows is the one saved; which set is asked only when
    // none is shown.
    Content::Library* chosen = collection.GetCurrent();
    if (chosen == nullptr &&
        (!Content::Library::ChooseLibraryDialog(collection, &chosen, &Content::Library::FilterNoLibraries, L"", L"") ||
         chosen == nullptr))
        return 0;
    const unsigned types[1] = {kExportedColorSetType};
    TKvoStringUTF8 path, prompt;
    (void)GetIndexString(prompt, 1, kPromptExport);
    if (!PSaveFileDialogEx(path, prompt, TKvoStringUTF8(chosen->GetLibraryName()), 1, types,
                           *FileIO::FileLocation(FileIO::DialogLocation::ColorSets)))
        return 0;
    std::wstring file = utf8_to_w(path.GetUTF8() ? path.GetUTF8() : "");
    // Without an ending of its own the file gets the colour sets' one, so
    // that the open dialogs offer it again.
    if (!Content::Paths::FsPath(file).has_extension()) file += L"." + std::wstring(Content::ColorSetLibrary::kExtension);
    return export_color_set_file(chosen->GetKey(), file) ? 1 : 0;
}

bool save_all_color_sets() {
    ColorSets& sets = ColorSets::instance();
    bool all = true;
    for (const ColorSet& set : sets.sets)
        if (!StoreColorSet(set)) {
            all = false;
            ColorSetFileReport("The colour set \"" + w_to_utf8(KeyOfSet(set)) + "\" could not be written into " +
                               w_to_utf8(ColorSetFolder()) + ".");
        } else {
            const std::wstring file = ColorSetFolder() + KeyOfSet(set) + L"." + Content::ColorSetLibrary::kExtension;
            (void)Utility::SetCreatorAndFiletype(TKvoStringUTF8(file), kColorSetCreator,
                                                 kColorSetFolderType);
        }
    // The current set stays the current library.
    MirrorColorSet(sets.currentSet());
    return all && !sets.sets.empty();
}

bool test_color_set_changes() {
    ColorSets& sets = ColorSets::instance();
    bool kept = true;
    // Without a workspace there is no folder to keep the sets in.
    if (sets.color_set_changes && HaveColorSetFolder()) {
        kept = save_all_color_sets();
        if (kept) sets.color_set_changes = false;
    }
    UserPreferences::color_set_file().set(TKvoStringUTF8(KeyOfSet(sets.currentSet())));
    return kept;
}
