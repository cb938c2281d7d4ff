// The variant previews: painting the sample stroke with the current brush on
// loan, the nib and stroke files beside a saved variant, the live picture of
// the brush panels and the pictures of the variant under the pointer.
#include "brushpanels/variant_preview.h"

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brushlib/brush_files.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_pictures.h"
#include "brushlib/current_variant.h"
#include "brushpanels/brush_panels_state.h"
#include "brushpanels/dab_preview.h"
#include "brushpanels/stroke_preview.h"
#include "brushparams/brush_parameters.h"
#include "color/current_color.h"
#include "databinding/data_source_registry.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "platform/linux/lnx_replace_file.h"
#include "platform/strings/string_conversions.h"
#include "tools/brush_tool.h"
#include "wet/water_color_layer.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace Zantiq::Orvella::BrushPanels {

namespace {

// The colours the sample stroke is painted in: the current main and
// background colours.
SampleColours CurrentSampleColours() {
    const Color::CurrentColor& colours = Color::CurrentColor::instance();
    return {colours.foreRGB & 0xFFFFFFu, colours.backRGB & 0xFFFFFFu};
}

// The frame size a JPEG declares in its first frame header (the markers
// before it walked by their lengths); false when it has none before its
// first scan or its segments run past its end.
bool jpegFrameSize(const unsigned char* b, std::size_t n, unsigned long& width, unsigned long& height) {
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    std::size_t i = 2;
    while (i + 4 <= n) {
        if (b[i] != 0xFF) return false;
        const unsigned char marker = b[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;
        const std::size_t length = std::size_t(b[i + 2]) << 8 | b[i + 3];
        if (length < 2 || length > n - i - 2) return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7) return false;
            height = static_cast<unsigned long>(b[i + 5]) << 8 | b[i + 6];
            width = static_cast<unsigned long>(b[i + 7]) << 8 | b[i + 8];
            return true;
        }
        i += 2 + length;
    }
    return false;
}

float AdjustedFeature(float before, float after) {
    return Brush::ChosenBrush::get().feature_size_for_radius(before, after);
}

bool oneOf(long value, std::initializer_list<long> values) {
    for (long v : values)
        if (v == value) return true;
    return false;
}

// The buffer's words (alpha, blue, green, red) as 0x00RRGGBB words.
std::vector<uint32_t> RgbWords(const Platform::ImageBuffer& image) {
    std::vector<uint32_t> words(std::size_t(image.width) * image.height);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const uint32_t w = image.pixels[i];
        words[i] = (w & 0xFF) << 16 | (w & 0xFF00) | (w >> 16 & 0xFF);
    }
    return words;
}

bool tellUnwritten(const std::wstring& path) {
    BrushLib::Host().report("The preview file could not be created: " + w_to_utf8(path));
    return false;
}

// The current colours' words as they stand, put back exactly.
struct ColourWords {
    uint32_t foreHSV, foreRGB, backHSV, backRGB;
    std::optional<uint32_t> recordedMain, recordedBack;
    static ColourWords of(const Color::CurrentColor& c) {
        return {c.foreHSV, c.foreRGB, c.backHSV, c.backRGB, c.recordedMain, c.recordedBack};
    }
    void putBack(Color::CurrentColor& c) const {
        c.foreHSV = foreHSV;
        c.foreRGB = foreRGB;
        c.backHSV = backHSV;
        c.backRGB = backRGB;
        c.recordedMain = recordedMain;
        c.recordedBack = recordedBack;
    }
};

// The chosen brush's `part` (its definition, the definition its dab was built
// from) as it is now comes back through the door when `scope` ends.
template <class T> void keepChosen(Utility::ScopeSteps& scope, T Brush::ActiveBrush::*part) {
    scope.atEnd([part, before = Brush::ChosenBrush::get().brush().*part] {
        Brush::ChosenBrush::get().change([part, &before](Brush::ActiveBrush& b) { b.*part = before; }, false);
    });
}

// The brush, its colours, the engine's built pens and method procedures
// while a sample stroke borrows them; every path out puts them back as they
// were, without building the user's dab again or touching the controls'
// values, the pressure response or the captured dab picture.
class BorrowedBrush : public BrushLib::BrushChangeScope {
public:
    // The steps come back latest first: the colours, the definitions, the
    // pens, then the brush state.
    BorrowedBrush() {
        atEnd(
            [state = std::make_shared<Brush::brush_state_record>(Brush::ChosenBrush::get().brush().BSR)] {
                // The brush state as it was, and what the engine derives from its colours.
                Brush::ChosenBrush::get().change([&state](Brush::ActiveBrush& b) { b.BSR = *state; }, false);
                Brush::ChosenBrush::get().colour_changed();
            });
        atEnd([pens = Brush::ChosenBrush::get().built_pens()] {
            Brush::IChosenBrush& hand = Brush::ChosenBrush::get();
            (void)hand.give_back_built_pens(pens);
            hand.bind_methods();
            if (hand.definition().dab_type >= kFirstMediaDabType) hand.set_up_first_media_brush();
            (void)hand.allocate_buffers();
        });
        keepChosen(*this, &Brush::ActiveBrush::built_bdef);
        keepChosen(*this, &Brush::ActiveBrush::bdef);
        atEnd([colours = ColourWords::of(Color::CurrentColor::instance())] {
            colours.putBack(Color::CurrentColor::instance());
            // The colour sources show the words as they are again.
            Color::CurrentColor::instance().syncDataSources();
        });
        // The next build makes new pens and leaves the user's untouched.
        Brush::ChosenBrush::get().clear_built_pens();
    }

    // Builds the adjusted brush's dab and method procedures; false when it
    // cannot be built (a plug-in method whose plug-in is missing, no memory).
    static bool buildPreviewDab() {
        const BrushDef::BrushDefinition& b = Brush::ChosenBrush::get().definition();
        if (b.pen_type >= 100 || b.stroke_type >= 10) {
            const unsigned length = std::min<unsigned>(b.identifier[0], sizeof b.identifier - 1);
            const std::string plugin(reinterpret_cast<const char*>(b.identifier + 1), length);
            if (!BrushLib::Host().pluginBrushIsLoaded(plugin)) return false;
        }
        Brush::ChosenBrush::get().bind_methods();
        if (b.dab_type < kFirstMediaDabType && b.stroke_type != 3 && BrushLib::build_brush_with_picture(false) != 0)
            return false;
        if (b.dab_type >= kFirstMediaDabType) Brush::ChosenBrush::get().set_up_first_media_brush();
        return true;
    }

private:
    // Dab types from here on are the media tools' own; below it the dab is built.
    static constexpr int32_t kFirstMediaDabType = 8;
};

} // namespace

bool decode_variant_preview(const unsigned char* bytes, std::size_t size, Platform::ImageBuffer& image,
                            std::string* why) {
    image.releaseMemory();
    auto refuse = [&](const std::string& reason) {
        image.releaseMemory();
        if (why) *why = reason;
        return false;
    };
    if (bytes == nullptr || size == 0) return refuse("the preview is empty");
    if (size > kMostPreviewFileBytes) return refuse("the preview is larger than a preview file can be");
    unsigned long width = 0, height = 0;
    if (!jpegFrameSize(bytes, size, width, height)) return refuse("the preview is no JPEG picture");
    if (width == 0 || height == 0 || width > kMostPreviewSide || height > kMostPreviewSide)
        return refuse("the preview is " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels; a preview has at most " + std::to_string(kMostPreviewSide) + " on a side");
    image.fromJpegEncodedBuffer(bytes, (unsigned long)size);
    if (image.pixels == nullptr || image.width != width || image.height != height)
        return refuse("the preview picture cannot be decoded");
    return true;
}

bool read_variant_preview(const std::wstring& path, Platform::ImageBuffer& image, std::string* why) {
    std::string bytes;
    if (!BrushLib::ReadBrushFile(path, bytes, kMostPreviewFileBytes)) {
        image.releaseMemory();
        if (why) *why = "the preview file cannot be read";
        return false;
    }
    return decode_variant_preview(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image, why);
}

void SetupPreviewDefinition(BrushDef::BrushDefinition& d, float (*adjustFeature)(float before, float after)) {
    const float before = d.radius;
    const long dab = d.dab_type;
    const float most = oneOf(dab, {11, 13, 14, 15, 16, 23, 24, 29, 30}) ? 8.0f : 15.0f;
    if (d.radius > most) d.radius = most;
    d.clone_flags = uint8_t(d.clone_flags & ~1u);
    if (dab >= 8 && adjustFeature != nullptr) d.feature_size = adjustFeature(before, d.radius);
    int8_t* const expressions[] = {
        &d.radius_animator, &d.feature_size_animator, &d.flow_animator, &d.jitter_animator, &d.opacity_animator,
        &d.grain_animator, &d.graduation_animator, &d.bleed_animator, &d.resat_animator, &d.depth_animator,
        &d.rank1_animator, &d.rank2_animator, &d.rank3_animator, &d.volume_animator,
        &d.particle_wind_strength_animator, &d.particle_wind_direction_animator,
        &d.particle_global_noise_animator, &d.particle_local_noise_animator,
        &d.particle_spring_stiffness_animator, &d.particle_orbit_gravity_animator,
        &d.particle_emission_jitter_animator, &d.dynamic_stamp_speckle_thickness_animator};
    // None, clone and random stay; anything that follows the hand follows pressure.
    for (int8_t* expression : expressions)
        if (*expression != 1 && *expression != 9 && *expression != 10) *expression = 4;
    const bool methodDab = (dab >= 0 && dab <= 5) || oneOf(dab, {48, 49, 50, 52});
    if (methodDab || (dab >= 26 && dab <= 29) || (dab >= 44 && dab <= 46)) {
        if (oneOf(d.pen_type, {25, 26, 27})) d.pen_type = 22;
        else if (oneOf(d.pen_type, {28, 29})) d.pen_type = 5;
        else if (d.pen_type == 30 && methodDab) d.pen_type = 22;
    }
    if ((methodDab || dab == 6) && (d.pen_type == 23 || d.pen_type == 42)) {
        d.dab_type = 6;
        d.pen_type = 2;
    }
}

BrushVariantPreview::BrushVariantPreview()
    : mSource("current-variant-stroke-preview", nullptr, false),
      mLastPreviewed(Brush::ChosenBrush::get().definition()),
      mHoverNib("hover-variant-nib-preview-image", nullptr, false),
      mHoverStroke("hover-variant-stroke-preview-image", nullptr, false) {
    mSource.getValueDirect() = &mImage;
    // A panel that starts showing the picture gets the current brush's.
    mSource.onShown = [this] {
        if (BrushLib::variant_installed()) updateCurrentPreview(false);
    };
    mHoverNib.getValueDirect() = &mHoverNibImage;
    mHoverStroke.getValueDirect() = &mHoverStrokeImage;
}

BrushVariantPreview::~BrushVariantPreview() = default;

bool BrushVariantPreview::paintSampleStroke(bool lookInCache, bool store) {
    if (mDoing) return false;
    mDoing = true;
    const SampleColours colours = CurrentSampleColours();
    mPaintedColours = colours;
    if (Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer()) {
        if (auto* water = dynamic_cast<water_color_layer*>(document->selected_cruiser))
            (void)water->CheckForWetMediaSwitch(Brush::ChosenBrush::get().definition(), false);
    }
    bool painted = false;
    {
        BorrowedBrush borrowed;
        // The brush is given back as the user's after the preview may paint
        // again, whichever way the stroke ends.
        borrowed.atEnd([this] { mDoing = false; });
        change_definition([](BrushDef::BrushDefinition& b) { SetupPreviewDefinition(b, &AdjustedFeature); });
        if (lookInCache && StrokePreview::output_cached_preview(Brush::ChosenBrush::get().definition(),
                                                                colours, mImage)) {
            painted = true;
        } else if (BorrowedBrush::buildPreviewDab() && Brush::ChosenBrush::get().allocate_buffers()) {
            // Without its buffers the sample stroke is not painted: the
            // preview stays as it was and is painted again next time.
            Brush::ChosenBrush::get().change(
                [&colours](Brush::ActiveBrush& b) {
                    b.BSR.cur_color = colours.foreground;
                    b.BSR.bkg_color = colours.background;
                },
                false);
            Color::CurrentColor::instance().setForeRGBNoUIUpdate(colours.foreground);
            Color::CurrentColor::instance().setBackRGBNoUIUpdate(colours.background);
            Brush::ChosenBrush::get().colour_changed();
            StrokePreview preview(0xFFFFFF, 0xCCCCCC, 8, kStrokePreviewWidth, kStrokePreviewHeight, 72.0f,
                                  0xFFFFFFFFu);
            {
                // The chosen brush's strokes paint the preview until the scope ends.
                Brush::IChosenBrush& hand = Brush::ChosenBrush::get();
                hand.set_previewing(true);
                BrushLib::BrushChangeScope previewing;
                previewing.atEnd([&hand] { hand.set_previewing(false); });
                preview.playback_stroke(true, kStrokePreviewWidth, kStrokePreviewHeight);
            }
            preview.output_preview(mImage);
            ++mStrokesPainted;
            painted = true;
            if (store)
                StrokePreview::cache_preview(Brush::ChosenBrush::get().definition(), colours, mImage);
        }
        // The brush is given back as the user's: its colour change empties
        // the wells the sample stroke loaded.
    }
    return painted;
}

bool BrushVariantPreview::saveDabPreview(const std::wstring& library, const std::wstring& category,
                                         const std::wstring& variant) {
    std::wstring path;
    const std::wstring& name = library.empty() ? BrushLib::GetCurrentBrushLibraryName() : library;
    if (!BrushLib::compute_library_variant_nib_path(name, category, variant, path, BrushLib::kUserDomain))
        return false;
    std::vector<unsigned int> pixels(std::size_t(kNibPreviewSide) * kNibPreviewSide);
    const Rect r{0, 0, int16_t(kNibPreviewSide), int16_t(kNibPreviewSide)};
    DabPreview().RenderBrushPreview(&r, pixels.data(), kPreviewDab, BrushDabPreview::BackgroundColor,
                                    float(kNibPreviewSide) / 3.0f, true);
    if (BrushLib::save_JPEG_icon_from_memory(int16_t(kNibPreviewSide), int16_t(kNibPreviewSide), pixels.data(),
                                                 path) != 0)
        return tellUnwritten(path);
    return true;
}

bool BrushVariantPreview::saveStrokePreview(const std::wstring& category, const std::wstring& variant) {
    std::wstring path;
    if (!BrushLib::compute_library_variant_stroke_path(BrushLib::GetCurrentBrushLibraryName(), category,
                                                           variant, path, BrushLib::kUserDomain) ||
        path.empty())
        return false;
    // A dab that cannot be built paints nothing and writes nothing.
    if (!paintSampleStroke(false, false) || mImage.pixels == nullptr) return false;
    const std::vector<uint32_t> words = RgbWords(mImage);
    if (BrushLib::save_JPEG_icon_from_memory(int16_t(mImage.height), int16_t(mImage.width), words.data(), path) !=
        0)
        return tellUnwritten(path);
    return true;
}

bool BrushVariantPreview::writeStrokePreview(const std::wstring& path) {
    if (path.empty()) return false;
    if (!paintSampleStroke(false, false) || mImage.pixels == nullptr) return false;
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    if (!mImage.saveToJPG(&bytes, &length) || bytes == nullptr) return tellUnwritten(path);
    const std::unique_ptr<unsigned char[]> owned(bytes);
    const std::string jpeg(reinterpret_cast<const char*>(bytes), length);
    if (Platform::Linux::ReplaceFileContents(w_to_utf8(path), jpeg) != 0) return tellUnwritten(path);
    return true;
}

std::unique_ptr<Platform::ImageBuffer> BrushVariantPreview::create_variant_stroke(const std::wstring& category,
                                                                                 const std::wstring& variant) {
    if (mDoing) return std::unique_ptr<Platform::ImageBuffer>(mImage.clone());
    if (!BrushLib::goto_brush_by_key(category, variant)) return nullptr;
    (void)paintSampleStroke(false, false);
    return std::unique_ptr<Platform::ImageBuffer>(mImage.clone());
}

void BrushVariantPreview::updateCurrentPreview(bool force) {
    if (!mSource.shown() || StrokePreview::Suppressed() || Tools::brush_tracking || mDoing) return;
    // The picture follows the current colours from its first painting on.
    const SampleColours colours = CurrentSampleColours();
    bindColours();
    if (!force && mPreviewedOnce && !(Brush::ChosenBrush::get().definition() != mLastPreviewed) &&
        colours == mLastColours)
        return;
    // A dab that cannot be built, or a stroke without its buffers, leaves the
    // picture and the brush's mark as they were and tells nobody: the brush
    // is painted again next time.
    if (!paintSampleStroke(!force, true)) return;
    mLastPreviewed = Brush::ChosenBrush::get().definition();
    mLastColours = mPaintedColours;
    mPreviewedOnce = true;
    announce();
}

void BrushVariantPreview::onColourChanged(const DataBinding::IDataSource*) {
    if (BrushLib::variant_installed()) updateCurrentPreview(false);
}

void BrushVariantPreview::bindColours() {
    // The colour sources come with the current colours, which the colour
    // panel makes; until then there is nothing to follow.
    bindOnce(mMainColour, "primary-color-rgb", &BrushVariantPreview::onColourChanged);
    bindOnce(mBackgroundColour, "secondary-color-rgb", &BrushVariantPreview::onColourChanged);
}

void BrushVariantPreview::bindOnce(DataBinding::ReflectBinding<BrushVariantPreview>& binding, const char* source,
                                   void (BrushVariantPreview::*proc)(const DataBinding::IDataSource*)) {
    if (binding.owner() != nullptr) return;
    if (DataBinding::IDataSource* found = DataBinding::DataSourceRegistry::instance()->find(std::string(source), false))
        binding.bind(found, this, proc, false);
}

void BrushVariantPreview::announce() {
    ++mAnnouncements;
    mSource.notify(nullptr);
}

void BrushVariantPreview::bindHoverPaths() {
    // The selector's sources are made with the brush libraries' state.
    (void)BrushLib::State();
    bindOnce(mHoverNibPath, "hover-variant-nib-preview", &BrushVariantPreview::onHoverNib);
    bindOnce(mHoverStrokePath, "hover-variant-stroke-preview", &BrushVariantPreview::onHoverStroke);
}

namespace {
// The picture the path source names, read with every check; an unreadable
// or refused file shows nothing rather than an older variant's picture.
void ShowPreviewFile(const DataBinding::IDataSource* source, Platform::ImageBuffer& image,
                     DataBinding::DataSource<Platform::ImageBuffer*>& shown) {
    const auto* path = dynamic_cast<const DataBinding::DataSource<std::wstring>*>(source);
    if (path == nullptr) return;
    std::string why;
    if (!read_variant_preview(path->getValue(), image, &why)) image.makeSolidPicture(1, 1, 0xFFFFFFFFu);
    shown.notify(nullptr);
}
} // namespace

void BrushVariantPreview::onHoverNib(const DataBinding::IDataSource* source) {
    ShowPreviewFile(source, mHoverNibImage, mHoverNib);
}
void BrushVariantPreview::onHoverStroke(const DataBinding::IDataSource* source) {
    ShowPreviewFile(source, mHoverStrokeImage, mHoverStroke);
}

BrushVariantPreview& VariantPreview() { return BrushPanelsOfProgram().variantPreview.get(); }

void attach_variant_preview() {
    BrushVariantPreview& preview = VariantPreview();
    // One lent before the start (a test's) stays.
    if (!Registered<BrushLib::IVariantPreviewWriter>::isRegistered())
        Registered<BrushLib::IVariantPreviewWriter>::set(&preview);
    if (!Brush::EngineVariantHost::isRegistered()) Brush::EngineVariantHost::set(&preview);
    preview.bindHoverPaths();
    preview.bindColours();
}

void detach_variant_preview() {
    BrushVariantPreview& preview = VariantPreview();
    if (&BrushLib::PreviewWriter() == &preview) Registered<BrushLib::IVariantPreviewWriter>::set(nullptr);
    if (&Brush::EngineVariantHost::get() == &preview) Brush::EngineVariantHost::set(nullptr);
}

} // namespace Zantiq::Orvella::BrushPanels
