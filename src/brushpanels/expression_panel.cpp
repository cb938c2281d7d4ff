/*
 * Keeps thirteen expression lists in step with the controller fields of the chosen brush.
 * Attaching makes the panel, shows the brush and links into the chain of brush panels, whose
 * updates then call update() again. That copies the fields into the list selections, with
 * updating_ set so that onSelection does not take them for choices. A selection made at any other
 * time goes through onSelection to choose_expression_popup. Fields count from 1 and list positions
 * from 0, so both directions convert.
 */
#include "brushpanels/expression_panel.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushpanels/brush_control_commands.h"
#include "brushpanels/chained_panels.h"
#include "databinding/events.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::BrushPanels {
namespace {

// The selectors in panel order: the list's data-source name, its entries'
// list file, the brush settings row of the controller it sets, and the
// controller field it shows.
struct ExpressionSelector {
    const char* source;
    const char* items;
    int16_t setting;
    // Holds the list position plus one; zero or a negative value shows as no selection.
    int8_t BrushDef::BrushDefinition::*field;
};
#define EXPR_FIELD(f) &BrushDef::BrushDefinition::f
// Rows are addressed by position: kDepthSelector is the index of the impasto opacity row, so
// inserting a row above it means changing that constant too.
const ExpressionSelector kExpressionSelectors[BrushExpressionUI::kSelectorCount] = {
    {"image-hose-rank1-expression", "image-hose-expression", 79, EXPR_FIELD(rank1_animator)},
    {"image-hose-rank2-expression", "image-hose-expression", 80, EXPR_FIELD(rank2_animator)},
    {"image-hose-rank3-expression", "image-hose-expression", 81, EXPR_FIELD(rank3_animator)},
    {"general-grain-expression", "brush-expression", 74, EXPR_FIELD(grain_animator)},
    {"general-opacity-expression", "brush-expression", 73, EXPR_FIELD(opacity_animator)},
    {"brush-feature-size-expression", "brush-expression", 70, EXPR_FIELD(feature_size_animator)},
    {"brush-size-expression", "brush-expression", 68, EXPR_FIELD(radius_animator)},
    {"brush-jitter-expression", "brush-expression", 72, EXPR_FIELD(jitter_animator)},
    {"well-bleed-expression", "brush-expression", 76, EXPR_FIELD(bleed_animator)},
    {"well-resaturation-expression", "brush-expression", 77, EXPR_FIELD(resat_animator)},
    {"brush-angle-expression", "brush-expression", 69, EXPR_FIELD(angle_animator)},
    {"impasto-opacity-expression", "brush-expression", 78, EXPR_FIELD(depth_animator)},
    {"brush-color-expression", "brush-expression", 75, EXPR_FIELD(graduation_animator)},
};
#undef EXPR_FIELD
// The depth selector applies its choice even when the brush already holds it.
constexpr int kDepthSelector = 11;

class ExpressionPanels : public ChainedBrushPanels {
public:
    void update_panels() override {
        // The holder is empty before attaching and after detaching. The rest of the chain is still
        // updated then.
        if (BrushExpressionUI* panel = BrushExpressionUI::instance()) panel->update();
        ChainedBrushPanels::update_panels();
    }
};

ExpressionPanels& expression_panels() {
    static ExpressionPanels panels;
    return panels;
}

std::unique_ptr<BrushExpressionUI>& expression_panel_holder() {
    static std::unique_ptr<BrushExpressionUI> panel;
    return panel;
}

} // namespace

BrushExpressionUI* BrushExpressionUI::instance() { return expression_panel_holder().get(); }

const char* BrushExpressionUI::selectorName(int i) {
    return i >= 0 && i < kSelectorCount ? kExpressionSelectors[i].source : nullptr;
}

// One handler serves all the lists, and onSelection tells them apart by the sender's address.
BrushExpressionUI::BrushExpressionUI() : handler_(std::string(), this, &BrushExpressionUI::onSelection) {
    for (int i = 0; i < kSelectorCount; ++i) {
        selectors_[size_t(i)] = std::make_unique<DataBinding::ListDataSource<short>>(
            kExpressionSelectors[i].source, kExpressionSelectors[i].items, short(0), false);
        selectors_[size_t(i)]->PropertyChanged()->registerForEvent(&handler_);
    }
}

// Cleared before the members are destroyed, so a list announcing a change as it goes away cannot
// call into a panel that is half gone.
BrushExpressionUI::~BrushExpressionUI() { handler_.clear(); }

void BrushExpressionUI::update() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // setSelectedIndex announces "selection", which onSelection would otherwise send back to the
    // brush as a new choice.
    updating_ = true;
    for (int i = 0; i < kSelectorCount; ++i) {
        DataBinding::ListDataSource<short>& list = *selectors_[size_t(i)];
        // A field of 3 gives position 2, and a field of 0 gives -1, which becomes NoSelection
        // below, as does a position past the list's end.
        const int position =
            int(Brush::ChosenBrush::get().definition().*kExpressionSelectors[i].field) - 1;
        const unsigned long at = position >= 0 && unsigned(position) < list.count() ? unsigned(position)
                                                                                    : DataBinding::NoSelection;
        if (list.getSelectedIndex() != at) (void)list.setSelectedIndex(at);
    }
    updating_ = false;
}

void BrushExpressionUI::onSelection(const DataBinding::IEventSender* sender,
                                    const DataBinding::IEventArguments* arguments) {
    if (updating_) return;
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    if (!changed || changed->propertyName() != DataBinding::ListProperty::kSelection) return;
    for (int i = 0; i < kSelectorCount; ++i) {
        if (sender != selectors_[size_t(i)].get()) continue;
        const unsigned long selected = selectors_[size_t(i)]->getSelectedIndex();
        // Clamped because a larger index would not fit a short: 40000 is passed on as 32767. The
        // comparison below adds 1 in int, so even 32767 does not overflow.
        const short position = selected > 32767 ? short(32767) : short(selected);
        const int stored = int(Brush::ChosenBrush::get().definition().*kExpressionSelectors[i].field);
        // The brush already holds it: nothing to store or record.
        if (i != kDepthSelector && stored == position + 1) return;
        choose_expression_popup(kExpressionSelectors[i].setting, position);
        return;
    }
}

void AttachBrushExpressionPanel() {
    // Attaching again keeps the existing panel and its lists.
    if (!expression_panel_holder()) expression_panel_holder() = std::make_unique<BrushExpressionUI>();
    // Shows the current brush at once instead of waiting for the chain's next update.
    expression_panel_holder()->update();
    expression_panels().link();
}

void DetachBrushExpressionPanel() {
    // The link is taken out first, so the chain no longer leads to this panel when it is
    // destroyed.
    expression_panels().unlink();
    expression_panel_holder().reset();
}

} // namespace Zantiq::Orvella::BrushPanels
