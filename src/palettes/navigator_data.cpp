/*
 * Keeps a small picture of the document in step with the edit window, in both directions. Values
 * written to the bound sources reach the handlers, which change the document's zoom or rotation
 * and then rebuild the preview; a new thumbnail arrives the same way, is kept in mBareImage and
 * goes out with or without the frame. Presses and drags take the reverse path: navigator points
 * are scaled to the picture, mapped to the window, and their difference scrolls the edit area.
 * ScaleFor and CornersFor supply the geometry for both, measured anew on each call. The handlers
 * are bound in Initialize.
 */
#include "palettes/navigator_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/command_table.h"
#include "document/doc_window.h"
#include "document/edit_area.h"
#include "document/zoom.h"
#include "palettes/thumbnails.h"
#include "picture/canvas.h"
#include "platform/core/main_thread.h"
#include "platform/ui/mouse_event_arguments.h"
#include "prefs/prefs_dialog_host.h"
#include "resources/app_utilities.h"
#include "resources/pstrings.h"
#include "resources/string_encodings.h"
#include "resources/string_lists.h"
#include "tools/tool.h"
#include "tools/tool_selector.h"

namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;

namespace Zantiq::Orvella::Palettes {

using DataBinding::IDataSource;
using DataBinding::IEventArguments;
using DataBinding::IEventSender;
using DataBinding::TypedDataSource;
using Document::EditArea;

namespace {

// The zoom control counts in natural logarithms of the percentage with 16 fraction bits: ln(100) =
// 4.60517, times 65536, gives 301804, so it starts at 100 percent.
constexpr int kZoomAtHundred = 301804;
constexpr unsigned kFrameColour = 0xFF0000FFu;
// The units preference is itself an index into this string list (see DimensionText), so the order
// of the entries has to match the values of the preference.
constexpr short kUnitStrings = 6;
constexpr short kPixelsEntry = 1;
constexpr short kPerInchEntry = 12;
constexpr short kPerCentimetreEntry = 13;

// The scale between document and navigator for a navigator image of wn x hn:
// both diagonals in 16.16, f from document to navigator (16 fraction bits)
// and g the other way as a 16.16 integer. Not usable without an image, a
// document size or a current edit area.
struct NavigatorScale {
    double f = 0;
    int64_t g = 0;
    bool ok = false;
};

// One scale serves both axes. A 200 x 150 image of a 2000 x 1500 picture has diagonals 250 and
// 2500: f becomes 6553/65536, just under 0.1, and g becomes 655360, which is 10.0.
NavigatorScale ScaleFor(unsigned long wn, unsigned long hn, EditArea* area) {
    NavigatorScale s;
    if (area == nullptr || area->GetCanvas() == nullptr) return s;
    const Picture::canvas& c = *area->GetCanvas();
    const double nw = double(uint64_t(wn)), nh = double(uint64_t(hn));
    const double dw = double(c.width), dh = double(c.height);
    const int64_t Dn = int64_t(std::sqrt(nw * nw + nh * nh) * 65536.0 + 0.5);
    const int64_t Dd = int64_t(std::sqrt(dw * dw + dh * dh) * 65536.0 + 0.5);
    // Each diagonal is a divisor below, so an empty image or an empty picture leaves ok false.
    if (Dn == 0 || Dd == 0) return s;
    s.f = std::trunc(double(Dn) / double(Dd) * 65536.0) / 65536.0;
    s.g = int64_t(double(Dd) / double(Dn) * 65536.0);
    s.ok = true;
    return s;
}

// A 16.16 value in an int reaches only to about 32768 pixels; a product beyond that stops at the
// limit instead of wrapping round to the other sign.
int32_t ClampToInt(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The 16.16 window point of the navigator point (x, y).
void NavigatorToWindow(EditArea& area, int64_t g, int64_t x, int64_t y, int* window) {
    // Whole navigator pixels times a 16.16 factor give 16.16 picture coordinates directly: 20 *
    // 655360 = 13107200, which is 200.0.
    int picture[2] = {ClampToInt(x * g), ClampToInt(y * g)};
    area.picture_fixed_to_window_fixed(picture, window);
}

int RoundFixed(int64_t v) { return int(ClampToInt((v + 32768) >> 16)); }

// Each corner of the window rectangle is mapped on its own, since with a rotated canvas the four
// no longer form an upright rectangle in the navigator. When ok comes back false the corners are
// all zero and mean nothing.
std::array<Point, 4> CornersFor(unsigned long wn, unsigned long hn, bool& ok) {
    std::array<Point, 4> corners{};
    ok = false;
    EditArea* area = EditArea::GetCurrent();
    const NavigatorScale s = ScaleFor(wn, hn, area);
    if (!s.ok) return corners;
    const Rect& r = area->GetCanvas()->window_rect;
    const Point window[4] = {{r.top, r.left}, {r.top, r.right}, {r.bottom, r.left}, {r.bottom, r.right}};
    for (int i = 0; i < 4; ++i) {
        Point p = window[i];
        int picture[2];
        area->window_point_to_picture_fixed(&p, picture);
        const int64_t x = int64_t(double(picture[0]) * s.f), y = int64_t(double(picture[1]) * s.f);
        // Point holds 16-bit members with v before h, so y goes first, and a corner far outside
        // the image is held at the end of the range.
        corners[size_t(i)] = Point{int16_t(std::clamp(RoundFixed(y), -32768, 32767)),
                                   int16_t(std::clamp(RoundFixed(x), -32768, 32767))};
    }
    ok = true;
    return corners;
}

// The added 2 rounds the quarter to the nearest whole for sums from 0 up: h values 10, 31, 10 and
// 31 make 82, and 84 / 4 = 21.
void CentreOf(const std::array<Point, 4>& corners, int& x, int& y) {
    int sx = 0, sy = 0;
    for (const Point& p : corners) {
        sx += p.h;
        sy += p.v;
    }
    x = (sx + 2) / 4;
    y = (sy + 2) / 4;
}

// Gives null both for null arguments and for arguments of another kind; the drag handlers then
// ignore the event.
const Framework::MouseEventArguments* MouseOf(const IEventArguments* arguments) {
    return dynamic_cast<const Framework::MouseEventArguments*>(arguments);
}

// The interface units preference: 1 (pixels) unless the record says more.
short InterfaceUnits() {
    const unsigned char* record = PrefsDialog::PrefsRecord();
    if (record == nullptr) return 1;
    // A record never filled in holds 0: pixels, as a new record says.
    const short units = PrefsDialog::getField<SInt16>(record, PrefsDialog::PrefsField::units);
    return units == 0 ? 1 : units;
}

// Entry of the units list as a plain byte string.
std::string UnitString(short index) {
    // Zeroed first, so that a lookup that writes nothing yields an empty string. The first byte is
    // the length and the text follows it.
    unsigned char pstring[256] = {0};
    (void)GetIndexString(pstring, kUnitStrings, index);
    return std::string(reinterpret_cast<const char*>(pstring + 1), pstring[0]);
}

// A formatted text with its leading blanks gone and the locale's decimal
// point, as a wide string.
std::wstring Finish(char* text) {
    remove_blanks(text);
    fix_decimal(text);
    const size_t length = std::min<size_t>(std::strlen(text), 255);
    unsigned char pstring[256];
    pstring[0] = static_cast<unsigned char>(length);
    std::memcpy(pstring + 1, text, length);
    return p2wstring(pstring);
}

// Sets the text; an equal text tells nobody.
void Publish(DataBinding::DataSource<std::wstring>& target, const std::wstring& text) {
    if (target.getValue() == text) return;
    target.setValue(text, nullptr);
}

// Pixels are printed as a whole number, other units with two decimals; the padding that the width
// of 6 puts in front is taken off by Finish.
std::wstring SizeNumberText(int n, short units, double resolution) {
    char text[256];
    if (units == 1)
        std::snprintf(text, sizeof text, "%d", n);
    else
        std::snprintf(text, sizeof text, "%6.2f", pixels2units(double(n), units, resolution, double(n)));
    return Finish(text);
}

// Outside pixels the text carries both measures, the converted one first and the pixel count in
// brackets. The units value picks its own name from the list.
std::wstring DimensionText(int n, short units, double resolution) {
    const std::string pixels = UnitString(kPixelsEntry);
    char text[256];
    if (units == 1) {
        std::snprintf(text, sizeof text, "%d %s", n, pixels.c_str());
    } else {
        const std::string unit = UnitString(units);
        std::snprintf(text, sizeof text, "%6.2f %s (%d %s)", pixels2units(double(n), units, resolution, double(n)),
                      unit.c_str(), n, pixels.c_str());
    }
    return Finish(text);
}

std::wstring ResolutionText(double resolution, short resolutionUnits) {
    const bool perInch = resolutionUnits == 1;
    // The stored resolution is per inch whichever unit is shown, hence the division for
    // centimetres.
    const double v = perInch ? resolution : resolution / 2.54;
    const std::string label = UnitString(perInch ? kPerInchEntry : kPerCentimetreEntry);
    char text[256];
    // A value within about 0.05 of a whole number is shown without decimals: 299.96 gives
    // floor(300.01) = 300, differs by 0.04 and prints as 300. A resolution of 300 shown per
    // centimetre is 118.11, which differs from 118 by 0.11 and prints as 118.1.
    const bool whole = std::fabs(v - std::floor(v + 0.05)) < 0.05001;
    std::snprintf(text, sizeof text, whole ? "%5.0f %s" : "%5.1f %s", v, label.c_str());
    return Finish(text);
}

// The current tool's number, -1 for none.
int CurrentToolNumber() {
    Tools::CTool* tool = Tools::g_Tool().GetCurrentTool();
    return tool == nullptr ? -1 : tool->toolNumber;
}

// The framework redraws a bound control on every notice of its source, so a
// change needs no separate refresh request.
void RefreshFramework() {}

} // namespace

namespace {

// The pixels lie row after row, width words to a row. Points outside are dropped here, which lets
// the dot in FastLine sit on or past an edge.
void SetPixel(Platform::PixelBuffer& buffer, long x, long y, unsigned colour) {
    if (x < 0 || y < 0 || x >= long(buffer.width) || y >= long(buffer.height) || buffer.pixels == nullptr) return;
    buffer.pixels[size_t(y) * buffer.width + size_t(x)] = colour;
}

} // namespace

// One routine for both directions: the run goes along columns (not steep)
// or rows (steep), the three-pixel band across it.
template <int Width, bool Steep>
bool FastLine(Platform::PixelBuffer& buffer, Point a, Point b, unsigned colour) {
    static_assert(Width == 1, "the frame is drawn three pixels wide");
    const auto run = [](Point p) { return long(Steep ? p.v : p.h); };
    const auto across = [](Point p) { return long(Steep ? p.h : p.v); };
    // Puts the ends in order, so that dRun is zero or more from here on. Only a strictly smaller
    // run swaps, so the call cannot swap back again.
    if (run(b) < run(a)) return FastLine<Width, Steep>(buffer, b, a, colour);
    const long dRun = run(b) - run(a), dAcross = across(b) - across(a);
    // A line of no length would divide by zero below, so it becomes a dot of 3 x 3 pixels.
    if (dRun == 0 && dAcross == 0) {
        for (long y = a.v - 1; y <= a.v + 1; ++y)
            for (long x = a.h - 1; x <= a.h + 1; ++x) SetPixel(buffer, x, y, colour);
        return true;
    }
    // A line that is too steep for this direction goes to the other one, where its run is the
    // longer side; a shallow line given to the steep version is refused. An exact diagonal is
    // drawn by whichever version got it. Past this test dRun is above zero, as a zero run with
    // some dAcross has left here.
    if (dRun < std::labs(dAcross)) {
        if constexpr (Steep)
            return false;
        else
            return FastLine<Width, true>(buffer, a, b, colour);
    }
    const long runLimit = long(Steep ? buffer.height : buffer.width);
    const long acrossLimit = long(Steep ? buffer.width : buffer.height);
    // The band starts one step before a and ends one step after b, which fills the corners where
    // two frame edges meet. Limiting the loop to the picture beforehand spares the steps to an end
    // that lies far outside.
    for (long r = std::max<long>(run(a) - 1, 0); r < std::min<long>(run(b) + 2, runLimit); ++r) {
        // Half of dRun is added before the division to round the centre: from (0, 0) to (10, 4),
        // at r = 5, (5 + 20) / 10 = 2.
        const long centre = across(a) + (dRun / 2 + dAcross * (r - run(a))) / dRun;
        for (long c = std::max<long>(centre - 1, 0); c < std::min<long>(centre + 2, acrossLimit); ++c) {
            if constexpr (Steep)
                SetPixel(buffer, c, r, colour);
            else
                SetPixel(buffer, r, c, colour);
        }
    }
    return true;
}

// The header only declares the template, so code elsewhere can link to just these two forms.
template bool FastLine<1, false>(Platform::PixelBuffer&, Point, Point, unsigned);
template bool FastLine<1, true>(Platform::PixelBuffer&, Point, Point, unsigned);

namespace {
// The slot is handed out by reference because Instance fills it and Finalize empties it.
NavigatorData*& TheNavigator() {
    static NavigatorData* instance = nullptr;
    return instance;
}
} // namespace

NavigatorData* NavigatorData::Instance() {
    ORVELLA_ASSERT_MAIN_THREAD();
    NavigatorData*& instance = TheNavigator();
    if (instance == nullptr) instance = new NavigatorData;
    return instance;
}

// mPreview is given the address of mPreviewImage, which is declared before it, so the buffer is
// built before the source and destroyed after it. Keep that order of the members.
NavigatorData::NavigatorData()
    : mResetZoomEvent("onResetZoom", this, &NavigatorData::onResetZoom),
      mResetRotationEvent("onResetRotation", this, &NavigatorData::onResetRotation),
      mMouseDownEvent("onNavigatorPreviewMouseDown", this, &NavigatorData::onDragStart),
      mDragEvent("onNavigatorPreviewDrag", this, &NavigatorData::onDragContinue),
      mMouseUpEvent("onNavigatorPreviewMouseUp", this, &NavigatorData::onDragEnd),
      mWidth("navigator-width", L"", false), mHeight("navigator-height", L"", false),
      mResolution("navigator-resolution", L"", false), mX("navigator-x", L"", false), mY("navigator-y", L"", false),
      mW("navigator-w", L"", false), mH("navigator-h", L"", false), mZoom("navigator-zoom", kZoomAtHundred, false),
      mRotate("navigator-rotate", 0, false), mFrameVisible("navigator-preview-frame-visible", true, true),
      mViewVisible("navigator-view-visible", true, false), mInfoVisible("navigator-info-visible", true, false),
      mPreview("navigator-preview", &mPreviewImage, false), mDocumentOpened("navigator-document-opened", false, false) {}

void NavigatorData::Initialize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (mInitialized) return;
    // Set before the binding, because the bindings that pass true run their handlers at once, and
    // a nested call must find the work already taken.
    mInitialized = true;
    mTextBinding.bind<NavigatorData>(&mH, this, &NavigatorData::onStuffChanged, false);
    mTextBinding.bind<NavigatorData>(&mW, this, &NavigatorData::onStuffChanged, false);
    mZoomBinding.bind(&mZoom, this, &NavigatorData::onZoomChanged, false);
    mRotateBinding.bind(&mRotate, this, &NavigatorData::onRotateChanged, false);
    mFrameVisibleBinding.bind(&mFrameVisible, this, &NavigatorData::onNavigatorFrameVisibleChanged, false);
    mViewVisibleBinding.bind(&mViewVisible, this, &NavigatorData::onNavigatorViewVisibleChanged, false);
    // The thumbnails' source is made on first use, so there always is one.
    mBareBinding.bind(&Palettes::NavigatorPreviewSource(), this, &NavigatorData::onBareNavigatorChanged, true);
    // Bound after the bare image: this handler also runs at once and may blank the preview, at the
    // size mBareImage has by then.
    mDocumentOpenedBinding.bind(&mDocumentOpened, this, &NavigatorData::onDocumentOpenChanged, true);
    std::string panel = Palettes::kNavigatorPanel;
    Palettes::PanelLink::get().setChangeCallback(panel, &NavigatorData::onNavigatorPanelChanged);
}

void NavigatorData::Finalize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    NavigatorData*& instance = TheNavigator();
    if (instance == nullptr) return;
    // The source holds a pointer into this very object, so listeners have to see null before the
    // memory goes.
    instance->mPreview.getValueDirect() = nullptr;
    instance->mPreview.notify(nullptr);
    delete instance;
    instance = nullptr;
}

// ---- readouts

void NavigatorData::UpdateXY() {
    const int tool = CurrentToolNumber();
    // With no tool, with tool 25 or with a brushing tool the texts keep what they last showed. The
    // test for -1 also protects the next line, which uses the current tool without a null check.
    if (tool == -1 || tool == 25) return;
    if (Tools::g_Tool().GetCurrentTool()->IsBrushingTool()) return;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    const short units = InterfaceUnits();
    Publish(mX, SizeNumberText(mCursorPoint.h, units, c->resolution));
    Publish(mY, SizeNumberText(mCursorPoint.v, units, c->resolution));
}

void NavigatorData::UpdateWH() {
    // The extent is published just for these tool numbers; for the rest W and H keep their last
    // texts.
    switch (CurrentToolNumber()) {
    case 2: case 4: case 5: case 9: case 10: case 13: case 14:
        break;
    default:
        return;
    }
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    const short units = InterfaceUnits();
    Publish(mW, SizeNumberText(int16_t(mExtentRect.right - mExtentRect.left), units, c->resolution));
    Publish(mH, SizeNumberText(int16_t(mExtentRect.bottom - mExtentRect.top), units, c->resolution));
}

void NavigatorData::UpdateDimensions() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) {
        // The texts stay as they were; only the open state tells that they no longer apply.
        mDocumentOpened.setValue(false, nullptr);
        return;
    }
    mDocumentOpened.setValue(true, nullptr);
    const short units = InterfaceUnits();
    Publish(mWidth, DimensionText(c->width, units, c->resolution));
    Publish(mHeight, DimensionText(c->height, units, c->resolution));
    Publish(mResolution, ResolutionText(c->resolution, c->resolution_units));
}

void NavigatorData::UpdateNavigatorData() {
    CThumbnails::UpdateThumbnailUI();
    UpdateDimensions();
}

// ---- zoom and rotation

void NavigatorData::updateZoom() {
    EditArea* area = EditArea::GetCurrent();
    if (area == nullptr || area->GetCanvas() == nullptr) return;
    // The canvas zoom is 16.16, with 65536 for 100 percent. A zoom of 32768 is 50 percent, and
    // ln(50) = 3.91202 gives the control value 256378. The logarithm needs a percentage above
    // zero, hence the test that follows. Once bound, onZoomChanged receives the value set here.
    const double percent = area->GetCanvas()->zoom / 65536.0 * 100.0;
    if (percent <= 0) return;
    mZoom.setValue(int(std::log(percent) * 65536.0 + 0.5), nullptr);
}

void NavigatorData::updateZoom(int sliderValue) { mZoom.setValue(sliderValue, nullptr); }

void NavigatorData::updateRotation() {
    EditArea* area = EditArea::GetCurrent();
    if (area == nullptr || area->GetCanvas() == nullptr) return;
    mRotate.setValue(area->GetCanvas()->rotation, nullptr);
}

// The value is a 16.16 angle; onRotateChanged divides it by 65536 before it turns the canvas.
void NavigatorData::updateRotation(int fixedRadians) { mRotate.setValue(fixedRadians, nullptr); }

void NavigatorData::onZoomChanged(const IDataSource* source) {
    const auto* value = dynamic_cast<const TypedDataSource<int>*>(source);
    if (value == nullptr) return;
    if (EditArea::GetCurrent() != nullptr) Document::COptimizedDisplayHelper::instance().UseOptimizedDisplay(false);
    Document::scale_changeproc(value->getValue());
    // Has to follow the scale change, because the frame's corners are computed from the window's
    // mapping as it is at that moment.
    if (mFrameVisible.getValue()) doRefreshPreviewFrame();
    RefreshFramework();
}

void NavigatorData::onRotateChanged(const IDataSource* source) {
    const auto* value = dynamic_cast<const TypedDataSource<int>*>(source);
    if (value == nullptr) return;
    if (EditArea::GetCurrent() != nullptr) Document::COptimizedDisplayHelper::instance().UseOptimizedDisplay(false);
    Document::rotate_canvas(value->getValue() / 65536.0);
    if (mFrameVisible.getValue()) doRefreshPreviewFrame();
    RefreshFramework();
}

void NavigatorData::onStuffChanged(const IDataSource*) { RefreshFramework(); }

void NavigatorData::onResetZoom(const IEventSender*, const IEventArguments*) {
    EditArea* area = EditArea::GetCurrent();
    if (area == nullptr) return;
    // 65536 is a zoom of 1.0 in 16.16. Centring comes second, so that it works on the view the new
    // zoom leaves.
    Document::zoom_window(65536, area, false, nullptr, false);
    Document::center_window(area);
}

void NavigatorData::onResetRotation(const IEventSender*, const IEventArguments*) { Document::rotate_canvas(0.0); }

// ---- the image

void NavigatorData::onBareNavigatorChanged(const IDataSource* source) {
    const auto* bare = dynamic_cast<const TypedDataSource<Platform::ImageBuffer*>*>(source);
    if (bare != nullptr && bare->getValue() != nullptr) {
        mBareImage = *bare->getValue();
        if (mBareImage.pixels != nullptr) doRefreshPreviewFrame();
        return;
    }
    // With no image offered, a picture held from before is blanked at its own size, so mBareImage
    // keeps its dimensions for the next blank preview. Nothing is published in this case.
    if (mBareImage.pixels != nullptr)
        mBareImage.makeBlankPicture(mBareImage.width, mBareImage.height);
    else
        mBareImage.releaseMemory();
}

// Runs for both states, since hiding the frame has to switch the preview over to the bare image.
void NavigatorData::onNavigatorFrameVisibleChanged(const IDataSource*) { doRefreshPreviewFrame(); }

// Refreshes are skipped while the view is hidden, so showing it again has to make up for the
// changes missed meanwhile.
void NavigatorData::onNavigatorViewVisibleChanged(const IDataSource*) {
    if (mViewVisible.getValue()) doRefreshPreviewFrame();
}

// Only a close with no canvas left blanks the preview here. An opening needs no redraw at this
// point, as onBareNavigatorChanged makes one when a thumbnail with pixels arrives.
void NavigatorData::onDocumentOpenChanged(const IDataSource*) {
    if (!mDocumentOpened.getValue() && Picture::canvas::GetCanvasMainBuffer() == nullptr) doRefreshPreviewFrame();
}

void NavigatorData::onNavigatorFramePositionChanged() {
    if (mFrameVisible.getValue()) doRefreshPreviewFrame();
}

void NavigatorData::onNavigatorPanelChanged(std::string&, bool first, bool second, bool third) {
    if (!first || second || third) return;
    CThumbnails::InvalidateNavigatorPaletteImage();
    CThumbnailUpdateTimer::instance()->ResetTimer();
}

// Chooses what mPreview points at: a blank picture without a document, a framed copy in
// mPreviewImage, or mBareImage itself when the frame is off. The pointer is often the same as last
// time while the pixels differ, so it is stored directly and the notice is sent by hand.
void NavigatorData::doRefreshPreviewFrame() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!mViewVisible.getValue()) return;
    if (!mDocumentOpened.getValue()) {
        mPreviewImage.makeBlankPicture(mBareImage.width, mBareImage.height);
        mPreview.getValueDirect() = &mPreviewImage;
        mPreview.notify(nullptr);
        return;
    }
    if (mFrameVisible.getValue()) {
        CThumbnails::ForceRedrawNavigatorPaletteImage();
        CThumbnailUpdateTimer::instance()->ResetTimer();
        bool ok = false;
        // Measured after the redraw request and with the size of the image copied next, so that
        // corners and pixels agree. If they cannot be computed, the copy goes out without a frame.
        const std::array<Point, 4> c = CornersFor(mBareImage.width, mBareImage.height, ok);
        mPreviewImage = mBareImage;
        if (ok && mPreviewImage.pixels != nullptr) {
            Platform::PixelBuffer view(&mPreviewImage);
            // The corner order is not a walk round the frame: 0-1, 0-2, 3-2 and 3-1 are its sides,
            // while 0-3 and 1-2 would be its diagonals.
            Palettes::FastLine<1, false>(view, c[0], c[1], kFrameColour);
            Palettes::FastLine<1, false>(view, c[0], c[2], kFrameColour);
            Palettes::FastLine<1, false>(view, c[3], c[2], kFrameColour);
            Palettes::FastLine<1, false>(view, c[3], c[1], kFrameColour);
        }
        mPreview.getValueDirect() = &mPreviewImage;
    } else {
        mPreview.getValueDirect() = &mBareImage;
    }
    mPreview.notify(nullptr);
}

// ---- the frame and the pointer

std::array<Point, 4> NavigatorData::getFrameCorners(bool& ok) const {
    return CornersFor(mPreviewImage.width, mPreviewImage.height, ok);
}

void NavigatorData::getFrameCenter(int& x, int& y, bool& ok) const {
    x = y = 0;
    const std::array<Point, 4> corners = getFrameCorners(ok);
    if (ok) CentreOf(corners, x, y);
}

// The test is made in window pixels, where the frame is the upright window rectangle even when it
// appears tilted in the navigator. Points on the edges count as inside.
bool NavigatorData::didHitFrame(int x, int y) const {
    if (std::abs(x) >= 32767 || std::abs(y) >= 32767) return false;
    EditArea* area = EditArea::GetCurrent();
    if (area == nullptr || area->GetCanvas() == nullptr) return false;
    // The range test above keeps these products within an int. Without a usable scale the point is
    // taken as a window point as it stands.
    int window[2] = {x * 65536, y * 65536};
    const NavigatorScale s = ScaleFor(mPreviewImage.width, mPreviewImage.height, area);
    if (s.ok) NavigatorToWindow(*area, s.g, x, y, window);
    const int wx = RoundFixed(window[0]), wy = RoundFixed(window[1]);
    const Rect& r = area->GetCanvas()->window_rect;
    return r.left <= wx && wx <= r.right && r.top <= wy && wy <= r.bottom;
}

bool NavigatorData::clampDelta(int& dx, int& dy) const {
    bool ok = false;
    const std::array<Point, 4> corners = getFrameCorners(ok);
    if (!ok) {
        dx = dy = 0;
        return false;
    }
    int minX = corners[0].h, maxX = minX, minY = corners[0].v, maxY = minY;
    for (const Point& p : corners) {
        minX = std::min<int>(minX, p.h);
        maxX = std::max<int>(maxX, p.h);
        minY = std::min<int>(minY, p.v);
        maxY = std::max<int>(maxY, p.v);
    }
    const int64_t wn = int64_t(mPreviewImage.width), hn = int64_t(mPreviewImage.height);
    // At least 4 pixels of the frame's bounding box have to stay inside the image. With an image
    // 200 wide and the frame from 50 to 90, dx may run from 4 - 90 = -86 to 200 - 50 - 4 = 146, so
    // a wanted -100 becomes -86. Holding the limits at 0 keeps a frame that is already further out
    // from being pulled in.
    const int loX = std::min(4 - maxX, 0), loY = std::min(4 - maxY, 0);
    const int hiX = int(std::max<int64_t>(wn - minX - 4, 0)), hiY = int(std::max<int64_t>(hn - minY - 4, 0));
    dx = std::min(std::max(dx, loX), hiX);
    dy = std::min(std::max(dy, loY), hiY);
    return true;
}

void NavigatorData::scrollBy(int dx, int dy, unsigned long wn, unsigned long hn) {
    EditArea* area = EditArea::GetCurrent();
    const NavigatorScale s = ScaleFor(wn, hn, area);
    if (!s.ok) return;
    bool ok = false;
    int cx = 0, cy = 0;
    const std::array<Point, 4> corners = CornersFor(wn, hn, ok);
    if (!ok) return;
    CentreOf(corners, cx, cy);
    int w0[2], w1[2];
    // The frame's centre and the same point moved both go through the full mapping and are then
    // subtracted, so the movement follows the window's own zoom and rotation.
    NavigatorToWindow(*area, s.g, cx, cy, w0);
    NavigatorToWindow(*area, s.g, int64_t(cx) + dx, int64_t(cy) + dy, w1);
    const int64_t fx = int64_t(w1[0]) - w0[0] + mCarryX, fy = int64_t(w1[1]) - w0[1] + mCarryY;
    const int mx = RoundFixed(fx), my = RoundFixed(fy);
    // The rest after rounding waits for the next call: a movement of 2.4 window pixels moves 2 and
    // carries 0.4; another 2.4 makes 2.8, which moves 3 and carries -0.2.
    mCarryX = fx - int64_t(mx) * 65536;
    mCarryY = fy - int64_t(my) * 65536;
    // Comes after the carry is stored, so that movements below half a pixel add up until they
    // show.
    if (mx == 0 && my == 0) return;
    area->move_window(mx, my, true);
    if (Document::DocWindow* window = area->getWindow()) window->UpdateScrollBarPositions();
    Document::update_canvas(*area, nullptr);
}

// The caller's dx and dy come back clamped, or both 0 when the corners cannot be computed.
void NavigatorData::applyDelta(int& dx, int& dy) {
    if (!clampDelta(dx, dy)) return;
    if (dx == 0 && dy == 0) return;
    scrollBy(dx, dy, mPreviewImage.width, mPreviewImage.height);
}

void NavigatorData::moveFrameCenterTo(int x, int y) {
    bool ok = false;
    int cx = 0, cy = 0;
    getFrameCenter(cx, cy, ok);
    if (!ok) return;
    int dx = x - cx, dy = y - cy;
    applyDelta(dx, dy);
}

void NavigatorData::continueDrag(int x, int y) {
    int dx = x - mDragX, dy = y - mDragY;
    (void)clampDelta(dx, dy);
    if (dx != 0 || dy != 0) scrollBy(dx, dy, mPreviewImage.width, mPreviewImage.height);
    // The drag point advances by the clamped movement, not to the pointer. From 100 with the
    // pointer at 200 and room for only 30, it becomes 130; the frame then stays at its limit until
    // the pointer comes back below 130, and so keeps its place under the pointer.
    mDragX += dx;
    mDragY += dy;
}

void NavigatorData::onDragStart(const IEventSender*, const IEventArguments* arguments) {
    const Framework::MouseEventArguments* mouse = MouseOf(arguments);
    if (mouse == nullptr) return;
    const int x = mouse->point.x, y = mouse->point.y;
    const bool inside = std::abs(x) <= 32766 && std::abs(y) <= 32766 && didHitFrame(x, y);
    // Cleared before the jump, which would otherwise add what the previous drag left over.
    mCarryX = mCarryY = 0;
    if (!inside) moveFrameCenterTo(x, y);
    // Cleared again, because the jump leaves a remainder of its own that does not belong to the
    // drag starting here.
    mCarryX = mCarryY = 0;
    mDragging = true;
    mDragX = x;
    mDragY = y;
}

void NavigatorData::onDragContinue(const IEventSender*, const IEventArguments* arguments) {
    const Framework::MouseEventArguments* mouse = MouseOf(arguments);
    if (!mDragging || mouse == nullptr) return;
    continueDrag(mouse->point.x, mouse->point.y);
}

void NavigatorData::onDragEnd(const IEventSender*, const IEventArguments* arguments) {
    const Framework::MouseEventArguments* mouse = MouseOf(arguments);
    if (!mDragging || mouse == nullptr) return;
    // The release may lie away from the last drag position, so the remaining way is moved before
    // the drag closes.
    continueDrag(mouse->point.x, mouse->point.y);
    mDragging = false;
}

// ---- menu commands

namespace {

// Written through the source, so that its listeners learn of the change; the handlers of the frame
// and view sources decide whether the preview is rebuilt.
void Toggle(DataBinding::DataSource<bool>& source) { source.setValue(!source.getValue(), nullptr); }

// Enabled unless it would hide the panel's last visible area, or the panel
// is collapsed; checked while its own area shows.
bool AreaToggleUpdate(CMDUpdateParams& params, bool ownVisible, bool otherVisible) {
    bool enabled = CMDGenericUpdate(params);
    if (enabled && ownVisible && !otherVisible) enabled = false;
    if (enabled && PanelLink::get().isCollapsed(kNavigatorPanel)) enabled = false;
    // 1 stands for checked and 2 for unchecked; it is set for a disabled entry as well.
    params.checkState = ownVisible ? 1 : 2;
    return enabled;
}

} // namespace

void CMDToggleNavigatorInfo(const CMDParams&) { Toggle(NavigatorData::Instance()->infoVisible()); }
void CMDToggleNavigatorView(const CMDParams&) { Toggle(NavigatorData::Instance()->viewVisible()); }
void CMDToggleNavigatorFrame(const CMDParams&) { Toggle(NavigatorData::Instance()->frameVisible()); }

bool CMDToggleNavigatorInfoUpdate(CMDUpdateParams& params) {
    NavigatorData* n = NavigatorData::Instance();
    return AreaToggleUpdate(params, n->infoVisible().getValue(), n->viewVisible().getValue());
}

// The same rule with the two areas exchanged, so whichever area is left alone cannot be hidden
// from its menu entry.
bool CMDToggleNavigatorViewUpdate(CMDUpdateParams& params) {
    NavigatorData* n = NavigatorData::Instance();
    return AreaToggleUpdate(params, n->viewVisible().getValue(), n->infoVisible().getValue());
}

// Always enabled, also in a modal state: the frame only marks the view in
// the navigator's preview. The generic rule still gives the shortcut.
bool CMDToggleNavigatorFrameUpdate(CMDUpdateParams& params) {
    (void)CMDGenericUpdate(params);
    // Set after the generic rule, so that it replaces any check state left there.
    params.checkState = NavigatorData::Instance()->frameVisible().getValue() ? 1 : 2;
    return true;
}

} // namespace Zantiq::Orvella::Palettes
