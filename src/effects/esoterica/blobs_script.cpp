// The line "blobs" (token 60). It is read, written, listed and played in the
// forms its declaration gives (esoterica/blobs_declaration.cpp). A stored
// token has one of three forms (the seed and the current-image switch each
// may be missing from an older one); a line's switch, seed and random-seed
// keywords may each be left out. A played line goes through the Blobs
// effect's door and is recorded again in the long form.
#include "effects/esoterica/blobs_effect.h"

#include <cstdint>
#include <limits>
#include <string>

#include "platform/strings/string_conversions.h"
#include "script/script_out.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;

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

// The form a line is written in, as a stored token and as text: the seed
// named only when it is not 0 (the middle form leaves it out).
const TokenDescriptor<BlobsLine>& BlobsWritten(const BlobsLine& v) {
    const EffectDeclaration<BlobsLine>& d = declaration<BlobsLine>();
    return v.blobSeed != 0 ? d.line : d.olderForms().front();
}

} // namespace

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

void rec_blobs(const BlobsValues& a) {
    declaration<BlobsLine>().record(blobs_values(a));
}

bool proc_blobs(short request, session_channel* channel, token_header* header, char** text, bool) {
    const EffectDeclaration<BlobsLine>& d = declaration<BlobsLine>();
    if (request == kRequestFields) return Script::DescribeLines(text, d.line);
    if (request == kRequestParse) {
        // The seed, the current-image switch and the random-seed switch may
        // each be left out (older lines have no "randSeed"); a line with a
        // seed writes the long form, one without the middle form.
        BlobsLine v;
        if (!Script::ParseLine(d.line, text, v)) return false;
        if (channel) Script::PutToken(BlobsWritten(v), channel, v);
        return true;
    }
    if (request != kRequestWrite && request != kRequestReplay && request != kRequestList) return true;
    // A stored token is of one of its three forms' lengths.
    const TokenDescriptor<BlobsLine>* stored = header != nullptr ? d.storedFormOf(header) : nullptr;
    if (stored == nullptr) return false;
    if (request == kRequestList) return Script::ListToken(*stored, channel, header);
    BlobsLine v;
    if (request == kRequestReplay) return Script::ReadPlayedToken(*stored, channel, header, v) && PlayBlobs(v);
    if (!Script::ReadToken(*stored, channel, header, v)) return false;
    script_output(Script::TextLine(BlobsWritten(v), v).c_str());
    return true;
}

} // namespace Zantiq::Orvella::Effects
