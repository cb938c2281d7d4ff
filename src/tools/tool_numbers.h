// Choosing tools by number: set_tool with its checks and preparations,
// new_mode with the display, recording and data-source updates, the toolbox
// entry (a toolbox index is the tool number minus 1), the sub-tool groups
// that share one toolbox button and remember their last member, the fixed
// tool sets (control points, arrow-key nudging), the script commands
// "new_tool" and "sub_tool", and the toolbox buttons' double-click actions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "databinding/data_source.h"
#include "platform/binding/data_binding_events.h"
#include "platform/core/registered.h"
#include "script/session_channel.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kNewModeScriptLine{"proc_new_mode", 14, "new_tool", -1, nullptr, -1, 42, 0x0001, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSubtoolScriptLine{"proc_subtool", 14, "sub_tool", -1, nullptr, -1, 237, 0x0001, 0, -1, false, nullptr};

namespace Zantiq::Orvella::Tools {

inline constexpr short kToolboxCategory = 148;  // update category naming the current tool
inline constexpr short kStrokeStyleCategory = 40;
inline constexpr short kNewToolToken = kNewModeScriptLine.token;
inline constexpr short kSubToolToken = kSubtoolScriptLine.token;

// What a tool change asks of the palettes, layers, shapes, selections and
// menus above this area. Headless: nothing is shown or prepared.
class IToolChangeServices {
public:
    virtual ~IToolChangeServices() = default;
    // The toolbox shows the tool of this index (update category 148).
    virtual void ShowCurrentTool(short /*index*/) {}
    // A layer held inside a pixel layer is dropped back before the tools that move it change.
    virtual void DropNestedLayer(short /*currentTool*/) {}
    // The palettes of the new tool are filled before it becomes current
    // (selection, wand, crop, text, grid, bucket, auto-painting, stroke style).
    virtual void PrepareTool(short /*n*/) {}
    // Invalidations while the tool changes: selected layers' handles,
    // path-selection hot spots, shapes, the perspective grid, text layers.
    virtual void ToolSwitching(short /*oldTool*/, short /*newTool*/) {}
    // After the change: property bars, corner readouts, navigator, menus.
    virtual void ToolChanged(short /*n*/) {}
    virtual bool CurrentBrushUsesGrain() { return false; }
    // Straight-line strokes were turned on or off: the stroke-style control
    // and the brush's align-to-path and perspective guiding follow.
    virtual void StrokeStyleChanged(bool /*segmented*/) {}
    // The pointer group's extra refresh (path-selection hot spots, menus).
    virtual void PointerSubtoolChosen() {}
    // Double-click actions whose owners live above the tools.
    virtual void SelectionDoubleClick() {}
    virtual void BucketOptions() {}
    virtual void ResetRotateDocument() {}
};
using ToolChangeServices = Registered<IToolChangeServices>;

// Makes tool n current with every side effect. False when n names no tool,
// when the current tool refuses to end, or when the change waits for the
// mouse-up of the current drag; true when n is (already) current.
bool set_tool(short n);
// Switches without set_tool's checks and preparations; records "new_tool".
bool new_mode(short n);
// set_tool(index + 1), then the new tool's own next tool when it names one.
void set_tool_toolbox(short index);
// The current tool's toolbox index; -2 without a tool.
short get_tool();

bool shows_control_points(short n);
bool tool_allows_nudge(short n);
bool is_text_editing_tool(short n);
bool is_shape_display_tool(short n);

// Sub-tool groups: a member's sub-index is its offset from the group's base.
enum class ToolGroup { None, Pointer, Rect, Pen, Oval, Scissors, Page };
ToolGroup tool_group_of(short n);
// The remembered sub-index of each group (all 0 at start).
short get_group_subtool(ToolGroup group);
void set_group_subtool(ToolGroup group, short subIndex);
// Selects a member of the current tool's group.
void set_subtool(short subIndex);
short get_subtool();

// Records a "new_tool" token into the current recording, or into a channel.
void rec_new_mode(short n);
void rec_new_mode_direct(session_channel* channel, short n);
// The script handlers of "new_tool" and "sub_tool".
bool proc_new_mode(short request, session_channel* channel, token_header* header, char** text, bool alternate);
bool proc_subtool(short request, session_channel* channel, token_header* header, char** text, bool alternate);
void attach_tool_script_handlers();

// A double-click on a toolbox button (by index, or by toolbox name).
void tool_double_click(short index);
void tool_double_click(const char* name);

// The toolbox buttons' double-click events, answered by name: selection,
// magnifier, hand, rotate, bucket and brush.
class DoubleClickHandler {
public:
    DoubleClickHandler();
    void onSelectionDoubleClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
        tool_double_click(short(3));
    }
    void onMagnifyDoubleClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
        tool_double_click(short(30));
    }
    void onPanDoubleClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
        tool_double_click(short(31));
    }
    void onRotateDoubleClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
        tool_double_click(short(32));
    }
    void onBucketDoubleClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
        tool_double_click(short(29));
    }
    void onBrushDoubleClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {}

private:
    std::vector<std::unique_ptr<DataBinding::EventHandler<DoubleClickHandler>>> handlers_;
};
// Made once, with its responders in the event registry.
DoubleClickHandler& double_click_handler();

// The boolean data sources the interface binds to, set after every change.
struct ToolDataSources {
    ToolDataSources();
    DataBinding::DataSource<bool> anyBrushTool;
    DataBinding::DataSource<bool> anyBrushToolUsingGrain;
    DataBinding::DataSource<bool> dropperTool;
    DataBinding::DataSource<bool> clonerTool;
};
ToolDataSources& tool_data_sources();

} // namespace Zantiq::Orvella::Tools
