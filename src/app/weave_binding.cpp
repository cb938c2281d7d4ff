// The weave fill source and the weave controls.
#include "app/weave_binding.h"
#include "app/shell_parts.h"

#include "commands/menu_update_manager.h"
#include "commands/update_dispatch.h"
#include "content/types/weave_item.h"
#include "content/types/weaving.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/main_thread.h"
#include "selection/paint_bucket.h"
#include "selection/region_paint.h"

#include <algorithm>

namespace Zantiq::Orvella::App {

namespace {

// Rows of the current weaving; the pixels' top byte is cleared, as every
// fill source gives them.
// The cloth is anchored at the filled rectangle's corner. A rectangle fill of
// a layer starts its source over the rectangle moved onto the canvas while a
// region fill does not, and both ask for rows in the layer's coordinates:
// the weave is started and read in canvas coordinates alike, so every row
// meets the rectangle it was started with.
class WeaveFill : public Selection::FillSource {
public:
    void set_region(const Selection::FillRegion& region) override {
        mRegion = true;
        mArea = region.area;
        mDh = region.dh;
        mDv = region.dv;
    }
    bool start(const Rect& area) override {
        Rect canvasArea = area;
        if (mRegion) {
            canvasArea = mArea;
            OffsetRect(&canvasArea, mDh, mDv);
        }
        mStarted = Content::weave_start(canvasArea);
        return mStarted;
    }
    void get(int x, int y, int count, uint32_t* out) override {
        std::fill(out, out + count, 0u);
        Content::weave_get(int16_t(y + mDv), int16_t(x + mDh), int16_t(count), out);
        for (int i = 0; i < count; ++i) out[i] &= 0x00FFFFFFu;
    }
    void end() override {
        if (mStarted) Content::weave_end();
        mStarted = false;
    }

private:
    bool mStarted = false;
    bool mRegion = false;
    Rect mArea{0, 0, 0, 0};
    short mDh = 0, mDv = 0;
};

// The weave controls' update categories and the fill source; the weaves
// panel hears the weave code through the palettes' own forwarder.
class ProgramWeaveControls : public Content::IWeaveControls {
public:
    void updateShort(int16_t category, int16_t value) override { update_short_dispatcher(category, value, false); }
    void updateFixed(int16_t category, int32_t value) override { update_fixed_dispatcher(category, value, false); }
    void updateText(int16_t category, const std::wstring& value) override {
        update_text_dispatcher(category, TKvoStringUTF8(value), false);
    }
    void notify(int16_t category) override { update_void_dispatcher(category, false); }
    void updateMenuCategory(int16_t category) override { update_menu_category(category, 0); }
    void setFillWithWeave() override { Selection::external_set_fill_with(Selection::kFillWithWeave); }
};

ProgramWeaveControls& Controls() {
    return TheShellParts().held<ProgramWeaveControls>();
}

} // namespace

std::unique_ptr<Selection::FillSource> MakeWeaveFill() {
    return std::make_unique<WeaveFill>();
}

void install_weave_binding() {
    Registered<Content::IWeaveControls>::set(&Controls());
    InstallCurrentWeave();
}

void InstallCurrentWeave() {
    // A weaving kept from libraries opened before is not the one selected now.
    Content::weaving::finalize_instance();
    Content::setup_fiber_scale_sliders();
    Content::WeaveControls().previewChanged();
}

} // namespace Zantiq::Orvella::App
