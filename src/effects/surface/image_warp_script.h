// The script command "image_warp" (token 113): a line with the number of
// warps, one "vector_field" line a warp (its profile, centre, displacement
// and radius) and the closing "end_image_warp"; its values travel as 2.30
// fractions. Playback runs Image Warp through the effects manager.
#pragma once

#include <cstdint>

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

struct ImageWarpArguments;

// The fraction a value travels as: value x 2^30 to the nearest whole number,
// held to 32 bits; read back as fraction / 2^30, so a value read back is
// written again as the same fraction.
int32_t image_warp_fraction(double value);
double image_warp_value(int32_t fraction);
// A warp's value as its line carries it: held to -1..2 and taken to the
// nearest 2^-30, so that a list applied and the line recorded from it give
// the same pixels.
double image_warp_carried(double value);

// Writes the token of the record's warps into every running recording.
void recordImageWarp(const ImageWarpArguments& args);
// The same into `channel` (every running recording when null).
void put_image_warp_token(session_channel* channel, const ImageWarpArguments& args);

bool proc_image_warp(short request, session_channel* channel, token_header* header, char** text, bool alternate);

} // namespace Zantiq::Orvella::Effects
