// The script command "glass_distortion" (token 63): its line and token in
// their three lengths, and their playback through the Glass Distortion effect.
#pragma once

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

struct GlassDistortionArgs;
struct GlassPlayedSettings;

// The handler of the line and its tokens.
bool proc_glass_distortion(short request, session_channel* channel, token_header* header,
                           char** text, bool alternate);

// Writes the token of `args` and the played settings into every running recording.
void rec_glass_distortion(const GlassDistortionArgs& args, const GlassPlayedSettings& played);

} // namespace Zantiq::Orvella::Effects
