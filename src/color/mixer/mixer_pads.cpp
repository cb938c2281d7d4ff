// The ready-made pads of the "Mixer Pads" content folder, listed as a menu
// ("MixerPads-List-Datasource") whose choice loads the pad; and the saving
// of swatches and pad into the user's content folder when they changed.
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_file_support.h"
#include "color/mixer/mixer_files.h"
#include "color/mixer/mixer_state.h"
#include "color/mixer/text_file.h"
#include "content/content_folders.h"
#include "databinding/list_data_source.h"
#include "platform/core/main_thread.h"
#include "platform/file/file_iterator.h"
#include "platform/strings/string_conversions.h"
#include "resources/file_dialogs.h"
#include "resources/substitution.h"
#include "workspace/menu_datasource.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace Mixer = Zantiq::Orvella::Color::Mixer;
namespace MixerFiles = Zantiq::Orvella::Color::MixerFiles;

namespace {

using namespace Zantiq::Orvella;

// The pads list and what it lists: made on first use, kept for the run.
class MixerPadsList : public DataBinding::IDataListener {
public:
    MixerPadsList() { list.registerForChangeNotifications(this, true); }
    ~MixerPadsList() override { list.unregisterForChangeNotifications(this); }

    void onSourceChanged(const DataBinding::IDataSource*) override {
        const unsigned long chosen = list.getSelectedIndex();
        if (chosen == DataBinding::NoSelection || chosen >= files.size()) return;
        const TKvoStringUTF8 path = files[chosen];
        load_mixer_scratch(path);
        // A menu: the choice is never kept.
        list.setSelectedIndex(DataBinding::NoSelection);
    }

    std::vector<TKvoStringUTF8> files;
    DataBinding::ListDataSource<short> list{"MixerPads-List-Datasource", short(-1), false};
};

MixerPadsList& Pads() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static MixerPadsList pads;
    return pads;
}

// A content domain's folder, "" before the content folders are set up.
std::wstring DomainFolder(int domain) {
    try {
        return Content::ContentsManager::GetInstance()->GetPath(domain);
    } catch (const std::logic_error&) {
        return {};
    }
}

TKvoStringUTF8 InFolder(int domain, const TKvoStringUTF8& name) {
    const std::wstring folder = DomainFolder(domain);
    if (folder.empty() || name.IsEmpty()) return {};
    TKvoStringUTF8 path(folder);
    path += name;
    return path;
}

void ListPadFolder(std::vector<TKvoStringUTF8>& files) {
    const std::wstring base = DomainFolder(int(Content::ContentDomain::Resources));
    if (base.empty()) return;
    TKvoStringUTF8 folder(base + Content::ContentsManager::GetDefaultFileName(32) + L"/");
    const TKvoStringUTF8 extension = GetExtFromFileType(MixerFiles::kPadFileType, false);
    std::unique_ptr<Platform::FileIterator> it(Platform::FileIterator::Create(folder));
    if (!it) return;
    for (TKvoStringUTF8 path = it->First(); it->More(); path = it->Next()) {
        if (path.IsEmpty() || path.IsDirectory()) continue;
        if (path.GetExtension().IsEqualNotCaseSensitive(extension)) files.push_back(path);
    }
}

} // namespace

TKvoStringUTF8 MixerPadDisplayName(const TKvoStringUTF8& path) {
    TKvoStringUTF8 name = path.GetFileNameFromPathName();
    name.RemoveExtension();
    MixerTextFile reader;
    TKvoStringUTF8 file = path;
    if (reader.start(file, nullptr, MixerFiles::kPadFileType, nullptr, true) != 0) return name;
    char line[1024];
    while (reader.nextLine(line, sizeof line) == MixerTextFile::kLine) {
        if (std::strstr(line, "Mixer Image")) break;
        if (!std::strstr(line, "Neutral Name")) continue;
        long long table = -1, index = -1;
        MixerScanLine(line, "Neutral Name Table:%d, Index:%d", {&table, &index});
        if (table < 0 || index < 0 || table > 32767 || index > 32767) break;
        std::wstring shown;
        if (CStringSubstitution::getInstance()->getDisplayString(short(table), short(index), "", shown) &&
            !shown.empty())
            name = TKvoStringUTF8(shown);
        break;
    }
    reader.end();
    return name;
}

const std::vector<TKvoStringUTF8>& MixerPadsFiles() { return Pads().files; }

void BuildMixerPadsList() {
    MixerPadsList& pads = Pads();
    if (pads.files.empty()) ListPadFolder(pads.files);
    TKvoStringUTF8 caption = MixerFiles::IndexText(3, 110);
    if (caption.IsEmpty()) caption = TKvoStringUTF8("{1}");
    const std::wstring pattern = caption;
    pads.list.batchChange(true);
    pads.list.clear();
    for (const TKvoStringUTF8& path : pads.files) {
        const std::wstring name = MixerPadDisplayName(path);
        std::wstring text = pattern;
        for (size_t at = text.find(L"{1}"); at != std::wstring::npos; at = text.find(L"{1}", at + name.size()))
            text.replace(at, 3, name);
        pads.list.addBack(short(0), text, true);
    }
    pads.list.batchChange(false);
}

void BridgeMixerPadsList() {
    // The palette shows the list as its pads menu; a choice sends this command
    // with the item's number.
    (void)Pads();
    MenuHandleDatasource::bridge("MixerPads-List-Datasource", "MenuPalettes|Mixer", "MenuMixerPal|MixerPads_Click");
}

TKvoStringUTF8 MixerColorsFilePath(int domain) { return InFolder(domain, MixerFiles::DefaultColoursFileName()); }
TKvoStringUTF8 MixerPadFilePath(int domain) { return InFolder(domain, MixerFiles::DefaultPadFileName()); }

bool ColorMixPersistData() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Mixer::ModuleState& state = Mixer::State();
    if (!state.somethingChanged) return true;
    const int user = int(Content::ContentDomain::Workspace);
    const TKvoStringUTF8 colours = MixerColorsFilePath(user);
    const TKvoStringUTF8 pad = MixerPadFilePath(user);
    std::string reason;
    bool ok = !colours.IsEmpty() && !pad.IsEmpty();
    if (!ok) reason = "the user's content folder is not available";
    // A first run may not have made the content folder yet.
    if (ok) {
        std::error_code made;
        std::filesystem::create_directories(std::filesystem::path(colours.GetUTF8()).parent_path(), made);
    }
    // Each file is replaced only by a complete new one; the changed flag
    // stays until both are written, so nothing is lost by a failed write.
    if (ok) ok = save_mixer_colors_file(colours, &reason);
    // A pad never made holds nothing to keep.
    if (ok && CColorMixCanvas::Canvas() != nullptr) ok = save_mixer_scratch_file(pad, &reason);
    if (!ok) {
        MixerFiles::ReportError(L"Can't Save Mixer Data", reason);
        return false;
    }
    state.somethingChanged = false;
    return true;
}
