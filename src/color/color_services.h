// The colour services the user-experience framework asks of the program:
// conversions between colour words, grey forms, the system colour picker,
// colour variability applied to a run of colours and the slider mode. The
// application-services object answers them through these.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Color {

class ColorServices {
public:
    static uint32_t hsv2rgb(uint32_t hsv);
    static uint32_t rgb2hsv(uint32_t rgb);
    // flag false: the luminance grey; true: the colour taken as already grey
    // (its blue byte in all three channels). Mask byte 0 either way.
    static uint32_t rgb2gray(uint32_t rgb, bool alreadyGrey);
    // The system picker from `colour`; on OK the chosen colour (mask byte
    // 0) and true, on cancel `colour` unchanged and false.
    static bool chooseColorDialog(uint32_t& colour);
    // Colour variability applied to each word, when it is on; words it does
    // not change keep their value, mask byte included.
    static void process_by_standard_modifying_proc(uint32_t* words, int count);
    static bool isHSVMode();
};

} // namespace Zantiq::Orvella::Color
