// The "image_processor" line, declared with the descriptors, and its replay
// through the Sharpen effect.
#include "effects/image_processor_script.h"

#include <cstdint>

#include "canvasedit/effect_recorders.h"
#include "effects/image_processing_effects.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr short kImageProcessorToken = 304;
constexpr int16_t kImageProcessorSharpen = 1;

struct ImageProcessorLine {
    int16_t operation = 0;
    int16_t aperture_type = 0; // 0 the processor's cascade, 1 the disc
    float amount = 0;
    float highlight = 0;
    float shadow = 0;
    int16_t sharpen_red = 0;
    int16_t sharpen_green = 0;
    int16_t sharpen_blue = 0;
};

using Line = ImageProcessorLine;

// Every value of a line is held to its range; a stored token's values are
// checked when it is played.
const Script::TokenDescriptor<Line> kImageProcessorLine{
    kImageProcessorToken,
    "image_processor",
    {{"operation", &Line::operation, {0, 2}, {0, 2}, "%d", Script::SliderShort(460, 0, 2, 0)},
     {"aperture_type", &Line::aperture_type, {0, 1}, {0, 1}, "%d", Script::SliderShort(472, 0, 1, 0)},
     {"amount", &Line::amount, {0, 100}, {0, 100}, "%8.5f", Script::SliderFloat(459, 0, 100, 0.1, 1)},
     {"highlight", &Line::highlight, {0, 1}, {0, 1}, "%8.5f", Script::SliderFloat(466, 0, 1, 0.01, 2)},
     {"shadow", &Line::shadow, {0, 1}, {0, 1}, "%8.5f", Script::SliderFloat(467, 0, 1, 0.01, 2)},
     {"sharpen_red", &Line::sharpen_red, {0, 1}, {0, 1}, "%d", Script::CheckBox(473)},
     {"sharpen_green", &Line::sharpen_green, {0, 1}, {0, 1}, "%d", Script::CheckBox(474)},
     {"sharpen_blue", &Line::sharpen_blue, {0, 1}, {0, 1}, "%d", Script::CheckBox(475)}}};

// Operations other than sharpen change nothing and the playback goes on.
bool PlayImageProcessor(const Line& line) {
    if (line.operation != kImageProcessorSharpen) return true;
    SharpenArguments args;
    Imaging::SharpenArguments& v = args.image;
    // The line's aperture 0 or 1 is the effect's cascade (1) or disc (2).
    v.aperture_type = line.aperture_type == 1 ? Imaging::kDiscAperture : Imaging::kGaussianAperture;
    v.amount = line.amount;
    v.highlight = line.highlight;
    v.shadow = line.shadow;
    v.red = line.sharpen_red;
    v.green = line.sharpen_green;
    v.blue = line.sharpen_blue;
    if (EffectsManager::getInstance()->scriptEffect(kSharpenName, &args, CanvasEdit::kSharpenToken))
        Script::PutToken(kImageProcessorLine, nullptr, line);
    return true;
}

} // namespace

bool proc_image_processor(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kImageProcessorLine, PlayImageProcessor, request, channel, header, text);
}

void attach_image_processor_script() { attach_script_handler("proc_image_processor", proc_image_processor); }

} // namespace Zantiq::Orvella::Effects
