// The bevel dialog's light and profile previews.
#include "app/bevel_dialog_previews.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "app/edge_options_dialog.h"
#include "app/lens_settings_bytes.h"
#include "effects/surface/apply_lighting_dialog.h"
#include "effects/surface/light_sphere.h"

namespace Zantiq::Orvella::App {
namespace {

namespace DB = DataBinding;
using LensBytes::get16;
using LensBytes::get32;

constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr const char* kDirection = "dovud-ivode-light-direction";
constexpr const char* kHeight = "dovud-ivode-light-height";
constexpr const char* kLightColour = "dovud-ivode-light-color";
// Byte offsets into the packed settings record. The colour takes six bytes from 96, three 16-bit
// channels of two bytes each; the other fields are read as 32-bit values.
constexpr int kDirectionAt = 60, kBrightnessAt = 56, kLightColourAt = 96, kHeightAt = 104, kScatterAt = 108,
              kShineAt = 112, kReflectionAt = 116;

float fixed_at(const uint8_t* record, int at) { return EdgeFields::fixed_to_float(int32_t(get32(record + at))); }
// Rounds a 16.16 fixed value to whole degrees by adding one half before the shift, so 45.5 gives
// 46 and -45.5 gives -45. The sum is made in 64 bits because a value near the 32-bit limit would
// overflow.
int degrees_at(const uint8_t* record, int at) { return int((int64_t(int32_t(get32(record + at))) + 0x8000) >> 16); }

} // namespace

// Height shortens the horizontal part by its cosine, which keeps the length at 1: direction 90
// with height 0 gives about (0, 1, 0), and height 90 gives about (0, 0, 1) whatever the direction.
void bevel_light_vector(int direction, int height, float* vector) {
    const double d = direction * kDegree, h = height * kDegree;
    vector[0] = float(std::cos(d) * std::cos(h));
    vector[1] = float(std::sin(d) * std::cos(h));
    vector[2] = float(std::sin(h));
}

int16_t bevel_light_direction(float x, float y) {
    // A vector with no horizontal part has no direction, and a value that is not finite cannot be
    // rounded to a degree; both give 0.
    if (!(std::isfinite(x) && std::isfinite(y)) || (x == 0 && y == 0)) return 0;
    long d = std::lround(std::atan2(double(y), double(x)) / kDegree);
    // Rounding can reach -180, for instance from -179.7, and that is the same direction as 180.
    // Folding it over leaves one number for each direction.
    if (d <= -180) d += 360;
    return int16_t(d);
}

int16_t bevel_light_height(float x, float y, float z) {
    if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) || (x == 0 && y == 0 && z == 0)) return 0;
    // Measured against the horizontal length, so the vector need not be a unit one: (0, 0, 5)
    // gives 90 and (3, 4, 5) gives 45.
    return int16_t(std::lround(std::atan2(double(z), std::hypot(double(x), double(y))) / kDegree));
}

BevelPreviews::BevelPreviews(EdgeOptionsDialog& dialog, const XqzEdgeDialogCalls* calls,
                             const std::vector<uint8_t>& record)
    : mDialog(dialog), mCalls(calls), mLightSource(kLightImage, &mLightImage, false),
      mProfileSource(kProfileImage, &mProfileImage, false), mRect(kRect, Platform::Rect{0, 0, kSide, kSide}, false),
      mSimple(kSimpleDirection, false, false), mSimpleForPresets(kSimpleDirectionForPresets, false, false),
      mDirectionEnabled(kDirectionEnabled, true, false), mHeightEnabled(kHeightEnabled, true, false),
      mMouseDown(kMouseDown, this, &BevelPreviews::onPreviewMouseAction),
      mDrag(kDrag, this, &BevelPreviews::onPreviewMouseAction) {
    // Both images get their pixels before the lighting can draw, since the delegate hands it
    // mLightImage as its target.
    mLightImage.makeBlankPicture(kSide, kSide);
    mProfileImage.makeBlankPicture(kSide, kSide);
    mLighting.init_lightvec();
    (void)mLighting.compute_map();
    mLighting.impasto_init();
    mLighting.set_preview_delegate(this);
    mSimpleBinding.bind(&mSimple, this, &BevelPreviews::onSimpleDirectionChanged, false);
    mSimpleForPresetsBinding.bind(&mSimpleForPresets, this, &BevelPreviews::onSimpleDirectionForPresetsChanged, false);
    // A record of any other size is not read, because the fixed offsets could run past its end;
    // the previews then keep their blank pictures.
    if (record.size() == kXqzEdgeSettingsSize) {
        lightFrom(record.data());
        profileFrom(record.data());
    }
}

BevelPreviews::~BevelPreviews() {
    // The delegate is this object, so the lighting lets go of it before the members are destroyed.
    // The two bindings are destroyed before the sources they listen to, hence they are
    // unregistered here too.
    mLighting.set_preview_delegate(nullptr);
    mSimple.unregisterForChangeNotifications(&mSimpleBinding);
    mSimpleForPresets.unregisterForChangeNotifications(&mSimpleForPresetsBinding);
}

Rect BevelPreviews::getPreviewRect() const {
    const Platform::Rect& r = mRect.getValue();
    // Turns position and size into top, left, bottom, right: x 10, y 20 with side 140 becomes {20,
    // 10, 160, 150}.
    return Rect{int16_t(r.y), int16_t(r.x), int16_t(r.y + r.height), int16_t(r.x + r.width)};
}

void BevelPreviews::notifyPreviewDraw(emap_impasto&) {
    Effects::publish_lit_preview(mLightImage);
    // The source holds a pointer to the image, and that pointer stays the same when the pixels
    // change, so each redraw has to be announced by hand.
    mLightSource.notify(nullptr);
}

void BevelPreviews::notifyCurrentIlluminantChanged(emap_impasto& lighting) {
    // A light the lighting placed anew (a mode change resets its lights)
    // brings its colour to the light colour control.
    DB::TypedDataSource<uint32_t>* colour = mDialog.colour(kLightColour);
    const uint32_t now = lighting.get_curr_illuminant_color();
    // Equal colours end the exchange here; otherwise a colour set from the record and one set from
    // the light could keep answering each other.
    if (colour == nullptr || colour->getValue() == now) return;
    // The colour's way into the record redraws the light from the record:
    // the light keeps the place the lighting gave it, for the angle controls
    // to follow.
    float placed[3];
    std::copy(std::begin(currentLight().direction), std::end(currentLight().direction), placed);
    colour->setValue(now, nullptr);
    std::copy(placed, placed + 3, currentLight().direction);
}

Picture::illuminant& BevelPreviews::currentLight() {
    // The index is clamped so that a lighting without a valid current light still yields a slot
    // inside the array.
    return mLighting.illuminants[std::clamp<int>(mLighting.curr_illuminant, 0, Picture::kEmapSlots - 1)];
}

void BevelPreviews::fieldChanged(const EdgeControl& control, const uint8_t* record) {
    if (control.preview == EdgePreview::Light) lightFrom(record);
    if (control.preview == EdgePreview::Profile) profileFrom(record);
}

void BevelPreviews::lightFrom(const uint8_t* record) {
    // setLighting compares this count before and after it sets the controls, to learn whether the
    // record reached the light.
    ++mLightDrawn;
    Picture::illuminant& light = currentLight();
    bevel_light_vector(degrees_at(record, kDirectionAt), degrees_at(record, kHeightAt), light.direction);
    light.brightness = fixed_at(record, kBrightnessAt);
    // Scatter widens the highlight: none is the tightest concentration, 7.
    light.concentration = int16_t(std::lround((1.0f - fixed_at(record, kScatterAt)) * 7.0f));
    // Dividing a 16-bit channel by 257 gives its 8-bit step, so 65535 becomes 255 and then 1.0,
    // while 32768 becomes 127 and then about 0.498.
    for (int k = 0; k < 3; ++k) light.color[k] = float(uint16_t(get16(record + kLightColourAt + 2 * k)) / 257) / 255.0f;
    // Shine and reflection are stored in units of 1/4096 and cut toward zero: 0.5 becomes 2048.
    mLighting.shine = int16_t(std::trunc(fixed_at(record, kShineAt) * 4096.0f));
    mLighting.reflection = int16_t(std::trunc(fixed_at(record, kReflectionAt) * 4096.0f));
    (void)mLighting.light_modified();
}

void BevelPreviews::profileFrom(const uint8_t* record) {
    if (mCalls == nullptr || mCalls->profile == nullptr || mProfileImage.pixels == nullptr) return;
    // The plug-in draws into a scratch buffer, so a call that fails halfway cannot damage the
    // picture on show.
    std::vector<uint32_t> drawn(size_t(kSide) * kSide);
    if (mCalls->profile(record, int16_t(kSide), int16_t(kSide), drawn.data()) != kXqzNoError) return;
    std::copy(drawn.begin(), drawn.end(), mProfileImage.pixels);
    Effects::publish_lit_preview(mProfileImage);
    mProfileSource.notify(nullptr);
}

// Rounds the light's vector to whole degrees and sends them through the two controls, whose
// changes bring the record back to the light by way of fieldChanged and lightFrom.
void BevelPreviews::setLighting(const float* vector) {
    const int16_t direction = bevel_light_direction(vector[0], vector[1]);
    int16_t height = bevel_light_height(vector[0], vector[1], vector[2]);
    // A light below the horizon is laid flat in the same direction: height -20 becomes 0, and the
    // vector is rebuilt to match.
    if (height < 0 || height > 90) {
        bevel_light_vector(direction, 0, currentLight().direction);
        (void)mLighting.light_modified();
        height = 0;
    }
    // One render for both angles, at the guard's end.
    Effects::FloaterBasedDialog::EffectExecuteGuard guard(mDialog);
    const long drawn = mLightDrawn;
    // Whole degrees go in as 16.16 fixed values, so 45 is passed as 2949120. A dialog without this
    // control is skipped.
    if (DB::TypedDataSource<float>* source = mDialog.number(kDirection))
        source->setValue(EdgeFields::degrees_to_radians(int32_t(direction) * 65536), nullptr);
    if (DB::TypedDataSource<float>* source = mDialog.number(kHeight))
        source->setValue(EdgeFields::degrees_to_radians(int32_t(height) * 65536), nullptr);
    // Angles that kept their stored degrees: the light goes back to them.
    if (drawn == mLightDrawn && mDialog.working.size() == kXqzEdgeSettingsSize) lightFrom(mDialog.working.data());
}

void BevelPreviews::onPreviewMouseAction(const DB::IEventSender*, const DB::IEventArguments* arguments) {
    Point point{0, 0};
    if (!Effects::LightSphere::pointOf(arguments, point)) return;
    // In simple mode the lighting picks the place from the click; otherwise the light goes to the
    // point itself. Either way the result is read back from the current light.
    if (mSimple.getValue())
        mLighting.preview_clicked(point);
    else
        mLighting.move_curr_illuminant_to(point);
    setLighting(currentLight().direction);
}

void BevelPreviews::onSimpleDirectionChanged(const DB::IDataSource* source) {
    const auto* typed = dynamic_cast<const DB::TypedDataSource<bool>*>(source);
    if (typed == nullptr) return;
    const bool on = typed->getValue();
    // Written through the reference, so no change is announced and the presets handler does not
    // run as well.
    mSimpleForPresets.getValueDirect() = on;
    (void)mLighting.set_simple_direction_mode(on, true);
    // The mode change may have moved the light, so its angles are sent to the controls and the
    // record.
    setLighting(currentLight().direction);
    mDirectionEnabled.setValue(!on, nullptr);
    mHeightEnabled.setValue(!on, nullptr);
}

// Unlike the check box handler, this one does not call setLighting, so it does not itself write
// the light's angles to the controls.
void BevelPreviews::onSimpleDirectionForPresetsChanged(const DB::IDataSource* source) {
    const auto* typed = dynamic_cast<const DB::TypedDataSource<bool>*>(source);
    if (typed == nullptr) return;
    const bool on = typed->getValue();
    (void)mLighting.set_simple_direction_mode(on, false);
    // Without this test the check box would be announced again even when it already agrees.
    if (mSimple.getValue() != on) {
        // The check box follows; its own handler does not run.
        mSimple.getValueDirect() = on;
        mSimple.notify(&mSimpleBinding);
    }
    mDirectionEnabled.setValue(!on, nullptr);
    mHeightEnabled.setValue(!on, nullptr);
}

} // namespace Zantiq::Orvella::App
