// The key texts of the Express Texture dialog's texture sources.
#include "effects/surface/express_texture_choices.h"

#include <utility>

#include "platform/prefvalues/qzv_pref_holder.h"

namespace Zantiq::Orvella::Effects {

namespace {

// In value order: the first is the text of every value without its own.
const std::pair<ExpressTextureUsing, const wchar_t*> kExpressUsingTexts[] = {
    {ExpressTextureUsing::kPaper, L"u_paper"},
    {ExpressTextureUsing::kImageLuminance, L"u_image_luminance"},
    {ExpressTextureUsing::kOriginalLuminance, L"u_original_luminance"}};

} // namespace

std::wstring express_using_text(ExpressTextureUsing value) {
    for (const auto& [v, text] : kExpressUsingTexts)
        if (v == value) return text;
    return kExpressUsingTexts[0].second;
}

ExpressTextureUsing express_using_of(const std::wstring& text) {
    for (const auto& [v, name] : kExpressUsingTexts)
        if (text == name) return v;
    return ExpressTextureUsing{};
}

} // namespace Zantiq::Orvella::Effects

namespace QzvPref::Detail {

namespace Fx = Zantiq::Orvella::Effects;

std::wstring ConversionPolicy<Fx::ExpressTextureUsing>::ToString(const ObjectHolder& holder) const {
    return Fx::express_using_text(holder.Get<Fx::ExpressTextureUsing>());
}
ObjectHolder ConversionPolicy<Fx::ExpressTextureUsing>::FromString(const std::wstring& text) const {
    return ObjectHolder(Fx::express_using_of(text));
}
IConversionPolicy* ConversionPolicy<Fx::ExpressTextureUsing>::Clone() const {
    return new ConversionPolicy<Fx::ExpressTextureUsing>();
}

} // namespace QzvPref::Detail
