/*
 * Switches the current tool by number for the toolbox, sub-tools and scripts. Requests go through
 * set_tool, which asks the old tool whether it may end and prepares the new one; new_mode then
 * records the change, swaps the tool through g_Tool() and refreshes the data sources. Script
 * replay takes the same path and so meets the same checks. The shared state is the selector behind
 * g_Tool() and a table of remembered sub-indices.
 */
#include "tools/tool_numbers.h"

#include <cstdio>

#include "document/edit_area.h"
#include "document/zoom.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "tools/segmented_strokes.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::Tools {

namespace {

bool isToolNumber(short n) { return n >= kFirstToolNumber && n <= kLastToolNumber; }

// The range test comes first because shifting a 64-bit value by a negative count, or by 64 and
// more, is undefined.
bool inMask(short n, uint64_t mask) { return n >= 0 && n <= 63 && ((mask >> n) & 1u) != 0; }

// Bit n stands for tool n. The first set holds 11, 12, 16 to 20 and 34; the nudge set adds 2 to 7,
// 10, 13 and 14.
constexpr uint64_t kControlPointTools = 0x4001F1800ull;
constexpr uint64_t kNudgeTools = 0x4001F7CFCull;

struct GroupInfo {
    ToolGroup group;
    short base;
};

// The sub-index each group remembers, in one object.
struct SubtoolMemory {
    // Indexed by the ToolGroup value, None included, so a new group needs another slot.
    short index[7] = {0, 0, 0, 0, 0, 0, 0};
};
SubtoolMemory& subtoolMemory() {
    static SubtoolMemory memory;
    return memory;
}

// The tool number of sub-index 0. set_subtool adds the sub-index to it: Scissors with sub-index 2
// gives 16 + 2 = 18.
short groupBase(ToolGroup g) {
    switch (g) {
    case ToolGroup::Pointer: return 2;
    case ToolGroup::Rect: return 4;
    case ToolGroup::Pen: return 11;
    case ToolGroup::Oval: return 13;
    case ToolGroup::Scissors: return 16;
    case ToolGroup::Page: return 32;
    case ToolGroup::None: break;
    }
    return 0;
}

// Sub-indices a recorded tool's group accepts in "sub_tool" text. Tools
// without a group take sub-index 0 only.
short recordedGroupSize(short tool) {
    switch (tool) {
    case 2: case 10: case 11: case 12: case 13: case 14: case 21: case 22: case 26: case 27: case 32: case 33:
        return 2;
    case 4: case 5: case 6: case 23: case 24: case 25:
        return 3;
    case 16: case 17: case 18: case 19: case 20: case 34:
        return 5;
    default:
        return 1;
    }
}

short currentNumber() { return short(g_Tool().number()); }

// Tool 4 shows index 3, and so on, but tool 34 shows 15, the same index as tool 16. set_tool also
// calls this when it turns a change down, so that the toolbox returns to the tool that stayed
// current.
void showToolbox() {
    const short n = currentNumber();
    if (n > 0) ToolChangeServices::get().ShowCurrentTool(n == 34 ? short(15) : short(n - 1));
}

bool readShort(session_channel* channel, short* value) {
    return session_get_bytes(channel, reinterpret_cast<char*>(value), 2, 1) == 0;
}

// "new_tool N": a tool number, refused outside 0 to the last tool.
struct NewToolLine {
    int16_t tool = 0;
};
const Script::TokenDescriptor<NewToolLine> kNewToolLine{
    kNewToolToken,
    "new_tool",
    {{"", &NewToolLine::tool, {0, kLastToolNumber}, Script::kAnyValue, "%d",
      Script::ShortValue(518, 1, kLastToolNumber), false, true}}};

} // namespace

ToolDataSources::ToolDataSources()
    : anyBrushTool("any-brush-tool-active", true, false),
      anyBrushToolUsingGrain("any-brush-tool-using-grain-active", true, false),
      dropperTool("dropper-tool-active", true, false), clonerTool("cloner-tool-active", true, false) {}

// Made once and kept to the end: the registry may be gone before statics die.
ToolDataSources& tool_data_sources() {
    static ToolDataSources* sources = new ToolDataSources();
    return *sources;
}

bool shows_control_points(short n) { return inMask(n, kControlPointTools); }
bool tool_allows_nudge(short n) { return inMask(n, kNudgeTools); }
bool is_text_editing_tool(short n) { return n == 15 || n == 16 || n == 18 || n == 19; }
bool is_shape_display_tool(short n) { return n == 15 || shows_control_points(n); }

ToolGroup tool_group_of(short n) {
    switch (n) {
    case 2: case 10: return ToolGroup::Pointer;
    case 4: case 5: case 6: return ToolGroup::Rect;
    case 11: case 12: return ToolGroup::Pen;
    case 13: case 14: return ToolGroup::Oval;
    case 16: case 17: case 18: case 19: case 20: case 34: return ToolGroup::Scissors;
    case 25: case 32: case 33: return ToolGroup::Page;
    default: return ToolGroup::None;
    }
}

// The slot of None is never written, so a tool without a group gets 0.
short get_group_subtool(ToolGroup group) { return subtoolMemory().index[int(group)]; }
void set_group_subtool(ToolGroup group, short subIndex) {
    if (group != ToolGroup::None) subtoolMemory().index[int(group)] = subIndex;
}

// The old tool must agree to end before PrepareTool runs for the new one, and ToolChanged follows
// only a successful new_mode.
bool set_tool(short n) {
    if (!isToolNumber(n)) return false;
    CToolSelector& selector = g_Tool();
    if (currentNumber() == n) return true;
    IToolChangeServices& services = ToolChangeServices::get();
    services.DropNestedLayer(currentNumber());
    CTool* tool = selector.GetCurrentTool();
    if (tool && !tool->QueryEndTool()) {
        showToolbox();
        return false;
    }
    // A tool in the middle of a drag is not ended; the number is left with the selector for a
    // later try.
    if (tool && tool->busy) {
        selector.DelayToolSwitch(n);
        showToolbox();
        return false;
    }
    services.PrepareTool(n);
    if (!new_mode(n)) return false;
    services.ToolChanged(n);
    return true;
}

// Notification and recording come before the swap, while the old tool is still current, and are
// skipped when n is current already. The data sources and the toolbox are refreshed in both cases.
bool new_mode(short n) {
    if (!isToolNumber(n)) return false;
    const short old = currentNumber();
    if (old != n) {
        ToolChangeServices::get().ToolSwitching(old, n);
        rec_new_mode(n);
    }
    // SetNewTool returns the number current afterwards, which is still the old one if no tool
    // could be created. The values below follow that result, not the request.
    const short now = g_Tool().SetNewTool(n);
    ToolDataSources& sources = tool_data_sources();
    sources.anyBrushTool.setValue(now == kBrushToolNumber, nullptr);
    sources.anyBrushToolUsingGrain.setValue(
        now == kBrushToolNumber && ToolChangeServices::get().CurrentBrushUsesGrain(), nullptr);
    sources.dropperTool.setValue(now == kDropperToolNumber, nullptr);
    sources.clonerTool.setValue(now == 26, nullptr);
    showToolbox();
    return now == n;
}

// This is a single hop: the next tool is not asked for a further one.
void set_tool_toolbox(short index) {
    set_tool(short(index + 1));
    if (CTool* tool = g_Tool().GetCurrentTool(); tool && tool->SwitchToNextTool()) set_tool(tool->GetNextTool());
}

short get_tool() {
    const short n = currentNumber();
    return n < 0 ? short(-2) : short(n - 1);
}

// The sub-index is remembered only when set_tool made the switch, so a refused or delayed change
// leaves the memory as it was. The pointer group's refresh runs even if the tool did not change.
void set_subtool(short subIndex) {
    const ToolGroup group = tool_group_of(currentNumber());
    if (group == ToolGroup::None) return;
    const short target = short(groupBase(group) + subIndex);
    if (currentNumber() != target && set_tool(target)) set_group_subtool(group, subIndex);
    if (group == ToolGroup::Pointer) ToolChangeServices::get().PointerSubtoolChosen();
}

short get_subtool() { return get_group_subtool(tool_group_of(currentNumber())); }

void rec_new_mode(short n) { Script::PutToken(kNewToolLine, nullptr, NewToolLine{n}); }

// PutToken takes a null channel to mean the current recording, as rec_new_mode uses it, so null
// must stop here.
void rec_new_mode_direct(session_channel* channel, short n) {
    if (channel) Script::PutToken(kNewToolLine, channel, NewToolLine{n});
}

// Replay is handled here because the stored number may need shifting. Once the token is read the
// result is true, even if set_tool turns the change down.
bool proc_new_mode(short request, session_channel* channel, token_header* header, char** text, bool) {
    if (request != kRequestReplay) return Script::HandleToken(kNewToolLine, nullptr, request, channel, header, text);
    NewToolLine line;
    if (!Script::ReadToken(kNewToolLine, channel, header, line)) return false;
    // Scripts before version 7 knew no tool 25: later numbers moved up.
    const auto* state = text ? reinterpret_cast<const playback_state*>(*text) : nullptr;
    // Without a playback state the version counts as 0, so the shift applies: tool 25 becomes 26,
    // while a version 7 script keeps 25.
    const short version = state ? state->script_version : 0;
    if (version < 7 && line.tool >= 25) ++line.tool;
    set_tool(line.tool);
    return true;
}

namespace {

// "sub_tool tool T subindex S": a sub-tool of the group of the recorded tool,
// refused when the group has no such sub-index.
struct SubToolLine {
    int16_t tool = 0;
    int16_t sub = 0;
};

// The limit depends on the tool in the same line, so the line is checked as a whole: tool 4 takes
// 0 to 2, tool 16 takes 0 to 4, tool 1 only 0.
bool acceptSubTool(const SubToolLine& line) {
    return line.sub >= 0 && line.sub < recordedGroupSize(line.tool) ? true : script_parse_fail(kErrOutOfRange);
}

Script::TokenDescriptor<SubToolLine> subToolLine() {
    Script::TokenDescriptor<SubToolLine> d{
        kSubToolToken,
        "sub_tool",
        {{"tool", &SubToolLine::tool, {0, kLastToolNumber}, Script::kAnyValue, "%d", {}, false, true},
         {"subindex", &SubToolLine::sub, {1, 0}}}};
    d.accept = acceptSubTool;
    return d;
}
const auto kSubToolLine = subToolLine();

// The group of the tool current now decides, not the recorded tool.
bool replaySubTool(const SubToolLine& line) {
    set_subtool(line.sub);
    return true;
}

} // namespace

bool proc_subtool(short request, session_channel* channel, token_header* header, char** text, bool) {
    if (request != kRequestList) return Script::HandleToken(kSubToolLine, replaySubTool, request, channel, header, text);
    // The sub-index's slider ends at the last of the recorded tool's group.
    const int offset = get_session_offset(channel);
    short tool = 0, sub = 0;
    if (!readShort(channel, &tool)) return false;
    add_sl_short(518, offset, 1, kLastToolNumber);
    add_sl_short(250, offset + 2, 0, short(recordedGroupSize(tool) - 1));
    return readShort(channel, &sub);
}

void attach_tool_script_handlers() {
    attach_script_handler("proc_new_mode", proc_new_mode);
    attach_script_handler("proc_subtool", proc_subtool);
    attach_script_handler("proc_a_stroke_playback", proc_a_stroke_playback);
}

// Indices 3 and 4 are tools 4 and 5. An index without a case does nothing, which also covers the 0
// that an unknown name resolves to.
void tool_double_click(short index) {
    IToolChangeServices& services = ToolChangeServices::get();
    Document::EditArea* area = Document::EditArea::GetCurrent();
    switch (index) {
    case 3:
    case 4: services.SelectionDoubleClick(); break;
    case 29: services.BucketOptions(); break;
    case 30:
        if (!area) break;
        // Zooming is skipped when there is no canvas or it is already at 0x10000; centring happens
        // either way.
        if (area->GetCanvas() && area->GetCanvas()->zoom != 0x10000)
            Document::zoom_window(0x10000, area, false, nullptr, false);
        Document::center_window(area);
        break;
    case 31:
        if (!area) break;
        Document::zoom_to_fit(area, true, true);
        Document::center_window(area);
        break;
    case 32: services.ResetRotateDocument(); break;
    default: break;
    }
}

// Each handler is given this, so the object must stay at its address while the handlers it owns
// are alive.
DoubleClickHandler::DoubleClickHandler() {
    using Proc = DataBinding::EventHandler<DoubleClickHandler>::EventProc;
    const std::pair<const char*, Proc> events[] = {
        {"onSelectionDoubleClick", &DoubleClickHandler::onSelectionDoubleClick},
        {"onMagnifyDoubleClick", &DoubleClickHandler::onMagnifyDoubleClick},
        {"onPanDoubleClick", &DoubleClickHandler::onPanDoubleClick},
        {"onRotateDoubleClick", &DoubleClickHandler::onRotateDoubleClick},
        {"onBucketDoubleClick", &DoubleClickHandler::onBucketDoubleClick},
        {"onBrushDoubleClick", &DoubleClickHandler::onBrushDoubleClick},
    };
    for (const auto& [name, proc] : events)
        handlers_.push_back(std::make_unique<DataBinding::EventHandler<DoubleClickHandler>>(name, this, proc));
}

DoubleClickHandler& double_click_handler() {
    // Kept to the end: its responders stay filed while the interface lives.
    static auto* handler = new DoubleClickHandler();
    return *handler;
}

// Null is replaced first, since building a std::string from a null pointer is undefined.
void tool_double_click(const char* name) { tool_double_click(gToolNamesAndIds().getId(name ? name : "")); }

} // namespace Zantiq::Orvella::Tools
