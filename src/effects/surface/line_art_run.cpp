// The working databases, staged progress and result rows of the Sketch and
// Distress runs.
#include "effects/surface/line_art_run.h"

#include <bit>
#include <vector>

#include "effects/effects_manager.h"
#include "picture/document_windows_neighbour.h"
#include "picture/obey_frisket.h"
#include "picture/tile_store.h"
#include "resources/progress.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

// Supports a run that works in stages on scratch databases and then writes a grey result into the
// target. LineArtDatabases owns the scratch storage, and LineArtStages maps each stage's fractions
// onto one progress report and remembers a stop. The row writer reports through the same stages,
// so a stop also ends the writing. The float helpers keep a float's bits in a pixel word.
constexpr int kLineArtBusyCursor = 4;
constexpr uint32_t kLineArtMaskByte = 0xFF000000u;

} // namespace

LineArtDatabases::~LineArtDatabases() { release(); }

// Each pointer is cleared after disposal, so make and the destructor can both call this without
// disposing of a database twice.
void LineArtDatabases::release() {
    for (RIP::IPictureDatabase*& db : mDatabases) {
        if (db != nullptr) tile_store::dispose(db);
        db = nullptr;
    }
}

bool LineArtDatabases::make(int count, short width, short height) {
    // Databases from an earlier make are disposed of before their slots are filled again.
    release();
    for (int i = 0; i < count && i < int(mDatabases.size()); ++i)
        if (!createAndPreloadDatabase(&mDatabases[size_t(i)], width, height)) {
            release();
            return false;
        }
    return true;
}

LineArtStages::LineArtStages(const std::wstring& title, int stages, IEffectArguments& args)
    : mArgs(args), mWas(progress_mapping()) {
    Registered<Picture::IDocumentWindows>::get().set_cursor(kLineArtBusyCursor);
    wk_start(title);
    // Four stages give a factor of 0.25, and next moves the offset through 0.25, 0.5 and 0.75. A
    // stage count of 0 or less counts as one.
    progress_mapping() = {1.0f / float(stages > 0 ? stages : 1), 0.0f};
}

LineArtStages::~LineArtStages() {
    wk_done();
    // The mapping is shared beyond this object, so the one found at construction is put back.
    progress_mapping() = mWas;
}

void LineArtStages::report(float fraction) {
    if (fracproc(fraction)) mStopped = true;
}

// The callback holds a pointer to this object and must not be called after it is gone.
Imaging::FilterProgress LineArtStages::progress() {
    return [this](float f) { report(f); };
}

bool LineArtStages::rows(int done, int rows) {
    if (rows > 0) report(float(done) / float(rows));
    return stopped();
}

bool LineArtStages::stopped() {
    // The run's cancel is asked only until a stop is seen; nothing clears the flag afterwards.
    if (!mStopped && mArgs.cancel != nullptr && mArgs.cancel->requested()) mStopped = true;
    return mStopped;
}

bool LineArtStages::next() {
    ProgressMapping& m = progress_mapping();
    m.offset += m.stepfactor;
    return !stopped();
}

bool write_line_art_rows(RIP::IPictureDatabase* grey, IEffectArguments& args, const Rect& r, bool maskBySelection,
                         LineArtStages& stages) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (grey == nullptr || args.database == nullptr || w <= 0 || h <= 0) return false;
    std::vector<uint32_t> row(static_cast<size_t>(w)), target(static_cast<size_t>(w));
    for (int y = r.top; y < r.bottom; ++y) {
        if (!tile_store::get_row(grey, y, r.left, w, row.data()) ||
            !tile_store::get_row(args.database, y, r.left, w, target.data()))
            return false;
        // The target row must be read before this, as it supplies both the colours for the blend
        // and the mask bytes kept below.
        if (maskBySelection)
            restore_frisket_mask(args.originH, args.originV, args.isCanvas, short(y), r.left, short(w), row.data(),
                                 target.data(), Picture::kFrisketColourBlend);
        // A layer keeps its transparency; the canvas takes the grey as it is.
        if (!args.isCanvas)
            for (int x = 0; x < w; ++x)
                row[size_t(x)] = (row[size_t(x)] & ~kLineArtMaskByte) | (target[size_t(x)] & kLineArtMaskByte);
        if (!tile_store::put_row(args.database, y, r.left, w, row.data())) return false;
        // The row is already written when a stop is seen, so a false return can leave earlier rows
        // changed in the target.
        if (stages.rows(y - r.top + 1, h)) return false;
    }
    return true;
}

// The words are taken as bits, not numbers: 0x3F800000 reads as 1.0. Once ok is false, later calls
// skip the read and fill the output with zeros, so a caller may check it once after many rows.
void line_art_read_floats(RIP::IPictureDatabase* db, int row, int left, int width, float* out, bool& ok) {
    std::vector<uint32_t> words(static_cast<size_t>(width));
    ok = ok && tile_store::get_row(db, row, left, width, words.data());
    for (int x = 0; x < width; ++x) out[x] = ok ? std::bit_cast<float>(words[size_t(x)]) : 0.0f;
}

void line_art_write_floats(RIP::IPictureDatabase* db, int row, int left, int width, const float* in, bool& ok) {
    std::vector<uint32_t> words(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) words[size_t(x)] = std::bit_cast<uint32_t>(in[x]);
    // An earlier failure is kept and suppresses the write.
    ok = ok && tile_store::put_row(db, row, left, width, words.data());
}

} // namespace Zantiq::Orvella::Effects
