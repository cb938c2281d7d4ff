// The line "express_texture" (token 149): read, written, listed and played
// through the Express Texture effect.
#include <cstdint>

#include "effects/express_texture_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;

// The values of an "express_texture" token in its order.
struct ExpressTextureLine {
    int16_t usingSource = kExpressFromPaper;
    double thresh1 = 0, thresh2 = 0, contrast = 0;
};

// A line holds its source to 1..7 and its amounts to 0..4; a stored token
// beyond those is refused.
const TokenDescriptor<ExpressTextureLine> kExpressTextureLine = [] {
    TokenDescriptor<ExpressTextureLine> d{
        kExpressTextureToken,
        "express_texture",
        {
            {"using", &ExpressTextureLine::usingSource, {1, 7}, {1, 7}, "%d",
             Script::ShortValue(550, 1, 3)},
            {"thresh1", &ExpressTextureLine::thresh1, {0, kMostExpressTexture},
             {0, kMostExpressTexture}, "%8.5f",
             Script::SliderDouble(180, 0, kMostExpressTexture, 1.0 / 256, 0)},
            {"thresh2", &ExpressTextureLine::thresh2, {0, kMostExpressTexture},
             {0, kMostExpressTexture}, "%8.5f",
             Script::SliderDouble(181, 0, kMostExpressTexture, 1.0 / 256, 0)},
            {"contrast", &ExpressTextureLine::contrast, {0, kMostExpressTexture},
             {0, kMostExpressTexture}, "%8.5f",
             Script::SliderDouble(182, 0, kMostExpressTexture, 1.0 / 256, 0)},
        }};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}();

bool PlayExpressTextureLine(const ExpressTextureLine& line) {
    ExpressTextureArguments args;
    args.usingSource = line.usingSource;
    args.thresh1 = line.thresh1;
    args.thresh2 = line.thresh2;
    args.contrast = line.contrast;
    // Without a document, or with a source the effect cannot read, nothing
    // changes and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kExpressTextureName, &args,
                                                    kExpressTextureToken))
        rec_express_texture(args);
    return true;
}

} // namespace

void rec_express_texture(const ExpressTextureArguments& a) {
    const ExpressTextureLine line{a.usingSource, a.thresh1, a.thresh2, a.contrast};
    Script::PutToken(kExpressTextureLine, nullptr, line);
}

bool proc_express_texture(short request, session_channel* channel, token_header* header,
                          char** text, bool alternate) {
    return Script::HandleToken(kExpressTextureLine, PlayExpressTextureLine, request, channel,
                               header, text, alternate);
}

} // namespace Zantiq::Orvella::Effects
