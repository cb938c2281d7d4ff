// The look, portfolio and flow-map commands of the palette menus.
// Each acts on the current library of its type; dialogs run through the
// library dialogs the shell registers, notices and alerts through the alert
// presenter, file choices through the file dialog panel.
#include "app/content_type_commands.h"

#include "app/missing_services.h"
#include "app/paper_binding.h"
#include "app/paper_commands.h"
#include "app/platform_services.h"
#include "app/portfolio_commands.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "content/content_services.h"
#include "content/db_library_item.h"
#include "content/library_collection.h"
#include "content/types/look_items.h"
#include "content/types/paper.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source.h"
#include "fileio/dialog_locations.h"
#include "layerops/duplicate_operations.h"
#include "masks/frisket_pack.h"
#include "masks/frisket_queue_ops.h"
#include "masks/path_selection_thumbs.h"
#include "picture/canvas.h"
#include "platform/core/main_thread.h"
#include "platform/image/image_buffer.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/file_dialogs.h"
#include "resources/string_lists.h"
#include "selection/selection_state.h"
#include "utility/fileutils.h"
#include "utility/queues.h"


#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::App {

namespace {

using Content::FlowMap;
using Content::FlowMapLibrary;
using Content::LibraryItem;
using Content::LookLibrary;
using Content::PaperLibrary;
using Content::PortfolioImageLibrary;
using Content::PortfolioSelectionLibrary;
using DataBinding::DataSource;

// A look name of this many characters or more is refused.
constexpr std::size_t kLookNameLimit = 32;
// The file type of look text files.
constexpr unsigned kLookTextType = FourCC("TEXT");
// Alerts and string-list entries of the look commands.
constexpr short kLookStringList = 1, kLookDefaultNameEntry = 6, kLookImportPromptEntry = 240, kLookExportPromptEntry = 500,
                kLookEditEntry = 501, kLookNeedsSelectionAlert = 622, kLookReplaceList = 111, kLookReplaceEntry = 95;
// The question before a saved selection replaces the library item of its name.
constexpr short kSaveSelectionReplaceList = 222, kSaveSelectionReplaceEntry = 25;

void TypeNotice(const std::wstring& text) { (void)Resources::AlertPresenterSlot::get().showMessage(text, 1); }

void TypeReport(const std::string& text) {
    Registered<IShellReporter>::get().report(text);
}

int RunTypeDialog(const wchar_t* layout) { return Content::LibraryDialogs().runDialog(layout); }

// ---- flow maps ----

// A name that can name the flow map's store file in its folder.
bool UsableFlowMapName(const std::wstring& name) {
    if (!UsableFileName(name) || name.size() > 200) return false;
    for (wchar_t c : name)
        if (c < 0x20 || c == L'\\') return false;
    return true;
}

// A flow map made from the canvas, added to the current flow-map library,
// selected and saved; null, nothing changed, on failure.
FlowMap* CaptureFlowMap(Picture::canvas* document, const std::wstring& name, float crossfade, std::string& error) {
    FlowMapLibrary* library = FlowMapLibrary::Current();
    std::vector<unsigned char> grey;
    int width = 0, height = 0;
    if (!library) error = "no flow map library is open";
    else if (!UsableFlowMapName(name)) error = "the name cannot name a flow map";
    if (!error.empty() || !ReadCaptureGrey(document, true, grey, width, height, error)) return nullptr;
    auto made = std::make_unique<FlowMap>(name);
    if (!made->CreateFromGrey(grey.data(), width, height, crossfade)) {
        error = "no grain could be made of the area";
        return nullptr;
    }
    const std::wstring fileName = name + L"." + library->getDefaultExt();
    made->SetFileName(fileName);
    FlowMap* added = made.release();
    library->Add(added, true);
    added->Save(fileName);
    return added;
}

void CaptureFlowMapCommand(const CMDParams&) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (!document || !document->pixel_db.valid()) return;
    if (CaptureTargetsALayer(document)) {
        TypeNotice(TableText("Capture Warning Dialog|warning"));
        return;
    }
    DataSource<float> crossfade("capture-flowmap-crossfade", 16.0f, true);
    DataSource<std::wstring> name("capture-flowmap-name", TableText("Str#|1_6"), false);
    if (RunTypeDialog(L"Libraries/Save FlowMap") != 1) return;
    std::string error;
    if (!CaptureFlowMap(document, name.getValue(), crossfade.getValue(), error)) {
        TypeReport("no flow map was captured: " + error);
        stop_alert(kOutOfMemoryAlert);
    }
}

void ToggleInvertFlowMap(const CMDParams&) {
    FlowMapLibrary* library = FlowMapLibrary::Current();
    auto* flowMap = library ? dynamic_cast<FlowMap*>(library->GetSelected(false)) : nullptr;
    if (flowMap) flowMap->mInvert.set(!flowMap->mInvert.value());
}

void CreateFlowMapFromPaper(const CMDParams&) {
    PaperLibrary* papers = PaperLibrary::Current();
    auto* paper = papers ? dynamic_cast<Content::Paper*>(papers->GetSelected(false)) : nullptr;
    if (!paper) return;
    if (!FlowMap::CreateFromCurrentPaper(paper)) {
        TypeReport(FlowMapLibrary::Current() ? "no flow map was made of the paper" : "no flow map library is open");
        stop_alert(kOutOfMemoryAlert);
    }
}

// ---- portfolios ----

void CaptureImageInPortfolio(const CMDParams&) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    // The item is greyed unless a layer is current (the canvas cannot go
    // into the portfolio).
    if (!document || document->selected_cruiser == nullptr || document->selected_cruiser == document) return;
    // 0 is the user's refusal to replace an item, which the question told.
    (void)LayerOps::save_cruiser_to_portfolio(document, document->selected_cruiser);
    PortfolioImageLibrary::Collection().UpdateLibraryList();
}

// The item's icon from the document's selection, 64 pixels across; an icon
// that cannot be made is told, and the item is kept without one.
void GiveSelectionIcon(LibraryItem& item) {
    Platform::ImageBuffer icon;
    if (Content::LibraryDialogs().captureIcon(icon, 64) && !item.SetIconFromImage(icon, 64))
        TypeReport("the icon of \"" + w_to_utf8(item.GetKey()) + "\" could not be made");
}

// The name a saved selection is offered: that of the first selected path
// selection with a name (which then takes the name given), else the table's.
frisket* NamedSelectedPath(Picture::canvas* document) {
    frisket* named = nullptr;
    for_each_frisket(&document->frisket_queue, [&](frisket* f) {
        if (named == nullptr && (f->flags & FRI_SELECTED) != 0 && !f->name.IsEmpty()) named = f;
    });
    return named;
}

// The selected path selections of the document saved in the current
// selection library under a name the user gives, as a new item or over the
// item of that name (when the user agrees), with their size and their
// black-and-white thumbnail as its icon. False with the reason when nothing
// was kept; a refusal or an empty name keeps nothing and is no error.
bool save_frisket(Picture::canvas* document, std::string& error) {
    // On a first save the user's own library is made.
    std::wstring own = Content::StartupDefaultKey<Content::PortfolioSelectionLibraryTraits>();
    if (own.empty()) own = L"Orvella Selections";
    PortfolioSelectionLibrary* library =
        Content::EnsureCurrentLibrary<Content::PortfolioSelectionLibraryTraits>(own, &error);
    if (!library) return false;
    frisket* named = NamedSelectedPath(document);
    DataSource<std::wstring> name("save-frisket-name",
                                  named ? std::wstring(named->name) : TableText("Str#|1_6"), false);
    if (RunTypeDialog(L"Libraries/Save Selection") != 1) return true;
    const std::wstring key = name.getValue();
    if (key.empty()) return true;
    LibraryItem* existing = library->LookUp(key);
    // A refused replacement changes nothing, the path selection's name included.
    if (existing && caution_alert(kSaveSelectionReplaceList, kSaveSelectionReplaceEntry, TKvoStringUTF8(key), 1) != 1)
        return true;
    std::vector<uint8_t> bytes;
    if (!pack_frisket_queue(&document->frisket_queue, FRI_SELECTED, true, bytes, error)) return false;
    if (bytes.empty()) {
        error = "no selected path selection holds anything to keep";
        return false;
    }
    if (named) named->name = TKvoStringUTF8(key);
    std::unique_ptr<LibraryItem> made;
    if (!existing) {
        made.reset(library->CreateItem());
        made->SetKey(key);
        made->SetFileName(L"AddedItems." + library->getDefaultExt());
    }
    auto* item = dynamic_cast<Content::DBLibraryItem*>(existing ? existing : made.get());
    if (!item) return false;
    item->SetData(bytes.data(), static_cast<unsigned long>(bytes.size()));
    // The item keeps the size of the selections' bounds.
    int32_t bounds[4] = {0, 0, 0, 0};
    if (auto* kept = dynamic_cast<Content::PortfolioSelection*>(item);
        kept && Masks::compute_frisket_queue_bounds(&document->frisket_queue, bounds)) {
        kept->width = int16_t(std::clamp(((bounds[2] + 0xFFFF) >> 16) - (bounds[0] >> 16), 0, 32767));
        kept->height = int16_t(std::clamp(((bounds[3] + 0xFFFF) >> 16) - (bounds[1] >> 16), 0, 32767));
    }
    Platform::ImageBuffer thumbnail;
    if (!Masks::render_frisket_bw(bytes.data(), bytes.size(), thumbnail) || !item->SetIconFromImage(thumbnail, 128))
        TypeReport("the thumbnail of \"" + w_to_utf8(key) + "\" could not be made");
    if (made) {
        library->Add(made.release(), false);
        library->UpdateList();
    }
    item->Save();
    if (PortfolioSelectionLibrary::Current() != library) (void)library->MakeCurrentWithoutSelect();
    return true;
}

void CaptureSelectionInPortfolio(const CMDParams&) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (!document || emptyqueue(&document->frisket_queue)) return;
    std::string error;
    if (!save_frisket(document, error)) TypeReport("the path selections were not kept: " + error);
    PortfolioSelectionLibrary::Collection().UpdateLibraryList();
}

// ---- looks ----

// Looks work on a selection of the document's canvas: false, after the
// notice or the alert, when there is none.
bool LookSelectionReady(bool alert) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    const bool ready = document && document->document_canvas && Selection::is_selection(document);
    if (!ready) {
        if (alert) stop_alert(kLookNeedsSelectionAlert);
        else TypeNotice(TableText("New-Look|SelectionWarning"));
    }
    return ready;
}

// A look item not yet in the library.
std::unique_ptr<LibraryItem> NewLook(LookLibrary& library, const std::wstring& name) {
    std::unique_ptr<LibraryItem> look(library.CreateItem());
    look->SetKey(name);
    look->SetFileName(L"AddedItems." + library.getDefaultExt());
    return look;
}

// Puts a look that took its data into the library; one of the same name is
// replaced (kept and given the new data when it cannot be deleted).
void AddLook(LookLibrary& library, std::unique_ptr<LibraryItem> look, const std::wstring& name) {
    if (LibraryItem* old = library.LookUp(name)) {
        if (!library.DeleteItem(old->GetKey())) {
            auto* from = dynamic_cast<Content::DBLibraryItem*>(look.get());
            auto* to = dynamic_cast<Content::DBLibraryItem*>(old);
            if (from && to) {
                unsigned long size = 0;
                const unsigned char* data = from->GetData(size);
                const std::vector<unsigned char> bytes(data, data + (data ? size : 0));
                to->SetData(bytes.empty() ? nullptr : bytes.data(), static_cast<unsigned long>(bytes.size()));
                GiveSelectionIcon(*to);
                to->Save();
            }
            return;
        }
    }
    LibraryItem* added = look.release();
    library.Add(added, false);
    library.UpdateList();
    GiveSelectionIcon(*added);
    added->Save();
}

// The current look library; on a first capture the user's own is made.
LookLibrary* LookLibraryForNewLooks(const char* what) {
    std::wstring key = Content::StartupDefaultKey<Content::LookLibraryTraits>();
    if (key.empty()) key = L"Orvella Looks";
    std::string error;
    LookLibrary* library = Content::EnsureCurrentLibrary<Content::LookLibraryTraits>(key, &error);
    if (!library) TypeReport(std::string(what) + error);
    return library;
}

void NewLookCommand(const CMDParams&) {
    if (!LookSelectionReady(false)) return;
    TKvoStringUTF8 name;
    int16_t result = 2;
    if (!get_new_look_name(name, result) || result != 1) return;
    LookLibrary* library = LookLibraryForNewLooks("no look was made: ");
    if (!library) return;
    const std::wstring key = name;
    // The look is captured before an old look of its name goes, so that a
    // failed capture loses nothing.
    std::unique_ptr<LibraryItem> look = NewLook(*library, key);
    std::string error;
    if (!Content::LookItems().capture(*look, error)) {
        TypeReport("no look was made: " + error);
        return;
    }
    AddLook(*library, std::move(look), key);
}

// The file's name without its folder and extension.
std::wstring LookFileBareName(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L'/');
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0) name.erase(dot);
    return name;
}

void ImportLookCommand(const CMDParams&) {
    if (!LookSelectionReady(true)) return;
    TKvoStringUTF8 path, prompt;
    (void)GetIndexString(prompt, kLookStringList, kLookImportPromptEntry);
    unsigned int type = kLookTextType;
    const unsigned int types[] = {kLookTextType};
    if (!POpenFileDialogEx(path, type, prompt, 1, types, *FileIO::FileLocation(FileIO::DialogLocation::BrushLooks)))
        return;
    const std::wstring chosen = path;
    TKvoStringUTF8 name(LookFileBareName(chosen));
    int16_t result = 2;
    while (get_new_look_name(name, result) && result == 1) {
        LookLibrary* library = LookLibraryForNewLooks("no look was imported: ");
        if (!library) return;
        const std::wstring key = name;
        std::string error;
        LibraryItem* existing = library->GetItem(key);
        if (!existing) {
            // The look joins the library only once its text was read.
            std::unique_ptr<LibraryItem> look = NewLook(*library, key);
            if (!Content::LookItems().importFromTextFile(*look, chosen, Picture::canvas::GetCanvasMainBuffer(), error)) {
                TypeReport("the look was not imported: " + error);
                return;
            }
            LibraryItem* added = look.release();
            library->Add(added, false);
            library->UpdateList();
            // Read before it had a library, the look is stored now.
            added->Save();
            return;
        }
        if (stop_alert(kLookReplaceList, kLookReplaceEntry, TKvoStringUTF8(), 2) == 1) {
            if (!Content::LookItems().importFromTextFile(*existing, chosen, Picture::canvas::GetCanvasMainBuffer(), error))
                TypeReport("the look was not imported: " + error);
            return;
        }
        result = 2;
    }
}

void ExportLookCommand(const CMDParams&) {
    TKvoStringUTF8 prompt;
    (void)GetIndexString(prompt, kLookStringList, kLookExportPromptEntry);
    LookLibrary* library = LookLibrary::Current();
    LibraryItem* look = library ? library->GetSelected(false) : nullptr;
    if (!look) return;
    TKvoStringUTF8 path;
    const unsigned int types[] = {kLookTextType};
    if (!PSaveFileDialogEx(path, prompt, TKvoStringUTF8(look->GetDisplayName()), 1, types,
                           *FileIO::FileLocation(FileIO::DialogLocation::BrushLooks)))
        return;
    // The dialog may have changed the selection: the item is fetched again.
    look = LookLibrary::Current() ? LookLibrary::Current()->GetSelected(false) : nullptr;
    std::string error;
    if (look && !Content::LookItems().exportToTextFile(*look, path, error))
        TypeReport("the look was not exported: " + error);
}

bool LookFileExists(const std::string& path) {
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
        return true;
    }
    return false;
}

void EditLookCommand(const CMDParams&) {
    const TKvoStringUTF8& folder = Utility::GetTempFolderPath();
    if (folder.IsEmpty()) {
        TypeReport("the look cannot be edited: there is no temporary folder");
        return;
    }
    const std::string path = std::string(folder.GetUTF8()) + "EditLook.txt";
    (void)std::remove(path.c_str());
    LookLibrary* library = LookLibrary::Current();
    LibraryItem* look = library ? library->GetSelected(false) : nullptr;
    if (!look) return;
    const std::wstring widePath = utf8_to_w(path);
    std::string error;
    if (!Content::LookItems().exportToTextFile(*look, widePath, error)) {
        TypeReport("the look cannot be edited: " + error);
        return;
    }
    if (LookFileExists(path)) {
        if (!DesktopOpener::get().open(path, error)) TypeReport("the look's text could not be opened: " + error);
        else if (stop_alert(kLookStringList, kLookEditEntry, TKvoStringUTF8(), 1) == 1 &&
                 !Content::LookItems().importFromTextFile(*look, widePath, Picture::canvas::GetCanvasMainBuffer(), error))
            TypeReport("the edited look was not read back: " + error);
    }
    (void)std::remove(path.c_str());
}

// ---- the menu items ----

const CommandRow kTypeCommands[] = {
    {"MenuFlowmapPal|Capture_Flowmap", &CaptureFlowMapCommand, &CMDNoDocumentUpdate},
    {"MenuFlowmapPal|Invert_Flowmap", &ToggleInvertFlowMap, nullptr},
    {"MenuFlowmapPal|Create_From_Paper", &CreateFlowMapFromPaper, nullptr},
    {"MenuImagePortfolio|Add_Image", &CaptureImageInPortfolio, &CMDFloaterUpdate},
    {"MenuSelectionsPal|Capture", &CaptureSelectionInPortfolio, &CMDNoDocumentUpdate},
    {"MenuLookPal|Save_Look", &NewLookCommand, &CMDNoDocumentUpdate},
    {"MenuLookPal|Import_Look", &ImportLookCommand, &CMDNoDocumentUpdate},
    {"MenuLookPal|Export_Look", &ExportLookCommand, nullptr},
    {"MenuLookPal|Edit_Look", &EditLookCommand, nullptr},
};

} // namespace

bool XdgDesktopOpener::open(const std::string& path, std::string& error) {
    if (OpenWithDesktop(path)) return true;
    error = "xdg-open could not open it";
    return false;
}

bool get_new_look_name(TKvoStringUTF8& name, int16_t& result) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (name.IsEmpty()) (void)GetIndexString(name, kLookStringList, kLookDefaultNameEntry);
    DataSource<std::wstring> source("Look-Name-Dialog", std::wstring(name), false);
    for (;;) {
        const int answer = RunTypeDialog(L"New Look");
        if (answer != 1) {
            result = 2;
            return true;
        }
        const std::wstring typed = source.getValue();
        if (typed.empty()) continue;
        if (typed.size() >= kLookNameLimit) {
            TypeNotice(TableText("New-Look|LongNameWarning"));
            continue;
        }
        name = typed;
        result = 1;
        return true;
    }
}

void AttachContentTypeCommands() {
    attach_commands(kTypeCommands);
}

} // namespace Zantiq::Orvella::App
