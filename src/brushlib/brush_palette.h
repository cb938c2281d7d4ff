// What the brush selector palette binds to beyond its lists: the switches
// that show the variant preview and the find-brushes-online button, the
// preview pictures of the variant under the pointer, and the button that
// offers more brushes online. The palette finds them by name.
#pragma once

#include "databinding/data_source.h"
#include "platform/binding/data_binding_events.h"

#include <string>

namespace Zantiq::Orvella::BrushLib {

class BrushVariant;

// The preview files of a variant: each the user's file when it exists, else
// the application's when that exists, else empty.
struct VariantPreviewInfo {
    std::wstring library;
    std::wstring category;
    std::wstring variant;
    std::wstring strokePreview; // ".stk"
    std::wstring dabPreview;    // ".nib"
};
// False (info untouched) for a variant outside a brush library.
bool GetInfoForVariant(const BrushVariant& variant, VariantPreviewInfo& info);

class BrushPaletteController {
public:
    BrushPaletteController();
    ~BrushPaletteController();
    BrushPaletteController(const BrushPaletteController&) = delete;
    BrushPaletteController& operator=(const BrushPaletteController&) = delete;

    // "onBrushPreviewVariant": the arguments name a library item by its id;
    // a brush variant's preview paths become the hover sources. A path that
    // is empty leaves its source as it was; anything else changes nothing.
    void onHoverPreview(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    // "on-find-brushes-online": the welcome screen's tab of more brushes.
    void onFindBrushesOnline(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

    DataBinding::DataSource<bool> showBrushPreview{"brush-library-show-brush-preview", true, false};
    DataBinding::DataSource<bool> showFindOnline{"show-find-brushes-online", true, false};
    DataBinding::DataSource<bool> showFindOnlineIfOnline{"show-find-brushes-online-if-online", false, false};
    DataBinding::DataSource<std::wstring> hoverStrokePreview{"hover-variant-stroke-preview", std::wstring(), false};
    DataBinding::DataSource<std::wstring> hoverDabPreview{"hover-variant-nib-preview", std::wstring(), false};

private:
    DataBinding::EventHandler<BrushPaletteController> mPreviewEvent;
    DataBinding::EventHandler<BrushPaletteController> mFindOnlineEvent;
};

// The palette's switches, each notifying every listener when set.
void ToggleBrushVariantPreview();
bool IsBrushVariantPreviewVisible();
void ToggleFindBrushesOnline();
bool IsFindBrushesOnlineVisible();
void SetShowFindBrushesOnlineIfInternetAccess(bool show);
bool ShowFindBrushesOnlineIfInternetAccess();

} // namespace Zantiq::Orvella::BrushLib
