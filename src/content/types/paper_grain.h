// The working grain that brushes, effects and the watercolour simulation
// sample: a paper's stored grain built into a scaled, tone-mapped, optionally
// inverted body whose rows repeat to a fixed length, and the reads of runs of
// it at document positions, wrapped endlessly and turned about its centre.
#pragma once

#include "content/content_library.h"
#include "platform/core/registered.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::Content {

class BasePaper;

// Where one grain lives. The brush engine is handed the addresses of these
// fields at start-up, so a storage stays at one address for the whole run.
// Sizes and origins are 32-bit to match the engine's own variables. A built
// body is never written again: a rebuild makes a new one, so a snapshot that
// shares the old one keeps it unchanged.
struct GrainStorage {
    unsigned char* body = nullptr;   // rows x tiledCols bytes; null before the first build
    int32_t cols = 0, rows = 0;      // the working grain's size
    int32_t tiledCols = 0;           // the length of one stored row
    int32_t rowOrg = 0, colOrg = 0;  // the document position of the grain's first row and column
    float rotation = 0.0f;           // radians
    uint8_t min = 0, max = 255, median = 128;
    std::shared_ptr<unsigned char[]> owned; // the bytes `body` points into (shared with snapshots)
};

// What sampling and building read of the program above: the brush engine's
// grain offsets, the origin of the picture being drawn into, the grain origin
// that frame-stack playback moves, and the watercolour simulation that keeps
// its own copy of the grain. Default: no offsets, no picture, no simulation.
class IGrainHost {
public:
    virtual ~IGrainHost() = default;
    // The engine's grain offsets plus the drawing picture's origin.
    virtual void sampleOffset(int32_t& x, int32_t& y) { x = y = 0; }
    // The engine's grain offsets alone, as its last dab left them.
    virtual void grainOffset(int32_t& x, int32_t& y) { x = y = 0; }
    virtual void frameOrigin(int32_t& row, int32_t& col) { row = col = 0; }
    virtual void grainRebuilt() {}
};

inline IGrainHost& GrainHost() {
    return Registered<IGrainHost>::get();
}

// A grain state: a view of one storage with the operations that build and
// sample it.
class PaperState {
public:
    explicit PaperState(GrainStorage& storage) : mStorage(storage) {}

    // Builds the storage from the paper's stored grain; a paper without
    // usable grain data leaves the storage as it was.
    void CreateGrainBody(BasePaper* paper, float scale, float rotation);
    // `count` values for the positions (v, h) .. (v, h + count - 1) of the
    // picture the brush engine draws into, with its grain offsets.
    void GetGrain(short v, short h, short count, unsigned char* out, bool interpolate) const;
    // The same for document positions where the strokes lay the grain,
    // whatever the engine's last dab left in its offsets (a random grain
    // lookup) and whichever picture it drew into last (a layer of another
    // document): an effect's paper lies alike in its preview, in the window
    // and in a replay.
    void GetDocumentGrain(short v, short h, short count, unsigned char* out, bool interpolate) const;
    // The same with the engine's grain offsets, as its last dab took them:
    // what a pass over a picture's paint after its stroke reads, given the
    // document positions of that picture's pixels.
    void GetStrokeGrain(short v, short h, short count, unsigned char* out, bool interpolate) const;
    // The same for grain positions, each value in all four bytes of a word.
    void GetGrainExpanded(short v, short h, short count, unsigned int* out) const;
    void GetGrainRotatedExpanded(short v, short h, short count, unsigned int* out) const;
    unsigned char Interpolate(float column, float row, float x, float y) const;
    void Invert();
    void UpdateGrainStats();
    void UpdateGlobals(unsigned long tiledColumns, unsigned long columns, unsigned long rows);

    bool Rotated() const { return mRotated; }
    const GrainStorage& Storage() const { return mStorage; }

    // One stored row's length for a grain of that many columns.
    static int32_t TiledColumnsFor(int32_t columns) { return columns + 240 > 540 ? columns + 240 : 540; }

private:
    // The grain run read with the offsets (ox, oy); zeros without a grain.
    void SampleAt(int32_t ox, int32_t oy, short v, short h, short count, unsigned char* out, bool interpolate) const;
    // The bilinear sample at whole-number cell (column, row) with weights
    // from the fractions fx, fy (0..1).
    unsigned char Bilinear(int column, int row, float fx, float fy) const;

    GrainStorage& mStorage;
    bool mRotated = false;
};

// A grain as it was when taken: the sizes, origins, turn and body of a
// state, the body shared with the state (or copied when the state does not
// own it). Nothing in it changes afterwards, so any thread may sample it.
class GrainSnapshot {
public:
    explicit GrainSnapshot(const PaperState& state);
    GrainSnapshot(const GrainSnapshot&) = delete;
    GrainSnapshot& operator=(const GrainSnapshot&) = delete;

    // `count` values for the document positions (v, h) .. (v, h + count - 1)
    // with the sample offset (ox, oy), as PaperState::GetGrain reads them;
    // zeros when there is no body.
    void GetGrain(short v, short h, short count, unsigned char* out, bool interpolate, int32_t ox,
                  int32_t oy) const;
    bool HasBody() const { return mStorage.body != nullptr; }

private:
    GrainStorage mStorage;
    std::vector<unsigned char> mCopy; // the body when the state did not own it
    bool mRotated = false;
};

// A state on storage of its own (previews, icons); the storage and its body
// go with it.
class StandAlonePaperState {
public:
    StandAlonePaperState() : mState(mStorage) {}
    // Starts with another storage's sizes and origins but no body.
    explicit StandAlonePaperState(const GrainStorage& like);
    StandAlonePaperState(const StandAlonePaperState&) = delete;
    StandAlonePaperState& operator=(const StandAlonePaperState&) = delete;
    PaperState& State() { return mState; }

private:
    GrainStorage mStorage;
    PaperState mState;
};

// The two installed grains, kept by the content library: the installed
// paper's and the installed flow map's, each with its state.
class InstalledGrains {
public:
    InstalledGrains() : paperState(paper), flowMapState(flowMap) {}
    InstalledGrains(const InstalledGrains&) = delete;
    InstalledGrains& operator=(const InstalledGrains&) = delete;
    GrainStorage paper;
    GrainStorage flowMap;
    PaperState paperState;
    PaperState flowMapState;
};

inline InstalledGrains& Grains() {
    return ContentOfProgram().grains.get();
}

// The resampling of a grain by a scale with the wrapped Lagrange cubic; null
// (sizes untouched) when the size would not change or memory fails.
unsigned char* ResampleGrain(const unsigned char* source, int width, int height, float scale,
                             unsigned long& columns, unsigned long& rows);
// The two passes of that resampling. `source` points at the first real pixel
// of a line buffer with one wrapped pixel before it and two after.
void CubicInterpolation_Horizontal(const unsigned char* source, int step, short* out, short count);
void CubicInterpolation_Vertical(const short* row0, const short* row1, const short* row2,
                                 const short* row3, int phase, unsigned char* out, short count);

} // namespace Zantiq::Orvella::Content
