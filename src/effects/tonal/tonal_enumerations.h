// The enumerations the tonal effects' dialogs show as lists: the video
// systems of Video Legal Colours and the methods and presets of Correct
// Colours, each held in one byte, with their text form as preference values
// and list keys.
#pragma once

#include <cstdint>
#include <string>

#include "platform/prefvalues/qzv_pref_policy.h"

namespace Zantiq::Orvella::Effects {

enum ComponentSystems : uint8_t {
    cs_NTSC = 1,
    cs_PAL = 2,
};

// 1 to 3 name the editing methods, 8 to 11 the presets; 4 to 7 are unused.
enum ColorCorrectionMethod : uint8_t {
    cm_curve = 1,
    cm_freehand = 2,
    cm_advanced = 3,
    u_none = 8,
    u_autoset = 9,
    u_blackpoint = 10,
    u_whitepoint = 11,
};

// The lists' data-source names; each list file is the name and ".xml" in
// the "data-sources" folder.
inline constexpr const char* kVideoSystemList = "VideoLegalColors-Dialog-System";
inline constexpr const char* kCorrectionMethodList = "color-correction-method";
inline constexpr const char* kCorrectionPresetList = "color-correction-preset";

// A value's text; a value without a name of its own gives the first
// enumerator's ("cs_NTSC", "cm_curve").
std::wstring component_system_text(ComponentSystems value);
std::wstring correction_method_text(ColorCorrectionMethod value);
// The value an exact, case-sensitive text names; 0 for any other text.
ComponentSystems component_system_of(const std::wstring& text);
ColorCorrectionMethod correction_method_of(const std::wstring& text);

} // namespace Zantiq::Orvella::Effects

namespace QzvPref::Detail {

// The text form above; a text naming no enumerator reads as 0, never refused.
template <>
class ConversionPolicy<Zantiq::Orvella::Effects::ComponentSystems> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

template <>
class ConversionPolicy<Zantiq::Orvella::Effects::ColorCorrectionMethod> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

} // namespace QzvPref::Detail
