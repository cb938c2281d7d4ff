#include "palettes/content_panels.h"

#include "content/types/paper.h"
#include "platform/core/main_thread.h"

#include <map>

namespace Zantiq::Orvella::Palettes {

namespace {

// Hands each installed item to the panel registered for its type; types
// without a panel are ignored.
class ContentPanelDispatch final : public Content::IContentPanels {
public:
    void updateSelectors(unsigned type, Content::LibraryItem* item) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        const auto found = mPanels.find(type);
        if (found != mPanels.end() && found->second) found->second(item);
    }
    std::map<unsigned, ContentPanelUpdate> mPanels;
};

ContentPanelDispatch& dispatch() {
    static ContentPanelDispatch panels;
    return panels;
}

} // namespace

void RegisterContentPanel(unsigned type, ContentPanelUpdate update) {
    ContentPanelDispatch& panels = dispatch();
    if (update)
        panels.mPanels[type] = update;
    else
        panels.mPanels.erase(type);
    Registered<Content::IContentPanels>::set(&panels);
}

} // namespace Zantiq::Orvella::Palettes
