// The bevel dialog's two 140 x 140 previews: the light, drawn by an impasto
// lighting that follows the working record's light values (a click or drag
// in it places the light, and the direction and height controls follow),
// and the bevel's cross-section, drawn by the plug-in from the working
// record. In simple-direction mode the light snaps to eight places round the
// preview and the two angle controls are disabled.
#pragma once

#include <cstdint>
#include <vector>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "platform/binding/data_binding_events.h"
#include "platform/image/image_buffer.h"
#include "platform/ui/ui_geometry.h"
#include "plugins/host/orvella_plugin.h"
#include "wet/impasto_lighting.h"

namespace Zantiq::Orvella::App {

class EdgeOptionsDialog;
struct EdgeControl;

// A light direction (degrees anticlockwise from the right) and height
// (degrees above the picture) as a unit vector, x right, y up, z toward the
// viewer; and back, each to the nearest whole degree (direction in -179 to
// 180, height in -90 to 90).
void bevel_light_vector(int direction, int height, float* vector);
int16_t bevel_light_direction(float x, float y);
int16_t bevel_light_height(float x, float y, float z);

class BevelPreviews final : private emap_impasto::IPreviewDelegate {
public:
    static constexpr int kSide = 140;
    static constexpr const char* kLightImage = "dovud-ivode-light-preview";
    static constexpr const char* kProfileImage = "dovud-ivode-profile-preview";
    static constexpr const char* kRect = "dovud-ivode-preview-rect";
    static constexpr const char* kSimpleDirection = "dovud-ivode-simple-direction-control";
    static constexpr const char* kSimpleDirectionForPresets = "dovud-ivode-simple-direction-control-for-presets";
    static constexpr const char* kDirectionEnabled = "dovud-ivode-light-direction-enabled";
    static constexpr const char* kHeightEnabled = "dovud-ivode-light-height-enabled";
    static constexpr const char* kMouseDown = "dovud-ivode-light-preview-onMouseDown";
    static constexpr const char* kDrag = "dovud-ivode-light-preview-onDrag";

    // Both previews drawn from the packed record; `calls` draws the profile.
    BevelPreviews(EdgeOptionsDialog& dialog, const XqzEdgeDialogCalls* calls, const std::vector<uint8_t>& record);
    ~BevelPreviews() override;
    BevelPreviews(const BevelPreviews&) = delete;
    BevelPreviews& operator=(const BevelPreviews&) = delete;

    // A control's field changed in the packed record: its preview is drawn again.
    void fieldChanged(const EdgeControl& control, const uint8_t* record);
    // The lighting takes the record's light values and the light preview is
    // drawn again.
    void lightFrom(const uint8_t* record);
    // The profile of the record; the last one stays when it cannot be drawn.
    void profileFrom(const uint8_t* record);

    const Platform::ImageBuffer& lightImage() const { return mLightImage; }
    const Platform::ImageBuffer& profileImage() const { return mProfileImage; }
    const emap_impasto& lighting() const { return mLighting; }

    void onPreviewMouseAction(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onSimpleDirectionChanged(const DataBinding::IDataSource* source);
    void onSimpleDirectionForPresetsChanged(const DataBinding::IDataSource* source);

private:
    Platform::ImageBuffer& getPreviewImageBufer() override { return mLightImage; }
    Rect getPreviewRect() const override;
    void notifyPreviewDraw(emap_impasto&) override;
    void notifyCurrentIlluminantChanged(emap_impasto& lighting) override;
    void notifyNumIlluminantsChanged(emap_impasto&) override {}

    // The direction and height controls follow a light vector (below the
    // horizon or past the zenith: height 0 in its direction), one render.
    void setLighting(const float* vector);
    Picture::illuminant& currentLight();

    EdgeOptionsDialog& mDialog;
    const XqzEdgeDialogCalls* mCalls;
    Platform::ImageBuffer mLightImage, mProfileImage;
    DataBinding::DataSource<Platform::ImageBuffer*> mLightSource, mProfileSource;
    DataBinding::DataSource<Platform::Rect> mRect;
    DataBinding::ResettableDataSource<bool> mSimple, mSimpleForPresets;
    DataBinding::DataSource<bool> mDirectionEnabled, mHeightEnabled;
    DataBinding::ReflectBinding<BevelPreviews> mSimpleBinding, mSimpleForPresetsBinding;
    DataBinding::EventHandler<BevelPreviews> mMouseDown, mDrag;
    emap_impasto mLighting;
    // How many times the lighting took the record's values.
    long mLightDrawn = 0;
};

} // namespace Zantiq::Orvella::App
