// What the Sketch, Distress and Woodcut runs share: their working databases, the
// staged progress report whose stop takes the run back, and the writing of
// the grey result rows into the target through the selection.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "effects/effect_utils.h"
#include "imaging/filter_types.h"
#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Effects {

class IEffectArguments;

// Up to four databases of the picture's size, each pixel 0xFF000000,
// disposed of with the holder.
class LineArtDatabases {
public:
    LineArtDatabases() = default;
    ~LineArtDatabases();
    LineArtDatabases(const LineArtDatabases&) = delete;
    LineArtDatabases& operator=(const LineArtDatabases&) = delete;
    // Makes the first `count` databases; false after alert 11 (those made
    // are disposed of).
    bool make(int count, short width, short height);
    RIP::IPictureDatabase* operator[](int i) const { return mDatabases[size_t(i)]; }

private:
    void release();
    std::array<RIP::IPictureDatabase*, 4> mDatabases{};
};

// The progress report of a run of `stages` equal steps, open while it lives,
// with the busy cursor. Each stage's fractions go through fracproc; once the
// user asks to stop (from the report or the run's cancel), `stopped` stays
// true and the caller gives the run up.
class LineArtStages {
public:
    LineArtStages(const std::wstring& title, int stages, IEffectArguments& args);
    ~LineArtStages();
    LineArtStages(const LineArtStages&) = delete;
    LineArtStages& operator=(const LineArtStages&) = delete;

    // The progress callback of a kernel's stage.
    Imaging::FilterProgress progress();
    // Reports `done` rows of `rows` of the stage; true once stopped.
    bool rows(int done, int rows);
    // Ends a stage; true when the run goes on.
    bool next();
    bool stopped();

private:
    void report(float fraction);

    IEffectArguments& mArgs;
    ProgressMapping mWas;
    bool mStopped = false;
};

// Each row of `grey` within `r` written into the target: through the
// selection when `maskBySelection` is set, and on a layer with the layer's
// own mask bytes kept. Stops (false) when a row cannot be read or written or
// the user asks to stop.
bool write_line_art_rows(RIP::IPictureDatabase* grey, IEffectArguments& args, const Rect& r, bool maskBySelection,
                         LineArtStages& stages);

// The float held in a database word, and back.
void line_art_read_floats(RIP::IPictureDatabase* db, int row, int left, int width, float* out, bool& ok);
void line_art_write_floats(RIP::IPictureDatabase* db, int row, int left, int width, const float* in, bool& ok);

} // namespace Zantiq::Orvella::Effects
