// The 200 x 200 lighting sphere the surface dialogs show: the image the
// impasto lighting draws its sphere and light markers into, the two sources
// a layout binds it by (the image and its rectangle), its publishing in the
// window's byte order and the sphere point of a mouse event.
#pragma once

#include <string>

#include "databinding/data_source.h"
#include "platform/binding/data_binding_events.h"
#include "platform/classic/mac_types.h"
#include "platform/image/image_buffer.h"
#include "platform/ui/ui_geometry.h"

namespace Zantiq::Orvella::Effects {

class LightSphere {
public:
    static constexpr int kSide = 200;

    // A blank image of kSide x kSide under `imageName`, its rectangle (0, 0,
    // kSide, kSide) under `rectName`.
    LightSphere(const std::string& imageName, const std::string& rectName);
    LightSphere(const LightSphere&) = delete;
    LightSphere& operator=(const LightSphere&) = delete;

    Platform::ImageBuffer& image() { return mImage; }
    const Platform::ImageBuffer& image() const { return mImage; }
    // The rectangle source's value as the lighting reads it: top y, left x,
    // bottom y + height, right x + width.
    Rect rect() const;
    // Turns the drawn 0x00RRGGBB words into the window's red, green, blue,
    // 255 bytes and tells the image's listeners.
    void publish();
    // The sphere point (v = y, h = x) of a mouse event; false for arguments
    // that are not a mouse event's.
    static bool pointOf(const DataBinding::IEventArguments* arguments, Point& point);

private:
    Platform::ImageBuffer mImage;
    DataBinding::DataSource<Platform::ImageBuffer*> mImageSource;
    DataBinding::DataSource<Platform::Rect> mRectSource;
};

} // namespace Zantiq::Orvella::Effects
