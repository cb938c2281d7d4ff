// The shell's recent documents: the list, its file, the Open Recent menu's
// list data source and the opening of a listed document.
#include "app/recent_documents_host.h"
#include "app/shell_parts.h"

#include "app/application_defaults.h"
#include "app/file_commands.h"
#include "app/quit.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "picture/canvas.h"
#include "platform/binding/data_binding_events.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_conversions.h"
#include "prefs/prefs_dialog_host.h"
#include "workspace/menu_datasource.h"
#include "workspace/workspace_manager.h"

namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;

namespace Zantiq::Orvella::App {
namespace {

using DataBinding::ListDataSource;
using DataBinding::NoSelection;

// The Open Recent menu's list, item i showing entry i, and the listener that
// opens the picked entry. It lives as long as the menu: to the end.
class RecentMenuList {
public:
    // The event source is handed the address of `pick`, and `pick` holds `this`, so the object
    // must stay where it was built.
    RecentMenuList() : items(kRecentFileList, short(-1), false), pick(std::string(), this, &RecentMenuList::onPicked) {
        items.PropertyChanged()->registerForEvent(&pick);
    }

    // Replaces the whole menu list. Keys count up from 0 in label order, so three labels get 0, 1
    // and 2, and a row's position matches its entry in the recent list. The flag makes onPicked
    // ignore the clearing and the selection reset.
    void mirror(const std::vector<std::string>& labels) {
        rebuilding = true;
        items.batchChange(true);
        items.clear();
        items.setSelectedIndex(NoSelection);
        short key = 0;
        for (const std::string& label : labels) items.addBack(key++, utf8_to_w(label), true);
        // The batch ends before the flag drops, so a change announced at the end of the batch is
        // not taken for a pick either.
        items.batchChange(false);
        rebuilding = false;
    }

    ListDataSource<short> items;

private:
    // Reacts to selection changes only. Arguments of another type are let through, because the
    // selection itself is read from the list below.
    void onPicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
        const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
        if (rebuilding || (changed != nullptr && changed->propertyName() != DataBinding::ListProperty::kSelection))
            return;
        // The row counts from 0 and openRecent from 1, so picking row 0 opens entry 1. An index
        // past the end is dropped like no selection.
        const unsigned long k = items.getSelectedIndex();
        if (k == NoSelection || k >= items.count()) return;
        // Back to no selection first, so that the same entry can be picked
        // again and the open's own changes of the list are not taken for a pick.
        rebuilding = true;
        items.setSelectedIndex(NoSelection);
        rebuilding = false;
        (void)TheRecentDocuments().openRecent(int(k) + 1);
    }

    DataBinding::EventHandler<RecentMenuList> pick;
    bool rebuilding = false;
};

RecentMenuList& RecentMenu() {
    ORVELLA_ASSERT_MAIN_THREAD();
    return TheShellParts().held<RecentMenuList>();
}

bool InSingleDocumentView() {
    // A source that is not registered, or that holds something other than a bool, gives a null
    // pointer here and counts as the view being off.
    auto* view = dynamic_cast<DataBinding::DataSource<bool>*>(
        DataBinding::DataSourceRegistry::instance()->find(PrefsDialog::kSingleDocumentViewName, false));
    return view != nullptr && view->getValue();
}

// "/art/sky.rif" gives "sky.rif". Without a slash, npos + 1 wraps to 0 and the whole text is
// returned.
std::string FileNameOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

} // namespace

RecentDocumentsHost& TheRecentDocuments() {
    return TheShellParts().held<RecentDocumentsHost>();
}

void RecentDocumentsHost::load(const std::string& file) {
    // The assignment replaces the list object, so the maximum and the change listener are set
    // after it, and before the file is read.
    mList = FileIO::RecentDocuments(file);
    const std::string maximum =
        ApplicationDefaults::Instance()->ValueForKey_Internal<std::string>("recent-documents", std::string("15"));
    mList.set_maximum(FileIO::RecentDocuments::maximum_from_text(maximum));
    // The listener captures `this`, so the host must not be copied or moved once the list is
    // loaded.
    mList.on_change([this] { mirrorMenu(); });
    mList.load();
}

void RecentDocumentsHost::mirrorMenu() { RecentMenu().mirror(mList.menu_labels()); }

// Paths are compared as exact text. Outside the single document view the given frame passes
// through unchanged. Inside it, a listed path gets back the frame it already has, so storing the
// result changes nothing.
std::string RecentDocumentsHost::frameToStore(const std::string& path, const std::string& frame) const {
    if (!InSingleDocumentView()) return frame;
    for (const FileIO::RecentDocuments::Entry& entry : mList.entries())
        if (entry.path == path) return entry.frame;
    return std::string();
}

// A document without a path cannot be listed and is skipped. A null frame text is stored as an
// empty one.
void RecentDocumentsHost::documentOpenedOrSaved(const std::string& path, const Picture::canvas* document) {
    if (path.empty() || document == nullptr) return;
    const TKvoStringUTF8 frame = document->getWindowFrameString();
    const char* text = frame.GetUTF8();
    mList.add(path, FileNameOf(path), frameToStore(path, text ? text : ""), false);
}

void RecentDocumentsHost::documentClosed(const std::string& path, const std::string& frame) {
    if (path.empty()) return;
    // CMDQuit sets can_quit before quit_check closes the documents, so windows that close during a
    // quit arrive here with true.
    mList.close_file(path, frameToStore(path, frame), can_quit);
}

void RecentDocumentsHost::iterationReplaced(const std::string& path) { mList.remove_iteration(path); }

void RecentDocumentsHost::openFailed() { mList.remove_current(); }

bool RecentDocumentsHost::openRecent(int n) {
    if (n < 1 || n > int(mList.entries().size())) return false;
    // The path is copied because a failed open can remove the entry through openFailed while
    // openPath still runs.
    const std::string path = mList.entries()[std::size_t(n - 1)].path;
    // While it opens, a failed read removes the entry and a successful one
    // keeps it in its place.
    mList.set_current(n - 1);
    // During this call openFailed and frameBeingOpened both work on the current entry set above.
    const bool opened = TheFileCommands().openPath(path, PathsQuestion::Ask);
    // Ends that state whether or not the open succeeded, so frameBeingOpened returns an empty text
    // again.
    mList.set_current(-1);
    return opened;
}

std::string RecentDocumentsHost::frameBeingOpened() const {
    // The index is -1 when nothing is being opened from the list, and it is checked against the
    // size as well before it is used.
    const int current = mList.current();
    if (current < 0 || current >= int(mList.entries().size())) return std::string();
    return mList.entries()[std::size_t(current)].frame;
}

std::vector<std::string> RecentDocumentsHost::paths() const {
    std::vector<std::string> list;
    for (const FileIO::RecentDocuments::Entry& entry : mList.entries()) list.push_back(entry.path);
    return list;
}

void init_recent_documents_menu() {
    (void)RecentMenu();
    // The menu list is created first, so that it exists when the bridge ties its name to the
    // submenu.
    MenuHandleDatasource::bridge(kRecentFileList, "MenuFile|Recent", "MenuFile|OpenRecent");
    std::string file;
    // Without a workspace manager, or with a null or empty folder, `file` stays empty and the list
    // is not backed by a file.
    if (CWorkspaceManager* manager = CWorkspaceManager::Existing()) {
        const TKvoStringUTF8& folder = manager->GetConfigFolder();
        if (folder.GetUTF8() != nullptr && *folder.GetUTF8() != '\0')
            file = std::string(folder.GetUTF8()) + "/RecentDocuments.xml";
    }
    TheRecentDocuments().load(file);
}

} // namespace Zantiq::Orvella::App
