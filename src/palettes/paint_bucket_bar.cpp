// The paint bucket's property bar.
#include "palettes/paint_bucket_bar.h"

#include <string>

#include "databinding/data_source_names.h"
#include "databinding/data_source_registry.h"
#include "platform/services/app_services.h"
#include "selection/paint_bucket.h"

namespace Zantiq::Orvella::Palettes {

namespace {

constexpr const char* kBucketCloneTypeName = "Panel-CloneSource-SourceType";
constexpr const char* kTracingPaperControlsName = "photopainting-tracing-paper-controls-enabled";
constexpr unsigned long kBucketCloneEntry = 1;

// Without application services a feature counts as off.
bool BucketFeatureOn(const char* name) {
    Framework::ICombinedServices* services = _AppServices();
    return services != nullptr && services->FeatureEnabled(name);
}

void BucketFillWith(short key) { Selection::external_set_fill_with(key); }

} // namespace

// The flags start as key 0 would set them, with only the current colour's group showing. The
// controler exists only with its feature on, so its users test for null. It keeps a pointer to the
// list inside mFillWith, which is declared earlier and therefore outlives it.
PaintBucketBar::PaintBucketBar()
    : mFillWith("Paint Bucket Fill With", "paint-bucket-fill-with-type", &BucketFillWith, 0),
      mShowCurrentColor("paint-bucket-show-current-color", true, true),
      mShowGradients("paint-bucket-show-gradients", false, true),
      mShowSourceImage("paint-bucket-show-source-image", false, true),
      mShowWeaves("paint-bucket-show-weaves", false, true),
      mColour("selected-paint-bucket-color-id", DataBinding::DataSourceNames::kSelectedPaintBucketColor, true) {
    if (BucketFeatureOn(kCloneImageFeature))
        mControler = std::make_unique<PaintBucketCloneImageControler>(kBucketCloneEntry, &mFillWith.list());
    // The change proc goes through Instance(), so it must not run before this constructor has
    // returned: gInstance would still be under construction.
    mFillWith.addChangeProc(&PaintBucketBar::update_fill_with);
}

PaintBucketBar* PaintBucketBar::Instance() {
    static PaintBucketBar gInstance;
    return &gInstance;
}

void PaintBucketBar::Initialize() {
    if (mInitialized) return;
    mInitialized = true;
    if (mControler) {
        const auto* type = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(
            DataBinding::DataSourceRegistry::instance()->find(kBucketCloneTypeName, false));
        // A source type that is not registered counts as not being an image, which starts the
        // entry disabled.
        const bool image = type != nullptr && type->getValue() == L"Image";
        DataBinding::ListDataSource<short>& list = mFillWith.list();
        // Entry 1 exists only when the list has at least two entries.
        if (list.count() > 1) (void)list.setIsEnabledAtIndex(kBucketCloneEntry, image);
        auto* controls = dynamic_cast<DataBinding::DataSource<bool>*>(
            DataBinding::DataSourceRegistry::instance()->find(kTracingPaperControlsName, false));
        // The entry's starting state came from the source type; from here on it follows this flag.
        // If the flag is not registered, the starting state stays.
        if (controls != nullptr)
            (void)mControler->mListener.bind(controls, mControler.get(),
                                             &PaintBucketCloneImageControler::onSourceTypeChanged, false);
    }
    mColour.Initialize();
    // Shown before the pick handler is bound, so the starting colour is not taken for a pick.
    showFillColour(Selection::PaintBucketHost::get().fill_colour());
    // A colour picked in the bar is what the bucket fills with: the bucket
    // fills with the current colour, so the pick becomes it.
    (void)mColour.colourBindings().bind(this, &PaintBucketBar::onColourPicked, false);
}

void PaintBucketBar::showFillColour(uint32_t rgb) {
    // Setting the value notifies onColourPicked, which returns while mShowing is set. Without it,
    // merely showing a colour would make it the current colour.
    mShowing = true;
    // The top byte is dropped: 0xFF336699 is shown as 0x00336699.
    mColour.colour().setValue(rgb & 0x00FFFFFFu, nullptr);
    mShowing = false;
}

void PaintBucketBar::onColourPicked(const DataBinding::IDataSource*) {
    if (mShowing) return;
    Selection::PaintBucketHost::get().set_current_colour(mColour.colour().getValue() & 0x00FFFFFFu);
}

void PaintBucketBar::set(short key) { Instance()->mFillWith.set(key); }

void PaintBucketBar::update_fill_with(short key) { Instance()->updateFillWith(key); }

// All flags are cleared before one is set, so no listener sees two groups on at once. Key 2 ends
// with only mShowSourceImage on; key 7 or -1 leaves all four off.
void PaintBucketBar::updateFillWith(short key) {
    DataBinding::DataSource<bool>* flags[] = {&mShowCurrentColor, &mShowGradients, &mShowSourceImage, &mShowWeaves};
    for (DataBinding::DataSource<bool>* flag : flags) flag->setValue(false, nullptr);
    if (key < 0 || key > 3) return;
    for (int i = 0; i < 4; ++i) flags[i]->setValue(i == key, nullptr);
}

void PaintBucketBar::PaintBucketCloneImageControler::onSourceTypeChanged(const DataBinding::IDataSource* source) {
    const auto* enabled = dynamic_cast<const DataBinding::DataSource<bool>*>(source);
    if (enabled == nullptr || mList == nullptr) return;
    const bool on = enabled->getValue();
    (void)mList->setIsEnabledAtIndex(mPosition, on);
    // Only an entry that is both selected and just disabled needs replacing. With entry 1 chosen
    // and the flag going off, the selection falls back to entry 0; with another entry chosen it
    // stays.
    if (mList->getSelectedIndex() != mPosition || on) return;
    (void)mList->setSelectedIndex(0);
    // Sets the flags for key 0 directly, so the option group matches the fallback entry whether or
    // not the list reports the change.
    PaintBucketBar::Instance()->updateFillWith(0);
}

} // namespace Zantiq::Orvella::Palettes
