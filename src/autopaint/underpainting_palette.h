// The underpainting palette's data sources: the colour-scheme, photo-enhance
// preset and edge-type lists that its layout binds to by name, whose choices
// reach the underpainting controls, and the switches that enable its
// controls and its Apply and Reset buttons.
#pragma once

#include <string>
#include <vector>

#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"

namespace Zantiq::Orvella::AutoPaint {

class UnderpaintingPalette {
public:
    // The palette, made on the first call (the controls make it).
    static UnderpaintingPalette* Instance();
    static UnderpaintingPalette* Existing() { return spInstance; }
    // Harmless when there is none.
    static void Finalize();

    // The colour-scheme list keeps its first eight items (no scheme and the
    // seven presets) and, while a document is open, offers "-" and then the
    // given documents in the Window menu's order.
    void listDocuments(bool documentOpen, const std::vector<std::wstring>& names);
    // Each list shows its item of key 0.
    void selectNeutral();
    // The preset list shows no selection, without reading anything in.
    void showNoPreset();
    // Whether the preset list shows anything but "None" (no selection counts).
    bool presetChosen() const;
    void showControlsEnabled(bool enabled, bool pending);

    void onColorSchemeChanged(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onPhotoEnhanceChanged(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onEdgeEffectChanged(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

    DataBinding::ListDataSource<short> colorSchemes{"color-scheme", 0, false};
    DataBinding::ListDataSource<short> photoEnhancePresets{"photo-enhance-presets", 0, false};
    DataBinding::ListDataSource<short> edgeTypes{"edge-effect-type", 0, false};
    DataBinding::DataSource<bool> controlsEnabled{"underpainting-controls-enabled", false, false};
    DataBinding::DataSource<bool> previewPending{"underpainting-preview-pending", false, false};

private:
    UnderpaintingPalette();
    ~UnderpaintingPalette();
    UnderpaintingPalette(const UnderpaintingPalette&) = delete;
    UnderpaintingPalette& operator=(const UnderpaintingPalette&) = delete;

    DataBinding::EventHandler<UnderpaintingPalette> mColorSchemeHandler;
    DataBinding::EventHandler<UnderpaintingPalette> mPhotoEnhanceHandler;
    DataBinding::EventHandler<UnderpaintingPalette> mEdgeEffectHandler;
    // Set while the palette itself moves the preset list's selection.
    bool mShowingPreset = false;

    static inline UnderpaintingPalette* spInstance = nullptr;
};

} // namespace Zantiq::Orvella::AutoPaint
