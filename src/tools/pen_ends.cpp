/*
 * Keeps a tool, colours and a brush variant per pen end and swaps them as ends come near the
 * tablet. process looks up a record by pointer type and id, saves the outgoing one and applies or
 * creates the incoming one. A stroke under way is lifted by beforeStateChange and pressed down
 * again by afterStateChange, so a path that calls the first must reach the second, directly or
 * through apply.
 */
#include "tools/pen_ends.h"

#include <cstring>

#include "document/edit_area.h"
#include "resources/string_lists.h"
#include "tools/brush_tool.h"
#include "tools/draw_point_processor.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::Tools {

using namespace Platform::Kvo;

PenEnds& pen_ends() {
    static PenEnds ends;
    return ends;
}

void process_KvoTablet_event(const TKvoTabletEventData& data) { pen_ends().process(data); }

void PenEnds::process(const TKvoTabletEventData& data) {
    IPenEndServices& services = PenEndServices::get();
    if (data.proximity == kKvoProximityLeave) {
        services.SetMultiTouchInterface(false);
        // current_ keeps its value, so the same pointer coming back is recognised below and
        // nothing is switched.
        if (current_ >= 0) save(records_[size_t(current_)]);
        return;
    }
    if (data.proximity != kKvoProximityEnter) return;
    services.SetMultiTouchInterface(true);
    services.RecomputePressureTable();
    const uint8_t type = data.cursorType;
    // Index of the category name in the default list, with the variant name one further: 3 reads
    // entries 3 and 4. A puck gets no record at all, and the eraser returns before its 0 is read.
    short pair = 1;
    switch (type) {
    case kKvoCursorPenEraser: pair = 0; break;
    case kKvoCursorAirbrushTip: pair = 3; break;
    case kKvoCursorAirbrushEraser: pair = 7; break;
    case kKvoCursorPuck:
    case kKvoCursorPuck4D: return;
    default: break;
    }
    if (current_ >= 0 && records_[size_t(current_)].pointerType == type &&
        records_[size_t(current_)].uniqueId == data.cursorId)
        return;
    services.HideGhost();
    // The release has to reach the old tool, so it comes before anything is saved or switched.
    beforeStateChange();
    if (current_ >= 0) {
        save(records_[size_t(current_)]);
        current_ = -1;
        services.RefreshBrushCache();
    }
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i].pointerType == type && records_[i].uniqueId == data.cursorId) {
            current_ = int(i);
            apply(records_[i]);
            return;
        }
    // No room for another pointer: the settings stay, and an interrupted
    // stroke goes on with them.
    if (records_.size() >= kMaxRecords) {
        afterStateChange();
        return;
    }
    PenEndState state;
    state.pointerType = type;
    state.uniqueId = data.cursorId;
    static_assert(sizeof(data) >= sizeof(state.proximityBytes));
    std::memcpy(state.proximityBytes, &data, sizeof(state.proximityBytes));
    services.Colours(state.foreground, state.background);
    records_.push_back(state);
    current_ = int(records_.size() - 1);
    // Taken after push_back, which may move the records and would leave an earlier reference
    // dangling.
    PenEndState& made = records_.back();
    if (type == kKvoCursorPenEraser) {
        made.tool = kEraserTool;
        apply(made);
        return;
    }
    made.tool = kBrushToolNumber;
    std::wstring category, variant, library, ignored;
    if (!GetIndexString(category, kDefaultVariantList, pair)) category.clear();
    if (!GetIndexString(variant, kDefaultVariantList, short(pair + 1))) variant.clear();
    services.CurrentVariant(library, ignored, ignored);
    if (category.empty()) {
        // No default for this kind of pointer: it starts with what is current.
        save(made);
        afterStateChange();
        return;
    }
    made.library = library;
    made.category = category;
    made.variant = variant;
    apply(made);
}

void PenEnds::save(PenEndState& state) const {
    IPenEndServices& services = PenEndServices::get();
    state.tool = short(g_Tool().number());
    state.subTool = get_subtool();
    services.Colours(state.foreground, state.background);
    services.CurrentVariant(state.library, state.category, state.variant);
}

void PenEnds::apply(const PenEndState& state) {
    IPenEndServices& services = PenEndServices::get();
    services.SetColours(state.foreground, state.background);
    if (state.tool >= 0) set_tool(state.tool);
    set_subtool(state.subTool);
    if (state.tool == kBrushToolNumber) services.SelectVariant(state.library, state.category, state.variant);
    // Comes last, so that a resumed stroke starts with the new tool, colours and variant.
    afterStateChange();
}

void PenEnds::beforeStateChange() {
    EditArea* area = EditArea::GetCurrent();
    CTool* tool = g_Tool().GetCurrentTool();
    if (!brush_tracking || area == nullptr || tool == nullptr) return;
    // Kept for the press in afterStateChange, which resumes at the same spot.
    whereDown_ = stroke_window_point();
    // Points still waiting belong to the old brush and must be drawn before its release.
    DrawPointProcessor::Instance().DrawRemaining();
    tool->OnMouseUp(DocEvent(area, Document::DocPoint{whereDown_.h, whereDown_.v}, true, 0));
    downOnStateChange_ = true;
}

void PenEnds::afterStateChange() {
    if (!downOnStateChange_) return;
    // Cleared at once, so a lifted stroke is resumed at most once, even if no area or tool is
    // found.
    downOnStateChange_ = false;
    EditArea* area = EditArea::GetCurrent();
    CTool* tool = g_Tool().GetCurrentTool();
    if (area == nullptr || tool == nullptr) return;
    tool->OnMouseDown(DocEvent(area, Document::DocPoint{whereDown_.h, whereDown_.v}, true, 0));
    // The drag goes on: its moves and release reach the new tool.
    g_Tool().tracking = tool->busy;
}

} // namespace Zantiq::Orvella::Tools
