// The paper commands: each acts on the current paper library (or its
// selected paper), asks through the framework's dialogs and file dialogs,
// and tells the user why it did nothing where something failed. Copies into
// the user's paper folder are checked: a library or store file that could
// not be copied is reported and nothing is loaded from it.
#include "app/paper_commands.h"

#include "app/make_paper_dialog.h"
#include "app/missing_services.h"
#include "app/paper_binding.h"
#include "app/ux_bridge.h"
#include "commands/command_table.h"
#include "content/types/paper.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source.h"
#include "fileio/common_file_dialog.h"
#include "fileio/dialog_locations.h"
#include "picture/canvas.h"
#include "picture/selections_neighbour.h"
#include "platform/core/main_thread.h"
#include "platform/strings/letter_case.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "utility/fileutils.h"
#include "content/content_services.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <cmath>

namespace Zantiq::Orvella::App {

namespace {

using Content::Paper;
using Content::PaperLibrary;

// Four characters packed into 32 bits, highest byte first. CMDAddPaper lists this type before the
// any-file type, and ChooseToOpen takes the first of a list as the dialog's default.
constexpr uint32_t kPaperStoreType = 0x44425050u; // "DBPP"
constexpr uint32_t kAnyFileType = 0x3F3F3F3Fu;    // "????"

// An empty table text falls back to a fixed word, so the name fields that start from it are not
// blank.
std::wstring DefaultItemName() {
    std::wstring name = TableText("Str#|1_6");
    return name.empty() ? L"Untitled" : name;
}

// Tells the user that a copy into the paper folder failed.
void TellCopyFailed(const std::wstring& what) {
    std::wstring text = TableText("Paper Commands|CopyFailed");
    // Replaces the three characters of the first "{1}" with the name; a text without that mark is
    // shown unchanged.
    if (const std::size_t at = text.find(L"{1}"); at != std::wstring::npos) text.replace(at, 3, what);
    (void)AskUser(text, 1);
}

// ---- make and capture

void CMDMakePaperTexture(const CMDParams&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    MakePaperTextureDialog dialog;
    std::string error;
    if (!dialog.run(error)) Registered<IShellReporter>::get().report("no paper was made: " + error);
}

void CMDCaptureTexture(const CMDParams&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    // A document without a pixel store has nothing to read, so the command ends before asking
    // anything.
    if (!document || !document->pixel_db.valid()) return;
    // Tested before the dialog opens, so the user is not asked for a name and then refused.
    if (CaptureTargetsALayer(document)) {
        (void)AskUser(TableText("Capture Warning Dialog|warning"), 1);
        return;
    }
    // Both sources are made before the dialog runs and read after it closes, so they have to stay
    // alive across runDialog.
    DataBinding::DataSource<float> crossfade{"capture-paper-crossfade", 16.0f, true};
    DataBinding::DataSource<std::wstring> name{"capture-paper-name", DefaultItemName(), false};
    if (Content::LibraryDialogs().runDialog(L"Libraries/Save Paper") != 1) return;
    std::string error;
    // Clamping alone would let a NaN through, because its comparisons are false, so a value that
    // is not finite becomes 16 first. Finite values are held to 0..256: 300 gives 256 and -5 gives
    // 0.
    const float fade = crossfade.getValue();
    if (!CapturePaperFromDocument(document, name.getValue(), std::isfinite(fade) ? std::clamp(fade, 0.0f, 256.0f) : 16.0f,
                                  error)) {
        (void)stop_alert(kOutOfMemoryAlert);
        Registered<IShellReporter>::get().report("no paper was captured: " + error);
    }
}

// ---- libraries and store files

void CMDNewPaperLibraryEx(const CMDParams&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    DataBinding::DataSource<std::wstring> name{"create-new-library", DefaultItemName(), false};
    if (Content::LibraryDialogs().runDialog(L"Libraries/New Paper Library") != 1) return;
    const std::wstring typed = name.getValue();
    // The typed name becomes part of a path, so it is checked before the library is opened or
    // made.
    if (!UsableFileName(typed)) {
        (void)AskUser(TableText("Paper Commands|BadLibraryName"), 1);
        return;
    }
    // An object made just to ask for the default write path; it is not the library being created.
    const PaperLibrary probe;
    if (!PaperLibrary::Open(probe.GetDefaultWritePath(), typed, true, true))
        Registered<IShellReporter>::get().report("the paper library " + w_to_utf8(typed) +
                                                 " could not be made");
}

void CMDOpenPaperLibrary(const CMDParams&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    ChosenFile chosen;
    if (!ChooseToOpen("Open Library Dialog|Title-Paper", int(FileIO::DialogLocation::Papers), true, {}, chosen)) return;
    // The chosen name is appended to the user's paper folder below, so a name that is not a single
    // path part ends the command here.
    if (!UsableFileName(chosen.name)) return;
    const PaperLibrary probe;
    // Both paths are built with a closing "/", so the plain text comparison below can recognise
    // the same folder.
    const std::wstring from = chosen.folder + chosen.name + L"/";
    const std::wstring to = probe.GetDefaultWritePath() + chosen.name + L"/";
    // A folder already in the user's paper folder is opened where it is.
    if (from != to && !Utility::CopyFolder(TKvoStringUTF8(from), TKvoStringUTF8(to))) {
        TellCopyFailed(chosen.name);
        return;
    }
    PaperLibrary* library = PaperLibrary::Open(chosen.name);
    // A library that opened without items is left open but does not become the current one, since
    // there would be nothing in it to select.
    if (library && library->ItemCount() > 0) (void)library->MakeCurrentAndSelectItem();
}

// Copies one store file into the current library's write folder and loads
// the items of it that the library does not hold; false when it could not be
// copied.
bool AddStoreFile(PaperLibrary& library, const std::wstring& folder, const std::wstring& name) {
    // The write folder is created before the copy, which needs an existing target. A file that
    // already lies there is loaded in place and not copied onto itself.
    const std::wstring into = library.GetWritePath();
    if (!Utility::CreateFolder(TKvoStringUTF8(into))) return false;
    if (folder != into &&
        !Utility::CopyFile(TKvoStringUTF8(folder + name), TKvoStringUTF8(into + name)))
        return false;
    (void)library.LoadDatabase(into, name);
    // True means that the file is in place; the result of the load does not change the answer.
    return true;
}

void CMDAddPaper(const CMDParams&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    PaperLibrary* library = PaperLibrary::Current();
    if (!library) return;
    ChosenFile chosen;
    if (!ChooseToOpen("Import Paper Dialog|Title", int(FileIO::DialogLocation::Papers), false,
                      {kPaperStoreType, kAnyFileType}, chosen))
        return;
    if (!UsableFileName(chosen.name)) return;
    // ChooseToOpen closes the folder with "/", so folder and name can be joined as they are.
    if (!AddStoreFile(*library, chosen.folder, chosen.name)) TellCopyFailed(chosen.name);
}

void CMDMergePaperLibrary(const CMDParams&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    PaperLibrary* library = PaperLibrary::Current();
    if (!library) return;
    ChosenFile chosen;
    if (!ChooseToOpen("Insert Library Dialog|Title", int(FileIO::DialogLocation::Papers), true, {}, chosen)) return;
    if (!UsableFileName(chosen.name)) return;
    const std::wstring folder = chosen.folder + chosen.name + L"/";
    // The store files of the folder, in name order so a merge is repeatable.
    std::vector<std::wstring> stores;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty range: the list stays
    // empty and nothing is merged.
    for (const auto& entry : std::filesystem::directory_iterator(w_to_utf8(folder), error)) {
        std::error_code kind;
        // If the kind cannot be read the answer is false, so the entry still goes on to the
        // extension test.
        if (entry.is_directory(kind)) continue;
        const std::wstring name = utf8_to_w(entry.path().filename().string());
        // The text after the last dot is the extension, so "a.b.c" is judged by "c"; a name
        // without a dot is skipped.
        const std::size_t dot = name.find_last_of(L'.');
        if (dot != std::wstring::npos && Platform::SameTextIgnoringCase(name.substr(dot + 1), library->getDefaultExt()))
            stores.push_back(name);
    }
    std::sort(stores.begin(), stores.end());
    // A store that fails is named to the user and the loop goes on, so one bad file does not stop
    // the merge.
    for (const std::wstring& name : stores)
        if (!AddStoreFile(*library, folder, name)) TellCopyFailed(name);
}

void CMDToggleInvertPaperGrain(const CMDParams&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    PaperLibrary* library = PaperLibrary::Current();
    // The cast gives null both when nothing is selected and when the selected item is not a Paper;
    // either way nothing is inverted.
    auto* paper = library ? dynamic_cast<Paper*>(library->GetSelected(false)) : nullptr;
    if (!paper) return;
    paper->mInvert.set(!paper->mInvert.value());
}

// The generic rule runs first, and the library is looked up just when that rule allows the
// command.
bool PaperLibraryUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && PaperLibrary::Current() != nullptr;
}
// As PaperLibraryUpdate, with the document rule in place of the generic one, because a capture
// needs a document as well as a library.
bool DocumentPaperUpdate(CMDUpdateParams& params) {
    return CMDNoDocumentUpdate(params) && PaperLibrary::Current() != nullptr;
}

// Each row gives the menu item, its handler and its update rule. The new and open commands have no
// library rule, since their handlers work without a current library.
const CommandRow kPaperCommands[] = {
    {"MenuPapersPal|Make_Paper", &CMDMakePaperTexture, &PaperLibraryUpdate},
    {"MenuPapersPal|Capture_Paper", &CMDCaptureTexture, &DocumentPaperUpdate},
    {"MenuPapersPal|NewNamedLibrary", &CMDNewPaperLibraryEx, nullptr},
    {"MenuPapersPal|Open_Paper_Library", &CMDOpenPaperLibrary, nullptr},
    {"MenuPapersPal|Add_Paper", &CMDAddPaper, &PaperLibraryUpdate},
    {"MenuPapersPal|Merge_Paper_Library", &CMDMergePaperLibrary, &PaperLibraryUpdate},
    {"MenuPapersPal|Invert_Paper", &CMDToggleInvertPaperGrain, &PaperLibraryUpdate},
};

} // namespace

bool CaptureTargetsALayer(Picture::canvas* document) {
    // The effect rectangle: the selection's bounds, or the whole canvas,
    // once a floating selection is dropped.
    (void)Registered<Picture::ISelections>::get().is_selection_effect(document);
    // Read after the call above, because dropping a floating selection can change what is
    // selected. No selected cruiser, or the canvas itself, counts as the canvas.
    return document->selected_cruiser != nullptr && document->selected_cruiser != document;
}

bool UsableFileName(const std::wstring& name) {
    // Callers append the name to a folder path, so a "/" or a dot name would lead to another
    // folder: "Rough.2" passes, "Rough/2" does not.
    return !name.empty() && name != L"." && name != L".." && name.find(L'/') == std::wstring::npos;
}

bool ChooseToOpen(const std::string& titleKey, int location, bool pickFolder, const std::vector<uint32_t>& types,
                  ChosenFile& chosen, bool remember) {
    FileIO::FileOpenDialog dialog;
    dialog.mPickFolder = pickFolder;
    dialog.setTitleFromXml(titleKey);
    for (uint32_t type : types) dialog.addType(type);
    // The test for an empty list is needed because front() of an empty vector is undefined; folder
    // choices pass no types.
    if (!types.empty()) dialog.setDefault(types.front());
    Resources::IFileDialogLocations* folder = FileIO::FileLocation(FileIO::DialogLocation(location));
    dialog.setLocation(folder->get());
    dialog.setDataSource(folder->dataSource());
    if (!dialog.doModal(nullptr)) return false;
    // Stored after the dialog was accepted, so a cancelled one leaves the remembered folder alone.
    if (remember) folder->set(dialog.getLocation());
    chosen.folder = dialog.getLocation();
    // Callers join folder and name directly, so "/a/papers" becomes "/a/papers/"; an empty folder
    // stays empty.
    if (!chosen.folder.empty() && chosen.folder.back() != L'/') chosen.folder.push_back(L'/');
    chosen.name = dialog.getFileName();
    // An empty name counts as no choice, although the folder has been filled in by then; callers
    // should use the result only on true.
    return !chosen.name.empty();
}

void AttachPaperCommands() {
    attach_commands(kPaperCommands);
}

} // namespace Zantiq::Orvella::App
