// The library command family of the content panels, one template per
// operation over the type's library class, attached from one table per type.
#include "app/library_commands.h"
#include "app/shell_parts.h"

#include "app/icon_capture.h"

#include "app/framework_dialogs.h"

#include "app/missing_services.h"
#include "app/paper_binding.h"
#include "app/ux_bridge.h"
#include "commands/command_table.h"
#include "content/content_paths.h"
#include "content/content_services.h"
#include "content/types/color_set_library.h"
#include "content/types/script_icons.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source.h"
#include "fileio/dialog_locations.h"
#include "picture/canvas.h"
#include "platform/image/image_buffer.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "prefs/user_prefs.h"
#include "resources/alerts.h"
#include "selection/selection_state.h"
#include "tools/selection_tools.h"
#include "tools/tool_selector.h"

#include <memory>
#include <type_traits>
#include <string>

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;

namespace Zantiq::Orvella::App {

namespace {

using Content::ColorSetLibrary;
using Content::LibraryItem;
using DialogLocation = FileIO::DialogLocation;

// The text of a "Category|Key" string, the key itself when the table has none.
std::wstring KeyedText(const std::wstring& categoryAndKey) {
    // Text without a bar is taken as the name itself and never looked up in the string table.
    if (categoryAndKey.find(L'|') == std::wstring::npos) return categoryAndKey;
    // An empty table entry counts as missing, so the caller gets the raw "Category|Key" text
    // rather than a blank name.
    const std::wstring text = TableText(w_to_utf8(categoryAndKey));
    return text.empty() ? categoryAndKey : text;
}

// Takes UTF-8, so wide keys and names go through w_to_utf8 before they are put into a message.
void Tell(const std::string& message) {
    Registered<IShellReporter>::get().report(message);
}

// ---- the shell's library dialogs and alerts ----

// The library chooser, the new-library dialog and the library questions
// through the framework's dialogs and message boxes; the headless
// framework's "no answer" (0) is no.
class ShellLibraryDialogs : public Content::ILibraryDialogs {
public:
    // The layout's result is passed on unchanged; RunNewLibrary goes ahead on 1 and treats every
    // other value as a refusal.
    int runDialog(const std::wstring& layout) override { return RunFrameworkDialog(layout); }
    // The question's text is the string table's "Message Boxes" entry of its name.
    int ask(const std::string& box, int buttons) override {
        // Without a bridge instance no box is put up and the question counts as unanswered, so
        // callers that wait for a 1 do nothing.
        if (!UXBridge::sInstance) return kNoAnswer;
        // The box name doubles as the table key: "ConfirmLibraryItemDelete" is looked up as
        // "Message Boxes|ConfirmLibraryItemDelete". If that gives nothing, the bare name is shown,
        // so the question is never blank.
        std::wstring text = TableText("Message Boxes|" + box);
        if (text.empty()) text = utf8_to_w(box);
        const int answer = Gantry<Framework::IMessageBox>()->ask(text, buttons);
        if (answer == 0) return kNoAnswer;
        // The reset question's refusal is its third button; the framework's
        // boxes answer every refusal with 2, which would read as consent.
        if (buttons == 3 && answer != 1) return 3;
        // One- and two-button answers pass through as they came. With three buttons only a 1 gets
        // this far, because every other answer has already become 3.
        return answer;
    }
    Resources::IFileDialogLocations* iconLocation() override {
        return FileIO::FileLocation(FileIO::DialogLocation::LibraryItemCustomIcon);
    }
    // A selection gives a square icon of the size asked, laid onto white;
    // without one the whole picture is taken, shrunk by the item.
    bool captureIcon(Platform::ImageBuffer& icon, int size) override {
        const Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        // The size test comes before the cast to unsigned long, where a negative size would turn
        // into a huge one. A null document, a size of 0 or less, or no selection all fall through
        // to the whole picture.
        if (document != nullptr && size > 0 && Selection::is_selection(document))
            return CaptureIcon(&icon, (unsigned long)size, false);
        return CaptureIconOfPicture(icon);
    }
};

// What the content libraries report goes to the shell's reporter; what the
// user asked for and did not get (a package refused) is shown as an alert.
class ShellContentReporter : public Content::IContentReporter {
public:
    void report(const std::string& message) override { Tell(message); }
    void alert(const std::string& message) override {
        (void)Resources::AlertPresenterSlot::get().showMessage(utf8_to_w(message), 1);
    }
};

// ---- the selected item ----

template <class L> LibraryItem* SelectedItem() {
    // Null stands both for no current library and for a library with nothing selected, so callers
    // need a single test. Callers that also need the library itself repeat these two steps.
    L* library = L::Current();
    return library ? library->GetSelected(false) : nullptr;
}

// A failed save is only reported. The change made to the item in memory is not rolled back, so the
// item and its stored header can then differ.
void SaveHeaderOrTell(LibraryItem& item) {
    if (!item.SaveHeader()) Tell("the change to \"" + w_to_utf8(item.GetKey()) + "\" could not be saved");
}

// ---- the operations, one template each ----

template <class L> void ShowAllHiddenCommand(const CMDParams&) {
    // Goes through every library of the collection, not just the current one. Items already
    // visible are left alone so that their headers are not written again, and the list is updated
    // once at the end instead of once per item.
    L::Collection().ForEachLibrary([](Content::Library* library) {
        library->ForEachItem([](LibraryItem* item) {
            if (item->IsVisible()) return;
            item->SetVisible(true);
            SaveHeaderOrTell(*item);
        });
    });
    L::Collection().UpdateLibraryList();
}

template <class L> void HideItemCommand(const CMDParams&) {
    // The library is kept in a variable, rather than going through SelectedItem, because the
    // selection has to be moved within it after the item is hidden.
    L* library = L::Current();
    if (!library) return;
    LibraryItem* item = library->GetSelected(false);
    if (!item) {
        // With nothing selected there is nothing to hide, but the panel's list is still brought up
        // to date.
        L::Collection().UpdateLibraryList();
        return;
    }
    if (!item->IsVisible()) return;
    item->SetVisible(false);
    SaveHeaderOrTell(*item);
    // The item is marked hidden before the selection moves, so it already counts as invisible when
    // a visible neighbour is looked for. The list is updated last, when both the visibility and
    // the selection are settled.
    library->SelectVisibleNear(item);
    L::Collection().UpdateLibraryList();
}

template <class L> void RenameItemCommand(const CMDParams&) {
    // The item is told of a change only when RenameItem reports success; a rename that was refused
    // or cancelled leaves it untouched.
    if (LibraryItem* item = SelectedItem<L>())
        if (item->RenameItem()) item->OnItemChanged();
}

// The question comes first, also when there is nothing to delete.
template <class L> void DeleteItemCommand(const CMDParams&) {
    // Only an answer of 1 deletes. The item is looked up after the question, so what is deleted is
    // the selection as it stands once the user has answered.
    if (Content::LibraryDialogs().ask("ConfirmLibraryItemDelete", 2) != 1) return;
    L* library = L::Current();
    LibraryItem* item = library ? library->GetSelected(false) : nullptr;
    if (!item) return;
    // The key is copied by value because the item may no longer exist after DeleteItem, while the
    // failure message still needs the key.
    const std::wstring key = item->GetKey();
    if (!library->DeleteItem(key)) Tell("\"" + w_to_utf8(key) + "\" could not be deleted");
    // Runs after a failed deletion too, so the panel shows what the library really holds.
    L::Collection().UpdateLibraryList();
}

template <class L> void SetCustomIconCommand(const CMDParams&) {
    LibraryItem* item = SelectedItem<L>();
    if (!item) return;
    (void)item->UpdateIconFromFile(); // a cancelled choice changes nothing
    // The notice and the list update follow whatever the file choice returned, so they must stay
    // harmless for an item whose icon did not change.
    item->OnItemChanged();
    L::Collection().UpdateLibraryList();
}

template <class L> void CaptureIconCommand(const CMDParams&) {
    LibraryItem* item = SelectedItem<L>();
    if (!item) return;
    // A failed capture is reported with the item's key, and the list is updated in either case.
    if (!item->CaptureIcon()) Tell("no icon could be captured for \"" + w_to_utf8(item->GetKey()) + "\"");
    L::Collection().UpdateLibraryList();
}

// Capturing an icon needs a document with a selection, and not the
// rectangular selection tool in hand.
bool CaptureIconUpdate(CMDUpdateParams& params) {
    // The general conditions come first, and a refusal there ends the test before any document is
    // looked at. The null test below likewise has to stand ahead of is_selection.
    if (!CMDGenericUpdate(params)) return false;
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    return document && Selection::is_selection(document) &&
           Tools::g_Tool().number() != Tools::kRectSelectionToolNumber;
}

// The start-up preference a portfolio import sets; the other types have none.
template <class L> void RememberImported(const Content::Library&) {}
// Stores the library's key, not its display name, as UTF-8. The converted string is a temporary
// that lives until the end of this statement, which is long enough for the preference string built
// from it.
void RememberIn(UserPreferences::String& preference, const Content::Library& library) {
    preference.set(TKvoStringUTF8(w_to_utf8(library.GetKey()).c_str()));
}
// This specialization and the next must stay above the first use that instantiates
// ImportLibraryCommand for their types; otherwise the empty general template would already have
// been chosen.
template <> void RememberImported<Content::PortfolioImageLibrary>(const Content::Library& library) {
    RememberIn(UserPreferences::image_port_file, library);
}
template <> void RememberImported<Content::PortfolioSelectionLibrary>(const Content::Library& library) {
    RememberIn(UserPreferences::sel_port_file, library);
}

template <class L, DialogLocation Where> void ImportLibraryCommand(const CMDParams&) {
    // The command makes an empty library of the right type for ImportLibrary to fill. On failure
    // or cancellation the unique_ptr destroys it; only after success is it released, and the key
    // is then remembered through the released pointer.
    auto library = std::make_unique<L>();
    if (!Content::Library::ImportLibrary(L::Collection(), *FileIO::FileLocation(Where), library.get())) return;
    RememberImported<L>(*library.release()); // the collection owns it now
}

template <class L, DialogLocation Where> void ExportLibraryCommand(const CMDParams&) {
    (void)Content::Library::ExportLibrary(L::Collection(), *FileIO::FileLocation(Where));
}

template <class L> void RestoreLibraryCommand(const CMDParams&) {
    (void)L::Collection().SelectAndRestoreDefaultLibrary();
}

template <class L> void RemoveLibraryCommand(const CMDParams&) {
    (void)L::Collection().SelectAndDiscardNonDefaultLibrary();
}

// The item is enabled only while the collection holds a library that may be discarded, so the
// command is not offered when default libraries are all there is.
template <class L> bool RemoveLibraryUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && L::Collection().HasDiscardableLibrary();
}

void RestoreCurrentColorSetCommand(const CMDParams&) {
    // Restores the current set directly, unlike RestoreLibraryCommand, which leaves the choice of
    // library to the collection. Without a current set it does nothing.
    if (ColorSetLibrary* current = ColorSetLibrary::Current()) (void)ColorSetLibrary::Collection().RestoreLibrary(current);
}

// ---- new library ----

// Makes the new library under the key, seeded with a copy of `seed`; null
// (told) when its folders cannot be made.
template <class L> Content::Library* MakeSeededLibrary(const std::wstring& key, LibraryItem& seed) {
    // The unique_ptr covers the early exit: when Create fails, the object is destroyed before the
    // collection has heard of it.
    auto made = std::make_unique<L>();
    made->SetKey(key);
    if (!made->Create(key)) {
        Tell("the folders of the new library \"" + w_to_utf8(key) + "\" could not be made");
        return nullptr;
    }
    // From here the collection holds the raw pointer while the unique_ptr still owns the object.
    // No early return may come between this line and release(), or the collection would be left
    // pointing at a destroyed library.
    L::Collection().Add(key, made.get(), false);
    // Only a clone goes into the new library; the seed stays where it is. The clone is added
    // before it is saved, the same order as in the colour-set version below.
    LibraryItem* copy = seed.Clone();
    made->Add(copy, false);
    copy->Save();
    return made.release();
}

// Colour sets are text files in the colour-set folder.
template <> Content::Library* MakeSeededLibrary<ColorSetLibrary>(const std::wstring& key, LibraryItem& seed) {
    // The key is checked before anything is opened, so an invalid one yields null and ends in the
    // same message as a failed open. The temporary ColorSetLibrary serves only to ask for the
    // default write folder.
    ColorSetLibrary* made = ColorSetLibrary::ValidKey(key)
                                ? ColorSetLibrary::Open(ColorSetLibrary().GetDefaultWritePath(), key, true)
                                : nullptr;
    auto* colour = dynamic_cast<Content::ColorSetItem*>(seed.Clone());
    if (!made || !colour) {
        // If the set could not be opened, the clone has joined no library and has to be freed
        // here.
        delete colour;
        Tell("the new colour set \"" + w_to_utf8(key) + "\" could not be made");
        return nullptr;
    }
    made->AddAndIndex(colour, false);
    colour->Save();
    return made;
}

// Proposes a free name, runs the dialog, turns the typed name into a key, refuses a key in use,
// then makes the library from the selected item. Each refusal returns before anything is created,
// so leaving early needs no clean-up.
template <class L> void RunNewLibrary(const wchar_t* templateKey) {
    Content::LibraryCollection& collection = L::Collection();
    const std::wstring proposed = ProposedLibraryName(collection, KeyedText(templateKey));
    {
        // The data source must exist before the dialog runs and outlive it: it carries the
        // proposed name in, and the typed name is read back from it afterwards.
        DataBinding::DataSource<std::wstring> name("create-new-library", proposed, false);
        if (Content::LibraryDialogs().runDialog(L"Libraries/New Library") != 1) return;
        // Read only after the dialog is confirmed, so the seed is the item selected at that
        // moment.
        L* current = L::Current();
        LibraryItem* seed = current ? current->GetSelected(false) : nullptr;
        if (!seed) return; // no library is made without an item to seed it
        const std::wstring typed = name.getValue();
        const std::wstring key = FolderCompliantKey(typed);
        // The test uses the folder form of the name, not the typed text, so two different names
        // that reduce to the same key count as a clash.
        if (collection.GetLibraryByKey(key)) {
            (void)Content::LibraryDialogs().ask("LibraryNameIsUsed", 1);
            return;
        }
        Content::Library* made = MakeSeededLibrary<L>(key, *seed);
        if (!made) return;
        // The key serves as the name unless the two differ, so a header is written only when the
        // folder form changed the text. If that save fails the library is kept and the failure
        // reported.
        if (typed != key) {
            made->SetLibraryName_forsave(typed);
            if (!made->CommitHeaderChanges()) Tell("the name of the new library \"" + w_to_utf8(key) + "\" could not be saved");
        }
        collection.UpdateLibraryList();
    }
}

template <class L, int Row> void NewLibraryCommand(const CMDParams&);

// ---- the tables ----

// The item names of one type's family; null where the type has no such item.
struct FamilyNames {
    // The tables fill this struct by position, and nearly all its fields are plain strings.
    // Reordering or inserting a field would therefore compile and quietly bind menu items to the
    // wrong commands.
    const char* showAll;
    const char* hide;
    const char* rename;
    // Discards a whole library; deleteItem below concerns a single item.
    const char* remove;
    const char* deleteItem;
    const char* setIcon;
    const char* captureIcon;
    // A list, because several menu items may run the same command. The arrays behind the lists are
    // not sure to outlast the AttachFamily call, so the struct must not be stored.
    std::initializer_list<const char*> imports;
    const char* exportTo;
    std::initializer_list<const char*> restores;
    const char* newLibrary;
};

// WithFiles false leaves the import and export templates uninstantiated, so such a type need not
// support them. The new-library handler is a parameter because scripts bring their own instead of
// NewLibraryCommand.
template <class L, DialogLocation Where, bool WithFiles = true> void AttachFamily(const FamilyNames& names,
                                                                                  CMDHandler newLibrary) {
    auto attach = [](const char* name, CMDHandler handler, CMDUpdate update) {
        // A null name is skipped silently, while a name that cannot be attached is reported and
        // the rest of the family is still attached.
        if (name && !attach_command(name, handler, update)) Tell(std::string("no menu item ") + name + " to attach");
    };
    attach(names.showAll, &ShowAllHiddenCommand<L>, nullptr);
    attach(names.hide, &HideItemCommand<L>, nullptr);
    attach(names.rename, &RenameItemCommand<L>, nullptr);
    attach(names.deleteItem, &DeleteItemCommand<L>, nullptr);
    attach(names.setIcon, &SetCustomIconCommand<L>, nullptr);
    attach(names.captureIcon, &CaptureIconCommand<L>, &CaptureIconUpdate);
    if constexpr (WithFiles) {
        for (const char* name : names.imports) attach(name, &ImportLibraryCommand<L, Where>, nullptr);
        attach(names.exportTo, &ExportLibraryCommand<L, Where>, nullptr);
    }
    for (const char* name : names.restores) attach(name, &RestoreLibraryCommand<L>, nullptr);
    attach(names.remove, &RemoveLibraryCommand<L>, &RemoveLibraryUpdate<L>);
    attach(names.newLibrary, newLibrary, nullptr);
}

using Content::FlowMapLibrary;
using Content::GradientLibrary;
using Content::LookLibrary;
using Content::NozzleLibrary;
using Content::PaperLibrary;
using Content::PatternLibrary;
using Content::PortfolioImageLibrary;
using Content::PortfolioSelectionLibrary;
using Content::WeaveLibrary;

// The name templates of the new-library commands, by row.
constexpr const wchar_t* kNameTemplates[] = {
    L"LibraryNames|NewPaperLibrary",   L"LibraryNames|NewFlowmapLibrary",     L"LibraryNames|NewNozzleLibrary",
    L"LibraryNames|NewPatternLibrary", L"LibraryNames|NewGradientLibrary",    L"LibraryNames|NewWeaveLibrary",
    L"LibraryNames|NewLookLibrary",    L"LibraryNames|NewImagePortfolio",     L"LibraryNames|NewSelectionPortfolio",
    L"LibraryNames|NewColorSet",
};

// Row indexes the table above and must stay between 0 and 9, in step with the type: the gradients
// pass 4, which picks "LibraryNames|NewGradientLibrary". Moving a row means changing the number in
// the matching AttachFamily call.
template <class L, int Row> void NewLibraryCommand(const CMDParams&) {
    RunNewLibrary<L>(kNameTemplates[Row]);
    // Colour sets are written to their files on every path.
    if constexpr (std::is_same_v<L, ColorSetLibrary>) (void)ColorSetLibrary::SaveAllColorSets();
}

// The script palette's own new-library and custom-icon commands.
void NewScriptLibraryCommand(const CMDParams&) { (void)Content::NewScriptLibrary(); }
// Attached on its own beside the scripts table, whose icon entry is null so that
// SetCustomIconCommand is not bound for scripts.
void CustomIconScriptsCommand(const CMDParams&) { (void)Content::SetCustomIconOfSelectedScript(); }

// The display-mode commands of the looks, portfolios and scripts panels.
template <class L, int Mode> void SetLibraryDisplayMode(const CMDParams&) { L::SetDisplayMode(Mode); }
template <class L, int Mode> bool LibraryDisplayModeUpdate(CMDUpdateParams& params) {
    // 1 marks the mode in use and 2 the others. The state is set before the general test, so it is
    // filled in even when the item ends up disabled.
    params.checkState = L::DisplayModeChecked(Mode) ? 1 : 2;
    return CMDGenericUpdate(params);
}
// The four modes are numbered 1 to 4 in menu order, so "MenuLookPal" binds "MenuLookPal|Small" to
// mode 1 and "MenuLookPal|List" to mode 4. The results are ignored here, so a missing item is not
// reported.
template <class L> void AttachDisplayModes(const std::string& prefix) {
    attach_command(prefix + "|Small", &SetLibraryDisplayMode<L, 1>, &LibraryDisplayModeUpdate<L, 1>);
    attach_command(prefix + "|Medium", &SetLibraryDisplayMode<L, 2>, &LibraryDisplayModeUpdate<L, 2>);
    attach_command(prefix + "|Large", &SetLibraryDisplayMode<L, 3>, &LibraryDisplayModeUpdate<L, 3>);
    attach_command(prefix + "|List", &SetLibraryDisplayMode<L, 4>, &LibraryDisplayModeUpdate<L, 4>);
}

} // namespace

std::wstring FolderCompliantKey(const std::wstring& text) {
    const std::wstring key = Content::Paths::FolderCompliantName(text);
    // Guarantees a key that is not empty, even for text of which nothing can be used in a folder
    // name.
    return key.empty() ? L"autogenerated" : key;
}

std::wstring ProposedLibraryName(const Content::LibraryCollection& collection, const std::wstring& nameTemplate) {
    constexpr int kMostCandidates = 10000;
    std::wstring candidate;
    // Tries the numbers from 1 upwards and returns the first name not in use: for a template
    // "Papers {1}" with "Papers 1" taken, the second pass returns "Papers 2".
    for (int n = 1; n <= kMostCandidates; ++n) {
        candidate = nameTemplate;
        const std::wstring number = std::to_wstring(n);
        // Replaces every "{1}" in the template. The search resumes behind the digits just
        // inserted, so replaced text is not scanned again.
        for (std::size_t at = candidate.find(L"{1}"); at != std::wstring::npos; at = candidate.find(L"{1}", at + number.size()))
            candidate.replace(at, 3, number);
        if (!collection.GetLibraryByKey(candidate)) return candidate;
        if (candidate == nameTemplate) break; // no counter: every candidate is the same
    }
    // Reached when the template has no counter or all 10000 candidates are taken. The name
    // returned is then already in use, and RunNewLibrary's own check of the key has to catch it.
    return candidate;
}

void AttachContentLibraryCommands() {
    // The dialogs and the reporter are set before any command is attached, so no library command
    // can run without them. The shell's parts hold both objects; the registry only gets pointers.
    Registered<Content::ILibraryDialogs>::set(&TheShellParts().held<ShellLibraryDialogs>());
    Registered<Content::IContentReporter>::set(&TheShellParts().held<ShellContentReporter>());

    AttachFamily<PaperLibrary, DialogLocation::Papers>(
        {"MenuPapersPal|ShowAll", "MenuPapersPal|HideItem", "MenuPapersPal|RenameItem",
         "MenuPapersPal|Remove_Paper_Library", "MenuPapersPal|DeleteItem", "MenuPapersPal|SetCustomIcon",
         "MenuPapersPal|CaptureCustomIcon", {"MenuPapersPal|Import_Paper_Library"},
         "MenuPapersPal|Export_Paper_Library", {"MenuPapersPal|Default_Paper_Library"}, "MenuPapersPal|NewLibrary"},
        &NewLibraryCommand<PaperLibrary, 0>);
    AttachFamily<FlowMapLibrary, DialogLocation::FlowMaps>(
        {"MenuFlowmapPal|ShowAll", "MenuFlowmapPal|HideItem", "MenuFlowmapPal|RenameItem",
         "MenuFlowmapPal|Remove_Flowmap_Lib", "MenuFlowmapPal|DeleteItem", "MenuFlowmapPal|SetCustomIcon",
         "MenuFlowmapPal|CaptureCustomIcon", {"MenuFlowmapPal|Import_Flowmap_Lib"},
         "MenuFlowmapPal|Export_Flowmap_Lib", {"MenuFlowmapPal|Default_Flowmap_Lib"}, "MenuFlowmapPal|NewLibrary"},
        &NewLibraryCommand<FlowMapLibrary, 1>);
    AttachFamily<NozzleLibrary, DialogLocation::Nozzles>(
        {"MenuNozzlesPal|ShowAll", "MenuNozzlesPal|HideItem", "MenuNozzlesPal|RenameItem",
         "MenuNozzlesPal|Remove_Nozzle_Library", "MenuNozzlesPal|DeleteItem", "MenuNozzlesPal|SetCustomIcon",
         "MenuNozzlesPal|CaptureCustomIcon", {"MenuNozzlesPal|Import_Nozzle_Library"},
         "MenuNozzlesPal|Export_Nozzle_Library", {"MenuNozzlesPal|OpenDefaultLibrary"},
         "MenuNozzlesPal|NewNozzleLibrary"},
        &NewLibraryCommand<NozzleLibrary, 2>);
    AttachFamily<PatternLibrary, DialogLocation::Patterns>(
        {"MenuPatternPal|ShowAll", "MenuPatternPal|HideItem", "MenuPatternPal|RenameItem", "MenuPatternPal|Remove",
         "MenuPatternPal|DeleteItem", "MenuPatternPal|SetCustomIcon", "MenuPatternPal|CaptureCustomIcon",
         {"MenuPatternPal|Import"}, "MenuPatternPal|Export", {"MenuPatternPal|Reset", "MenuPatternPal|RestoreDefault"},
         "MenuPatternPal|NewLibrary"},
        &NewLibraryCommand<PatternLibrary, 3>);
    // Three menu items share the restore command here, one of them from the "MenuUnknown"
    // category.
    AttachFamily<GradientLibrary, DialogLocation::Gradations>(
        {"MenuGradientsPal|ShowAll", "MenuGradientsPal|HideItem", "MenuGradientsPal|RenameItem",
         "MenuGradientsPal|Remove", "MenuGradientsPal|DeleteItem", "MenuGradientsPal|SetCustomIcon",
         "MenuGradientsPal|CaptureCustomIcon", {"MenuGradientsPal|Import"}, "MenuGradientsPal|Export",
         {"MenuGradientsPal|Reset", "MenuGradientsPal|Restore", "MenuUnknown|OpenDefaultGradLibrary"},
         "MenuGradientsPal|NewLibrary"},
        &NewLibraryCommand<GradientLibrary, 4>);
    AttachFamily<WeaveLibrary, DialogLocation::Weavings>(
        {"MenuWeavePal|ShowAll", "MenuWeavePal|HideItem", "MenuWeavePal|RenameItem",
         "MenuWeavePal|Remove_Weave_Library", "MenuWeavePal|DeleteItem", "MenuWeavePal|SetCustomIcon",
         "MenuWeavePal|CaptureCustomIcon", {"MenuWeavePal|Import_Weave_Library"},
         "MenuWeavePal|Export_Weave_Library", {"MenuWeavePal|Reset", "MenuUnknown|OpenDefaultWeavingLib"},
         "MenuWeavePal|NewLibrary"},
        &NewLibraryCommand<WeaveLibrary, 5>);
    // Both "Import_Look_Library" and "OpenLibrary" run the same import.
    AttachFamily<LookLibrary, DialogLocation::BrushLooks>(
        {"MenuLookPal|ShowAll", "MenuLookPal|HideItem", "MenuLookPal|RenameItem", "MenuLookPal|Remove_Look_Library",
         "MenuLookPal|DeleteItem", "MenuLookPal|SetCustomIcon", "MenuLookPal|CaptureCustomIcon",
         {"MenuLookPal|Import_Look_Library", "MenuLookPal|OpenLibrary"}, "MenuLookPal|Export_Look_Library",
         {"MenuLookPal|OpenDefaultLooksLibrary"}, "MenuLookPal|NewLibrary"},
        &NewLibraryCommand<LookLibrary, 6>);
    AttachFamily<PortfolioImageLibrary, DialogLocation::ImagePortfolio>(
        {"MenuImagePortfolio|ShowAll", "MenuImagePortfolio|HideItem", "MenuImagePortfolio|RenameItem",
         "MenuImagePortfolio|Remove", "MenuImagePortfolio|DeleteItem", "MenuImagePortfolio|SetCustomIcon",
         "MenuImagePortfolio|CaptureCustomIcon", {"MenuImagePortfolio|Import"}, "MenuImagePortfolio|Export",
         {"MenuImagePortfolio|Reset", "MenuImagePortfolio|RestoreDefault"}, "MenuImagePortfolio|NewLibrary"},
        &NewLibraryCommand<PortfolioImageLibrary, 7>);
    AttachFamily<PortfolioSelectionLibrary, DialogLocation::Friskets>(
        {"MenuSelectionsPal|ShowAll", "MenuSelectionsPal|HideItem", "MenuSelectionsPal|RenameItem",
         "MenuSelectionsPal|RemoveLib", "MenuSelectionsPal|DeleteItem", "MenuSelectionsPal|SetCustomIcon",
         "MenuSelectionsPal|CaptureCustomIcon", {"MenuSelectionsPal|ImportLib"}, "MenuSelectionsPal|ExportLib",
         {"MenuSelectionsPal|Restore"}, "MenuSelectionsPal|NewLibrary"},
        &NewLibraryCommand<PortfolioSelectionLibrary, 8>);
    // Colour sets: show all, hide, restore, remove and a new set only.
    AttachFamily<ColorSetLibrary, DialogLocation::ColorSets, false>(
        {"Colorset|ShowAll", "Colorset|HideItem", nullptr, "MenuColorSetPal|Remove_Color_Set", nullptr, nullptr,
         nullptr, {}, nullptr, {"MenuColorSetPal|Restore"}, "MenuColorSetPal|New_Empty_Color_Set"},
        &NewLibraryCommand<ColorSetLibrary, 9>);
    // Attached separately because FamilyNames has no field for it: the table's restore entry lets
    // the collection choose, while this one acts on the current set.
    attach_command("MenuColorSetPal|RestoreCurrent", &RestoreCurrentColorSetCommand, nullptr);
    // Scripts: the script commands (rename, delete, import and export) are
    // the script area's; the library commands are these.
    AttachFamily<Content::ScriptItemLibrary, DialogLocation::Sessions>(
        {"MenuScriptsPal|ShowAll", "MenuScriptsPal|HideItem", nullptr, "MenuScriptsPal|RemoveLibrary", nullptr,
         nullptr, "MenuScriptsPal|CaptureCustomIcon", {"MenuScriptsPal|ImportLibrary"}, "MenuScriptsPal|ExportLibrary",
         {"MenuScriptsPal|RestoreDefault"},
         "MenuScriptsPal|NewLibrary"},
        &NewScriptLibraryCommand);
    attach_command("MenuScriptsPal|SetCustomIcon", &CustomIconScriptsCommand, nullptr);

    // Only these four types get display modes; each must offer SetDisplayMode and
    // DisplayModeChecked as static members.
    AttachDisplayModes<LookLibrary>("MenuLookPal");
    AttachDisplayModes<PortfolioImageLibrary>("MenuImagePortfolio");
    AttachDisplayModes<PortfolioSelectionLibrary>("MenuSelectionsPal");
    AttachDisplayModes<Content::ScriptItemLibrary>("MenuScriptsPal");
}

} // namespace Zantiq::Orvella::App
