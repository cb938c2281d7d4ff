// The colour services the interface framework's colour controls ask of the
// program: conversions between colour words, grey forms, the system colour
// picker, colour variability over a run of colours and the colour sliders'
// mode. The program's services object answers them; ColorServicesOf finds
// them on a services object, or null when it has none.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Framework {

class ICombinedServices;

class IColorServices {
public:
    virtual ~IColorServices() = default;
    // Packed HSV word (hue, saturation, lightness, mask byte from the top)
    // to a colour word and back; the mask byte moves between the ends.
    virtual uint32_t hsv2rgb(uint32_t hsv) = 0;
    virtual uint32_t rgb2hsv(uint32_t rgb) = 0;
    // flag false: the luminance grey; true: the colour taken as already grey
    // (its blue byte in all three channels). Mask byte 0 either way.
    virtual uint32_t rgb2gray(uint32_t rgb, bool alreadyGrey) = 0;
    // The system picker from `colour`: true with the chosen colour (mask byte
    // 0) on OK, false with `colour` unchanged on cancel.
    virtual bool chooseColorDialog(uint32_t& colour) = 0;
    // Colour variability applied to each word when it is on.
    virtual void process_by_standard_modifying_proc(uint32_t* words, int count) = 0;
    // Whether the colour sliders edit hue, saturation and value.
    virtual bool isHSVMode() = 0;
    virtual void setMainWindowBackgroundColor(bool) = 0;
};

IColorServices* ColorServicesOf(ICombinedServices* services);

} // namespace Zantiq::Orvella::Framework
