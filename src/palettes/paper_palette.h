// The paper panel: the selected paper of the current paper library with its
// id, name, preview and eight parameters as named sources that the Papers
// palette binds to; a change in the palette goes straight into the paper.
// Beside it, the paper library panel shell that shut-down finalises.
#pragma once

#include "palettes/grain_item_panel.h"
#include "palettes/panel_instance.h"

namespace Zantiq::Orvella::Palettes {

class PaperPalette : public Palettes::GrainItemPanel, public PanelInstance<PaperPalette> {
public:
    void onSelectedPaperIdChanged(const DataBinding::IDataSource* source) { onSelectedIdChanged(source); }

private:
    friend class PanelInstance<PaperPalette>;
    PaperPalette();
};

// The paper library panel shell: no data; made only when asked for.
class PaperLibraryPalette : public PanelInstance<PaperLibraryPalette> {
public:
    virtual ~PaperLibraryPalette() = default;

private:
    friend class PanelInstance<PaperLibraryPalette>;
    PaperLibraryPalette() = default;
};

} // namespace Zantiq::Orvella::Palettes
