// The services object's colour services.
#include "app/app_services_impl.h"
#include "app/current_colours.h"
#include "utility/pixel.h"

namespace Zantiq::Orvella::App {

// The Utility:: qualifier matters here: an unqualified call would find this member first and
// recurse without end.
uint32_t AppServicesImpl::hsv2rgb(uint32_t hsv) {
    return Utility::hsv2rgb(hsv);
}

uint32_t AppServicesImpl::rgb2hsv(uint32_t rgb) {
    return Utility::rgb2hsv(rgb);
}

uint32_t AppServicesImpl::rgb2gray(uint32_t rgb, bool alreadyGrey) {
    // Multiplying by 0x010101 copies the low byte into all three channels, so 0x80 gives 0x808080.
    // Both branches leave the top byte zero.
    return alreadyGrey ? (rgb & 0xFFu) * 0x010101u : Utility::rgb2gray(rgb) & 0xFFFFFFu;
}

bool AppServicesImpl::chooseColorDialog(uint32_t& colour) {
    // The chooser works on a copy, so a refusal leaves the caller's colour exactly as it was.
    uint32_t chosen = colour;
    if (!CurrentColours::get().chooseColor(chosen)) return false;
    colour = chosen & 0xFFFFFFu;
    return true;
}

void AppServicesImpl::process_by_standard_modifying_proc(uint32_t* words, int count) {
    if (words == nullptr || count <= 0) return;
    CurrentColours::get().applyVariability(words, count);
}

bool AppServicesImpl::isHSVMode() {
    return CurrentColours::get().isHSVMode();
}

} // namespace Zantiq::Orvella::App
