// Writing the effect tokens: a header, then each value with its kind, in the
// order the effect's replay reads them.
#include "canvasedit/effect_recorders.h"

#include "canvasedit/edit_shared.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/strings/string_conversions.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

using Script::SliderFloat;
using Script::SliderShort;
using Script::TokenDescriptor;
using Script::TokenField;

using Script::CheckBox;
using Script::FieldRange;
using Script::FloatValue;
using Script::kAnyValue;
using Script::LongValue;
using Script::Pixel;
using Script::RadioButtons;
using Script::ShortValue;

constexpr FieldRange kPopArtColourWord{0, 0xFFFFFF};

const TokenDescriptor<PopArtArguments> kPopArtLine{
    kPopArtToken,
    "pop_art",
    {{"using", &PopArtArguments::using_, {0, 3}, {0, 3}, "%d", ShortValue(519, 0, 3)},
     {"scale", &PopArtArguments::scale, {0.25, 2}, {0.25, 2}, "%4.1f", SliderFloat(231, 0.25, 2, double(0.01f), 0)},
     {"red1 green1 blue1", &PopArtArguments::first_colour, kAnyValue, kPopArtColourWord, "%d", Pixel(410)},
     {"red2 green2 blue2", &PopArtArguments::second_colour, kAnyValue, kPopArtColourWord, "%d", Pixel(178)},
     // Any value but 0 is inverted.
     {"inverted", &PopArtArguments::inverted, {0, 1}, kAnyValue, "%d", ShortValue(319, 0, 1)},
     {"contrast", &PopArtArguments::contrast, {0, 4}, {0, 4}, "%4.1f", SliderFloat(182, 0, 4, double(0.01f), 0)}},
    false,
    nullptr,
    Script::LengthCheck::kExact};

// The fields of a "blobs" line; `seed` and `current` say which the form has.
// Its last field is the random-seed switch: any value but 0 is on. A line
// without the seed's keyword keeps the seed 0 (its bounds 1 and 0 take any
// number as written).
std::vector<TokenField<BlobsLine>> BlobsFields(bool current, bool seed, bool text) {
    std::vector<TokenField<BlobsLine>> fields{
        {"numberOfBlobs", &BlobsLine::numberOfBlobs, {1, 30000}, {0, 30000}, "%10.5f", FloatValue(8, 1, 30000)},
        {"minSize", &BlobsLine::minSize, {1, 1000}, {0, 1000}, "%10.5f", FloatValue(9, 1, 1000)},
        {"maxSize", &BlobsLine::maxSize, {1, 1000}, {0, 1000}, "%10.5f", FloatValue(10, 1, 1000)},
        {"subsample", &BlobsLine::subsample, {1, 200}, {0, 200}, "%10.5f", FloatValue(11, 1, 200)}};
    TokenField<BlobsLine> using_current{"usingCurrent", &BlobsLine::usingCurrent, {0, 2}, {0, 2}, "%d",
                                        ShortValue(520, 0, 2)};
    TokenField<BlobsLine> blob_seed{"blobSeed", &BlobsLine::blobSeed, {1, 0}, kAnyValue, "%d", LongValue(246, 1, 0)};
    // Its text ends with a blank before the line's end, as it always has.
    TokenField<BlobsLine> rand_seed{"randSeed", &BlobsLine::randSeed, {0, 1}, kAnyValue, "%d "};
    using_current.optional = blob_seed.optional = rand_seed.optional = text;
    // A 26-byte token still prints its switch, as 0.
    if (current || text) fields.push_back(using_current);
    if (seed) fields.push_back(blob_seed);
    fields.push_back(rand_seed);
    return fields;
}

const TokenDescriptor<BlobsLine> kBlobsLong{kBlobsToken, "blobs", BlobsFields(true, true, false)};
const TokenDescriptor<BlobsLine> kBlobsMiddle{kBlobsToken, "blobs", BlobsFields(true, false, false)};
const TokenDescriptor<BlobsLine> kBlobsShort{kBlobsToken, "blobs", BlobsFields(false, false, false)};
const TokenDescriptor<BlobsLine> kBlobsText{kBlobsToken, "blobs", BlobsFields(true, true, true)};

// The woodcut head's fields by name; the stream and the line take them in
// different orders.
TokenField<WoodcutHead> WoodcutField(const char* name) {
    const TokenField<WoodcutHead> fields[] = {
        {"black_edge", &WoodcutHead::black_edge, {0, 100}, {0, 100}, "%8.5f", SliderFloat(450, 0, 100, double(0.1f), 3)},
        {"erosion_edge", &WoodcutHead::erosion_edge, {0, 100}, {0, 100}, "%8.5f",
         SliderFloat(451, 0, 100, double(0.1f), 3)},
        {"heaviness", &WoodcutHead::heaviness, {0, 1}, {0, 1}, "%8.5f", SliderFloat(452, 0, 1, double(0.001f), 0)},
        {"color_edge", &WoodcutHead::color_edge, {0, 100}, {0, 100}, "%8.5f", SliderFloat(454, 0, 100, double(0.1f), 3)},
        {"erosion_time", &WoodcutHead::erosion_time, {0, 20}, {0, 20}, "%d", SliderShort(455, 0, 20, 1)},
        // A stored token may carry no colours; its length is checked against the count.
        {"n_colors", &WoodcutHead::n_colors, {1, kWoodcutTableSize}, {0, kWoodcutTableSize}, "%d",
         SliderShort(456, 1, kWoodcutTableSize, 1)},
        {"color_source", &WoodcutHead::color_source, {0, 2}, {0, 2}, "%d", RadioButtons(478, 3)},
        {"output_black", &WoodcutHead::output_black, {0, 1}, kAnyValue, "%d", CheckBox(464)},
        {"output_color", &WoodcutHead::output_color, {0, 1}, kAnyValue, "%d", CheckBox(465)}};
    for (const auto& f : fields)
        if (std::string_view(f.name) == name) return f;
    return fields[0];
}

TokenDescriptor<WoodcutHead> WoodcutHeadIn(std::initializer_list<const char*> order) {
    TokenDescriptor<WoodcutHead> d{kWoodcutToken, "woodcut", {}};
    for (const char* name : order) d.fields.push_back(WoodcutField(name));
    return d;
}

const TokenDescriptor<WoodcutHead> kWoodcutHead =
    WoodcutHeadIn({"black_edge", "erosion_edge", "heaviness", "color_edge", "erosion_time", "n_colors",
                   "color_source", "output_black", "output_color"});
const TokenDescriptor<WoodcutHead> kWoodcutTextHead =
    WoodcutHeadIn({"black_edge", "erosion_time", "erosion_edge", "heaviness", "color_source", "n_colors",
                   "color_edge", "output_black", "output_color"});

} // namespace

const TokenDescriptor<PopArtArguments>& pop_art_line() { return kPopArtLine; }

const TokenDescriptor<BlobsLine>& blobs_line(uint32_t tokenLength) {
    if (tokenLength >= Script::TokenLength(kBlobsLong)) return kBlobsLong;
    return tokenLength >= Script::TokenLength(kBlobsMiddle) ? kBlobsMiddle : kBlobsShort;
}
const TokenDescriptor<BlobsLine>& blobs_text_line() { return kBlobsText; }
const TokenDescriptor<WoodcutHead>& woodcut_head() { return kWoodcutHead; }
const TokenDescriptor<WoodcutHead>& woodcut_text_head() { return kWoodcutTextHead; }

BlobsLine blobs_values(const BlobsArguments& a) {
    return {a.numberOfBlobs, a.minSize,          a.maxSize, a.subsample, a.usingCurrent, blob_seed_number(a.blobSeed),
            int16_t(a.randSeed)};
}

int32_t blob_seed_number(const std::wstring& seed) {
    const std::string text = w_to_utf8(seed);
    int64_t n = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') break;
        n = n * 10 + (ch - '0');
        if (n > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    }
    return int32_t(n);
}


void rec_blobs(const BlobsArguments& a) { Script::PutToken(kBlobsLong, nullptr, blobs_values(a)); }

void rec_pop_art(const PopArtArguments& a) { Script::PutToken(kPopArtLine, nullptr, a); }

void put_woodcut_token(session_channel* channel, const WoodcutHead& head, const uint32_t* match,
                       const uint32_t* fill) {
    const int n = head.n_colors < 0 ? 0 : head.n_colors;
    Script::PutToken(kWoodcutHead, channel, head, Script::TokenLength(kWoodcutHead) + uint32_t(8 * n));
    for (int i = 0; i < n; ++i) token_put_to(channel, &match[i], 4, kColourKind);
    for (int i = 0; i < n; ++i) token_put_to(channel, &fill[i], 4, kColourKind);
}

void rec_woodcut(const WoodcutArguments& a) {
    // The count written is the number of colours that follow, within the
    // tables, so a reader that trusts it never runs past the token.
    WoodcutHead head = a;
    head.n_colors = int16_t(std::clamp<int>(a.n_colors, 0, kWoodcutTableSize));
    put_woodcut_token(nullptr, head, a.match_colors, a.fill_colors);
}

} // namespace Zantiq::Orvella::CanvasEdit
