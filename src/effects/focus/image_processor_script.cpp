// The "image_processor" line, declared with the descriptors, and its replay
// through the Sharpen effect.
#include "effects/focus/image_processor_script.h"

#include <cstdint>

#include "effects/effects.h"
#include "effects/focus/image_processing_effects.h"
#include "effects/line_fields.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr short kImageProcessorToken = 304;
constexpr int16_t kImageProcessorSharpen = 1;

// The sharpen record the effect runs with and the operation the line names.
struct ImageProcessorValues : Imaging::SharpenArguments {
    int16_t operation = 0;
};

// The line's aperture 0 or 1 is the effect's cascade (1) or disc (2).
int16_t LineAperture(int16_t aperture) { return aperture == Imaging::kDiscAperture ? 1 : 0; }
int16_t EffectAperture(int16_t line) { return line == 1 ? Imaging::kDiscAperture : Imaging::kGaussianAperture; }

// Every value of a line is held to its range; a stored token's values are
// checked when it is played.
const Script::TokenDescriptor<ImageProcessorValues> kImageProcessorLine = [] {
    using P = ImageProcessorValues;
    using F = LineField<P>;
    Script::TokenField<P> aperture = F("aperture_type", &P::aperture_type, {0, 1}, "%d")
                                         .listedAs(Script::SliderShort, 472, 0);
    aperture.held = Script::HeldAs<int16_t, int16_t, LineAperture, EffectAperture>();
    return Script::TokenDescriptor<P>{
        kImageProcessorToken,
        "image_processor",
        {F("operation", &P::operation, {0, 2}, "%d").listedAs(Script::SliderShort, 460, 0),
         aperture,
         F("amount", &P::amount, {0, 100}, "%8.5f").listedAs(Script::SliderFloat, 459, 0.1, 1),
         F("highlight", &P::highlight, {0, 1}, "%8.5f").listedAs(Script::SliderFloat, 466, 0.01, 2),
         F("shadow", &P::shadow, {0, 1}, "%8.5f").listedAs(Script::SliderFloat, 467, 0.01, 2),
         F("sharpen_red", &P::red, {0, 1}, "%d").listedAs(Script::CheckBox(473)),
         F("sharpen_green", &P::green, {0, 1}, "%d").listedAs(Script::CheckBox(474)),
         F("sharpen_blue", &P::blue, {0, 1}, "%d").listedAs(Script::CheckBox(475))}};
}();

// Operations other than sharpen change nothing and the playback goes on.
bool PlayImageProcessor(const ImageProcessorValues& played) {
    if (played.operation != kImageProcessorSharpen) return true;
    SharpenArguments args;
    args.image = played;
    if (EffectsManager::getInstance()->scriptEffect(kSharpenName, &args, kSharpenToken))
        Script::PutToken(kImageProcessorLine, nullptr, played);
    return true;
}

} // namespace

bool proc_image_processor(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kImageProcessorLine, PlayImageProcessor, request, channel, header, text);
}

void attach_image_processor_script() { attach_script_handler("proc_image_processor", proc_image_processor); }
// Its start-up.
extern const EffectStartUpRow kImageProcessorStartUp{
    "image-processor", {"declared-effects"}, &without_services<&attach_image_processor_script>};

} // namespace Zantiq::Orvella::Effects
