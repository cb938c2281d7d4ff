// The content panels as the content libraries see them: each panel registers
// the function that shows a newly installed item of its content type, and the
// libraries' installation step reaches it through the content area's
// IContentPanels. The same object owns the pattern, weave and gradient
// panels and the forwarders that connect them to the content area.
#pragma once

#include "content/types/paper.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::Content {
class IGradientControls;
class IWeaveControls;
class IWeaveEditorHost;
class LibraryItem;
} // namespace Zantiq::Orvella::Content

namespace Zantiq::Orvella::Palettes {
class GradientsPalette;
class PatternPalette;
class WeavesPalette;

using ContentPanelUpdate = void (*)(Content::LibraryItem*);

// A panel's forwarder in front of one of the content area's interfaces: it
// hands each call on to the implementation registered before it and shows
// the change in the panel. Forwarders replaced by a later connection are
// kept: whoever registered after them may still hand calls on to them.
template <class Interface>
class PanelForwarder {
public:
    // Puts a new `Forwarding` in front of the registered implementation,
    // unless this forwarder's current one is registered already (a second
    // start in one process keeps what it wrapped).
    template <class Forwarding>
    void connect() {
        Interface* registered =
            Registered<Interface>::isRegistered() ? &Registered<Interface>::get() : nullptr;
        if (registered != nullptr && registered == mCurrent.get()) return;
        if (mCurrent) mRetired.push_back(std::move(mCurrent));
        mCurrent = std::make_unique<Forwarding>(registered);
        Registered<Interface>::set(mCurrent.get());
    }

private:
    std::unique_ptr<Interface> mCurrent;
    std::vector<std::unique_ptr<Interface>> mRetired;
};

// The palettes' content panels: the dispatcher of installed items by type,
// and the pattern, weave and gradient panels (each made on first use and
// discarded at shut-down) with their connections.
class ContentPanelSet final : public Content::IContentPanels {
public:
    ContentPanelSet();
    ~ContentPanelSet() override;
    ContentPanelSet(const ContentPanelSet&) = delete;
    ContentPanelSet& operator=(const ContentPanelSet&) = delete;

    // Hands the item to the panel registered for its type; types without a
    // panel are ignored.
    void updateSelectors(unsigned type, Content::LibraryItem* item) override;

    std::map<unsigned, ContentPanelUpdate> updates;
    std::unique_ptr<PatternPalette> pattern;
    std::unique_ptr<WeavesPalette> weaves;
    std::unique_ptr<GradientsPalette> gradients;
    PanelForwarder<Content::IWeaveControls> weaveControls;
    PanelForwarder<Content::IWeaveEditorHost> weaveEditorHost;
    PanelForwarder<Content::IGradientControls> gradientControls;
};

// The program's content panels. Never destroyed, so that calls made while
// static objects are torn down at exit still find them.
ContentPanelSet& ContentPanelsOfProgram();

// The panel that a member of the program's content panels holds, made there
// on first use (on the main thread).
template <class Panel> Panel* ContentPanelOfProgram(std::unique_ptr<Panel> ContentPanelSet::*member) {
    ORVELLA_ASSERT_MAIN_THREAD();
    std::unique_ptr<Panel>& panel = ContentPanelsOfProgram().*member;
    if (!panel) panel = std::make_unique<Panel>();
    return panel.get();
}

// Destroys the panel the member holds, if any (on the main thread).
template <class Panel> void DiscardContentPanel(std::unique_ptr<Panel> ContentPanelSet::*member) {
    ORVELLA_ASSERT_MAIN_THREAD();
    (ContentPanelsOfProgram().*member).reset();
}

// Registers the panel of a content type (its exported-library four-character
// code); a second registration of a type replaces the first, null removes it.
// The first call installs the panel set as the content area's panels.
void RegisterContentPanel(unsigned type, ContentPanelUpdate update);

} // namespace Zantiq::Orvella::Palettes
