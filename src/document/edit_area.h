// The part of a document window that shows the canvas: the view geometry kept
// in the canvas's view state (scale, rotation, centres, raster and viewport),
// conversions between window and picture coordinates, the registry of live
// edit areas and the current one, and the band-by-band display.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "document/view.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Document {

class DocWindow;
class DocEvent;

// While set, a drawPicture request only repaints from the display cache.
extern bool g_bItsJustAPaint;

class EditArea : public View {
public:
    EditArea(const Platform::Rect& frame, Picture::canvas& c, DocWindow* window);
    ~EditArea() override;

    // ---- registry
    static EditArea* GetCurrent() { return sCurrent; }
    static void SetCurrent(EditArea* area);
    static EditArea* GetFromWindow(DocWindow* window);
    static const std::map<DocWindow*, EditArea*>& All() { return sMap; }
    bool IsCurrent() const { return sCurrent == this; }
    Picture::canvas* GetCanvas() const { return mCanvas; }
    DocWindow* GetDocWindow() const { return mWindow; }
    bool isFullScreenMode() const;
    // "{name} @ {percent}" style title of the window from the document's name
    // (shortened to 25 characters) and its zoom.
    void UpdateWindowTitle();

    // ---- drawing hooks of the platform view; headless they do nothing
    void invalidate() const override {}
    virtual void invalidateWindow() {}
    virtual void drawPicture(Rect* /*pictureRect*/, bool /*justPaint*/) {}
    virtual void invalidateOverlayRect(const Rect& /*r*/) {}
    virtual void move_window_real(Rect /*r*/, int /*dx*/, int /*dy*/) {}
    virtual void RegisterAllDevicesForFingerRead() {}
    virtual void UnregisterAllDevicesForFingerRead() {}
    virtual void UpdateCursor() {}
    // A secondary-button or control click: the current tool's context menu,
    // unless a stroke or a tool's gesture is under way.
    void ContextClick(const DocEvent& event);
    // The whole area less the ruler band when the rulers show and not `whole`.
    void invalidateOverlay(bool whole);
    virtual void LocalToGlobal(Point& p) const;
    virtual void GlobalToLocal(Point& p) const;

    // ---- coordinate conversions; window-side values are scaled by displayScale
    void window_point_to_picture_point(Point* in, Point* out) const;
    void window_point_to_picture_fixed(Point* in, int* out) const;
    void window_fixed_to_picture_fixed(int* in, int* out) const;
    void window_fixed_to_picture_fixed_vector(int* in, int* out) const;
    void window_rect_to_picture_rect(Rect* in, Rect* out) const;
    void picture_point_to_window_point(Point* in, Point* out) const;
    void picture_fixed_to_window_point(int* in, Point* out) const;
    void picture_fixed_to_window_fixed(int* in, int* out) const;
    void picture_point_to_window_fixed(Point* in, int* out) const;
    void picture_rect_to_window_rect(Rect* in, Rect* out) const;
    void picture_rect_to_window_rect4(Rect* in, int* corners) const;
    bool screen_bounding_rect(Rect* in, Rect* out) const;
    void picture_fixed_to_raster_long(int* in, Picture::long_point* out) const;
    int one_pixel() const { return mCanvas->_one_pixel(); }
    int at_least_one_pixel() const { return mCanvas->_at_least_one_pixel(); }
    void areaBounds(double& left, double& top, double& right, double& bottom) const;
    double areaGetViewRotAngle() const { return mCanvas->rotation / 65536.0; }
    double areaGetScaleFactor() const { return mCanvas->zoom / 65536.0; }

    // ---- view changes
    void set_view_transform_canvas();
    void set_view_transform();
    // Sets the canvas's transforms from its anchors; at 100 % without
    // rotation the picture's anchor first moves (under a pixel) so that window
    // pixels fall on picture pixels.
    void initTransforms();
    void compute_raster_rect();
    void compute_edit_rect();
    void resizeImageArea(int width, int height);
    // Scrolls by window pixels (positive dx shows more of the right).
    void move_window(int dx, int dy, bool clamp);
    void MoveViewport(int dx, int dy);
    // The next zoom step in or out from the current scale.
    int GetNewScaleFactor(bool zoomIn) const;
    static const std::vector<int>& GetSnapToScaleFactors();
    bool rulersVisible() const { return mCanvas->ruler != nullptr && mCanvas->ruler->shown != 0; }
    int displayScale() const { return mDisplayScale; }
    bool centerOffsetActive = false;
    bool fitted = false;

    // ---- display state read by the bands
    bool isTracing() const { return tracingOn && tracingSource != nullptr; }
    bool isImpasto() const;
    bool isLayerMaskDisplayed() const;
    // Tracing paper: the traced picture and its weight in the blend.
    bool tracingOn = false;
    Picture::picture* tracingSource = nullptr;
    float tracingOpacity = 0.5f;
    // The optimised display is in force: bands render at the fast quality.
    static bool sFastDisplay;

    // ---- band-by-band display
    class span_iterator {
    public:
        span_iterator() = default;
        span_iterator(EditArea* area, Rect* pictureRect);
        bool operator==(const span_iterator& o) const { return atEnd == o.atEnd; }
        bool operator!=(const span_iterator& o) const { return atEnd != o.atEnd; }
        span_iterator& operator++();
        span_iterator operator++(int);
        span_iterator& operator*() { return *this; }
        span_iterator* operator->() { return this; }
        uint32_t* spanBuffer() const { return buffer; }
        const Rect& spanRect() const { return span; }
        unsigned long spanHeight() const { return rowsPerSpan; }
        unsigned long ss_width() const { return width; }
        bool wasAborted() const { return interrupted; }
        const Rect& windowRect() const { return window; }
        bool usesTracingHalf() const { return tracingBuffer != nullptr; }
        bool usesImpastoHalf() const { return impastoBuffer != nullptr; }

    private:
        void render();
        EditArea* area = nullptr;
        uint32_t* buffer = nullptr;
        uint32_t* tracingBuffer = nullptr;
        uint32_t* impastoBuffer = nullptr;
        unsigned long impastoSize = 0;
        Picture::picture* tracingSource = nullptr;
        bool interrupted = false;
        bool autoPainting = false;
        bool fastDisplay = false;
        bool tracing = false;
        bool impasto = false;
        bool layerMaskShown = false;
        bool atEnd = true;
        Rect pictureBounds{0, 0, 0, 0};
        Rect updateRect{0, 0, 0, 0};
        Rect window{0, 0, 0, 0};
        Rect span{0, 0, 0, 0};
        Picture::CanvasTransforms transforms;
        unsigned long rowsPerSpan = 0;
        unsigned long width = 0;
        int row = 0;
    };
    span_iterator begin(Rect* pictureRect) { return span_iterator(this, pictureRect); }
    span_iterator end() { return span_iterator(); }

    // The shared band buffer (kSpanBufferSize pixels), or null when the memory
    // cannot be had.
    static constexpr unsigned long kSpanBufferSize = 0x40000;
    static uint32_t* SpanBuffer();
    // Splits the band buffer for a window rectangle: rows per band, and the
    // second half for the impasto or tracing pass when one shows.
    void initBuffers(const Rect& windowRect, uint32_t* buffer, unsigned long& spanHeight,
                     uint32_t** tracingBuffer, uint32_t** impastoBuffer,
                     unsigned long& impastoSize, Picture::CanvasTransforms& transforms) const;
    bool applyImpasto(uint32_t* span, Rect& spanRect, bool fastDisplay);
    void applyTracingPaper(uint32_t* span, uint32_t* tracingBuffer, Picture::picture* source, Rect& spanRect,
                           unsigned long rows, unsigned long width, bool fastDisplay);

protected:
    Picture::canvas* mCanvas;
    DocWindow* mWindow;
    int mDisplayScale = 1;

private:
    static inline EditArea* sCurrent = nullptr;
    static inline std::map<DocWindow*, EditArea*> sMap;
};

// Blends a traced band into a picture band with the traced picture's weight x.
void blend_tracing_paper(uint32_t* band, const uint32_t* traced, size_t count, float x);

// Redraw requests of the canvas's edit area (nothing without one), and the
// repaint of a window rectangle from the display cache.
void draw_picture(Picture::canvas* c, Rect* pictureRect);
void update_canvas(EditArea& area, Rect* windowRect);
// Registers the edit areas as the brush engine's display: its redraws of a
// canvas (a diffusion's) and its busy cursor.
void install_engine_display();

} // namespace Zantiq::Orvella::Document
