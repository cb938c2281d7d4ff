// The histogram control of the Equalize dialogs: draws a 256-bin luminance
// histogram with a black-point and a white-point marker under it into an image
// shown through a named data source, lets the user drag the markers, keeps
// them in step with the dialog's two float sources (0 to 1), and turns pixel
// counts into the normalised frequencies it draws.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "databinding/data_source.h"
#include "databinding/typed_data_source.h"
#include "platform/image/image_buffer.h"
#include "platform/ui/mouse_tracker.h"
#include "platform/ui/ui_geometry.h"

namespace Zantiq::Orvella::Effects {

class EqualizeDiagram : public Platform::MouseTracker::IListener {
public:
    static constexpr int kWidth = 280, kHeight = 92;
    static constexpr int kBins = 256;
    using Frequencies = std::array<float, kBins>;
    using Counters = std::array<uint64_t, kBins>;

    // The image source is named `name`, the rectangle source `name`-rect and
    // the mouse events `name`-mouse-down, -drag and -up; an empty name
    // registers none of them. The sources belong to the dialog and must
    // outlive the control. Nothing is drawn until a table is set.
    EqualizeDiagram(const std::string& name, DataBinding::TypedDataSource<float>& blackSource,
                    DataBinding::TypedDataSource<float>& whiteSource);
    ~EqualizeDiagram() override;
    EqualizeDiagram(const EqualizeDiagram&) = delete;
    EqualizeDiagram& operator=(const EqualizeDiagram&) = delete;

    // Draws `table` (256 frequencies, normally 0 to 1; not owned, kept valid
    // by the caller while the control may draw) unless drawing is suppressed.
    void setFrequencyTable(const float* table);
    void rePaint();
    // Places both markers where the running sum of frequencies from either
    // end first reaches 0.1; nothing without a table.
    void autoComputeMarkers();

    // The dialog's sources changed: the value is held to 0..1 and to the
    // other marker, written back and drawn.
    void onBlackChange(float value);
    void onWhiteChange(float value);

    // The tracker's calls: a drag moves the grabbed marker (the sources keep
    // their values until the mouse goes up); nothing without a region.
    void onMouseDown(const Platform::Point& where, Platform::MouseTracker::RegionRef* region) override;
    void onMouseDrag(const Platform::Point& where, Platform::MouseTracker::RegionRef* region) override;
    void onMouseUp(const Platform::Point& where, Platform::MouseTracker::RegionRef* region) override;

    // counters / total, then scaled so that the tallest bin is 1; a total of
    // 0 (an empty rectangle) gives every bin 0.
    static void countersToFrequencies(const Counters& counters, uint64_t total, Frequencies& frequencies);

    // The luminance index 0..255 of a pixel word (red bits 16..23, green
    // 8..15, blue 0..7): (59 G + 30 R + 11 B + 50) / 100.
    struct RGBLuminance {
        unsigned operator()(uint32_t pixel) const {
            const unsigned red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
            return (green * 59 + red * 30 + blue * 11 + 50) / 100;
        }
    };

    // Counts `luminance(pixel)` of every pixel from `first` up to `last` and
    // turns the counts into frequencies.
    template <class Iterator, class Luminance>
    static void calculateFrequencyTable(Frequencies& frequencies, Iterator first, Iterator last, Luminance luminance) {
        Counters counters{};
        uint64_t total = 0;
        for (; first != last; ++first, ++total) ++counters[size_t(luminance(*first)) & (kBins - 1)];
        countersToFrequencies(counters, total, frequencies);
    }

    float black() const { return mBlack; }
    float white() const { return mWhite; }
    const Platform::ImageBuffer& image() const { return mImage; }
    const Platform::MouseTracker& tracker() const { return mTracker; }
    void setDrawSuppressed(bool suppressed) { mDrawSuppressed = suppressed; }
    bool drawSuppressed() const { return mDrawSuppressed; }

private:
    // Calls its member with the new value whenever its source changes.
    class MarkerListener : public DataBinding::IDataListener {
    public:
        MarkerListener(EqualizeDiagram& owner, DataBinding::TypedDataSource<float>& source,
                       void (EqualizeDiagram::*change)(float))
            : mOwner(owner), mSource(source), mChange(change) {}
        void onSourceChanged(const DataBinding::IDataSource*) override { (mOwner.*mChange)(mSource.getValue()); }

    private:
        EqualizeDiagram& mOwner;
        DataBinding::TypedDataSource<float>& mSource;
        void (EqualizeDiagram::*mChange)(float);
    };

    void redraw();
    void draw();
    // Moves the grabbed marker to the pointer, held to 0..1 and the other marker.
    void dragMarker(const Platform::Point& where, const Platform::MouseTracker::RegionRef& region);
    void placeRegions();

    Platform::ImageBuffer mImage;
    DataBinding::DataSource<Platform::ImageBuffer*> mImageSource;
    DataBinding::DataSource<Platform::Rect> mRectSource;
    Platform::MouseTracker mTracker;
    DataBinding::TypedDataSource<float>& mBlackSource;
    DataBinding::TypedDataSource<float>& mWhiteSource;
    MarkerListener mBlackListener;
    MarkerListener mWhiteListener;
    float mBlack = 0.0f;
    float mWhite = 1.0f;
    const float* mTable = nullptr;
    bool mDrawSuppressed = false;
};

} // namespace Zantiq::Orvella::Effects
