// Video Legal Colours through the effects framework: the row pass through the
// run's tables, the token and its script line.
#include "effects/tonal/video_legal_colors_effect.h"

#include "effects/tonal/transfer_correction.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The progress title of the pass, in string list 1.
constexpr short kVideoLegalProgressTitle = 192;
// The script list's label of the system, in its string list.
constexpr short kVideoLegalSystemLabel = 561;

// A line's system outside 1 to 2 is taken to the nearer end.
const Script::TokenDescriptor<VideoLegalColorsArguments> kVideoLegalLine{
    kVideoLegalColorsToken,
    "enforce_video_legal",
    {{"system", &VideoLegalColorsArguments::system, {1, 2}, Script::kAnyValue, "%d",
      Script::ShortValue(kVideoLegalSystemLabel, 1, 2)}},
    false,
    nullptr,
    Script::LengthCheck::kExact};

bool PlayVideoLegal(const VideoLegalColorsArguments& played) {
    VideoLegalColorsArguments args = played;
    // Without a document nothing changes and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kVideoLegalColorsName, &args, kVideoLegalColorsToken))
        rec_video_legal(args);
    return true;
}

} // namespace

bool VideoLegalColorsEffect::create(IEffectArguments* args) {
    const auto* a = VideoLegalColorsArguments::of(args);
    if (a == nullptr) return false;
    tables.build(a->system);
    builtFor = a->system;
    return true;
}

bool VideoLegalColorsEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = VideoLegalColorsArguments::of(args);
    if (a == nullptr || rect == nullptr) return false;
    // The dialog's choice of another system rebuilds the tables before the pass.
    if (!tables.built() || a->system != builtFor) {
        tables.build(a->system);
        builtFor = a->system;
    }
    return pass_tonal_rows(
        *a, *rect, maskBySelection, [this](uint32_t* row, int n) { tables.enforce(row, row, n); },
        TonalPassProgress{kVideoLegalProgressTitle, true});
}

bool VideoLegalColorsEffect::record(IEffectArguments* args) {
    const auto* a = VideoLegalColorsArguments::of(args);
    if (a == nullptr) return false;
    rec_video_legal(*a);
    return true;
}

void rec_video_legal(const VideoLegalColorsArguments& args) {
    Script::PutToken(kVideoLegalLine, nullptr, args);
}

bool proc_video_legal(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kVideoLegalLine, PlayVideoLegal, request, channel, header, text);
}

void attach_video_legal_colors() { attach_script_handler("proc_video_legal", proc_video_legal); }

} // namespace Zantiq::Orvella::Effects
