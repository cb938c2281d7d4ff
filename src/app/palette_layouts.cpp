// The palette layouts of the Window menu: the combined list of the stock and
// the user's layouts, the quick switch and its two remembered layouts, and
// saving and deleting user layouts.
#include "app/palette_layouts.h"
#include "app/shell_parts.h"

#include "app/brush_panel_palette.h"

#include "app/docking_offsets.h"
#include "app/feature.h"
#include "app/missing_services.h"
#include "app/palette_layout_files.h"
#include "app/palette_name_dialog.h"
#include "app/ux_bridge.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "databinding/layers_data_source.h"
#include "databinding/list_data_source.h"
#include "layerops/panel_responders.h"
#include "palettes/palette_visibility.h"
#include "picture/canvas.h"
#include "platform/binding/data_binding_events.h"
#include "platform/core/main_thread.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"
#include "prefs/interface_page.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "workspace/custom_palettes.h"
#include "workspace/delete_layout_dialog.h"
#include "workspace/menu_datasource.h"

#include <iterator>
#include <memory>

namespace Zantiq::Orvella::App {
namespace {

using Commands::LayoutDef;
using DataBinding::DataSource;
using DataBinding::ListDataSource;
using DataBinding::NoSelection;

// The name the save dialog offers first, and the name kept for the program.
constexpr short kOfferedNameList = 1, kOfferedNameIndex = 6;
constexpr short kReservedNameList = 400, kReservedNameIndex = 105;
constexpr short kReservedNameAlert = 595;
constexpr short kReplaceQuestionList = 222, kReplaceQuestionIndex = 217;
constexpr short kAnswerStop = 2;

std::wstring layoutsData(const wchar_t* key, const wchar_t* fallback) {
    bool found = false;
    const std::wstring value = Platform::String::Table::instance()->getString(L"LayoutsData", key, found);
    return found && !value.empty() ? value : std::wstring(fallback);
}

bool isSelection(const DataBinding::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    return changed == nullptr || changed->propertyName() == DataBinding::ListProperty::kSelection;
}

// The key at a position of a set, empty past its end.
std::wstring keyAt(const PaletteLayoutStore::Set& set, size_t position) {
    return position < set.size() ? std::next(set.begin(), std::ptrdiff_t(position))->first : std::wstring();
}

// What follows every change of arrangement: the docking margins, the
// interface settings repaired (after a pick from the list), and the Layers
// palette rebuilt from the document in front.
void afterArrangement(bool resetInterface) {
    adjust_docking_windows(true);
    if (resetInterface) reset_interface_datasources();
    // The brush control panels take their switch over from the new arrangement.
    brush_panel_palette_ready();
    LayerOps::Initialize rebuild(Picture::canvas::GetCanvasMainBuffer());
    if (DataBinding::LayersDataSource* layers = LayerOps::OrvellaLayersDataSource())
        layers->PerformOperation(rebuild);
}


// The three lists and the listeners that act on their picks.
class LayoutMenus {
public:
    LayoutMenus()
        : layouts(kLayoutsList, short(0), false), tablet(kTabletSwitchList, short(0), false),
          workstation(kWorkstationSwitchList, short(0), false),
          layoutPick(std::string(), this, &LayoutMenus::onLayoutPicked),
          tabletPick(std::string(), this, &LayoutMenus::onTabletPicked),
          workstationPick(std::string(), this, &LayoutMenus::onWorkstationPicked) {
        layouts.setSelectedIndex(NoSelection);
        tablet.setSelectedIndex(NoSelection);
        workstation.setSelectedIndex(NoSelection);
        layouts.PropertyChanged()->registerForEvent(&layoutPick);
        tablet.PropertyChanged()->registerForEvent(&tabletPick);
        workstation.PropertyChanged()->registerForEvent(&workstationPick);
    }

    void rebuild() {
        PaletteLayoutStore& store = PaletteLayouts();
        const LayoutDef tabletDef = getTabletDataSource()->getValue();
        const LayoutDef workstationDef = getWorkstationDataSource()->getValue();
        layouts.batchChange(true);
        // Marking the remembered layouts again is no pick of the user's.
        rebuilding = true;
        layouts.clear();
        tablet.clear();
        workstation.clear();
        const auto fill = [&](const PaletteLayoutStore::Set& set, bool stock) {
            for (const auto& [key, name] : set) {
                layouts.addBack(short(0), name, true);
                tablet.addBack(short(0), name, true);
                workstation.addBack(short(0), name, true);
                (void)layouts.setIsEnabledAtIndex(layouts.count() - 1, true);
                if (tabletDef.stock == stock && tabletDef.fileName == key) tablet.setSelectedIndex(tablet.count() - 1);
                if (workstationDef.stock == stock && workstationDef.fileName == key)
                    workstation.setSelectedIndex(workstation.count() - 1);
            }
        };
        fill(store.stockLayouts(), true);
        fill(store.userLayouts(), false);
        rebuilding = false;
        layouts.batchChange(false);
    }

    ListDataSource<short> layouts;
    ListDataSource<short> tablet;
    ListDataSource<short> workstation;
    bool inTabletLayout = false;

private:
    void onLayoutPicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
        if (resetting || !isSelection(arguments)) return;
        const unsigned long k = layouts.getSelectedIndex();
        if (k == NoSelection) return;
        if (k < layouts.count()) cleanup_palettes(short(k), nullptr);
        // Back to no selection: the same layout chosen again is a change again.
        resetting = true;
        layouts.setSelectedIndex(NoSelection);
        resetting = false;
    }
    // A pick in a quick-switch submenu remembers the layout for its side and
    // arranges the palettes by it at once, that side becoming the current
    // one: Switch Layout then goes to the other side.
    void onTabletPicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
        onSwitchPicked(arguments, tablet, true);
    }
    void onWorkstationPicked(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
        onSwitchPicked(arguments, workstation, false);
    }
    void onSwitchPicked(const DataBinding::IEventArguments* arguments, ListDataSource<short>& list, bool tabletSide) {
        if (!isSelection(arguments)) return;
        const auto k = short(list.getSelectedIndex());
        if (k < 0) return;
        convertToLayoutDef(k, tabletSide ? getTabletDataSource() : getWorkstationDataSource());
        if (!rebuilding) quick_switch_toggle_layouts(tabletSide, true);
    }

    DataBinding::EventHandler<LayoutMenus> layoutPick;
    DataBinding::EventHandler<LayoutMenus> tabletPick;
    DataBinding::EventHandler<LayoutMenus> workstationPick;
    bool resetting = false;
    bool rebuilding = false;
};

LayoutMenus& Menus() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The lists live as long as the menus that show them: to the end.
    return TheShellParts().held<LayoutMenus>();
}

// A remembered layout's slot; the slots live to the end of the process, so
// no source is finalized after the registry is gone.
struct RememberedLayoutSlots {
    std::unique_ptr<DataSource<LayoutDef>> slots[2];
};
std::unique_ptr<DataSource<LayoutDef>>& slot(bool tablet) {
    return TheShellParts().held<RememberedLayoutSlots>().slots[tablet ? 0 : 1];
}

DataSource<LayoutDef>* rememberedLayout(bool tablet) {
    std::unique_ptr<DataSource<LayoutDef>>& made = slot(tablet);
    if (!made) {
        const std::wstring fileName = tablet ? layoutsData(L"DefaultTabletLayoutFileName", L"Tablet.xml")
                                             : layoutsData(L"DefaultWorkstationLayoutFileName", L"Workstation.xml");
        made = std::make_unique<DataSource<LayoutDef>>(
            tablet ? "quick-switch-tablet-layout-def" : "quick-switch-workstation-layout-def", LayoutDef{true, fileName},
            true);
    }
    return made.get();
}

// The dialog's list of the user's layouts, by position in the user set.

} // namespace

DataSource<LayoutDef>* getTabletDataSource() { return rememberedLayout(true); }
DataSource<LayoutDef>* getWorkstationDataSource() { return rememberedLayout(false); }

void finalize_palette_layouts() {
    ORVELLA_ASSERT_MAIN_THREAD();
    slot(true).reset();
    slot(false).reset();
}

ListDataSource<short>& LayoutsList() { return Menus().layouts; }
ListDataSource<short>& TabletSwitchList() { return Menus().tablet; }
ListDataSource<short>& WorkstationSwitchList() { return Menus().workstation; }
bool in_tablet_layout() { return Menus().inTabletLayout; }

namespace {
// The user's layouts as the Delete Palette Layout dialog lists them.
class UserLayoutSet final : public Workspace::IPaletteLayoutSet {
public:
    std::map<std::wstring, std::wstring> layouts() override { return PaletteLayouts().userLayouts(); }
    bool remove(size_t position) override { return PaletteLayouts().deleteUserLayout(position); }
    void rebuildMenu() override { rebuild_palette_layout_menu(); }
};
} // namespace

void init_layouts_menu() {
    if (!Workspace::PaletteLayoutSet::isRegistered()) Workspace::PaletteLayoutSet::set(&TheShellParts().held<UserLayoutSet>());
    (void)Menus();
    MenuHandleDatasource::bridge(kLayoutsList, "MenuWindow|Arrange_Palettes", "MenuWindow|Layout_Click");
    MenuHandleDatasource::bridge(kTabletSwitchList, "MenuWindow|QuickSwitch_Tablet",
                                 "MenuWindow|QuickSwitch_Tablet_Click");
    MenuHandleDatasource::bridge(kWorkstationSwitchList, "MenuWindow|QuickSwitch_Workstation",
                                 "MenuWindow|QuickSwitch_Workst_Click");
}

void rebuild_palette_layout_menu() { Menus().rebuild(); }


void cleanup_palettes(short position, Rect*) {
    if (Feature::Enabled("Zezezuzi-UI") || position < 0) return;
    PaletteLayoutStore& store = PaletteLayouts();
    const size_t n = store.stockLayouts().size();
    // Written and taken off while the layout is applied, then put back.
    const Workspace::CustomPalettesSetAside aside;
    const auto at = uint64_t(position);
    if (at < n) {
        store.applyStockLayout(at);
    } else {
        const uint64_t user = at - n;
        if (!store.applyUserLayout(user)) return;
    }
    afterArrangement(true);
}

void convertToLayoutDef(short position, DataSource<LayoutDef>* source) {
    if (source == nullptr || position < 0) return;
    PaletteLayoutStore& store = PaletteLayouts();
    const PaletteLayoutStore::Set stock = store.stockLayouts();
    LayoutDef& value = source->getValueDirect();
    const auto at = size_t(position);
    if (at < stock.size()) {
        value.stock = true;
        value.fileName = keyAt(stock, at);
        return;
    }
    value.stock = false;
    const PaletteLayoutStore::Set user = store.userLayouts();
    if (at - stock.size() < user.size()) value.fileName = keyAt(user, at - stock.size());
}

void quick_switch_toggle_layouts(bool tablet, bool explicitSide) {
    LayoutMenus& menus = Menus();
    menus.inTabletLayout = explicitSide ? tablet : !menus.inTabletLayout;
    const LayoutDef d =
        (menus.inTabletLayout ? getTabletDataSource() : getWorkstationDataSource())->getValue();
    PaletteLayoutStore& store = PaletteLayouts();
    const PaletteLayoutStore::Set set = d.stock ? store.stockLayouts() : store.userLayouts();
    const auto found = set.find(d.fileName);
    if (found == set.end()) return;
    const auto p = uint64_t(std::distance(set.begin(), found));
    const Workspace::CustomPalettesSetAside aside;
    if (d.stock)
        store.applyStockLayout(p);
    else if (!store.applyUserLayout(p))
        return;
    afterArrangement(false);
}

void pick_quick_switch_entry(bool tablet, int32_t item) {
    ListDataSource<short>& list = tablet ? Menus().tablet : Menus().workstation;
    const unsigned long before = list.getSelectedIndex();
    MenuHandleDatasource::onCommand(tablet ? kTabletSwitchList : kWorkstationSwitchList, item);
    // The marked entry picked again changes no selection, so no listener
    // hears of it: its side is switched to here.
    if (before != NoSelection && before < list.count() && list.getSelectedIndex() == before)
        quick_switch_toggle_layouts(tablet, true);
}

void save_palette_layout(const std::wstring& name) {
    std::wstring working;
    if (!GetIndexString(working, kOfferedNameList, kOfferedNameIndex)) working = L"Untitled";
    // The stock layout's name stays reserved even when its string is missing.
    std::wstring reserved;
    if (!GetIndexString(reserved, kReservedNameList, kReservedNameIndex)) reserved = L"Default";
    if (!name.empty())
        working = name;
    else if (!do_palette_name_dlog(working, PaletteNameMode::PaletteLayout))
        return;
    if (working == reserved) {
        (void)stop_alert(kReservedNameAlert);
        return;
    }
    PaletteLayoutStore& store = PaletteLayouts();
    if (!store.isNameFree(working) &&
        caution_alert(kReplaceQuestionList, kReplaceQuestionIndex, TKvoStringUTF8(), 2) == kAnswerStop)
        return;
    std::wstring fileName = working;
    const TKvoStringUTF8 extension = TKvoStringUTF8(working).GetExtension();
    if (std::string(extension.GetUTF8() ? extension.GetUTF8() : "") != "xml") fileName += L".xml";
    if (store.saveUserLayout(fileName, name)) rebuild_palette_layout_menu();
}

void hide_palettes(bool) {
    if (Feature::Enabled("Zezezuzi-UI")) PaletteVisibility::instance()->hideAll();
}

void show_palettes(bool) {
    if (Feature::Enabled("Zezezuzi-UI")) PaletteVisibility::instance()->showAll();
}

void show_palette_delete_layout() { Zantiq::Orvella::Workspace::show_palette_delete_layout(); }

bool palette_layout_busy() { return UXBridge::sInstance != nullptr && Gantry<Framework::ILayouts>()->busy(); }

void finish_palette_layout() {
    if (UXBridge::sInstance != nullptr) Gantry<Framework::ILayouts>()->finish();
}

} // namespace Zantiq::Orvella::App
