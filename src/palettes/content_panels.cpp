/*
 * Routes a newly installed library item to the function registered for its content type, through
 * one process-wide set made on first use.
 */
#include "palettes/content_panels.h"

#include "content/types/current_gradient.h"
#include "content/types/weave_editor.h"
#include "content/types/weave_item.h"
#include "palettes/gradients_palette.h"
#include "palettes/pattern_palette.h"
#include "palettes/weaves_palette.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::Palettes {

// Defined here because destroying the unique_ptr members needs the panel classes complete, which
// the header only declares forward.
ContentPanelSet::ContentPanelSet() = default;
ContentPanelSet::~ContentPanelSet() = default;

void ContentPanelSet::updateSelectors(unsigned type, Content::LibraryItem* item) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const auto found = updates.find(type);
    if (found != updates.end() && found->second) found->second(item);
}

ContentPanelSet& ContentPanelsOfProgram() {
    static ContentPanelSet* const panels = new ContentPanelSet;
    return *panels;
}

void RegisterContentPanel(unsigned type, ContentPanelUpdate update) {
    ContentPanelSet& panels = ContentPanelsOfProgram();
    if (update)
        panels.updates[type] = update;
    else
        panels.updates.erase(type);
    // Done on each call, removals included, so the set stays installed even when its table is
    // empty.
    Registered<Content::IContentPanels>::set(&panels);
}

} // namespace Zantiq::Orvella::Palettes
