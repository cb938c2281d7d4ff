// Video Legal Colours as an effect of the framework, under the name
// "VideoLegalColors" (token and undo code 66): the target's colours brought
// within the legal levels of NTSC or PAL. Its declaration
// (video_legal_colors_declaration.cpp) makes its script line
// "enforce_video_legal" and its recorder.
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"
#include "imaging/video_legal_colors.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kVideoLegalColorsName = "VideoLegalColors";
inline constexpr short kVideoLegalColorsToken = 66;

struct VideoLegalColorsArguments : TypedEffectArguments<VideoLegalColorsArguments> {
    int16_t system = Imaging::kVideoSystemNTSC; // 1 NTSC, 2 PAL; others read as 1
};

// The tables belong to the run: built for the arguments' system when the run
// begins and again whenever a pass is asked for another system.
// Takes and records any system.
class VideoLegalColorsEffect : public DeclaredEffectKind<VideoLegalColorsArguments> {
public:
    bool create(IEffectArguments* args) override;
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;

private:
    Imaging::VideoLegalTables tables;
    int16_t builtFor = 0;
};

template <> const EffectDeclaration<VideoLegalColorsArguments>& declaration<VideoLegalColorsArguments>();
extern template class EffectDeclaration<VideoLegalColorsArguments>;

inline void rec_video_legal(const VideoLegalColorsArguments& args) {
    declaration<VideoLegalColorsArguments>().record(args);
}

} // namespace Zantiq::Orvella::Effects
