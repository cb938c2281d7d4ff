// The auto-painting palette's data sources and events: the styles list, the
// strokes list's handler and the photo-painting controls (the clone source's
// thumbnail, using the open image, choosing an image, tracing paper). Its
// choices reach the auto-painting engine and controls.
#pragma once

#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "picture/picture_forward.h"
#include "platform/image/image_buffer.h"

namespace Zantiq::Orvella::AutoPaint {

class AutopaintingPalette {
public:
    // The palette, made on the first call (the engine's start-up makes it).
    static AutopaintingPalette* Instance();
    // The palette when made, else null (nothing is made).
    static AutopaintingPalette* Existing() { return spInstance; }
    static void Finalize();

    // Brings the photo-painting controls in line with the current document,
    // or with the document about to become current (null: none).
    void updateUI();
    void updateFor(Picture::canvas* doc);
    // Enables the photo-painting check box, only while a document is open.
    void setCheckboxState(bool state);
    // Fills the styles list with the listed styles (entry i is style number
    // i + 1) and shows the current one.
    void fillStyles();
    // The styles list shows the current style: nothing while the custom
    // style is current.
    void showCurrentStyle();

    void onStrokeChanged(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onStyleChanged(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onUseOpenImage(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onSelectImage(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onShowTracingPaper(const DataBinding::IDataSource* source);

    DataBinding::ListDataSource<short> styles{"autopainting-styles", 1, false};
    DataBinding::DataSource<Platform::ImageBuffer*> thumbnail{"photopainting-thumbnail", nullptr, false};
    DataBinding::DataSource<bool> controlsEnabled{"photopainting-controls-enabled", false, false};
    DataBinding::DataSource<bool> checkboxEnabled{"photopainting-checkbox-enabled", false, false};
    DataBinding::DataSource<bool> showImageControls{"photopainting-show-image-controls", true, false};
    DataBinding::DataSource<bool> showThumbnail{"photopainting-show-thumbnail", false, false};
    DataBinding::DataSource<bool> tracingPaperEnabled{"photopainting-tracing-paper-controls-enabled", false, false};
    DataBinding::DataSource<bool> tracingPaper{"photopainting-tracing-paper", false, false};
    DataBinding::DataSource<bool> photoPaintingVisible{"photo-painting-visible", true, false};

private:
    AutopaintingPalette();
    ~AutopaintingPalette();
    AutopaintingPalette(const AutopaintingPalette&) = delete;
    AutopaintingPalette& operator=(const AutopaintingPalette&) = delete;

    DataBinding::EventHandler<AutopaintingPalette> mStrokeHandler;
    DataBinding::EventHandler<AutopaintingPalette> mStyleHandler;
    DataBinding::EventHandler<AutopaintingPalette> mUseOpenImage;
    DataBinding::EventHandler<AutopaintingPalette> mSelectImage;
    DataBinding::ReflectBinding<AutopaintingPalette> mTracingBinding;
    // Set while the palette itself moves the styles list's selection.
    bool mShowingStyle = false;

    static inline AutopaintingPalette* spInstance = nullptr;
};

} // namespace Zantiq::Orvella::AutoPaint
