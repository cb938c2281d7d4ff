// The line "express_texture" (token 149): read, written, listed and played
// through the Express Texture effect.
#include <cstdint>

#include "effects/surface/express_texture_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;

// A line holds its source to 1..7 and its amounts to 0..4; a stored token
// beyond those is refused.
const TokenDescriptor<ExpressTextureArguments> kExpressTextureLine = [] {
    TokenDescriptor<ExpressTextureArguments> d{
        kExpressTextureToken,
        "express_texture",
        {
            {"using", &ExpressTextureArguments::usingSource, {1, 7}, {1, 7}, "%d",
             Script::ShortValue(550, 1, 3)},
            {"thresh1", &ExpressTextureArguments::thresh1, {0, kMostExpressTexture},
             {0, kMostExpressTexture}, "%8.5f",
             Script::SliderDouble(180, 0, kMostExpressTexture, 1.0 / 256, 0)},
            {"thresh2", &ExpressTextureArguments::thresh2, {0, kMostExpressTexture},
             {0, kMostExpressTexture}, "%8.5f",
             Script::SliderDouble(181, 0, kMostExpressTexture, 1.0 / 256, 0)},
            {"contrast", &ExpressTextureArguments::contrast, {0, kMostExpressTexture},
             {0, kMostExpressTexture}, "%8.5f",
             Script::SliderDouble(182, 0, kMostExpressTexture, 1.0 / 256, 0)},
        }};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}();

bool PlayExpressTextureLine(const ExpressTextureArguments& played) {
    ExpressTextureArguments args = played;
    // Without a document, or with a source the effect cannot read, nothing
    // changes and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kExpressTextureName, &args,
                                                    kExpressTextureToken))
        rec_express_texture(args);
    return true;
}

} // namespace

void rec_express_texture(const ExpressTextureArguments& a) {
    Script::PutToken(kExpressTextureLine, nullptr, a);
}

bool proc_express_texture(short request, session_channel* channel, token_header* header,
                          char** text, bool alternate) {
    return Script::HandleToken(kExpressTextureLine, PlayExpressTextureLine, request, channel,
                               header, text, alternate);
}

} // namespace Zantiq::Orvella::Effects
