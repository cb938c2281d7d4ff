// The gradient in the program: the ramp reads the brush state's main and
// background colours, the current gradient pushes its updates through the
// update dispatchers and the Gradients palette's sources, the paint bucket's
// and fill command's fill source follows it, and fills lay the ramp row by row.
#include "app/gradient_binding.h"

#include "brush/engine/engine_context.h"
#include "brushparams/brush_rebuild.h"
#include "commands/menu_update_manager.h"
#include "commands/update_dispatch.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_ramp.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_conversions.h"
#include "resources/string_lists.h"
#include "selection/paint_bucket.h"
#include "selection/region_paint.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::App {

namespace {

namespace C = Content;

// The main and background colours as the brush state holds them (the colour
// area pushes every change there).
class BrushStateRampColours : public C::IRampColours {
public:
    uint32_t main_colour() override { return glbOrvella.BSR.cur_color & 0x00FFFFFFu; }
    uint32_t background_colour() override { return glbOrvella.BSR.bkg_color & 0x00FFFFFFu; }
};

constexpr double kDegreesPerRadian = 57.29577951308232;

// The Gradients palette's controls: the type and order choices, the angle in
// degrees and the spirality, kept in step with the current gradient both ways.
class GradientPaletteSources {
public:
    GradientPaletteSources()
        : mType("gradient-ramp-type", 1, false), mOrder("gradient-ramp-order", 0, false),
          mAngle("gradient-ramp-angle", 90.0f, false), mSpirality("gradient-ramp-spirality", 1.0f, false) {
        mListeners[0].bind(&mType, this, &GradientPaletteSources::typeChanged, false);
        mListeners[1].bind(&mOrder, this, &GradientPaletteSources::orderChanged, false);
        mListeners[2].bind(&mAngle, this, &GradientPaletteSources::angleChanged, false);
        mListeners[3].bind(&mSpirality, this, &GradientPaletteSources::spiralityChanged, false);
    }
    void showType(short v) {
        if (mType.getValue() != v) mType.setValue(v, &mListeners[0]);
    }
    void showOrder(short v) {
        if (mOrder.getValue() != v) mOrder.setValue(v, &mListeners[1]);
    }
    void showAngle(int32_t angle) {
        const float degrees = float(double(angle) / 65536.0 * kDegreesPerRadian);
        if (mAngle.getValue() != degrees) mAngle.setValue(degrees, &mListeners[2]);
    }
    void showSpirality(int32_t spirality) {
        const float turns = float(spirality / 65536.0);
        if (mSpirality.getValue() != turns) mSpirality.setValue(turns, &mListeners[3]);
    }

private:
    void typeChanged(const DataBinding::IDataSource*) {
        const int v = mType.getValue();
        if (v >= C::kRampLinear && v <= C::kRampSpiral) C::external_set_ramp_type(short(v));
    }
    void orderChanged(const DataBinding::IDataSource*) {
        const int v = mOrder.getValue();
        if (v >= 0 && v <= 5) C::external_set_ramp_grad_order(short(v));
    }
    void angleChanged(const DataBinding::IDataSource*) {
        const float degrees = mAngle.getValue();
        if (!std::isfinite(degrees)) return;
        const double radians = std::clamp(double(degrees), -360.0, 360.0) / kDegreesPerRadian;
        C::set_grad_angle(int32_t(std::lround(radians * 65536.0)), false);
    }
    void spiralityChanged(const DataBinding::IDataSource*) {
        const float turns = mSpirality.getValue();
        if (!std::isfinite(turns)) return;
        C::set_grad_spirality(int32_t(std::lround(std::clamp(double(turns), -100.0, 100.0) * 65536.0)), false);
    }
    DataBinding::DataSource<int> mType;
    DataBinding::DataSource<int> mOrder;
    DataBinding::DataSource<float> mAngle;
    DataBinding::DataSource<float> mSpirality;
    DataBinding::ReflectBinding<GradientPaletteSources> mListeners[4];
};

class ProgramGradientControls : public C::IGradientControls {
public:
    void update_void(short category, bool flag) override { update_void_dispatcher(category, flag); }
    void update_short(short category, short value, bool flag) override {
        update_short_dispatcher(category, value, flag);
        if (category == C::kGradTypeCategory) palette().showType(value);
        if (category == C::kGradOrderCategory) palette().showOrder(value);
    }
    void update_fixed(short category, int32_t value, bool flag) override {
        update_fixed_dispatcher(category, value, flag);
    }
    void update_text(short category, const std::string& text, bool flag) override {
        update_text_dispatcher(category, TKvoStringUTF8(text), flag);
    }
    void update_menu_category(short category, bool enable) override { ::update_menu_category(category, enable); }
    void set_fill_with(short value) override { selection::external_set_fill_with(value); }
    short fill_with() override { return selection::get_fill_with_value(); }
    void setGradientAngle(int32_t angle) override { palette().showAngle(angle); }
    void setGradientSpirality(int32_t spirality) override { palette().showSpirality(spirality); }
    void set_up_new_brushes() override { ::set_up_new_brushes(); }
    std::string degree_format() override {
        std::wstring format;
        if (GetIndexString(format, 400, 106)) return w_to_utf8(format);
        return C::IGradientControls::degree_format();
    }

    GradientPaletteSources* sources = nullptr;

private:
    GradientPaletteSources& palette() { return *sources; }
};

// The rows of a fill from the current ramp: the extents over the fill's
// bounds, centred on the click of a paint bucket fill, else on the bounds'
// middle.
class GradientFill : public selection::FillSource {
public:
    bool start(const Rect& area) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        C::GradientRampState& s = C::GradientRamp();
        const selection::PaintBucketState& bucket = selection::paint_bucket();
        s.totrect = area;
        if (bucket.fill_seed_set) {
            s.gseedx = bucket.fill_seed.h;
            s.gseedy = bucket.fill_seed.v;
        } else {
            s.gseedx = short((area.left + area.right) / 2);
            s.gseedy = short((area.top + area.bottom) / 2);
        }
        C::test_update_ramp();
        C::rectextents();
        return C::sample_ramp() != nullptr;
    }
    void get(int x, int y, int count, uint32_t* out) override {
        while (count > 0) {
            const int n = std::min(count, 32767);
            C::ramp_scan(out, short(x), short(y), short(n));
            for (int i = 0; i < n; ++i) out[i] &= 0x00FFFFFFu;
            out += n;
            x += n;
            count -= n;
        }
    }
};

} // namespace

std::unique_ptr<selection::FillSource> MakeGradientFill(canvas*, picture*) {
    return std::make_unique<GradientFill>();
}

void InstallGradientBinding() {
    static BrushStateRampColours colours;
    Registered<C::IRampColours>::set(&colours);
    static GradientPaletteSources sources;
    static ProgramGradientControls controls;
    controls.sources = &sources;
    Registered<C::IGradientControls>::set(&controls);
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
