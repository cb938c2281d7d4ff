// The Window menu's document list and the File menu's template list.
#include "app/window_menus.h"

#include "app/application_defaults.h"
#include "app/feature.h"
#include "app/file_commands.h"
#include "app/shell_parts.h"
#include "app/templates.h"
#include "commands/command_table.h"
#include "databinding/list_data_source.h"
#include "document/doc_window.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/clone_source_neighbour.h"
#include "platform/binding/data_binding_events.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_table.h"
#include "workspace/menu_datasource.h"

#include <string>

namespace Zantiq::Orvella::App {
namespace {

using DataBinding::ListDataSource;
using DataBinding::NoSelection;

// The menu separator's item name; the menus draw it as a line.
constexpr const wchar_t* kSeparatorItem = L"MenuFile|(-";
// The tool's consent to a change of document.
constexpr uint32_t kDocumentChange = 842;
constexpr int kDefaultTemplateNameLength = 25;

bool isListSelection(const DataBinding::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    return changed == nullptr || changed->propertyName() == DataBinding::ListProperty::kSelection;
}

// Both lists and the listeners that act on a pick. The lists only change
// here; a rebuild holds its notifications to the end and is not taken for
// a pick.
class WindowMenus {
public:
    WindowMenus()
        : windows(kWindowDocumentList, short(0), false), templates(kTemplateFileList, short(0), false),
          windowPick(std::string(), this, &WindowMenus::onWindowPicked),
          templatePick(std::string(), this, &WindowMenus::onTemplatePicked) {
        windows.PropertyChanged()->registerForEvent(&windowPick);
        templates.PropertyChanged()->registerForEvent(&templatePick);
    }

    void rebuildWindows() {
        if (Feature::Enabled("Sketchbook")) return;
        const auto& views = Document::windows_on_menu();
        const Document::EditArea* current = Document::EditArea::GetCurrent();
        building = true;
        windows.batchChange(true);
        windows.clear();
        windows.setSelectedIndex(NoSelection);
        if (!views.empty()) {
            windows.addBack(short(0), kSeparatorItem, true);
            for (const Document::EditArea* view : views) {
                const Picture::canvas* c = view ? view->GetCanvas() : nullptr;
                windows.addBack(short(0), c ? std::wstring(c->name) : std::wstring(), true);
                if (view != nullptr && view == current) windows.setSelectedIndex(windows.count() - 1);
            }
        }
        windows.batchChange(false);
        building = false;
    }

    void rebuildTemplates() {
        const int limit = ApplicationDefaults::Instance()->ValueForKey_Internal<int>(
            "Maximum-Template-Name-Length", kDefaultTemplateNameLength);
        const unsigned length = limit > 0 ? unsigned(limit) : unsigned(kDefaultTemplateNameLength);
        building = true;
        templates.batchChange(true);
        templates.clear();
        templates.setSelectedIndex(NoSelection);
        short id = 0;
        for (const auto& item : template_vector()) {
            const std::wstring shortName(truncate_file_name(item->name, length));
            bool found = false;
            const std::wstring localised =
                Platform::String::Table::instance()->getString(L"Templates", shortName, found);
            templates.addBack(id++, found && !localised.empty() ? localised : shortName, true);
        }
        templates.batchChange(false);
        building = false;
    }

    ListDataSource<short> windows;
    ListDataSource<short> templates;

private:
    void onWindowPicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
        if (building || !isListSelection(arguments)) return;
        const unsigned long k = windows.getSelectedIndex();
        const auto& views = Document::windows_on_menu();
        if (k == NoSelection || k == 0 || k > views.size()) return;
        Document::EditArea* view = views[k - 1];
        if (view == nullptr) return;
        // The picked document's window comes to the front as it becomes
        // current, also when it was current already.
        if (Document::DocWindow* w = view->GetDocWindow()) w->BringWindowToFront();
        Document::make_buffer_active(view->GetCanvas());
    }

    void onTemplatePicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
        if (building || !isListSelection(arguments)) return;
        const unsigned long k = templates.getSelectedIndex();
        if (k == NoSelection || k > templates.count()) return;
        const auto& items = template_vector();
        {
            CommandStateScope scope;
            if (scope.AcceptStateChange(kDocumentChange) && k < items.size())
                (void)open_template_with_path(items[k]->path);
        }
        // Back to no selection, so that the same template can be picked again.
        building = true;
        templates.setSelectedIndex(NoSelection);
        building = false;
    }

    DataBinding::EventHandler<WindowMenus> windowPick;
    DataBinding::EventHandler<WindowMenus> templatePick;
    bool building = false;
};

// The picture model's services: the Window list is rebuilt here, the rest
// goes on to what was registered before.
class WindowListServices final : public Picture::ForwardingCloneSourceServices {
public:
    void redo_windows_menu() override {
        next().redo_windows_menu();
        App::redo_windows_menu();
    }
};

// The Window and template lists with the services that rebuild them, kept by
// the shell's parts: they live as long as the menus that show them, to the end.
struct WindowMenuParts {
    WindowMenus menus;
    WindowListServices services;
};

WindowMenuParts& windowMenuParts() {
    ORVELLA_ASSERT_MAIN_THREAD();
    return TheShellParts().held<WindowMenuParts>();
}

WindowMenus& WindowListMenus() { return windowMenuParts().menus; }

// The menus' item commands: the picked entry's number (from 1).
void CMDSetCurrentImage(const CMDParams& params) {
    MenuHandleDatasource::onCommand(kWindowDocumentList, params.itemIndex);
}
void CMDTemplateClick(const CMDParams& params) {
    MenuHandleDatasource::onCommand(kTemplateFileList, params.itemIndex);
}

} // namespace

ListDataSource<short>& WindowDocumentList() { return WindowListMenus().windows; }
ListDataSource<short>& TemplateFileList() { return WindowListMenus().templates; }

void redo_windows_menu() { WindowListMenus().rebuildWindows(); }

void build_templates_menu() { WindowListMenus().rebuildTemplates(); }

bool open_template_with_path(const TKvoStringUTF8& path) {
    Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
    const char* bytes = path.GetUTF8();
    if (bytes == nullptr || *bytes == '\0') return false;
    // A template opens as a new untitled document: not a recent document.
    const bool opened = TheFileCommands().openPath(bytes, PathsQuestion::Keep, false);
    Picture::canvas* now = Picture::canvas::GetCanvasMainBuffer();
    if (opened && now != nullptr && now != before) {
        // A new untitled document: it has a name but no file, so the first
        // Save asks where to write and never replaces a file of that name.
        const std::string name = Document::get_untitled_name();
        now->setPathPOSIX(TKvoStringUTF8());
        TKvoStringUTF8 untitled;
        untitled.FromUTF8(name.c_str());
        now->name = untitled;
        now->setFileName(untitled);
        now->changes.setSilently(false);
        now->UpdateWindowTitle();
        redo_windows_menu();
    }
    return opened;
}

void init_window_menus() {
    ORVELLA_ASSERT_MAIN_THREAD();
    WindowMenus& menus = WindowListMenus();
    WindowListServices& services = windowMenuParts().services;
    join_chain(services, &Picture::ForwardingCloneSourceServices::before);
    attach_command("MenuWindow|SetCurrentImage", &CMDSetCurrentImage, nullptr);
    attach_command("MenuFile|Template_Click", &CMDTemplateClick, nullptr);
    MenuHandleDatasource::bridge(kWindowDocumentList, "MenuWindow|Window", "MenuWindow|SetCurrentImage");
    MenuHandleDatasource::bridge(kTemplateFileList, "MenuFile|Open_Template", "MenuFile|Template_Click");
    rebuild_template_vector();
    menus.rebuildTemplates();
    menus.rebuildWindows();
}

} // namespace Zantiq::Orvella::App
