// The recorders with which image effects write their script tokens: each
// takes the effect's arguments and writes one token into every running
// recording (nothing while none runs). The argument records are plain data
// the effects fill in.
#pragma once

#include <cstdint>
#include <string>

struct session_channel;

namespace Zantiq::Orvella::Script {
template <class Record> struct TokenDescriptor;
} // namespace Zantiq::Orvella::Script

namespace Zantiq::Orvella::CanvasEdit {

// Token numbers of the effect recorders.
inline constexpr short kBlobsToken = 60;
inline constexpr short kPopArtToken = 275;
inline constexpr short kWoodcutToken = 303;

// The most colours of each woodcut table.
inline constexpr int kWoodcutTableSize = 256;

struct BlobsArguments {
    float numberOfBlobs = 0.0f;
    float minSize = 0.0f;
    float maxSize = 0.0f;
    float subsample = 0.0f;
    int16_t usingCurrent = 0;
    // As the user typed it; its leading decimal number is recorded.
    std::wstring blobSeed;
    uint8_t randSeed = 0;
};

struct PopArtArguments {
    int16_t using_ = 0;
    float scale = 0.0f;
    uint32_t first_colour = 0;  // 0x00RRGGBB
    uint32_t second_colour = 0; // 0x00RRGGBB
    int16_t inverted = 0;       // any value but 0: inverted
    float contrast = 0.0f;
};

// The values of a "blobs" token as it holds them: 16-bit switches, the
// seed as its number.
struct BlobsLine {
    float numberOfBlobs = 0.0f;
    float minSize = 0.0f;
    float maxSize = 0.0f;
    float subsample = 0.0f;
    int16_t usingCurrent = 0;
    int32_t blobSeed = 0;
    int16_t randSeed = 0;
};

// The woodcut's values before its colours, as its token holds them.
struct WoodcutHead {
    float black_edge = 0.0f;
    float erosion_edge = 0.0f;
    float heaviness = 0.0f;
    float color_edge = 0.0f;
    int16_t erosion_time = 0;
    int16_t n_colors = 0;
    // Where the colours come from (0 to 2; 2 the tables as they stand).
    int16_t color_source = 2;
    int16_t output_black = 0; // any value but 0: on
    int16_t output_color = 0;
};

// A whole woodcut: its head, then the first n_colors colours of each table.
struct WoodcutArguments : WoodcutHead {
    uint32_t match_colors[kWoodcutTableSize] = {};
    uint32_t fill_colors[kWoodcutTableSize] = {};
};

// The line "pop_art", made over its recorder's argument record.
const Script::TokenDescriptor<PopArtArguments>& pop_art_line();
// The three forms of a "blobs" token: 32 bytes with the seed, 28 with the
// current-image switch only, 26 with neither. The text of a nonzero seed
// names it (the long form), else it is left out (the middle form).
const Script::TokenDescriptor<BlobsLine>& blobs_line(uint32_t tokenLength);
// The line a "blobs" line's text is read with: its switch, seed and
// random-seed keywords may each be left out.
const Script::TokenDescriptor<BlobsLine>& blobs_text_line();
// The head of a "woodcut" token in its stream order, and the head's text in
// the line's order (the same fields); the colours follow on lines of their own.
const Script::TokenDescriptor<WoodcutHead>& woodcut_head();
const Script::TokenDescriptor<WoodcutHead>& woodcut_text_head();

// Writes a woodcut token of the head and its n_colors match and fill
// colours into `channel`, or into every running recording when it is null.
void put_woodcut_token(session_channel* channel, const WoodcutHead& head, const uint32_t* match,
                       const uint32_t* fill);

BlobsLine blobs_values(const BlobsArguments& a);

void rec_blobs(const BlobsArguments& a);
void rec_pop_art(const PopArtArguments& a);
void rec_woodcut(const WoodcutArguments& a);

// The number the seed text begins with (0 when it does not begin with a
// digit; held to the 32-bit range).
int32_t blob_seed_number(const std::wstring& seed);

} // namespace Zantiq::Orvella::CanvasEdit
