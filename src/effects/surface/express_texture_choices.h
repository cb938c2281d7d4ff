// What drives the Express Texture dialog's texture: the enumeration held in
// one byte with its key texts as preference value and list key, and the name
// of the persistent list that offers it.
#pragma once

#include <string>

#include "platform/prefvalues/qzv_pref_policy.h"

namespace Zantiq::Orvella::Effects {

// 0 stands for no key (nothing selected). The same key texts have other
// values in GlassDistortionUsing; the two are never converted into each other.
enum class ExpressTextureUsing : signed char {
    kPaper = 1,             // "u_paper"
    kImageLuminance = 2,    // "u_image_luminance"
    kOriginalLuminance = 3, // "u_original_luminance"
};

// The list's data-source name; its file is the name and ".xml" in the
// "data-sources" folder. The list is persistent, but every new one starts on
// the paper item.
inline constexpr const char* kExpressUsingList = "express-texture-using";

// A value's key text; a value without one of its own (0 included) gives
// "u_paper".
std::wstring express_using_text(ExpressTextureUsing value);
// The value an exact, case-sensitive key text names; 0 for any other text.
ExpressTextureUsing express_using_of(const std::wstring& text);

} // namespace Zantiq::Orvella::Effects

namespace QzvPref::Detail {

// The key texts above; a text naming no value reads as 0, never refused.
template <>
class ConversionPolicy<Zantiq::Orvella::Effects::ExpressTextureUsing> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

} // namespace QzvPref::Detail
