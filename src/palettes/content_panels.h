// The content panels as the content libraries see them: each panel registers
// the function that shows a newly installed item of its content type, and the
// libraries' installation step reaches it through the content area's
// IContentPanels.
#pragma once

namespace Zantiq::Orvella::Content {
class LibraryItem;
}

namespace Zantiq::Orvella::Palettes {

using ContentPanelUpdate = void (*)(Content::LibraryItem*);

// Registers the panel of a content type (its exported-library four-character
// code); a second registration of a type replaces the first, null removes it.
// The first call installs the dispatcher as the content area's panels.
void RegisterContentPanel(unsigned type, ContentPanelUpdate update);

} // namespace Zantiq::Orvella::Palettes
