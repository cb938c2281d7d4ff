/*
 * Chooses, fills and opens the context menu of a tool, and steps the brush size up and down.
 * show_tool_context_menu asks a short-lived manager for the tool's menu; the menu fills its list
 * and is opened by name through the presenter. A later choice arrives as a property change on that
 * list and ends in executeMenuCommand, so a menu that was shown must outlive its manager, and the
 * static map keeps it. The size commands share setSize, which applies and records the new radius.
 */
#include "tools/context_menus.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brushparams/brush_parameters.h"
#include "databinding/binding_services.h"
#include "databinding/typed_data_source.h"
#include "document/edit_area.h"
#include "script/session.h"
#include "tools/brush_substitution.h"
#include "tools/brush_tool.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::Tools {

namespace {

bool currentToolBusy() {
    const CTool* tool = g_Tool().GetCurrentTool();
    return tool != nullptr && tool->busy;
}

} // namespace

// ---- the menu base

CContextMenu::~CContextMenu() {
    // The handler holds a raw pointer to this menu, so it has to leave the list's event before
    // either object is destroyed.
    if (handler_ && list_) list_->PropertyChanged()->unregisterForEvent(handler_.get(), false);
    ContextMenuPresenter::get().DropContextMenu(std::string());
    handler_.reset();
    list_.reset();
}

// Can run for every opening: the list and the handler are created once, while the entries are
// cleared each time. Returns false when the menu has no data source.
bool CContextMenu::prepareMenu() {
    const std::string name = GetMenuDataSource();
    if (name.empty()) return false;
    if (!list_) list_ = std::make_unique<DataBinding::ListDataSource<std::wstring>>(name, std::wstring(), false);
    list_->clear();
    // Registering again would deliver one selection several times.
    if (handler_) return true;
    handler_ = std::make_unique<DataBinding::EventHandler<CContextMenu>>(std::string(), this,
                                                                        &CContextMenu::onContextMenuEvent);
    list_->PropertyChanged()->registerForEvent(handler_.get());
    return true;
}

bool CContextMenu::DoContextMenu(const DocEvent* event) {
    // Stored before prepareMenu, because filling the layer menu depends on the click.
    if (event) click_ = *event;
    const std::string name = GetMenuName();
    if (name.empty()) return false;
    // The result is not consulted: a menu without a list, or with an empty one, still opens. Only
    // a missing menu name prevents it.
    prepareMenu();
    ContextMenuPresenter::get().OpenContextMenu(name);
    return true;
}

void CContextMenu::onContextMenuEvent(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    // Other properties of the list change too, for instance while it is being filled; only a new
    // selection is a command.
    if (!changed || changed->propertyName() != "selection" || !list_) return;
    executeMenuCommand(list_->getSelectedKey());
}

std::string CSelectionContextMenu::GetMenuName() const {
    return ContextMenuServices::get().HasSelection() ? "ContextMenu|SelectionActive" : "ContextMenu|SelectionInactive";
}

bool CLayerAdjusterContextMenu::prepareMenu() {
    const bool prepared = CContextMenu::prepareMenu();
    // With no current edit area there are no layers to look up, and the list stays empty as the
    // base left it.
    if (!prepared || Document::EditArea::GetCurrent() == nullptr) return prepared;
    DataBinding::ListDataSource<std::wstring>& list = *listSource();
    list.batchChange(true);
    const std::vector<std::wstring> names = ContextMenuServices::get().LayersUnder(clickEvent());
    // The layer name serves as key and as text, which is why executeMenuCommand can pass the key
    // straight to SelectLayerNamed.
    for (const std::wstring& name : names) list.addBack(name, name);
    list.batchChange(false);
    return !names.empty();
}

bool CLayerAdjusterContextMenu::executeMenuCommand(const std::wstring& key) {
    if (Document::EditArea::GetCurrent() == nullptr || key.empty()) return false;
    IContextMenuServices& services = ContextMenuServices::get();
    if (services.SelectLayerNamed(key)) return true;
    // If the layer can no longer be selected, the canvas is selected instead, and false reports
    // that the command itself did not succeed.
    services.SelectCanvas();
    return false;
}

bool CBrushContextMenu::prepareMenu() {
    // Checked before the base call, so while a stroke or other tool action is running the existing
    // entries are left alone.
    if (currentToolBusy()) return false;
    if (!CContextMenu::prepareMenu()) return false;
    DataBinding::ListDataSource<std::wstring>& list = *listSource();
    IContextMenuServices& services = ContextMenuServices::get();
    list.batchChange(true);
    const std::wstring current = services.CurrentVariantKey();
    for (const IContextMenuServices::Variant& v : services.CurrentCategoryVariants()) {
        list.addBack(v.key, v.name);
        if (v.key == current) list.setSelectedKey(v.key);
    }
    list.batchChange(false);
    return true;
}

bool CBrushContextMenu::executeMenuCommand(const std::wstring& key) {
    if (currentToolBusy()) return false;
    IContextMenuServices& services = ContextMenuServices::get();
    // The current variant counts as done without a switch, so marking it in prepareMenu cannot
    // trigger GotoVariant if the list reports that as a selection.
    if (key.empty() || key == services.CurrentVariantKey()) return true;
    services.GotoVariant(key);
    return true;
}

// ---- the manager

std::map<short, std::unique_ptr<CContextMenu>>& CToolContextMMngr::Menus() {
    static std::map<short, std::unique_ptr<CContextMenu>> menus;
    return menus;
}

std::unique_ptr<CToolContextMMngr> CToolContextMMngr::Create() { return std::make_unique<CToolContextMMngr>(); }

// On the last release the menu is looked up by pointer: one owned by the map is merely forgotten,
// any other is deleted here.
void CToolContextMMngr::Release() {
    if (--count_ > 0 || menu_ == nullptr) return;
    // A menu that was not shown is not in the map: it goes with the click.
    for (auto it = Menus().begin(); it != Menus().end(); ++it)
        if (it->second.get() == menu_) {
            menu_ = nullptr;
            return;
        }
    delete menu_;
    menu_ = nullptr;
}

// Returns either a menu the map already owns or a new one that has no owner until DoSelect stores
// it or Release deletes it. Unknown tool numbers give null.
CContextMenu* CToolContextMMngr::CreateCMenu(short n) {
    auto& menus = Menus();
    if (auto found = menus.find(n); found != menus.end()) return found->second.get();
    // Menus kept for other tools are destroyed before a new one is made, which also unregisters
    // their handlers.
    menus.clear();
    auto named = [](const char* name) -> CContextMenu* { return new CNamedContextMenu(name); };
    switch (n) {
    case 1:
    // This is kClonerToolNumber; the cloner shares the brush tool's menu.
    case 26: return new CBrushContextMenu();
    case 2: return new CLayerAdjusterContextMenu();
    case 4: case 5: case 6: case 8: case 10: return new CSelectionContextMenu();
    case 9: return named("ContextMenu|Crop");
    case 11: case 12: return named("ContextMenu|ShapeDesign");
    case 13: case 14: case 16: case 17: case 18: case 19: case 20: case 34: return named("ContextMenu|Shape");
    case 21: case 22: case 27: case 28: return named("ContextMenu|NoVariantBrushTool");
    case 23: return named("ContextMenu|GoldenGrid");
    case 24: return named("ContextMenu|ProportionalGrid");
    case 25: return named("ContextMenu|Perspective");
    case 29: return named("ContextMenu|Dropper");
    case 30: return named("ContextMenu|Bucket");
    case 31: return named("ContextMenu|Magnifier");
    case 32: return named("ContextMenu|Grabber");
    case 33: return named("ContextMenu|Rotate");
    default: return nullptr;
    }
}

bool CToolContextMMngr::DoSelect(const DocEvent* event, short toolNumber) {
    if (menu_ == nullptr) menu_ = CreateCMenu(toolNumber);
    if (menu_ == nullptr) return false;
    const bool shown = menu_->DoContextMenu(event);
    if (shown) {
        auto& slot = Menus()[toolNumber];
        // A reused menu is already in its slot, and resetting a unique_ptr to the pointer it holds
        // would delete the menu.
        if (slot.get() != menu_) slot.reset(menu_);
        Retain();
    }
    return shown;
}

void show_tool_context_menu(const DocEvent& event, short toolNumber) {
    std::unique_ptr<CToolContextMMngr> manager = CToolContextMMngr::Create();
    manager->DoSelect(&event, toolNumber);
    manager->Release();
}

// ---- brush size

namespace {

constexpr short kMaxRadiusParameter = 105;

float sizeStep() {
    auto* source = dynamic_cast<DataBinding::TypedDataSource<float>*>(
        DataBinding::BindingServices()->findDataSource("preferences-general-brush-size-increment", false));
    // Without the preference, or if it is not a float, the step is one pixel.
    return source ? source->getValue() : 1.0f;
}

float largestSize() {
    if (const float* max = Brush::EngineAppHost::get().max_brush_radius()) return *max;
    return 1000.0f;
}

float currentSize() { return BrushSubstitution::instance()->getCurrentBrush()->radius; }

int setSize(float size) {
    // The radius travels as 16.16 fixed point, and adding 0.5 rounds positive sizes to nearest:
    // 2.1 becomes 137626.
    set_max_radius(int32_t(double(size) * 65536.0 + 0.5));
    // The recorded value is read back from the chosen brush, so this must follow set_max_radius to
    // capture the radius actually in effect.
    rec_long_parameter_change(
        kMaxRadiusParameter,
        int32_t(double(Brush::ChosenBrush::get().definition().radius) * 65536.0 + 0.5));
    return standard_build_test(true, false);
}

} // namespace

int increase_brush_size() {
    const float max = largestSize(), r = currentSize(), step = sizeStep();
    // The last step is cut short at the limit: 99.5 with step 1 and a maximum of 100 gives 100.
    return setSize(max > r + step ? r + step : max);
}

int decrease_brush_size() {
    const float r = currentSize(), step = sizeStep();
    // Sizes stop at 1, so 1.5 with step 1 gives 1 rather than 0.5.
    return setSize(r - step < 1.0f ? 1.0f : r - step);
}

// The margin of 0.15 disables the command just short of the limit, where a step would hardly show:
// 999.9 of 1000 counts as largest. Neither command is offered while a stroke is tracked.
bool increase_brush_size_enabled() { return !brush_tracking && largestSize() - currentSize() > 0.15f; }

bool decrease_brush_size_enabled() { return !brush_tracking && currentSize() > 1.0f; }

} // namespace Zantiq::Orvella::Tools
