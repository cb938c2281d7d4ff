/*
 * Keeps the gradients panel's named sources and the current gradient in step, in both directions.
 * Gradient code reaches the panel through a chained controls object, and changes made to the
 * panel's sources go back through bindings that call set_grad_angle and set_grad_spirality.
 * Spirality is held as a position on a partly logarithmic scale plus a sign flag, so the two
 * conversion functions stand between the panel and the gradient. Initialize has to take over the
 * gradient's present values before it binds those sources, or the first binding calls would
 * overwrite the gradient with the panel's defaults.
 */
#include "palettes/gradients_palette.h"

#include "content/library_collection.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_ramp.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source_registry.h"
#include "palettes/content_panels.h"
#include "palettes/gradient_point_table.h"
#include "palettes/preview_pixels.h"
#include "platform/core/main_thread.h"
#include "platform/services/app_services.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::Palettes {

namespace {

constexpr unsigned long kGradientPreviewSide = 128;
constexpr const char* kListIdName = "gradient-library-list-selected-item-id";

// ln 2 as the single-precision float it is kept in.
const double kY = double(std::bit_cast<float>(uint32_t(0x3F317218u)));

// Adding a half before the truncating cast rounds non-negative values to the nearest 16.16 step.
// The negated comparison sends NaN as well as values too large for int32_t to INT32_MAX, so the
// cast stays in range at the top.
int32_t RoundedFixed(double value) {
    const double scaled = value * 65536.0 + 0.5;
    if (!(scaled < 2147483647.0)) return INT32_MAX;
    return int32_t(scaled);
}

bool GradientsFeatureOn() {
    Framework::ICombinedServices* services = _AppServices();
    return services != nullptr && services->FeatureEnabled(Content::GradientLibraryTraits::kFeature);
}

} // namespace

// Drops the sign and maps the size e to e / 2 * ln 2 below 2.0 and to ln e from there on. Both
// branches give ln 2 at e = 2, so the scale has no jump, and the straight part avoids the
// logarithm's plunge towards minus infinity near zero. A spirality of 65536 (1.0) gives 22713, and
// 262144 (4.0) gives 90852. Widening to 64 bits first lets INT32_MIN have a magnitude.
int32_t SpiralityToPosition(int32_t spirality) {
    const int64_t magnitude = std::llabs(int64_t(spirality));
    const double e = double(float(magnitude)) / 65536.0;
    const double s = e < 2.0 ? e * 0.5 * kY : std::log(e);
    return RoundedFixed(s);
}

int32_t PositionToSpirality(int32_t position, bool negative) {
    const double s = double(float(position)) / 65536.0;
    const double e = s < kY ? s / kY * 2.0 : std::exp(s);
    const int32_t magnitude = RoundedFixed(e);
    return negative ? -magnitude : magnitude;
}

GradientsPalette* GradientsPalette::instance() { return ContentPanelOfProgram(&ContentPanelSet::gradients); }

void GradientsPalette::Discard() { DiscardContentPanel(&ContentPanelSet::gradients); }

GradientsPalette::GradientsPalette()
    : mName("selected-gradient-name", std::wstring(), false),
      mAngle("selected-gradient-angle", 0, false),
      mSpirality("selected-gradient-spirality", 65536, false),
      mSpiralityNegative("selected-gradient-spirality-negative", false, false),
      mHasAngle("selected-gradient-has-angle", true, false),
      mHasSpirality("selected-gradient-has-spirality", true, false),
      mPreview("selected-gradient-preview", &mPreviewImage, false) {
    findListId();
}

// Leaves mListId null when the source is not registered or holds another type. The constructor
// tries first and Initialize tries again, since the list may register its source in between.
void GradientsPalette::findListId() {
    mListId = dynamic_cast<DataBinding::TypedDataSource<std::wstring>*>(
        DataBinding::DataSourceRegistry::instance()->find(kListIdName, false));
}

void GradientsPalette::Initialize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    mPreviewImage.makeBlankPicture(kGradientPreviewSide, kGradientPreviewSide);
    if (mListId == nullptr) findListId();
    if (mListId) mListBindings.bind(mListId, this, &GradientsPalette::onSelectedItemChanged, true);
    // With the feature off, the panel still follows the list's selected item through the binding
    // above, but the name, angle, spirality, type and first preview are left alone.
    if (!GradientsFeatureOn()) return;
    Content::GradientLibrary* library = Content::GradientLibrary::Current();
    Content::LibraryItem* selected = library ? library->GetSelected(false) : nullptr;
    mName.setValue(selected ? selected->GetDisplayName() : std::wstring(), nullptr);
    if (mListId) mListBindings.bind(mListId, this, &GradientsPalette::onSelectedGradientChanged, true);
    // The gradient's start-up handed its angle and spirality over before the
    // panel was connected: they are taken now, so that the first calls of
    // the bindings below hand back what the gradient already has.
    setGradientSpirality(Content::ramp_spirality());
    setGradientAngle(Content::ramp_angle());
    mAngleBinding.bind(&mAngle, this, &GradientsPalette::onSelectedGradientAngleChanged, true);
    mPositionBinding.bind(&mSpirality, this, &GradientsPalette::onSelectedGradientSpiralityChanged, true);
    mSignBinding.bind(&mSpiralityNegative, this, &GradientsPalette::onSelectedGradientSpiralityChanged, true);
    if (Framework::ICombinedServices* services = _AppServices())
        if (DataBinding::IDataSource* type = services->findDataSource(gradientTypeDataSourceName, false))
            mTypeBinding.bind(type, this, &GradientsPalette::onSelectedGradientTypeChanged, true);
    needUpdatePreview();
}

// Once Initialize has bound mAngle, a new value also travels back to the gradient through
// onSelectedGradientAngleChanged. Returning on an equal value ends that round trip.
void GradientsPalette::setGradientAngle(int32_t angle) {
    if (angle == mAngle.getValue()) return;
    mAngle.setValue(angle, nullptr);
}

void GradientsPalette::setGradientSpirality(int32_t spirality) {
    const int32_t position = SpiralityToPosition(spirality);
    if (position != mSpirality.getValue()) mSpirality.setValue(position, &mPositionBinding);
    // Position 0 has no direction, so the sign flag keeps its last value there. Spirality 1 and -1
    // also round to position 0.
    if (position != 0 && (spirality < 0) != mSpiralityNegative.getValue())
        mSpiralityNegative.setValue(spirality < 0, &mSignBinding);
    // Hands the gradient the value that the stored position and sign convert back to, so that both
    // sides agree after rounding even when neither source changed.
    Content::set_grad_spirality(PositionToSpirality(mSpirality.getValue(), mSpiralityNegative.getValue()), false);
}

// Draws the current gradient into the panel's own picture and publishes it. Without a picture the
// drawing is skipped, but listeners are still told.
void GradientsPalette::needUpdatePreview() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (mPreviewImage.pixels != nullptr && mPreviewImage.width > 0 && mPreviewImage.height > 0) {
        const auto width = short(mPreviewImage.width), height = short(mPreviewImage.height);
        Content::RampRender render;
        render.loadCurrentGlobalOptions(true);
        render.move_extents(Rect{0, 0, height, width});
        // The ramp has to be brought up to date before the scanlines read their colours from it.
        Content::test_update_ramp();
        uint32_t* pixels = mPreviewImage.pixels;
        // Rows lie end to end without padding, so row y starts y * width words in.
        for (short y = 0; y < height; ++y) render.render_ramp_scanline(pixels + std::size_t(y) * width, 0, y, width);
        const std::size_t count = std::size_t(width) * std::size_t(height);
        for (std::size_t i = 0; i < count; ++i) pixels[i] = Palettes::OverWhiteDisplayWord(pixels[i]);
    }
    mPreview.setValue(&mPreviewImage, nullptr);
    // The source holds the same image pointer each time, so its value cannot show that the pixels
    // behind it changed; notify tells the listeners outright.
    mPreview.notify(nullptr);
}

// Selecting goes through the list's own source, so the bindings on it update mListGradient and the
// name. A null item leaves the selection as it is.
void GradientsPalette::updateSelectors(Content::LibraryItem* item) {
    if (item == nullptr || mListId == nullptr) return;
    mListId->setValue(item->GetUniqueId(), nullptr);
}

// An unknown id, or an item that is not a gradient, clears mListGradient.
// onSelectedGradientChanged differs here: it keeps the name already shown.
void GradientsPalette::onSelectedItemChanged(const DataBinding::IDataSource* source) {
    const auto* id = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source);
    mListGradient = id ? dynamic_cast<Content::Gradient*>(
                             Content::LibraryCollection::lookUpLibraryItemByItemId(id->getValue(), false))
                       : nullptr;
}

void GradientsPalette::onSelectedGradientChanged(const DataBinding::IDataSource* source) {
    const auto* id = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source);
    if (id == nullptr) return;
    auto* gradient = dynamic_cast<Content::Gradient*>(
        Content::LibraryCollection::lookUpLibraryItemByItemId(id->getValue(), false));
    if (gradient == nullptr) return;
    mName.setValue(gradient->GetDisplayName(), nullptr);
}

void GradientsPalette::onSelectedGradientAngleChanged(const DataBinding::IDataSource* source) {
    if (const auto* angle = dynamic_cast<const DataBinding::TypedDataSource<int>*>(source))
        Content::set_grad_angle(angle->getValue(), false);
}

// Bound to both the position and the sign source, which have different types, so it ignores its
// argument and reads the two together.
void GradientsPalette::onSelectedGradientSpiralityChanged(const DataBinding::IDataSource*) {
    Content::set_grad_spirality(PositionToSpirality(mSpirality.getValue(), mSpiralityNegative.getValue()), false);
}

void GradientsPalette::onSelectedGradientTypeChanged(const DataBinding::IDataSource* source) {
    const auto* type = dynamic_cast<const DataBinding::TypedDataSource<short>*>(source);
    if (type == nullptr) return;
    switch (type->getValue()) {
    case 0:
    case 1:
        mHasAngle.setValue(true, nullptr);
        mHasSpirality.setValue(false, nullptr);
        break;
    case 2:
        mHasAngle.setValue(false, nullptr);
        mHasSpirality.setValue(false, nullptr);
        break;
    case 3:
        mHasAngle.setValue(true, nullptr);
        mHasSpirality.setValue(true, nullptr);
        break;
    // An unlisted type leaves both flags as the previous type set them.
    default: break;
    }
}

namespace {

// The gradient code's panel calls go to the panel; the rest on to the
// controls registered before.
class GradientPanelControls final : public Content::IGradientControls {
public:
    explicit GradientPanelControls(Content::IGradientControls* earlier) : mEarlier(earlier) {}
    void update_void(short category, bool flag) override { earlier().update_void(category, flag); }
    void update_short(short category, short value, bool flag) override {
        earlier().update_short(category, value, flag);
    }
    void update_fixed(short category, int32_t value, bool flag) override {
        earlier().update_fixed(category, value, flag);
    }
    void update_text(short category, const std::string& text, bool flag) override {
        earlier().update_text(category, text, flag);
    }
    void update_menu_category(short category, bool enable) override {
        earlier().update_menu_category(category, enable);
    }
    bool in_moveable_modal() override { return earlier().in_moveable_modal(); }
    void set_fill_with(short value) override { earlier().set_fill_with(value); }
    short fill_with() override { return earlier().fill_with(); }
    void needUpdatePreview() override {
        // The earlier controls hear the call first, then the panel; the angle and spirality calls
        // below keep the same order.
        earlier().needUpdatePreview();
        GradientsPalette::instance()->needUpdatePreview();
    }
    void setGradientAngle(int32_t angle) override {
        earlier().setGradientAngle(angle);
        GradientsPalette::instance()->setGradientAngle(angle);
    }
    void setGradientSpirality(int32_t spirality) override {
        earlier().setGradientSpirality(spirality);
        GradientsPalette::instance()->setGradientSpirality(spirality);
    }
    // The point table follows every control-point gradient made current.
    void loadNewRampDefinition(Content::Gradient& g) override {
        earlier().loadNewRampDefinition(g);
        (void)GradientPointTable::instance().load(g);
    }
    void set_up_new_brushes() override { earlier().set_up_new_brushes(); }
    std::string degree_format() override { return earlier().degree_format(); }

private:
    // With nothing registered before, calls land on the plain base object, so the forwarding
    // methods need no null checks.
    Content::IGradientControls& earlier() { return mEarlier ? *mEarlier : mNone; }
    Content::IGradientControls* mEarlier;
    Content::IGradientControls mNone;
};

} // namespace

void ConnectGradientsPalette() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Palettes::ContentPanelsOfProgram().gradientControls.connect<GradientPanelControls>();
    // The callback asks for the panel at each call instead of keeping a pointer, so it does not
    // hold on to one that Discard has removed.
    RegisterContentPanel(Content::GradientLibraryTraits::kExported,
                         [](Content::LibraryItem* item) { GradientsPalette::instance()->updateSelectors(item); });
}

} // namespace Zantiq::Orvella::Palettes
