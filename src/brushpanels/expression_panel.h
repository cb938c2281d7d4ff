// The brush expression panel: thirteen drop-down lists, one per brush
// setting that an expression controller may drive (size, opacity, grain,
// the image hose's three ranks, ...). Picking an entry sets the setting's
// controller in the current brush through its popup's change procedure
// (stored, recorded, shown); the lists follow the brush whenever the brush
// controls are brought in step with it.
#pragma once

#include "databinding/list_data_source.h"
#include "platform/binding/data_binding_events.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Zantiq::Orvella::BrushPanels {

class BrushExpressionUI {
public:
    static constexpr int kSelectorCount = 13;
    // The panel AttachBrushExpressionPanel made, or null.
    static BrushExpressionUI* instance();
    BrushExpressionUI();
    ~BrushExpressionUI();
    BrushExpressionUI(const BrushExpressionUI&) = delete;
    BrushExpressionUI& operator=(const BrushExpressionUI&) = delete;

    // The lists show the controllers of the current brush; nothing is recorded.
    void update();
    DataBinding::ListDataSource<short>& selector(int i) { return *selectors_[size_t(i)]; }
    // The data-source name of a selector.
    static const char* selectorName(int i);

private:
    void onSelection(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

    bool updating_ = false;
    std::array<std::unique_ptr<DataBinding::ListDataSource<short>>, kSelectorCount> selectors_;
    DataBinding::EventHandler<BrushExpressionUI> handler_;
};

// Builds the panel and lets it follow the brush; once at start-up.
void AttachBrushExpressionPanel();
void DetachBrushExpressionPanel();

} // namespace Zantiq::Orvella::BrushPanels
