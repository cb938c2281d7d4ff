// The lighting sphere of the surface dialogs.
#include "effects/surface/light_sphere.h"

#include <algorithm>
#include <cstdint>

#include "effects/surface/apply_lighting_dialog.h"
#include "platform/ui/mouse_event_arguments.h"

namespace Zantiq::Orvella::Effects {

// Holds one square image and publishes it to a layout through data sources. The image source keeps
// a pointer to the member image, so the two must live together.
LightSphere::LightSphere(const std::string& imageName, const std::string& rectName)
    : mImageSource(imageName, &mImage, false), mRectSource(rectName, Platform::Rect{0, 0, kSide, kSide}, false) {
    mImage.makeBlankPicture(kSide, kSide);
}

Rect LightSphere::rect() const {
    const Platform::Rect& r = mRectSource.getValue();
    return Rect{int16_t(r.y), int16_t(r.x), int16_t(r.y + r.height), int16_t(r.x + r.width)};
}

void LightSphere::publish() {
    // The pixels are converted in place before the notice, so listeners find them ready to show.
    publish_lit_preview(mImage);
    mImageSource.notify(nullptr);
}

bool LightSphere::pointOf(const DataBinding::IEventArguments* arguments, Point& point) {
    const auto* mouse = dynamic_cast<const Framework::MouseEventArguments*>(arguments);
    if (mouse == nullptr) return false;
    // Holding the value before narrowing turns 40000 into 32767 and not into a wrapped -25536.
    const auto clamp16 = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); };
    point = Point{clamp16(mouse->point.y), clamp16(mouse->point.x)};
    return true;
}

} // namespace Zantiq::Orvella::Effects
