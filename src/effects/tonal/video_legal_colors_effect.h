// Video Legal Colours as an effect of the framework, under the name
// "VideoLegalColors" (token and undo code 66): the target's colours brought
// within the legal levels of NTSC or PAL; its script line
// "enforce_video_legal".
#pragma once

#include <cstdint>

#include "effects/effects_manager.h"
#include "imaging/video_legal_colors.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kVideoLegalColorsName = "VideoLegalColors";
inline constexpr short kVideoLegalColorsToken = 66;

struct VideoLegalColorsArguments : TypedEffectArguments<VideoLegalColorsArguments> {
    int16_t system = Imaging::kVideoSystemNTSC; // 1 NTSC, 2 PAL; others read as 1
};

// The tables belong to the run: built for the arguments' system when the run
// begins and again whenever a pass is asked for another system.
class VideoLegalColorsEffect : public Effect {
public:
    bool create(IEffectArguments* args) override;
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Records "enforce_video_legal system N".
    bool record(IEffectArguments* args) override;
    bool acceptsArguments(const IEffectArguments* args) override {
        return VideoLegalColorsArguments::of(args) != nullptr;
    }

private:
    Imaging::VideoLegalTables tables;
    int16_t builtFor = 0;
};

void rec_video_legal(const VideoLegalColorsArguments& args);
bool proc_video_legal(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// The script command attached.
void attach_video_legal_colors();

} // namespace Zantiq::Orvella::Effects
