// The gradient in the program: the ramp reads the brush state's main and
// background colours, the current gradient pushes its updates through the
// update dispatchers (the gradients panel hears it through the palettes'
// own forwarder), the paint bucket's
// and fill command's fill source follows it, and fills lay the ramp row by row.
#include "app/gradient_binding.h"
#include "app/shell_parts.h"

#include "brush/engine/engine_context.h"
#include "brushparams/brush_rebuild.h"
#include "commands/item_name_rows.h"
#include "commands/menu_update_manager.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_ramp.h"
#include "content/types/typed_libraries.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_conversions.h"
#include "resources/string_lists.h"
#include "selection/paint_bucket.h"
#include "selection/region_paint.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::App {

namespace {

namespace C = Content;

// The main and background colours as the brush state holds them (the colour
// area pushes every change there).
class BrushStateRampColours : public C::IRampColours {
public:
    uint32_t main_colour() override {
        return Brush::ActiveBrushOwner::get().brush().BSR.cur_color & 0x00FFFFFFu;
    }
    uint32_t background_colour() override {
        return Brush::ActiveBrushOwner::get().brush().BSR.bkg_color & 0x00FFFFFFu;
    }
};

class ProgramGradientControls : public C::IGradientControls {
public:
    void update_void(short category, bool flag) override { update_void_dispatcher(category, flag); }
    void update_short(short category, short value, bool flag) override {
        update_short_dispatcher(category, value, flag);
    }
    void update_fixed(short category, int32_t value, bool flag) override {
        update_fixed_dispatcher(category, value, flag);
    }
    void update_text(short category, const std::string& text, bool flag) override {
        update_text_dispatcher(category, TKvoStringUTF8(text), flag);
    }
    void update_menu_category(short category, bool enable) override { ::update_menu_category(category, enable); }
    void set_fill_with(short value) override { Selection::external_set_fill_with(value); }
    short fill_with() override { return Selection::get_fill_with_value(); }
    void set_up_new_brushes() override { ::set_up_new_brushes(); }
    std::string degree_format() override {
        std::wstring format;
        if (GetIndexString(format, 400, 106)) return w_to_utf8(format);
        return C::IGradientControls::degree_format();
    }
};

// A row of the selection under a fill through it, in the target's
// coordinates: the canvas's own pixels, or for a layer the canvas pixels
// under the layer's position.
bool ReadSelectionRow(void* context, int y, int left, int count, uint32_t* out) {
    const auto& region = *static_cast<const Selection::FillRegion*>(context);
    if (region.c == nullptr || region.c->pixel_db.get() == nullptr) return false;
    if (region.target == region.c) return tile_store::get_row(region.c->pixel_db.get(), y, left, count, out);
    return tile_store::get_row_extended(region.c->pixel_db.get(), y + region.dv, left + region.dh, count, out);
}

// The rows of a fill from the current ramp: the extents over what the fill
// covers (the set bits of a region fill, the selected pixels of a fill
// through the selection, else the rectangle), centred on the click of a
// paint bucket fill, else on the middle of the fill's rectangle. All in the
// target's coordinates, where the fills ask for the rows.
class GradientFill : public Selection::FillSource {
public:
    void set_region(const Selection::FillRegion& region) override {
        mRegion = region;
        mHasRegion = true;
    }
    bool start(const Rect& area) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        C::GradientRampState& s = C::GradientRamp();
        const Selection::PaintBucketState& bucket = Selection::paint_bucket();
        // A rectangle fill hands `area` moved onto the canvas; the region
        // keeps it where the rows are asked for.
        const Rect r = mHasRegion ? mRegion.area : area;
        s.totrect = r;
        if (bucket.fill_seed_set) {
            s.gseedx = bucket.fill_seed.h;
            s.gseedy = bucket.fill_seed.v;
        } else {
            s.gseedx = short((r.left + r.right) / 2);
            s.gseedy = short((r.top + r.bottom) / 2);
        }
        C::test_update_ramp();
        bool ok = true;
        const auto kind = mHasRegion ? mRegion.kind : Selection::FillRegion::Kind::rectangle;
        if (kind == Selection::FillRegion::Kind::bits && mRegion.bits != nullptr && mRegion.bitrowbytes > 0) {
            // The mask's rows are read only inside it (the search keeps its
            // rectangle there: this changes nothing but a stray rectangle).
            const Rect inMask{0, 0, short(mRegion.bit_height), short(std::min(mRegion.bit_width, mRegion.bitrowbytes * 8))};
            Rect within{0, 0, 0, 0};
            SectRect(&r, &inMask, &within);
            s.totrect = within;
            s.bitset = mRegion.bits;
            s.bitrowbytes = mRegion.bitrowbytes;
            C::bitsetextents();
            // The mask belongs to the fill's search; nothing keeps it.
            s.bitset = nullptr;
            s.bitrowbytes = 0;
        } else if (kind == Selection::FillRegion::Kind::selection) {
            ok = C::frisketextents(&ReadSelectionRow, &mRegion);
        } else {
            C::rectextents();
        }
        if (!ok || C::sample_ramp() == nullptr) return false;
        // The extents and table stay as they are for the rest of the fill.
        mRows.emplace();
        return true;
    }
    void get(int x, int y, int count, uint32_t* out) override {
        if (!mRows) mRows.emplace();
        while (count > 0) {
            const int n = std::min(count, 32767);
            mRows->scan(out, short(x), short(y), short(n));
            for (int i = 0; i < n; ++i) out[i] &= 0x00FFFFFFu;
            out += n;
            x += n;
            count -= n;
        }
    }

private:
    Selection::FillRegion mRegion;
    bool mHasRegion = false;
    std::optional<C::RampRows> mRows;
};

// The palette functions of the gradient controls.
using Zantiq::Orvella::Commands::ItemNames::command_number;
enum : short { kSetGrad = command_number("Set Grad"),
               kSetGradOrder = command_number("Set Grad Order"),
               kSetGradType = command_number("Set Grad Type") };

void AttachGradientFunctions() {
    Commands::PaletteActions& actions = Commands::PaletteActions::instance();
    actions.attach(kSetGrad, [](const Commands::PaletteCall& call) { C::set_ramp_by_index(call.value); });
    actions.attach(kSetGradOrder, [](const Commands::PaletteCall& call) {
        if (call.value >= 0 && call.value <= 5) C::external_set_ramp_grad_order(call.value);
    });
    actions.attach(kSetGradType, [](const Commands::PaletteCall& call) {
        if (call.value >= C::kRampLinear && call.value <= C::kRampSpiral) C::external_set_ramp_type(call.value);
    });
}

} // namespace

std::unique_ptr<Selection::FillSource> MakeGradientFill(Picture::canvas*, Picture::picture*) {
    return std::make_unique<GradientFill>();
}

void InstallGradientBinding() {
    Registered<C::IRampColours>::set(&TheShellParts().held<BrushStateRampColours>());
    Registered<C::IGradientControls>::set(&TheShellParts().held<ProgramGradientControls>());
    AttachGradientFunctions();
}

bool InstallCurrentGradient() {
    C::GradientLibrary* library = C::GradientLibrary::Current();
    C::LibraryItem* item = library ? library->GetSelected(false) : nullptr;
    auto* gradient = dynamic_cast<C::Gradient*>(item);
    if (gradient == nullptr) return false;
    C::install_startup_gradient(*gradient);
    C::init_grads();
    return true;
}

} // namespace Zantiq::Orvella::App
