// Turns directed straight edges into exact-area anti-aliased coverage, one
// pixel row at a time under the nonzero or even-odd rule, handed to a
// caller's scan procedure; small renders are remembered by their exact edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/kvo_array.h"
#include "utility/points.h"

namespace Zantiq::Orvella::ShapeKernel {

// Hands one row to its consumer: the row and first column (relative to the
// top left of the render area), the number of columns and their coverage,
// where 0x10000 is full (values may slightly undershoot 0 or overshoot
// 0x10000; consumers clamp). The coverage belongs to the converter.
using ScanProc = void (*)(void* context, int row, int x, int count, int* coverage);
// The same for a remembered row whose coverage is kept in 16 bits, each word
// the converter's value v as v / 2 + 16384 (v even, from -0x8000 to below
// 0x18000); the words belong to the converter and are not to be changed.
using PackedScanProc = void (*)(void* context, int row, int x, int count, const uint16_t* coverage);
// Every row of such a render at once: span_count spans of three 32-bit words
// each (row, first column, columns; read by copy, as they need not be
// aligned), and the coverage of the rows one after another.
using PackedRowsProc = void (*)(void* context, const unsigned char* spans, uint32_t span_count,
                                const uint16_t* coverage);

// Why the last render cannot be trusted, if it cannot.
enum class ScanStatus : uint8_t {
    kOk,
    kOutOfMemory,  // an edge or the rendering scratch could not be stored
    kInvalidEdge,  // an edge with a coordinate that is not a finite number in range
    kReentered,    // a render was started or fed from inside a scan procedure
};

class CScanConverterBase {
public:
    virtual bool StartRender(bool nonzero, int width, int height) = 0;
    // One directed edge in 16.16 pixels. False when it lies wholly above or
    // below the area (nothing stored; the render goes on) and when it cannot
    // be stored (Status() then says why and the render fails).
    virtual bool AddEdge(int x0, int y0, int x1, int y1) = 0;
    // The same in float pixels, each rounded to the nearest 1/65536.
    virtual bool AddEdge(float x0, float y0, float x1, float y1) = 0;
    // The edges from each of `count` points to the next, each point rounded
    // to the nearest 1/65536 and moved (dx, dy) whole pixels, as the 16.16
    // form is given them; an edge with an end that does not fit then is
    // given as it stands in float (as is every edge when nothing moves).
    // False when an edge was not stored.
    virtual bool AddPolyline(const Utility::Vector2D* points, int count, int32_t dx, int32_t dy);
    // Produces every row; false when fewer than two edges were stored or
    // the render failed (Status()), and then no row is handed out.
    virtual bool Render(void* context, ScanProc scanproc) = 0;
    virtual ~CScanConverterBase() = default;

    // A caller whose edges follow wholly from words of its own (the geometry
    // they are worked out from) may name a render by them right after
    // StartRender: Recall hands out the rows a render of that name gave
    // before and is true, and then no edge is to be added; otherwise
    // NameNextRender gives the name to the render the edges added next make.
    // The name must hold the fill rule and the area. A converter that
    // remembers nothing says false and ignores the name. Rows kept in 16 bits
    // go to packedproc when one is given, every other row to scanproc.
    virtual bool Recall(const int32_t* /*name*/, size_t /*words*/, void* /*context*/, ScanProc /*scanproc*/,
                        PackedScanProc /*packedproc*/ = nullptr) {
        return false;
    }
    virtual void NameNextRender(const int32_t* /*name*/, size_t /*words*/) {}

    // A hold on one remembered render, for a caller that keeps what it drew
    // and can tell by itself that it would draw it again: it is good while
    // the converter that gave it has forgotten none of its renders since.
    struct Kept {
        const void* render = nullptr;
        uint64_t epoch = 0;
        // Where the render's memory starts and how much is asked for ahead
        // of a replay, so that asking needs no read of the render itself.
        const void* block = nullptr;
        uint32_t aheadBytes = 0;
    };
    // A hold on the rows the render just ended handed out, when they are
    // remembered (recalled, or kept as they were walked).
    virtual bool KeptLastRender(Kept& /*out*/) const { return false; }
    // Right after StartRender with the area and fill rule of the kept
    // render: hands out its rows as Recall would and is true; false, with
    // nothing handed out, when the hold is no longer good. Rows kept in 16
    // bits go all at once to rowsproc when one is given.
    virtual bool ReplayKept(const Kept& /*kept*/, void* /*context*/, ScanProc /*scanproc*/,
                            PackedScanProc /*packedproc*/, PackedRowsProc /*rowsproc*/ = nullptr) {
        return false;
    }
    // A hold on the remembered render a caller named (see Recall), handing
    // nothing out; false when no render of that name is remembered.
    virtual bool KeptByName(const int32_t* /*name*/, size_t /*words*/, Kept& /*out*/) { return false; }
    // The number a name is looked for by, when the render just ended was
    // named and the converter remembers (false otherwise): given back to
    // KeptByNameKey with that name, it spares working the number out again.
    virtual bool LastNameKey(uint64_t& /*out*/) const { return false; }
    // KeptByName for a name whose LastNameKey was `key`; a key of another
    // name finds nothing.
    virtual bool KeptByNameKey(const int32_t* name, size_t words, uint64_t /*key*/, Kept& out) {
        return KeptByName(name, words, out);
    }
    // Asks for the first of the memory a replay of the kept render reads,
    // ahead of the replay, so that it is on its way while the caller draws
    // something else; nothing for a hold no longer good.
    virtual void FetchKeptAhead(const Kept& /*kept*/) const {}

    virtual ScanStatus Status() const = 0;
};

class CScanConverter : public CScanConverterBase {
public:
    static CScanConverterBase* Create();
    CScanConverter();
    ~CScanConverter() override = default;

    bool StartRender(bool nonzero, int width, int height) override;
    bool AddEdge(int x0, int y0, int x1, int y1) override;
    bool AddEdge(float x0, float y0, float x1, float y1) override;
    bool AddPolyline(const Utility::Vector2D* points, int count, int32_t dx, int32_t dy) override;
    bool Render(void* context, ScanProc scanproc) override;
    ScanStatus Status() const override { return fStatus; }
    bool Recall(const int32_t* name, size_t words, void* context, ScanProc scanproc,
                PackedScanProc packedproc = nullptr) override;
    void NameNextRender(const int32_t* name, size_t words) override;
    bool KeptLastRender(Kept& out) const override;
    bool ReplayKept(const Kept& kept, void* context, ScanProc scanproc, PackedScanProc packedproc,
                    PackedRowsProc rowsproc = nullptr) override;
    bool KeptByName(const int32_t* name, size_t words, Kept& out) override;
    bool LastNameKey(uint64_t& out) const override;
    bool KeptByNameKey(const int32_t* name, size_t words, uint64_t key, Kept& out) override;
    void FetchKeptAhead(const Kept& kept) const override;

    // The next row: its touched columns [x0, x1) and the coverage array
    // (indexed by column); false when there is none.
    bool GetScan(int16_t& x0, int16_t& x1, int*& coverage);
    // The row GetScan produced last.
    int LastRow() const { return fCurrentRow - 1; }

    // Bounds the bytes the edges and their row crossings may take; an edge
    // beyond it fails the render as a failed allocation would. 0: no bound.
    void SetStorageLimit(size_t bytes) { fStorageLimit = bytes; }

    // Renders of small areas (a glyph, mostly) are remembered by their exact
    // edges, fill rule and area: the same edges again hand out the rows the
    // first render did without converting them. Bytes the remembered rows
    // may take before they are all forgotten; 0 remembers nothing.
    void SetCoverageMemory(size_t bytes);
    size_t CoverageMemory() const { return fMemoryLimit; }
    // Renders handed out from memory since the converter was made.
    size_t RememberedRenders() const { return fRemembered; }

    struct _ssegment {
        uint32_t next;      // next segment of the bucket, then of the active list
        int32_t topRow;     // row of the upper end (may be negative)
        int32_t bottomRow;  // row of the lower end (may lie beyond the area)
        int16_t direction;  // 1: given top to bottom, 0: bottom to top
        int16_t state;      // bit 0: starts in the current row, bit 1: ends in it
        int32_t tx, ty;     // upper end, 17.15
        int32_t bx, by;     // lower end, 17.15
        int32_t dxdy;       // x advance per row, 17.15
        int32_t dydx;       // y advance per column, 17.15
        int32_t rowx;       // x of the line at the top of the current row, 17.15
        uint8_t flatX;      // x advance too large for 17.15: x taken from the ends
        uint8_t steepY;     // y advance too large for 17.15: y kept between the ends
    };
    struct TBucket {
        uint32_t head; // first segment whose clamped top row is this row
        uint32_t flag; // an edge starts or ends in this row
        // First segment that lies within this row alone: such an edge adds
        // only its own area terms to the row and never joins the active list.
        uint32_t within = 0xFFFFFFFFu;
    };

private:
    // A render under way: its key (fill rule, area and every stored edge's
    // ends and direction) and its rows with their coverage, in order.
    struct TRowSpan {
        int32_t row, x, count;
    };
    struct TCapture {
        std::vector<int32_t> key;
        int32_t firstRow = 0, endRow = 0; // the rows the render walked
        int32_t widest = 0;               // the most columns of a row
        std::vector<TRowSpan> rows;
        std::vector<int> coverage;
        size_t Bytes() const {
            return key.size() * sizeof(int32_t) + rows.size() * sizeof(TRowSpan) + coverage.size() * sizeof(int);
        }
    };
    // A remembered render: the key, the rows and their coverage one after
    // the other in a single block, so that finding and replaying a glyph
    // reads one stretch of memory. The coverage is kept in 16 bits when
    // every value is even and within half a pixel's coverage beyond 0 and
    // full (as the converter gives them): value / 2 + 16384.
    struct TRememberedRender {
        int32_t firstRow = 0, endRow = 0, widest = 0;
        uint32_t keyWords = 0, rowCount = 0;
        bool packed = false;
        // The block, written whole once: not cleared first, as a vector
        // would, since a pass that fills the memory writes megabytes.
        std::unique_ptr<uint16_t[]> data;
        size_t dataWords = 0;
        bool KeyIs(const std::vector<int32_t>& key) const;
        // Whether the key is a caller's name of these words.
        bool NameIs(const int32_t* name, size_t words) const;
        size_t Bytes() const { return dataWords * sizeof(uint16_t); }
    };
    bool Remembers() const;
    uint64_t RenderKey();
    static uint64_t HashOf(const std::vector<int32_t>& key);
    static uint64_t HashOf(const int32_t* first, const int32_t* words, size_t count);
    void StandAsWalked(int32_t first_row, int32_t end_row);
    void Remember(uint64_t hash, const TCapture& capture);
    static bool Packs(const std::vector<int>& coverage);
    bool SeenBefore(uint64_t hash);
    // The slots of the note a hash is looked for in (fSeen made).
    uint64_t* SeenSet(uint64_t hash);
    void Replay(const TRememberedRender& render, void* context, ScanProc scanproc, PackedScanProc packedproc,
                PackedRowsProc rowsproc = nullptr);
    // Hands out a remembered render as the render under way.
    bool ReplayRemembered(const TRememberedRender& render, void* context, ScanProc scanproc,
                          PackedScanProc packedproc, PackedRowsProc rowsproc = nullptr);
    // Every hold given so far stops being good.
    void Forget();
    bool RenderRows(void* context, ScanProc scanproc, TCapture* capture);

    void PrepareSegment(_ssegment& s) const;
    bool AllocBuckets(int height, int width);
    bool StartRows();
    void ResetBuckets(int from, int to);
    void AccountSlice(_ssegment& s);
    void AccountEdgeIntercept(_ssegment& s);
    void AccountMiddleEdge(_ssegment& s);
    void AccountSpan(int32_t xs, int32_t ys, int32_t xe, int32_t ye, const _ssegment& s);
    void FindSpans();
    // The full-height run between two crossings of the row's top line.
    void RenderInside(int32_t xa, int32_t xb);
    void AddCoverage(int column, int64_t value);
    void Touch(int from, int to);
    int32_t XAtRowBottom(const _ssegment& s) const;
    int32_t XOnLine(const _ssegment& s, int64_t y) const;

    TKvoArray<_ssegment> fSegments;
    TKvoArray<uint32_t> fCrossings;
    TKvoArray<TBucket> fBuckets;
    int32_t fFirstRow = 0x7FFFFFFF;
    int32_t fEndRow = INT32_MIN;
    int32_t fCurrentRow = 0;
    uint32_t fActive = 0;
    TKvoArray<int> fCoverage;
    int32_t fHeight = 0;
    int32_t fWidth = 0;
    bool fNonzero = true;
    bool fStarted = false;
    bool fRendering = false;
    int32_t fDirtyStart = 1;
    int32_t fDirtyEnd = 0;
    ScanStatus fStatus = ScanStatus::kOk;
    size_t fStorageLimit = 0;

    std::unordered_map<uint64_t, TRememberedRender> fMemory;
    // Changes, to a number no converter had before, whenever a remembered
    // render is dropped; holds carry the number they were given under.
    uint64_t fEpoch;
    const TRememberedRender* fLastKept = nullptr; // the rows of the render just ended, when remembered
    size_t fMemoryBytes = 0;
    size_t fMemoryLimit;
    size_t fRemembered = 0;
    std::vector<int> fReplayRow;
    TCapture fCapture; // the render under way, kept in room of its own
    std::vector<uint64_t> fSeen; // hashes of renders met once, by their low bits
    std::vector<int32_t> fKey;
    bool fNamed = false; // fKey holds the name a caller gave the next render
    bool fKeyHashed = false; // fKeyHash is the hash of fKey as it stands
    uint64_t fKeyHash = 0;
    bool fLastNamed = false; // the render just ended was named, by a name of hash fLastNameHash
    uint64_t fLastNameHash = 0;
};

// The scan converter every render of the kernel goes through: one per
// thread, made on first use; null when it cannot be made.
CScanConverterBase* the_scan_converter();

} // namespace Zantiq::Orvella::ShapeKernel
