// The window's drags of a text layer's curve: the shape pointer moves its
// points (or, with command or control inside the text, the whole curve), the
// add-point and remove-point tools add and remove points, and the curve with
// its handles is drawn over the picture in window coordinates.
#include "text/text_curve_gestures.h"

#include <cmath>

#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/overlay.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "shapekernel/text_curve.h"
#include "text/text_curve_drag.h"
#include "text/text_object.h"
#include "tools/text_curve_gestures.h"

namespace Zantiq::Orvella::Text {

namespace {

namespace Doc = Zantiq::Orvella::Document;

// The drawn path and handles (opaque blue), and the handles' half sizes in
// window pixels.
constexpr uint32_t kCurveOverlayColour = 0xFF0000FFu;
constexpr int kCurvePointHalf = 2;
constexpr int kCurveControlHalf = 1;

// An event that is not valid, or has no canvas, falls back to the main document's canvas.
Picture::canvas* CurveEventCanvas(const Doc::DocEvent& e) {
    Picture::canvas* c = e.IsValid() ? e.GetCanvas() : nullptr;
    return c != nullptr ? c : Picture::canvas::GetCanvasMainBuffer();
}

// The kind is tested before the static_cast, which checks nothing itself. A text without a
// placement is turned away because the drag code uses the placement without testing it.
Picture::text_cruiser* CurveTextOf(Picture::canvas* c) {
    Picture::cruiser* current = c != nullptr ? c->selected_cruiser : nullptr;
    if (current == nullptr || current->kind != Picture::kCruiserText) return nullptr;
    auto* t = static_cast<Picture::text_cruiser*>(current);
    return t->text != nullptr && t->text->placement != nullptr ? t : nullptr;
}

Point CurvePicturePoint(const Doc::DocEvent& e) { return e.picturePoint.toPoint(); }
Point CurveWindowPoint(const Doc::DocEvent& e) { return e.windowPoint.toPoint(); }

// Picture units per window pixel, measured over 500 window pixels.
float CurveViewScale(const Doc::DocEvent& e) {
    Doc::EditArea* area = e.IsValid() ? e.GetArea() : nullptr;
    if (area == nullptr) return 1.0f;
    // Point lists v before h, so {0, 500} lies 500 pixels across. Points hold whole numbers, hence
    // the long span: at a 200% view it covers 250 picture units and gives 0.5, where a single
    // pixel could only give a whole number.
    Point w0{0, 0}, w1{0, 500}, p0{0, 0}, p1{0, 0};
    area->window_point_to_picture_point(&w0, &p0);
    area->window_point_to_picture_point(&w1, &p1);
    const float scale = float(p1.h - p0.h) / 500.0f;
    return scale > 0.0f ? scale : 1.0f;
}

void CurveOverlayChanged(const Doc::DocEvent& e) {
    if (Doc::EditArea* area = e.IsValid() ? e.GetArea() : nullptr) area->invalidateOverlay(true);
}

Point CurveWindowOf(Doc::EditArea& area, const Utility::Vector2D& p) {
    // Points too far out to show are held at the edge of what a window holds.
    const auto fixed = [](float v) {
        const double d = std::isfinite(v) ? double(v) : 0.0;
        // Makes 16.16 fixed point: 1.5 becomes 98304. The limit of 30000 gives 1966080000, which
        // still fits a 32-bit int. A value that is not finite has already become 0, not the edge.
        return int(std::lround(std::fmax(-30000.0, std::fmin(30000.0, d)) * 65536.0));
    };
    int at[2] = {fixed(p.x), fixed(p.y)};
    Point w{0, 0};
    area.picture_fixed_to_window_point(at, &w);
    return w;
}

void CurveSquare(Doc::IOverlayContext& ctx, Point w, int half) {
    // The extra 1 keeps the square centred on its pixel: at h 10 with half 2 it runs from 8 to 13,
    // five pixels wide, and a half of 1 gives three.
    ctx.FillRect(Rect{int16_t(w.v - half), int16_t(w.h - half), int16_t(w.v + half + 1), int16_t(w.h + half + 1)});
}

// Turns window events into calls on the one CTextCurveDrag, which the move and add tools share,
// and then marks the document changed and the overlay out of date.
class ProgramTextCurveGestures final : public Zantiq::Orvella::Tools::ITextCurveGestures {
public:
    // True for a straight text too, although Editable then refuses the press.
    bool OnTextLayer(const Doc::DocEvent& e) override { return CurveTextOf(CurveEventCanvas(e)) != nullptr; }

    bool MoveDown(const Doc::DocEvent& e) override {
        CText* text = Editable(e);
        const bool taken = text != nullptr &&
                           drag_.MoveDown(*text, CurvePicturePoint(e), CurveWindowPoint(e), CurveViewScale(e), e.modifiers);
        // Done whatever the outcome, since a press can select another point, and so show other
        // control points, without changing the curve. The document is marked changed only in Drag,
        // when something moves.
        CurveOverlayChanged(e);
        return taken;
    }
    void MoveDrag(const Doc::DocEvent& e) override { Drag(e); }
    void MoveUp(const Doc::DocEvent& e) override { Release(e); }

    bool AddDown(const Doc::DocEvent& e) override {
        CText* text = Editable(e);
        const bool taken = text != nullptr && drag_.AddDown(*text, CurvePicturePoint(e), CurveWindowPoint(e), CurveViewScale(e));
        // The new point alters the curve at the press, so the document counts as changed before
        // any drag.
        if (taken) Changed(*text);
        CurveOverlayChanged(e);
        return taken;
    }
    void AddDrag(const Doc::DocEvent& e) override { Drag(e); }
    void AddUp(const Doc::DocEvent& e) override { Release(e); }

    void RemoveDown(const Doc::DocEvent& e) override {
        CText* text = Editable(e);
        if (text != nullptr && CTextCurveDrag::RemoveDown(*text, CurvePicturePoint(e), CurveViewScale(e))) Changed(*text);
        CurveOverlayChanged(e);
    }

    void DrawCurveOverlay(Doc::IOverlayContext& ctx, Doc::EditArea& area) override {
        Picture::text_cruiser* t = CurveTextOf(area.GetCanvas());
        if (t == nullptr || t->text->curveMode == 0) return;
        draw_text_curve(ctx, area, t->text->curve);
    }

private:
    // The current text layer's text when it follows its curve: a straight
    // text shows no curve to edit.
    static CText* Editable(const Doc::DocEvent& e) {
        Picture::text_cruiser* t = CurveTextOf(CurveEventCanvas(e));
        return t != nullptr && t->text->curveMode != 0 ? t->text : nullptr;
    }
    static void Changed(CText& text) {
        if (text.ownerCanvas != nullptr) text.ownerCanvas->changes = true;
    }
    void Drag(const Doc::DocEvent& e) {
        // Takes the text the drag began on, not the current layer's. It is null after a refused
        // press, so the moves that follow are ignored.
        CText* text = drag_.Text();
        if (text != nullptr && drag_.Move(CurvePicturePoint(e), CurveWindowPoint(e), e.modifiers)) {
            Changed(*text);
            CurveOverlayChanged(e);
        }
    }
    void Release(const Doc::DocEvent& e) {
        // Harmless without a drag: Up then finds no text and records nothing.
        drag_.Up();
        CurveOverlayChanged(e);
    }

    CTextCurveDrag drag_;
};

} // namespace

// Draws in layers: the path, then the selected point's control points, and last the curve points,
// so that their squares cover the line ends.
void draw_text_curve(Doc::IOverlayContext& ctx, Doc::EditArea& area,
                     const ShapeKernel::DTCurveTransformation& curve) {
    const ShapeKernel::DTCurve& shown = curve.DisplayCurve();
    const std::vector<Utility::Vector2D>& samples = curve.Sampling().points;
    ctx.SetPen(kCurveOverlayColour, 1);
    ctx.SetBrush(kCurveOverlayColour);
    // Starts at 1 because each line joins a sample to the one before; with fewer than two samples
    // no path is drawn.
    for (size_t k = 1; k < samples.size(); ++k) {
        const Point a = CurveWindowOf(area, samples[k - 1]), b = CurveWindowOf(area, samples[k]);
        ctx.DrawLine(a.h, a.v, b.h, b.v);
    }
    const int n = int(shown.pieces.size());
    // A curve of n pieces has n + 1 points: 0 is the start and i is the end of piece i - 1. With
    // three pieces, point 2 is pieces[1].end.
    const auto point = [&](int i) { return i == 0 ? shown.start : shown.pieces[size_t(i) - 1].end; };
    const int s = curve.SelectedPoint();
    // An index outside 0 to n draws no control points and keeps the piece lookups below in range.
    if (s >= 0 && s <= n) {
        const Point at = CurveWindowOf(area, point(s));
        const auto control = [&](const Utility::Vector2D& c) {
            const Point w = CurveWindowOf(area, c);
            ctx.DrawLine(at.h, at.v, w.h, w.v);
            CurveSquare(ctx, w, kCurveControlHalf);
        };
        // A point has the second control of the piece before it and the first control of the piece
        // after it. Of three pieces, point 2 shows pieces[1].c2 and pieces[2].c1, while points 0
        // and 3 show one each.
        if (s > 0) control(shown.pieces[size_t(s) - 1].c2);
        if (s < n) control(shown.pieces[size_t(s)].c1);
    }
    for (int i = 0; i <= n; ++i) CurveSquare(ctx, CurveWindowOf(area, point(i)), kCurvePointHalf);
}

void install_text_curve_gestures() {
    // Static because only its address is handed over, so the object must outlive this call.
    static ProgramTextCurveGestures gestures;
    Zantiq::Orvella::Tools::TextCurveGestures::set(&gestures);
}

} // namespace Zantiq::Orvella::Text
