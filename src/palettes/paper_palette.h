// The paper panel: the selected paper of the current paper library with its
// id, name, preview and eight parameters as named sources that the Papers
// palette binds to; a change in the palette goes straight into the paper.
// Beside it, the paper library panel shell that shut-down finalises.
#pragma once

#include "palettes/grain_item_panel.h"

namespace Zantiq::Orvella::Palettes {

class PaperPalette : public Palettes::GrainItemPanel {
public:
    // The panel, made (its sources filed by name) on the first call.
    static PaperPalette* Instance();
    // Destroys the panel when there is one.
    static void Finalize();

    void onSelectedPaperIdChanged(const DataBinding::IDataSource* source) { onSelectedIdChanged(source); }

private:
    PaperPalette();
    static inline PaperPalette* spInstance = nullptr;
};

// The paper library panel shell: no data; made only when asked for.
class PaperLibraryPalette {
public:
    virtual ~PaperLibraryPalette() = default;
    static PaperLibraryPalette* Instance();
    static void Finalize();

private:
    PaperLibraryPalette() = default;
    static inline PaperLibraryPalette* spInstance = nullptr;
};

} // namespace Zantiq::Orvella::Palettes
