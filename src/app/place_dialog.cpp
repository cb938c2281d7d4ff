// The File Place dialog and the placement it ends in.
#include "app/place_dialog.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/missing_services.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/overlay.h"
#include "picture/canvas.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::App {

namespace {

// The width comes from the bounds' edges, so where the layer lies plays no part: left 10 and right
// 110 give 100.
int PlacedSourceWidth(const Picture::layer* l) { return l->bounds.right - l->bounds.left; }
int PlacedSourceHeight(const Picture::layer* l) { return l->bounds.bottom - l->bounds.top; }

// Rect lists top, left, bottom, right, so {10, 20, 30, 40} grown by 2 becomes {8, 18, 32, 42}.
Rect PlaceGrown(Rect r, int by) {
    return Rect{int16_t(r.top - by), int16_t(r.left - by), int16_t(r.bottom + by), int16_t(r.right + by)};
}

} // namespace

// `source` must not be null, as its bounds are read here. The 1 x 1 canvas size only gets the
// outline constructed; setupDialog fits it to the real canvas.
PlaceReferenceImageDialog::PlaceReferenceImageDialog(Picture::layer* source, std::string path)
    : SemiModalDialog(kFilePlaceLayout, false),
      mSource(source),
      mPath(std::move(path)),
      mOutline(PlacedSourceWidth(source), PlacedSourceHeight(source), 1, 1) {}

// mSource is still set only when neither OK, Cancel nor takeSource took the picture over, so it is
// disposed of once at most.
PlaceReferenceImageDialog::~PlaceReferenceImageDialog() {
    mOpen = false;
    if (mSource != nullptr) dispose_cruiser(mSource);
}

bool PlaceReferenceImageDialog::setupDialog() {
    Document::EditArea* area = editArea();
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
    if (c == nullptr || mSource == nullptr) return false;
    mOutline = LayerOps::PlaceOutline(PlacedSourceWidth(mSource), PlacedSourceHeight(mSource), c->width, c->height);
    mAspect = aspectRatio.getValue();
    setScaleSources(mOutline.horizontalScale(), mOutline.verticalScale());
    mHorizontalBinding.bind(&horizontal, this, &PlaceReferenceImageDialog::onHorizontalScalingChanged, false);
    mVerticalBinding.bind(&vertical, this, &PlaceReferenceImageDialog::onVerticalScalingChanged, false);
    mAspectBinding.bind(&aspectRatio, this, &PlaceReferenceImageDialog::onConstraintChanged, false);
    // Set last: the three change handlers return at once while it is false, so filling the fields
    // and binding them above cannot resize the outline.
    mOpen = true;
    return true;
}

bool PlaceReferenceImageDialog::open() {
    if (!SemiModalDialog::open()) return false;
    if (editArea() != nullptr) editArea()->invalidateOverlay(true);
    return true;
}

void PlaceReferenceImageDialog::setScaleSources(int32_t h, int32_t v) {
    horizontal.setValue(h, nullptr);
    vertical.setValue(v, nullptr);
}

// Maps all four corners and boxes them, because a mapping that turns the picture would put the
// extremes at corners other than top left and bottom right. Without an edit area the document
// rectangle comes back unmapped.
Rect PlaceReferenceImageDialog::locationAsWindowRect() const {
    Document::EditArea* area = editArea();
    const Rect r = mOutline.documentRect();
    if (area == nullptr) return r;
    Point corners[4] = {{r.top, r.left}, {r.top, r.right}, {r.bottom, r.right}, {r.bottom, r.left}};
    // Starts inside out, so the first corner sets all four sides.
    Rect box{32767, 32767, -32768, -32768};
    for (Point& p : corners) {
        Point w{};
        area->picture_point_to_window_point(&p, &w);
        box.top = std::min(box.top, w.v);
        box.left = std::min(box.left, w.h);
        box.bottom = std::max(box.bottom, w.v);
        box.right = std::max(box.right, w.h);
    }
    return box;
}

// `before` has to be measured before the outline changes; afterwards the old place is unknown and
// its lines would stay on screen.
void PlaceReferenceImageDialog::redrawAround(const Rect& before) {
    Document::EditArea* area = editArea();
    if (area == nullptr) return;
    const Rect after = locationAsWindowRect();
    Rect both{};
    UnionRect(&before, &after, &both);
    // The outline's pen reaches a pixel past its box.
    area->invalidateOverlayRect(PlaceGrown(both, 2));
}

void PlaceReferenceImageDialog::resizeFromScales() {
    const Rect before = locationAsWindowRect();
    mOutline.setScales(horizontal.getValue(), vertical.getValue());
    redrawAround(before);
}

void PlaceReferenceImageDialog::onHorizontalScalingChanged(const DataBinding::IDataSource* source) {
    if (!mOpen || source == nullptr) return;
    // The test for a difference ends the exchange between the two fields: with horizontal at
    // 0x8000 and vertical at 0x10000, vertical becomes 0x8000, and should its own handler run in
    // turn, it finds them equal and sets nothing back.
    if (mAspect && vertical.getValue() != horizontal.getValue())
        vertical.setValue(horizontal.getValue(), nullptr);
    resizeFromScales();
}

void PlaceReferenceImageDialog::onVerticalScalingChanged(const DataBinding::IDataSource* source) {
    if (!mOpen || source == nullptr) return;
    // The mirror of the horizontal handler: here the vertical field leads and the horizontal one
    // follows.
    if (mAspect && horizontal.getValue() != vertical.getValue())
        horizontal.setValue(vertical.getValue(), nullptr);
    resizeFromScales();
}

void PlaceReferenceImageDialog::onConstraintChanged(const DataBinding::IDataSource* source) {
    if (!mOpen || source == nullptr) return;
    mAspect = aspectRatio.getValue();
    // When the constraint is switched on the horizontal scale wins; when it is switched off both
    // fields keep their values.
    if (mAspect && vertical.getValue() != horizontal.getValue()) vertical.setValue(horizontal.getValue(), nullptr);
    resizeFromScales();
}

// An event that names no area counts as the dialog's own; only one from a different area is turned
// away.
bool PlaceReferenceImageDialog::isOwnArea(const Document::DocEvent& event) const {
    Document::EditArea* area = event.GetArea();
    return area == nullptr || area == editArea();
}

bool PlaceReferenceImageDialog::onSemiModalMouseDown(const Document::DocEvent& event) {
    if (!isOwnArea(event)) return false;
    mOutline.press(event.windowPoint.h, event.windowPoint.v);
    return true;
}

// Before a press the outline follows the pointer in picture coordinates; after it, the drag is
// measured in window pixels, which perPixel relates to the document.
bool PlaceReferenceImageDialog::onSemiModalMouseMove(const Document::DocEvent& event) {
    if (!isOwnArea(event)) return false;
    const Rect before = locationAsWindowRect();
    if (!mOutline.pressed()) {
        mOutline.moveTo(event.picturePoint.h, event.picturePoint.v);
        redrawAround(before);
        return true;
    }
    Document::EditArea* area = editArea();
    // one_pixel() is taken as 16.16 fixed point, so 0x8000 gives 0.5; without an area the ratio is
    // 1.
    const double perPixel = area != nullptr ? area->one_pixel() / 65536.0 : 1.0;
    // A drag that changed nothing needs no redraw, yet the event still counts as handled.
    if (!mOutline.dragTo(event.windowPoint.h, event.windowPoint.v, mAspect, perPixel)) return true;
    redrawAround(before);
    // The fields show the dragged scales; their bindings leave the size be.
    const bool open = std::exchange(mOpen, false);
    // Two separate calls: were the handlers live, the first would resize the outline from the new
    // horizontal and the old vertical scale, or copy one over the other under the constraint.
    setScaleSources(mOutline.horizontalScale(), mOutline.verticalScale());
    // Puts back the former value rather than true, so a dialog that was not open does not become
    // so here.
    mOpen = open;
    return true;
}

bool PlaceReferenceImageDialog::onSemiModalMouseUp(const Document::DocEvent& event) {
    if (!isOwnArea(event)) return false;
    // A click without a drag places the picture where the outline stands.
    if (mOutline.release()) onOK();
    // No member may be used from here on, since onOK can have ended the dialog.
    return true;
}

bool PlaceReferenceImageDialog::onOverlayDraw(Document::IOverlayContext& context, Document::EditArea* area) {
    if (area == nullptr || area != editArea()) return true;
    const Rect r = mOutline.documentRect();
    // The corners run around the rectangle, so each joins the next, and (i + 1) % 4 closes the
    // figure from corner 3 back to corner 0.
    Point corners[4] = {{r.top, r.left}, {r.top, r.right}, {r.bottom, r.right}, {r.bottom, r.left}};
    Point w[4]{};
    for (int i = 0; i < 4; ++i)
        area->picture_point_to_window_point(&corners[i], &w[i]);
    // A white band under a black line shows on any picture.
    for (const auto& [argb, width] : {std::pair<uint32_t, int>{0xFFFFFFFFu, 3}, {0xFF000000u, 1}}) {
        // The 3 pixel white pass comes first; the 1 pixel black one then covers its middle and
        // leaves a white edge on both sides.
        context.SetPen(argb, width);
        for (int i = 0; i < 4; ++i)
            context.DrawLine(w[i].h, w[i].v, w[(i + 1) % 4].h, w[(i + 1) % 4].v);
    }
    context.SetPen(0, 0);
    return false;
}

void PlaceReferenceImageDialog::onCancel() {
    mOpen = false;
    // Fetched while the dialog still exists, because the redraw comes after the base class has
    // closed it.
    Document::EditArea* area = editArea();
    // Cleared as it is disposed of, so the destructor finds nothing to dispose of a second time.
    if (mSource != nullptr) dispose_cruiser(std::exchange(mSource, nullptr));
    SemiModalDialog::onCancel();
    if (area != nullptr) area->invalidateOverlay(true);
}

// Everything the placement needs is copied into locals first, as no member can be read once the
// base class has closed the dialog.
void PlaceReferenceImageDialog::onOK() {
    mOpen = false;
    Document::EditArea* area = editArea();
    const Picture::ref_trans t = mOutline.transform();
    // Takes the picture away from the dialog; otherwise the destructor would dispose of the layer
    // that do_place is about to use.
    Picture::layer* source = std::exchange(mSource, nullptr);
    const bool retain = retainAlpha.getValue();
    const std::string path = mPath;
    // The dialog closes (and is gone) before the placement makes its step.
    SemiModalDialog::onOK();
    (void)LayerOps::do_place(t, source, retain, path, true);
    if (area != nullptr) area->invalidateOverlay(true);
}

bool place_image_reference(const std::string& path) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // Only one semi-modal dialog may be open at a time, so a second request is refused before the
    // file is read.
    if (c == nullptr || path.empty() || Effects::SemiModalDialog::anyOpen()) return false;
    std::string why;
    // A person placing from the window is asked about a differing profile.
    Picture::layer* source =
        LayerOps::read_place_source(path, why, Registered<IDocumentWindowOpener>::get().attended());
    if (source == nullptr) {
        LayerOps::tell_unplaced(path, why);
        return false;
    }
    // An opened dialog is left to end itself through OK or Cancel; only one that failed to open is
    // deleted here.
    auto* dialog = new PlaceReferenceImageDialog(source, path);
    if (dialog->open()) return true;
    // No dialog to show it in: placed centred at its first size.
    source = dialog->takeSource();
    // Safe for the picture only after takeSource, since the destructor disposes of whatever the
    // dialog still holds.
    delete dialog;
    if (source == nullptr) return false;
    const LayerOps::PlaceOutline outline(PlacedSourceWidth(source), PlacedSourceHeight(source), c->width, c->height);
    return LayerOps::do_place(outline.transform(), source, false, path, true) != nullptr;
}

} // namespace Zantiq::Orvella::App
