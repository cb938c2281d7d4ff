// The Equalize histogram control: its drawing, its markers' drag and its
// frequency table.
#include "effects/tonal/equalize_diagram.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zantiq::Orvella::Effects {

namespace {

// Draws the histogram with its two markers and keeps the markers in step with the dialog's black
// and white sources. A source change is held to its limits, written back and redrawn. A drag
// changes only the control's own values until the release writes them to the sources. Each drawing
// also moves the tracker's regions to the markers and then notifies the image source, unless the
// shared suppression flag holds it back.
constexpr uint32_t kDiagramBackground = 0xFFEDEDEDu, kDiagramPaper = 0xFFFFFFFFu, kDiagramInk = 0xFF000000u,
                   kDiagramOutsideBar = 0xFFC0C0C0u;
// The histogram's frame, bin u in column u + 12, and the markers' band below it.
constexpr short kFrameLeft = 10, kFrameTop = 0, kFrameRight = 269, kFrameBottom = 81;
constexpr short kFirstBinColumn = 12, kMarkerTop = 82, kMarkerBottom = 91;
// The regions lie on opposite sides of the marker's column, so both can be grabbed when the points
// meet. At level 100 for both, black's region covers columns 102 to 111 and white's 112 to 121.
constexpr int kMarkerSide = 10, kBlackRegionShift = 2, kWhiteRegionShift = 12;
// These are the positions in which the constructor adds the regions, so the two orders must change
// together.
constexpr unsigned long kBlackRegion = 0, kWhiteRegion = 1;
constexpr float kAutoMarkerShare = 0.1f;

int DiagramByte(float v) { return int(util::scaleFloat2Byte(v)); }
float DiagramFloat(int b) { return util::scaleByte2Float(static_cast<unsigned char>(b)); }

// The top row of a bin's bar: trunc(81 - 80 f) as a 16-bit row; a value that
// is not a number draws no bar.
short BarTop(float frequency) {
    const float y = 81.0f - frequency * 80.0f;
    if (std::isnan(y)) return kFrameBottom;
    // Held to the range of short first, because converting a float beyond it is undefined. A
    // frequency of 0.5 gives row 41.
    return short(std::trunc(std::clamp(y, -32768.0f, 32767.0f)));
}

Platform::Rect MarkerRegion(int at, int shift) { return Platform::Rect{at + shift, kMarkerTop, kMarkerSide, kMarkerSide}; }

// Saves the flag, sets it for the scope and puts it back.
class SuppressDrawing {
public:
    explicit SuppressDrawing(bool& flag) : mFlag(flag), mSaved(flag) { mFlag = true; }
    ~SuppressDrawing() { mFlag = mSaved; }
    SuppressDrawing(const SuppressDrawing&) = delete;
    SuppressDrawing& operator=(const SuppressDrawing&) = delete;

private:
    bool& mFlag;
    bool mSaved;
};

} // namespace

EqualizeDiagram::EqualizeDiagram(const std::string& name, DataBinding::TypedDataSource<float>& blackSource,
                                 DataBinding::TypedDataSource<float>& whiteSource)
    : mImageSource(name, &mImage, false),
      mRectSource(name.empty() ? std::string() : name + "-rect", Platform::Rect{0, 0, 0, 0}, false),
      mTracker(name, *this),
      mBlackSource(blackSource),
      mWhiteSource(whiteSource),
      mBlackListener(*this, blackSource, &EqualizeDiagram::onBlackChange),
      mWhiteListener(*this, whiteSource, &EqualizeDiagram::onWhiteChange) {
    blackSource.registerForChangeNotifications(&mBlackListener, false);
    whiteSource.registerForChangeNotifications(&mWhiteListener, false);
    mBlack = blackSource.getValue();
    mWhite = whiteSource.getValue();
    mImage.makeBlankPicture(kWidth, kHeight);
    (void)mTracker.addRegion(MarkerRegion(DiagramByte(mBlack), kBlackRegionShift));
    (void)mTracker.addRegion(MarkerRegion(DiagramByte(mWhite), kWhiteRegionShift));
}

EqualizeDiagram::~EqualizeDiagram() {
    // The listeners are members while the sources belong to the dialog; left registered, they
    // would be called after their destruction.
    mBlackSource.unregisterForChangeNotifications(&mBlackListener);
    mWhiteSource.unregisterForChangeNotifications(&mWhiteListener);
    mRectSource.finalize();
    mImageSource.finalize();
}

void EqualizeDiagram::setFrequencyTable(const float* table) {
    // Only the pointer is kept, so after refilling the same array the caller must ask for a
    // repaint. With null the frame and markers are drawn without bars.
    mTable = table;
    redraw();
}

void EqualizeDiagram::rePaint() { redraw(); }

void EqualizeDiagram::redraw() {
    // A suppressed redraw is not remembered: clearing the flag draws nothing until the next change
    // or repaint.
    if (!mDrawSuppressed) draw();
}

void EqualizeDiagram::placeRegions() {
    mTracker.region(kBlackRegion) = MarkerRegion(DiagramByte(mBlack), kBlackRegionShift);
    mTracker.region(kWhiteRegion) = MarkerRegion(DiagramByte(mWhite), kWhiteRegionShift);
}

void EqualizeDiagram::draw() {
    const int b = DiagramByte(mBlack), w = DiagramByte(mWhite);
    {
        // The view lives only inside this block, so pixel access has ended before the image
        // source's listeners are told.
        Platform::PixelBuffer view = mImage.accessPixels();
        view.fill(kDiagramBackground);
        view.fillRect(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom, kDiagramPaper);
        if (mTable != nullptr)
            for (int u = 0; u < kBins; ++u) {
                // A frequency of 1 reaches row 1, one of 0 only the frame's bottom row.
                view.drawVLine(short(u + kFirstBinColumn), BarTop(mTable[u]), kFrameBottom,
                               u < b || u > w ? kDiagramOutsideBar : kDiagramInk);
            }
        // Drawn after the bars, whose lowest row is the frame's bottom line, so the frame stays
        // unbroken.
        view.drawRect(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom, kDiagramInk);
        // The black marker: a filled right triangle standing on column b + 12.
        const short bx = short(b + kFirstBinColumn), wx = short(w + kFirstBinColumn);
        // Each row reaches one pixel further left. At level 0 the bottom row spans columns 3 to
        // 12, still inside the image.
        for (short y = kMarkerTop; y <= kMarkerBottom; ++y) view.drawHLine(short(bx - (y - kMarkerTop)), bx, y, kDiagramInk);
        view.drawHLine(short(bx - 9), bx, kMarkerBottom, kDiagramInk);
        view.drawVLine(bx, kMarkerTop, kMarkerBottom, kDiagramInk);
        // The white marker: a white right triangle outlined in black on column w + 12.
        for (short y = kMarkerTop; y < kMarkerBottom; ++y) {
            const short end = short(wx + (y - kMarkerTop));
            view.drawHLine(wx, end, y, kDiagramPaper);
            view.drawHLine(end, end, y, kDiagramInk);
        }
        view.drawHLine(wx, short(wx + 9), kMarkerBottom, kDiagramInk);
        view.drawVLine(wx, kMarkerTop, kMarkerBottom, kDiagramInk);
    }
    placeRegions();
    mImageSource.notify(nullptr);
}

void EqualizeDiagram::autoComputeMarkers() {
    if (mTable == nullptr) return;
    // With bins starting 0.04, 0.03, 0.05 the sum reaches 0.12 at bin 2, so black becomes level 2.
    // If the sum stays short of the limit, the search ends at the last bin.
    int i = 0;
    float s = mTable[0];
    while (s < kAutoMarkerShare && i < kBins - 1) s += mTable[++i];
    // Black first: it stops at the white point the dialog holds now.
    mBlackSource.setValue(std::min(DiagramFloat(i), 1.0f), nullptr);
    int j = kBins - 1;
    s = mTable[kBins - 1];
    while (s < kAutoMarkerShare && j > 0) s += mTable[--j];
    mWhiteSource.setValue(std::max(DiagramFloat(j), mBlackSource.getValue()), nullptr);
}

void EqualizeDiagram::onBlackChange(float value) {
    {
        // If the write back calls this handler again, the inner guard restores the flag to true,
        // so the inner call does not draw and the outer one draws once.
        const SuppressDrawing guard(mDrawSuppressed);
        // With white at 0.6, a black of 0.8 is held at 0.6.
        const float held = value < 0.0f ? 0.0f : std::min(value, mWhiteSource.getValue());
        mBlackSource.setValue(held, nullptr);
        mBlack = mBlackSource.getValue();
    }
    redraw();
}

void EqualizeDiagram::onWhiteChange(float value) {
    {
        const SuppressDrawing guard(mDrawSuppressed);
        const float black = mBlackSource.getValue();
        const float held = value < black ? black : std::min(value, 1.0f);
        mWhiteSource.setValue(held, nullptr);
        mWhite = mWhiteSource.getValue();
    }
    redraw();
}

void EqualizeDiagram::dragMarker(const Platform::Point& where, const Platform::MouseTracker::RegionRef& region) {
    if (region.index == kBlackRegion) {
        // The offset within the region is taken off so that the marker does not jump when grabbed.
        // A pointer at column 106 with an offset of 4 gives level 100.
        const int x = std::clamp(where.x - region.offset.x - kBlackRegionShift, 0, kBins - 1);
        mBlack = std::min(std::max(0.0f, DiagramFloat(x)), mWhiteSource.getValue());
        *region.region = MarkerRegion(DiagramByte(mBlack), kBlackRegionShift);
    } else if (region.index == kWhiteRegion) {
        const int x = std::clamp(where.x - region.offset.x - kWhiteRegionShift, 0, kBins - 1);
        mWhite = std::min(std::max(DiagramFloat(x), mBlackSource.getValue()), 1.0f);
        *region.region = MarkerRegion(DiagramByte(mWhite), kWhiteRegionShift);
    }
    redraw();
}

void EqualizeDiagram::onMouseDown(const Platform::Point& where, Platform::MouseTracker::RegionRef* region) {
    if (region != nullptr) dragMarker(where, *region);
}

void EqualizeDiagram::onMouseDrag(const Platform::Point& where, Platform::MouseTracker::RegionRef* region) {
    if (region != nullptr) dragMarker(where, *region);
}

void EqualizeDiagram::onMouseUp(const Platform::Point& where, Platform::MouseTracker::RegionRef* region) {
    if (region == nullptr) return;
    dragMarker(where, *region);
    // Both are copied before the first write, because a source's change handler overwrites these
    // fields.
    const float black = mBlack, white = mWhite;
    mBlackSource.setValue(black, nullptr);
    mWhiteSource.setValue(white, nullptr);
}

void EqualizeDiagram::countersToFrequencies(const Counters& counters, uint64_t total, Frequencies& frequencies) {
    // An empty rectangle has no frequencies to show.
    if (total == 0) {
        frequencies.fill(0.0f);
        return;
    }
    const float whole = float(total);
    for (int i = 0; i < kBins; ++i) frequencies[size_t(i)] = float(counters[size_t(i)]) / whole;
    const float tallest = *std::max_element(frequencies.begin(), frequencies.end());
    // Counts of 10 and 40 out of 50 become 0.2 and 0.8, then 0.25 and 1. The test avoids dividing
    // by zero when all the counters are 0.
    if (tallest != 0.0f)
        for (float& f : frequencies) f /= tallest;
}

} // namespace Zantiq::Orvella::Effects
