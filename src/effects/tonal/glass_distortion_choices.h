// The choices of the Glass Distortion dialogs: what drives the distortion,
// how its map displaces and the quality, each held in one byte with its key
// text as preference value and list key, and the names of the four lists
// that offer them.
#pragma once

#include <string>

#include "platform/prefvalues/qzv_pref_policy.h"

namespace Zantiq::Orvella::Effects {

// 0 stands for no key (nothing selected).
enum class GlassDistortionUsing : signed char {
    kPaper = 1,             // "u_paper"
    kBrushStrokes = 2,      // "u_3d_brush_strokes"
    kImageLuminance = 3,    // "u_image_luminance"
    kOriginalLuminance = 4, // "u_original_luminance"
    kCurrentSelection = 5,  // "u_current_selection"
};
enum class GlassDistortionMap : signed char {
    kRefraction = 1,         // "u_refraction"
    kVectorDisplacement = 2, // "u_vector_displacement"
    kAngleDisplacement = 3,  // "u_angle_displacement"
};
enum class GlassDistortionQuality : signed char {
    kFast = 1, // "u_fast"
    kGood = 2, // "u_good"
};

// The lists' data-source names; each list file is the name and ".xml" in the
// "data-sources" folder. None of them is persistent.
inline constexpr const char* kGlassUsingList = "glass-distortion-using";
inline constexpr const char* kGlassMapList = "glass-distortion-map";
inline constexpr const char* kGlassQualityList = "glass-distortion-quality";
inline constexpr const char* kGlassOptionsUsingList = "glass-distortion-options-using";

// A value's key text; a value without one of its own gives value 1's.
std::wstring glass_using_text(GlassDistortionUsing value);
std::wstring glass_map_text(GlassDistortionMap value);
std::wstring glass_quality_text(GlassDistortionQuality value);
// The value an exact, case-sensitive key text names; 0 for any other text.
GlassDistortionUsing glass_using_of(const std::wstring& text);
GlassDistortionMap glass_map_of(const std::wstring& text);
GlassDistortionQuality glass_quality_of(const std::wstring& text);

} // namespace Zantiq::Orvella::Effects

namespace QzvPref::Detail {

// The key texts above; a text naming no value reads as 0, never refused.
template <>
class ConversionPolicy<Zantiq::Orvella::Effects::GlassDistortionUsing> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

template <>
class ConversionPolicy<Zantiq::Orvella::Effects::GlassDistortionMap> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

template <>
class ConversionPolicy<Zantiq::Orvella::Effects::GlassDistortionQuality>
    : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

} // namespace QzvPref::Detail
