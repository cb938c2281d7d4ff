// Blobs through the effects framework, under the name "Blobs": round blobs
// placed from the record's seed over the effect rectangle push the picture
// outward around them and are filled with their own colours, the clipboard
// image or the clone source; pixels on a blob's edge are supersampled. The
// played "blobs" line (esoterica/blobs_script.cpp) runs it. Its declaration
// (esoterica/blobs_declaration.cpp) makes its line's forms, its range check,
// its recorded line, its registration and its menu item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect_declaration.h"
#include "effects/effects_manager.h"
#include "effects/scripted_effect_run.h"
#include "platform/core/registered.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

struct EffectsServices;

inline constexpr const char* kBlobsName = "Blobs";
// The token number, also the operation code of the run's undo entry.
inline constexpr short kBlobsEffectToken = 60;

// The values of a played or recorded "blobs" line (esoterica/blobs_script.cpp).
struct BlobsValues {
    float numberOfBlobs = 0.0f;
    float minSize = 0.0f;
    float maxSize = 0.0f;
    float subsample = 0.0f;
    int16_t usingCurrent = 0;
    // As the user typed it; its leading decimal number is recorded.
    std::wstring blobSeed;
    uint8_t randSeed = 0;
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

// The line's declaration: its three stored forms, 32 bytes with the seed
// (the line's own), 28 with the current-image switch only, 26 with neither;
// the text of a nonzero seed names it (the long form), else it is left out
// (the middle form).
template <> const EffectDeclaration<BlobsLine>& declaration<BlobsLine>();
extern template class EffectDeclaration<BlobsLine>;
BlobsLine blobs_values(const BlobsValues& a);
// Writes the long form of the values into every running recording.
void rec_blobs(const BlobsValues& a);

// The door of the played "blobs" line: the effect registers it as it is
// attached (attach_blobs_effect).
class IBlobsScript {
public:
    virtual ~IBlobsScript() = default;
    // The seed text is a decimal number, never empty.
    virtual ScriptedEffectRun play(const BlobsValues&) { return ScriptedEffectRun::unavailable; }
};
using BlobsScript = Registered<IBlobsScript>;

// The script handler of the "blobs" line.
bool proc_blobs(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// The number the seed text begins with (0 when it does not begin with a
// digit; held to the 32-bit range).
int32_t blob_seed_number(const std::wstring& seed);

// What fills the inside of a blob.
enum BlobFill : int16_t {
    kBlobOwnColour = 0,    // each blob's colour, drawn from the current colour
    kBlobClipboard = 1,    // the clipboard image, scaled into the blob's square
    kBlobCloneSource = 2,  // the clone source, the same way
};

// The record's ranges, bounds included.
inline constexpr float kBlobsMostCount = 30000.0f, kBlobsMostSize = 1000.0f, kBlobsMostSubsample = 200.0f;
// A new record's numbers.
inline constexpr float kBlobsFirstCount = 40.0f, kBlobsFirstMinSize = 50.0f, kBlobsFirstMaxSize = 70.0f,
                       kBlobsFirstSubsample = 4.0f;

// Advances the program's random stream one step and gives its new state as
// decimal text: the seed of a new record.
std::wstring draw_blob_seed();
// The seed text as a number: leading blanks, one sign, then digits up to the
// first other character; 0 when there are none. Held to 32 bits.
int32_t blob_seed_value(const std::wstring& text);

// The values are the script line's own record: what fills the blobs
// (`usingCurrent`, a BlobFill); how many (1 to 30000, truncated); their least
// and most diameters in pixels (1 to 1000 each, either order); the samples per
// pixel side on blob edges (1 to 200); the seed as its text; and the dialog's
// random-seed choice (0 or 1), recorded, not read by the effect.
struct BlobsArguments : TypedEffectArguments<BlobsArguments>, BlobsValues {
    // Every new record carries a newly drawn seed: 40 blobs of 50 to 70
    // pixels in their own colours, 4 samples a side, a random seed asked for.
    BlobsArguments();
};

// The four numbers in their ranges; a NaN fails.
bool blobs_arguments_valid(const BlobsArguments& a);

struct Blob {
    float centerX = 0.0f, centerY = 0.0f; // document coordinates
    float inverseDiameter = 0.0f;         // 0.5 / radius
    float radiusSquared = 0.0f;
    uint32_t color = 0;
};

// The blobs of one run and what their insides show, `sourceWidth` by
// `sourceHeight` (16.16) for a picture fill.
struct BlobField {
    std::vector<Blob> blobs;
    int16_t fill = kBlobOwnColour;
    float sourceWidth = 0.0f, sourceHeight = 0.0f;

    // The blob holding the document point (x, y), or -1. Each blob passed on
    // the way pulls the point toward its centre to d - r^2 / d. Outside every
    // blob (fx, fy) is the pulled point in 16.16; inside one with a picture
    // fill it is the position in that picture; inside one with the blobs'
    // own colours it is left as it was.
    int solve(double x, double y, int& fx, int& fy) const;
    // solve for `count` points at once (up to kBlobBatch), their walks
    // interleaved so that one point's divisions need not wait for another's;
    // each point's answer is exactly solve's. A batch this long keeps each
    // blob's pass over it long beside the pass's start and end.
    static constexpr int kBlobBatch = 512;
    void solveBatch(const double* xs, const double* ys, int count, int* index, int* fx, int* fy) const;
};

// Places `count` blobs from the program's random stream (three draws each,
// then the blob's colour) over `rect` of a target at document origin
// (ox, oy); radii between minSize / 2 and maxSize / 2.
void place_blobs(BlobField& field, int count, const Rect& rect, int ox, int oy, double minSize, double maxSize);

class BlobsEffect : public Effect {
public:
    // Refuses foreign records, values out of range and a second run while
    // one goes on; otherwise renders `rect` from a copy of the target taken
    // first, written through the selection when `maskBySelection`. A run the
    // user stops keeps the rows written and still counts as done.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Records "blobs" for a valid record; nothing otherwise. Always true.
    bool record(IEffectArguments* args) override;
    bool isOpenMPEnabled() override { return true; }
    bool acceptsArguments(const IEffectArguments* args) override;

    // The fill the last run used: the record's, or the blobs' own colours
    // when the clipboard or clone source it asked for was missing.
    int16_t lastFill() const { return mFill; }

private:
    bool makeStone(BlobsArguments& a, const Rect& rect, bool obeySelection);

    bool mRunning = false;
    int16_t mFill = kBlobOwnColour;
    std::unique_ptr<uint32_t[]> mSource;
};

// The effect's script door and its menu item.
void attach_blobs_effect(EffectsServices& services);

} // namespace Zantiq::Orvella::Effects
