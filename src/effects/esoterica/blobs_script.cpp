// The line "blobs" (token 60). A stored token has one of three forms (the
// seed and the current-image switch each may be missing from an older one); a
// line's switch, seed and random-seed keywords may each be left out. A played
// line goes through the Blobs effect's door and is recorded again in the long
// form.
#include "effects/esoterica/blobs_effect.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/strings/string_conversions.h"
#include "script/script_out.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::FloatValue;
using Script::kAnyValue;
using Script::LongValue;
using Script::ShortValue;
using Script::TokenDescriptor;
using Script::TokenField;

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

const TokenDescriptor<BlobsLine> kBlobsLong{kBlobsEffectToken, "blobs", BlobsFields(true, true, false)};
const TokenDescriptor<BlobsLine> kBlobsMiddle{kBlobsEffectToken, "blobs", BlobsFields(true, false, false)};
const TokenDescriptor<BlobsLine> kBlobsShort{kBlobsEffectToken, "blobs", BlobsFields(false, false, false)};
const TokenDescriptor<BlobsLine> kBlobsText{kBlobsEffectToken, "blobs", BlobsFields(true, true, true)};

bool PlayBlobs(const BlobsLine& line) {
    BlobsValues v;
    v.numberOfBlobs = line.numberOfBlobs;
    v.minSize = line.minSize;
    v.maxSize = line.maxSize;
    v.subsample = line.subsample;
    v.usingCurrent = line.usingCurrent;
    int32_t number = line.blobSeed;
    // No seed given: the program's stream draws one.
    if (number == 0) {
        Utility::rnd();
        number = ::Zantiq::Orvella::Utility::seed;
    }
    v.blobSeed = utf8_to_w(std::to_string(number));
    v.randSeed = line.randSeed != 0 ? 1 : 0;
    return played_effect_answer(BlobsScript::get().play(v), "blobs", v, &rec_blobs);
}

// The form a stored blobs token is printed in: the seed named only when it
// is not 0.
const TokenDescriptor<BlobsLine>& BlobsPrinted(const BlobsLine& v) {
    return blobs_line(v.blobSeed != 0 ? 32 : 28);
}

// A blobs token is of one of its three forms' lengths.
bool BlobsLengthTaken(const token_header* header) {
    return header && Script::TokenLength(blobs_line(header->length)) == header->length;
}

} // namespace

const TokenDescriptor<BlobsLine>& blobs_line(uint32_t tokenLength) {
    if (tokenLength >= Script::TokenLength(kBlobsLong)) return kBlobsLong;
    return tokenLength >= Script::TokenLength(kBlobsMiddle) ? kBlobsMiddle : kBlobsShort;
}
const TokenDescriptor<BlobsLine>& blobs_text_line() { return kBlobsText; }

BlobsLine blobs_values(const BlobsValues& a) {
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

void rec_blobs(const BlobsValues& a) { Script::PutToken(kBlobsLong, nullptr, blobs_values(a)); }

bool proc_blobs(short request, session_channel* channel, token_header* header, char** text, bool) {
    if (request == kRequestParse) {
        // The seed, the current-image switch and the random-seed switch may
        // each be left out (older lines have no "randSeed"); a line with a
        // seed writes the long form, one without the middle form.
        BlobsLine v;
        if (!Script::ParseLine(blobs_text_line(), text, v)) return false;
        if (channel) Script::PutToken(blobs_line(v.blobSeed != 0 ? 32 : 28), channel, v);
        return true;
    }
    if (request != kRequestWrite && request != kRequestReplay && request != kRequestList) return true;
    if (!BlobsLengthTaken(header)) return false;
    const TokenDescriptor<BlobsLine>& stored = blobs_line(header->length);
    if (request == kRequestList) return Script::ListToken(stored, channel, header);
    BlobsLine v;
    if (!Script::ReadToken(stored, channel, header, v)) return false;
    if (request == kRequestReplay) return PlayBlobs(v);
    script_output(Script::TextLine(BlobsPrinted(v), v).c_str());
    return true;
}

} // namespace Zantiq::Orvella::Effects
