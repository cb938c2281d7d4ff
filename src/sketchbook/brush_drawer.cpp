/*
 * Runs the brush drawer: whether it is open, which of its three buttons shows, and what a click in
 * it does. The state lives in named data sources shared by all functions here. Opening or closing
 * the drawer changes the state source and tells the host, while a listener on that source and on
 * tool changes works out the button visibility again. Clicks arrive through responders that pass
 * the button's text on as a brush key, a size or an opacity. InitDrawerButtons connects the
 * listener, and AttachBrushDrawerCommands creates the responders and the menu command.
 */
#include "sketchbook/brush_drawer.h"

#include "brushlib/current_variant.h"
#include "commands/brush_keys.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "commands/update_dispatch.h"
#include "databinding/button_arguments.h"
#include "databinding/data_source.h"
#include "databinding/quiet_palette_object.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"
#include "sketchbook/sketchbook_host.h"
#include "tools/tool.h"
#include "tools/tool_selector.h"

#include <cstdlib>
#include <memory>

namespace {

using namespace Zantiq::Orvella;
using DataBinding::DataSource;

constexpr const char* kSketchPadCategory = "Sketch_Pad";
// The position is the brush number, from 0 for Oil to 10 for Blender. Reordering changes what
// stored numbers mean, and SketchPadBrushKey repeats the upper bound.
constexpr const char* kSketchPadBrushKeys[] = {"Oil",    "Acrylic",     "Watercolor", "Pencil",   "Chalk",  "Pen",
                                               "Calligraphy", "Marker", "Airbrush",   "Eraser",   "Blender"};

// The starting values agree with the rule in UpdateDrawerButtons for a closed drawer and tool 1:
// only the active button shows. Brush 3 is Pencil.
struct DrawerSources {
    DataSource<short> category{"category", 0, false};
    DataSource<bool> state{"drawer-state", false, false};
    DataSource<bool> openVisible{"drawer-open-button-visible", false, false};
    DataSource<bool> closeVisible{"drawer-close-button-visible", false, false};
    DataSource<bool> activeVisible{"drawer-active-button-visible", true, false};
    DataSource<short> currentBrush{"current-brush", 3, false};
};

DrawerSources& drawer() {
    // Created on first use and never deleted, so the sources remain valid while other static
    // objects are destroyed at exit.
    static DrawerSources* const sources = new DrawerSources;
    return *sources;
}

double drawerNumber(const std::wstring& text) {
    // Reads the leading number and ignores what follows, so "12 px" gives 12; text that starts
    // with no number gives 0.
    return std::atof(std::string(TKvoStringUTF8(text).GetUTF8()).c_str());
}

// Always uses the sketch-pad category, unlike a click on a brush button, which takes its category
// from drawerBrushCategory.
bool selectSketchPadVariant(const std::wstring& variant) {
    return BrushLib::goto_brush_by_key(std::wstring(TKvoStringUTF8(kSketchPadCategory)), variant);
}

// The category the drawer's brush buttons pick from: the string table's
// "BrushDefaults|BrushCategory", else the sketch-pad category.
std::wstring drawerBrushCategory() {
    // Looked up at each click rather than kept, so a missing table, a missing entry and an empty
    // entry all lead to the fallback.
    if (auto* table = Platform::String::Table::instance()) {
        bool found = false;
        const std::wstring text = table->getString(L"BrushDefaults", L"BrushCategory", found);
        if (found && !text.empty()) return text;
    }
    return std::wstring(TKvoStringUTF8(kSketchPadCategory));
}

// The button text of a click; empty for any other arguments.
std::wstring drawerButtonText(const DataBinding::IEventArguments* arguments) {
    // The cast gives null for null arguments as well as for another type. The resulting empty text
    // makes the click functions do nothing.
    const auto* button = dynamic_cast<const DataBinding::ButtonArguments*>(arguments);
    return button != nullptr ? button->getText() : std::wstring();
}

// The drawer's three click responders.
class ClickBrushButtonResponder : public DataBinding::EventResponder {
public:
    ClickBrushButtonResponder() : EventResponder("brush-selector-click") {}
    void onClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) override {
        (void)Zantiq::Orvella::Sketchbook::ClickBrushButton(drawerButtonText(arguments));
    }
};
class ClickBrushSizeResponder : public DataBinding::EventResponder {
public:
    ClickBrushSizeResponder() : EventResponder("brush-size-selector-click") {}
    void onClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) override {
        Zantiq::Orvella::Sketchbook::ClickBrushSizeButton(drawerButtonText(arguments));
    }
};
class ClickBrushOpacityResponder : public DataBinding::EventResponder {
public:
    ClickBrushOpacityResponder() : EventResponder("brush-opacity-selector-click") {}
    void onClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) override {
        Zantiq::Orvella::Sketchbook::ClickBrushOpacityButton(drawerButtonText(arguments));
    }
};

// Runs the button-visibility rule whenever the drawer opens or closes and
// whenever the toolbox changes the current tool (update category 148).
class DrawerButtonStateListener : public DataBinding::IDataListener,
                                  public DataBinding::QuietPaletteObject<> {
public:
    // The three notifications carry different arguments, but none is used: update reads the
    // current tool and the drawer state afresh.
    void onSourceChanged(const DataBinding::IDataSource*) override { update(); }
    void SetShort(short, bool) override { update(); }
    void Update(bool) override { update(); }
    void update() {
        const Tools::CTool* tool = Tools::g_Tool().GetCurrentTool();
        // With no current tool, -1 is passed, which UpdateDrawerButtons ignores, so the buttons
        // keep their last visibility.
        Zantiq::Orvella::Sketchbook::UpdateDrawerButtons(tool != nullptr ? tool->toolNumber : -1);
    }
};
constexpr short kCurrentToolCategory = 148;

void CMDToggleBrushDrawer(const CMDParams&) { Zantiq::Orvella::Sketchbook::ToggleBrushDrawer(); }

} // namespace

namespace Zantiq::Orvella::Sketchbook {

// Gives null outside 0 to 10, which callers must check before making a string of it.
const char* SketchPadBrushKey(int number) {
    return number >= 0 && number <= 10 ? kSketchPadBrushKeys[number] : nullptr;
}

bool SetSketchPadBrush(int number) {
    DataSource<short>& current = drawer().currentBrush;
    // The range is checked before narrowing, since 65539 cut to a short would become 3 and pass
    // for Pencil.
    if (number < -32768 || number > 32767) return false;
    // False also means that the number was already current, in which case no brush is selected
    // again.
    if (current.getValue() == short(number)) return false;
    current.setValue(short(number), nullptr);
    const char* key = SketchPadBrushKey(number);
    return key != nullptr && selectSketchPadVariant(std::wstring(TKvoStringUTF8(key)));
}

int CurrentSketchPadBrush() { return drawer().currentBrush.getValue(); }

void OpenBrushDrawer() {
    // The state is set before the host is told, so a host that asks BrushDrawerOpen in response
    // sees the new value. Closing and toggling keep the same order.
    drawer().state.setValue(true, nullptr);
    SketchbookHost::get().drawerChanged();
}
void CloseBrushDrawer() {
    drawer().state.setValue(false, nullptr);
    SketchbookHost::get().drawerChanged();
}
void ToggleBrushDrawer() {
    drawer().state.setValue(!drawer().state.getValue(), nullptr);
    SketchbookHost::get().drawerChanged();
}
bool BrushDrawerOpen() { return drawer().state.getValue(); }

void UpdateDrawerButtons(int tool) {
    // A negative number means that no tool is known, and the buttons stay as they are.
    if (tool < 0) return;
    DrawerSources& d = drawer();
    const bool open = d.state.getValue();
    // Exactly one button shows afterwards: close while the drawer is open, active when it is
    // closed with tool 1, and open when it is closed with any other tool.
    d.openVisible.setValue(!open && tool != 1, nullptr);
    d.activeVisible.setValue(!open && tool == 1, nullptr);
    d.closeVisible.setValue(open, nullptr);
}

bool DrawerButtonVisible(const char* name) {
    // A null name becomes an empty string, which matches no button and so gives false, like any
    // unknown name.
    const std::string n = name ? name : "";
    DrawerSources& d = drawer();
    if (n == "drawer-open-button-visible") return d.openVisible.getValue();
    if (n == "drawer-close-button-visible") return d.closeVisible.getValue();
    if (n == "drawer-active-button-visible") return d.activeVisible.getValue();
    return false;
}

void ClickBrushSizeButton(const std::wstring& text) {
    if (text.empty()) return;
    brush_size_helper().ChangeBrushRadiusTo(drawerNumber(text));
}

void ClickBrushOpacityButton(const std::wstring& text) {
    if (text.empty()) return;
    SetOpacityTo(float(drawerNumber(text)));
}

bool ClickBrushButton(const std::wstring& text) {
    // Empty text is refused before the category is looked up; otherwise the result tells whether
    // the brush was found.
    return !text.empty() && BrushLib::goto_brush_by_key(drawerBrushCategory(), text);
}

void InitDrawerButtons() {
    static DrawerButtonStateListener* listener = nullptr;
    // A second call must not register another listener, or each change would run the rule twice.
    if (listener != nullptr) return;
    // The listener is never deleted, because the state source and the update table go on holding
    // its address.
    listener = new DrawerButtonStateListener;
    drawer().state.registerForChangeNotifications(listener, true);
    (void)update_table_manager(true, kCurrentToolCategory, listener);
}

void AttachBrushDrawerCommands() {
    (void)drawer();
    // Being function statics, the responders are built once, on the first call, and live until the
    // program exits.
    static const ClickBrushButtonResponder brushButton;
    static const ClickBrushSizeResponder sizeButton;
    static const ClickBrushOpacityResponder opacityButton;
    attach_command("MenuWindow|Toggle_Brush_Drawer", &CMDToggleBrushDrawer, &CMDGenericUpdate);
}

} // namespace Zantiq::Orvella::Sketchbook
