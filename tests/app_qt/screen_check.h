// Checks that what the program shows is the document: the canvas widget's
// window image against the composite that export writes (or, zoomed or
// rotated, against a fresh display composition from fresh display levels; the
// selection marquee, the rulers, the guide lines and the grid left out), the
// layers panel's rows against the layer tree (the members of open groups
// nested, each row's thumbnail against one made afresh from its layer's
// pixels), and whole-document snapshots to compare around undo.
#pragma once

#include "palettes/change_flag.h"
#include "palettes/thumbnails.h"
#include "app/selection_commands.h"
#include "databinding/layer_item.h"
#include "document/documents.h"
#include "document/enhanced_ghost.h"
#include "document/guides.h"
#include "document/rulers.h"
#include "picture/guide_overlay.h"
#include "picture/guide_settings.h"
#include "document/neutral/neutral_cache.h"
#include "document/neutral/neutral_cairo.h"
#include "document_qt/edit_area_view.h"
#include "document_qt/qt_doc_window.h"
#include "document_qt/qt_edit_area.h"
#include "layerops/reference_handles.h"
#include "layers/layer_tree.h"
#include "masks/adjuster_pick.h"
#include "masks/marquee_display.h"
#include "picture/canvas.h"
#include "picture/display_pyramid.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/image/image_buffer.h"
#include "platform/timer/run_loop.h"
#include "document/overlay.h"
#include "transform/transform_tool.h"
#include "tools/text_curve_gestures.h"
#include "tools/tool_selector.h"
#include "ui/layers_panel.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace screen_check {

namespace UI = Zantiq::Orvella::UI;
using Zantiq::Orvella::Document::QtUi::EditArea;

inline EditArea* AreaOf(Zantiq::Orvella::Picture::canvas* document) {
    auto* window = dynamic_cast<Zantiq::Orvella::Document::QtUi::DocWindow*>(Zantiq::Orvella::Document::window_of(document));
    return window ? static_cast<EditArea*>(window->GetEditArea()) : nullptr;
}

// Lets queued repaints reach the window image.
inline void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Lets the view's throttled redraws (overlays, marquee, outlines: at most
// one a frame, on the window system's clock) reach its window image: the
// event loop runs until none is waiting, a second at most.
inline bool SettleThrottledRedraws(QWidget* view) {
    auto* shown = dynamic_cast<Zantiq::Orvella::Document::QtUi::EditAreaView*>(view);
    if (shown == nullptr) return false;
    const bool drawn = QTest::qWaitFor(
        [shown] { return shown->pendingDelayedRects() == 0 && shown->pendingSynchronousRects() == 0; }, 1000);
    Settle();
    return drawn;
}

// Moves the program's run loop (the one the shell's event loop drives; a
// virtual clock in the window tests) on until the deferred thumbnail refresh
// has nothing left to do: a minute of its time at most.
inline void SettleThumbnails() {
    using namespace std::chrono_literals;
    Zantiq::Orvella::Platform::RunLoop& loop = Zantiq::Orvella::Platform::RunLoop::current();
    Settle();
    for (int step = 0; step < 600 && Zantiq::Orvella::Palettes::ThumbnailRefreshPending(); ++step) {
        loop.advanceBy(100ms);
        Settle();
    }
}

inline std::string Hex(uint32_t word) {
    std::ostringstream out;
    out << std::hex << (word & 0xFFFFFFu);
    return out.str();
}

// The document's composite, row by row, as export reads it.
inline std::vector<uint32_t> Composite(Zantiq::Orvella::Picture::canvas* document) {
    const int width = document->width, height = document->height;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    Zantiq::Orvella::Picture::ILayersModel& layers = Registered<Zantiq::Orvella::Picture::ILayersModel>::get();
    layers.composite_start();
    for (int y = 0; y < height; ++y)
        if (!layers.pb_get_composited(document, y, 0, width, pixels.data() + size_t(y) * size_t(width)))
            return {};
    return pixels;
}

// The view's picture drawn by a display cache made now (no earlier state), from display levels
// made now too: the window's kept levels are put back afterwards.
inline QImage FreshDisplay(EditArea& area, QSize size) {
    Zantiq::Orvella::Picture::canvas* document = area.GetCanvas();
    std::unique_ptr<Zantiq::Orvella::Picture::display_pyramid> kept;
    const bool levels = document && document->display_levels();
    if (levels) kept = document->exchange_display_levels(std::make_unique<Zantiq::Orvella::Picture::display_pyramid>());
    struct GiveBack {
        Zantiq::Orvella::Picture::canvas* document;
        std::unique_ptr<Zantiq::Orvella::Picture::display_pyramid>& kept;
        bool levels;
        ~GiveBack() {
            if (levels) (void)document->exchange_display_levels(std::move(kept));
        }
    } giveBack{document, kept, levels};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, image.width(),
                                                                   image.height(), int(image.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    {
        Zantiq::Neutral::CNDrawingSurface_Cairo drawing(surface);
        Zantiq::Neutral::CNDrawingContext_Cairo context(&drawing, cr);
        Zantiq::Neutral::DisplayCache::CNDisplayCache fresh;
        fresh.SetEditArea(&area);
        if (fresh.UpdateCache(context)) fresh.Draw(context);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return image;
}

// The pixels the selection marquee is drawn over (within a pixel of a bit
// of its drawn image): the marquee is the screen's own mark, not the
// document's.
class MarqueeBand {
public:
    explicit MarqueeBand(EditArea& area) : mCanvas(area.GetCanvas()) {
        mShown = Zantiq::Orvella::App::selection_marquee_shown(mCanvas) && Zantiq::Orvella::Masks::render_marquee_bits(area);
        mView = Zantiq::Orvella::Masks::marquee_view_rect(area);
    }
    bool covers(int x, int y) const {
        if (!mShown) return false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Zantiq::Orvella::Masks::marquee_bit(mCanvas, x + dx - mView.left, y + dy - mView.top)) return true;
        return false;
    }

private:
    Zantiq::Orvella::Picture::canvas* mCanvas;
    bool mShown = false;
    Rect mView{0, 0, 0, 0};
};

// The handles of the current reference layer (within the handles' squares
// and a pixel): marks of the layer adjuster drawn over the picture.
class ReferenceHandleBand {
public:
    explicit ReferenceHandleBand(EditArea& area) {
        Zantiq::Orvella::Picture::canvas* c = area.GetCanvas();
        int32_t points[Zantiq::Orvella::LayerOps::kReferenceHandles][2];
        if (c == nullptr || !Zantiq::Orvella::LayerOps::reference_handle_points(c->selected_cruiser, points))
            return;
        for (const auto& p : points) {
            int fixed[2] = {p[0], p[1]};
            Point w{};
            area.picture_fixed_to_window_point(fixed, &w);
            mSpots.push_back(w);
        }
    }
    bool covers(int x, int y) const {
        for (const Point& p : mSpots)
            if (std::abs(x - p.h) <= 5 && std::abs(y - p.v) <= 5) return true;
        return false;
    }

private:
    std::vector<Point> mSpots;
};

// The rulers while they show, and the guide lines (within a pixel) while the
// guides show: marks of the screen drawn over the picture, not the document.
class RulerBand {
public:
    explicit RulerBand(EditArea& area) {
        Zantiq::Orvella::Picture::canvas* c = area.GetCanvas();
        if (c == nullptr) return;
        if (area.rulersVisible()) {
            const ruler_rects r = get_ruler_rects(area);
            mRulers = {r.horizontal, r.vertical, r.corner};
        }
        if (c->guides == nullptr || !c->guides->flag1) return;
        for (bool vertical : {true, false})
            for (one_guide_rec* g : guides_of(c, vertical)) {
                int a[2], b[2];
                if (!get_guide_coords(c, g, vertical, a, b)) continue;
                Point wa{}, wb{};
                area.picture_fixed_to_window_point(a, &wa);
                area.picture_fixed_to_window_point(b, &wb);
                mLines.push_back({wa, wb});
            }
    }
    bool covers(int x, int y) const {
        for (const Rect& r : mRulers)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
        for (const auto& [a, b] : mLines) {
            const double dx = b.h - a.h, dy = b.v - a.v, length2 = dx * dx + dy * dy;
            const double t =
                length2 == 0 ? 0 : std::clamp(((x - a.h) * dx + (y - a.v) * dy) / length2, 0.0, 1.0);
            const double ex = a.h + t * dx - x, ey = a.v + t * dy - y;
            if (ex * ex + ey * ey <= 2.25) return true;
        }
        return false;
    }

private:
    std::vector<Rect> mRulers;
    std::vector<std::pair<Point, Point>> mLines;
};

// The grid's lines (within a pixel and a half on screen) while the grid
// shows; the perspective grid covers the whole view.
class GridBand {
public:
    explicit GridBand(EditArea& area) : mArea(area), mGrid(Zantiq::Orvella::Picture::global_grid_read()), mShown(Zantiq::Orvella::Picture::grid_tracing) {
        const double zoom = area.GetCanvas() ? area.GetCanvas()->zoom / 65536.0 : 1.0;
        mReach = 1.5 / std::max(zoom, 1e-3) + 0.5;
    }
    bool covers(int x, int y) const {
        if (!mShown) return false;
        if (mGrid.perspective_on) return true;
        Point in{int16_t(y), int16_t(x)}, out{};
        mArea.window_point_to_picture_point(&in, &out);
        const bool onColumn = near(out.h, mGrid.h_origin, mGrid.h_spacing);
        const bool onRow = near(out.v, mGrid.v_origin, mGrid.v_spacing);
        switch (mGrid.grid_type) {
        case 1: return onColumn || onRow;
        case 2: return onColumn;
        case 3: return onRow;
        case 4: return onColumn && onRow;
        default: return false;
        }
    }

private:
    bool near(double at, double origin, double spacing) const {
        return spacing > 0.0 && std::fabs(std::remainder(at - origin, spacing)) <= mReach;
    }
    EditArea& mArea;
    Zantiq::Orvella::Picture::grid_record mGrid;
    bool mShown;
    double mReach = 2.0;
};

// The 7 x 7 window squares of the hot spots round the selected path
// selections while they are shown: marks of the screen, not of the document.
class HotSpotBand {
public:
    explicit HotSpotBand(EditArea& area) {
        Zantiq::Orvella::Picture::canvas* c = area.GetCanvas();
        if (c == nullptr || !Zantiq::Orvella::Masks::frisket_hotspots_shown()) return;
        collect(area, &c->frisket_queue);
    }
    bool covers(int x, int y) const {
        const int reach = Zantiq::Orvella::Masks::GetFrisketHotSpotOffset();
        for (const Point& p : mSpots)
            if (std::abs(x - p.h) <= reach + 1 && std::abs(y - p.v) <= reach + 1) return true;
        return false;
    }

private:
    void collect(EditArea& area, Zantiq::Orvella::Utility::queue* q) {
        for_each_frisket(q, [&](frisket* f) {
            if (f->group && f->open) return collect(area, &f->subpaths);
            if (!(f->flags & FRI_SELECTED)) return;
            for (int n = 0; n < 8; ++n) {
                int32_t at[2];
                Zantiq::Orvella::Masks::hot_spot_position(f->bounds, n, at);
                int fixed[2] = {at[0], at[1]};
                Point w{};
                area.picture_fixed_to_window_point(fixed, &w);
                mSpots.push_back(w);
            }
        });
    }
    std::vector<Point> mSpots;
};

// The lines and boxes an overlay draws, and the window pixels they cover
// (within a pixel and a half of a line, a pixel round a box).
struct OverlayMarks final : Zantiq::Orvella::Document::IOverlayContext {
    void SetPen(uint32_t, int) override {}
    void SetBrush(uint32_t) override {}
    void DrawLine(int x1, int y1, int x2, int y2) override { lines.push_back({x1, y1, x2, y2}); }
    void FillRect(const Rect& r) override { rects.push_back(r); }
    void DrawPoly(const int* xy, int count, bool closed) override {
        for (int k = 1; k < count + (closed ? 1 : 0); ++k)
            DrawLine(xy[2 * (k - 1)], xy[2 * (k - 1) + 1], xy[2 * (k % count)], xy[2 * (k % count) + 1]);
    }
    void DrawText(const std::wstring&, int, int) override {}
    bool covers(int x, int y) const {
        for (const Rect& r : rects)
            if (x >= r.left - 1 && x <= r.right && y >= r.top - 1 && y <= r.bottom) return true;
        for (const auto& l : lines) {
            const double dx = l[2] - l[0], dy = l[3] - l[1], len2 = dx * dx + dy * dy;
            const double t = len2 > 0 ? std::clamp(((x - l[0]) * dx + (y - l[1]) * dy) / len2, 0.0, 1.0) : 0.0;
            const double ex = l[0] + t * dx - x, ey = l[1] + t * dy - y;
            if (ex * ex + ey * ey <= 2.25) return true;
        }
        return false;
    }
    std::vector<std::array<int, 4>> lines;
    std::vector<Rect> rects;
};

// The current text layer's curve and handles that the point tools draw over
// the picture: marks of the screen, not of the document.
class TextCurveBand {
public:
    explicit TextCurveBand(EditArea& area) {
        if (!Zantiq::Orvella::Document::OverlaySources::get().toolShowsControlPoints()) return;
        Zantiq::Orvella::Tools::TextCurveGestures::get().DrawCurveOverlay(mMarks, area);
    }
    bool covers(int x, int y) const { return mMarks.covers(x, y); }

private:
    OverlayMarks mMarks;
};

// The transform frame and its handles over the picture, as the transform
// tool draws them: marks of the screen, not of the document.
class TransformFrameBand {
public:
    explicit TransformFrameBand(EditArea& area) {
        if (auto* tool =
                dynamic_cast<Zantiq::Orvella::Transform::CTransformTool*>(Zantiq::Orvella::Tools::g_Tool().GetCurrentTool()))
            tool->DrawOverlay(mMarks, area);
    }
    bool covers(int x, int y) const { return mMarks.covers(x, y); }

private:
    OverlayMarks mMarks;
};

// The document's symmetry planes and the ring round their centre while they
// are shown: marks of the screen, not of the document.
class SymmetryPlaneBand {
public:
    explicit SymmetryPlaneBand(EditArea& area) {
        const Zantiq::Orvella::Picture::canvas* c = area.GetCanvas();
        if (c == nullptr || !c->symmetry.planesVisibility || c->symmetry.planeCount < 1) return;
        const Zantiq::Orvella::Picture::CSymmetryData& s = c->symmetry;
        const auto window = [&](double x, double y) {
            int in[2] = {int(std::lround(x * 65536)), int(std::lround(y * 65536))}, out[2] = {0, 0};
            area.picture_fixed_to_window_fixed(in, out);
            return std::array<double, 2>{out[0] / 65536.0, out[1] / 65536.0};
        };
        mCentre = window(s.centre_h, s.centre_v);
        const int planes = std::min(int(s.planeCount), int(s.planeAngles.size()));
        for (int k = 0; k < planes; ++k) {
            const double theta = s.planeAngles[size_t(k)] + s.angleOffset;
            const auto far = window(s.centre_h + 100 * std::sin(theta), s.centre_v + 100 * std::cos(theta));
            const double dx = far[0] - mCentre[0], dy = far[1] - mCentre[1], length = std::hypot(dx, dy);
            if (length > 0) mDirections.push_back({dx / length, dy / length});
        }
        mShown = true;
    }
    bool covers(int x, int y) const {
        if (!mShown) return false;
        const double px = x + 0.5 - mCentre[0], py = y + 0.5 - mCentre[1];
        if (px * px + py * py <= 8.0 * 8.0) return true;
        for (const auto& d : mDirections)
            if (std::fabs(px * d[1] - py * d[0]) <= 2.0) return true;
        return false;
    }

private:
    bool mShown = false;
    std::array<double, 2> mCentre{};
    std::vector<std::array<double, 2>> mDirections;
};

// Empty when the view's picture rectangle (what it draws of the picture)
// is where its transform puts the picture, unrotated: each edge on one of
// the two pixel boundaries round the exact one (on it when that is whole),
// clipped to the image area; else how it is not.
inline std::string PictureExtentMismatch(EditArea& area) {
    Zantiq::Orvella::Picture::canvas* c = area.GetCanvas();
    if (c == nullptr || c->rotation != 0) return {};
    int origin[2] = {0, 0}, far[2] = {int(c->width) * 65536, int(c->height) * 65536}, a[2], b[2];
    area.picture_fixed_to_window_fixed(origin, a);
    area.picture_fixed_to_window_fixed(far, b);
    const QRect image = area.imageAreaRect(), shown = area.pictureWindowRect();
    const double exact[4] = {std::clamp(a[0] / 65536.0, double(image.left()), double(image.right() + 1)),
                             std::clamp(a[1] / 65536.0, double(image.top()), double(image.bottom() + 1)),
                             std::clamp(b[0] / 65536.0, double(image.left()), double(image.right() + 1)),
                             std::clamp(b[1] / 65536.0, double(image.top()), double(image.bottom() + 1))};
    const int edges[4] = {shown.left(), shown.top(), shown.right() + 1, shown.bottom() + 1};
    const char* names[4] = {"left", "top", "right", "bottom"};
    for (int i = 0; i < 4; ++i)
        if (std::fabs(edges[i] - exact[i]) >= 1.0)
            return std::string("the picture's ") + names[i] + " edge is drawn at " + std::to_string(edges[i]) +
                   " where the view puts it at " + std::to_string(exact[i]);
    return {};
}

// Empty when the canvas widget shows the document; else where it does not.
// The picture is drawn where the view's transform puts it. At 100 % without
// rotation every pixel of the image area over a picture pixel must be the
// exported composite's; otherwise the window image must equal a fresh
// display composition of the same view.
inline std::string CanvasMismatch(Zantiq::Orvella::Picture::canvas* document) {
    EditArea* area = AreaOf(document);
    if (area == nullptr || area->view() == nullptr) return "the document has no view";
    auto* view = area->view();
    if (auto* ghost = Zantiq::Orvella::Document::GetAreaGhost(area)) ghost->hide();
    // What the view shows once the redraws it holds back for a moment (so
    // that a drag repaints at most so often) are done.
    if (view->pendingDelayedRects() > 0) view->displayDelayedRects();
    if (view->pendingSynchronousRects() > 0) view->displayDelayedSynchronousRects();
    Settle();
    const QImage shown = view->windowImage();
    if (shown.isNull()) return "the view has never been painted";
    if (area->displayScale() != 1) return "the check reads an unscaled view only";
    const QRect picture = area->pictureWindowRect() & QRect(QPoint(0, 0), shown.size());
    if (picture.isEmpty()) return "no picture shows in the view";
    const MarqueeBand marquee(*area);
    const HotSpotBand hot_spots(*area);
    const RulerBand rulers(*area);
    const GridBand grid(*area);
    const TextCurveBand curve(*area);
    const ReferenceHandleBand reference_handles(*area);
    const TransformFrameBand frame(*area);
    const SymmetryPlaneBand planes(*area);
    // Whether a pixel shows a mark of the screen; asked only of a pixel that
    // differs, as most match.
    const auto marked = [&](int x, int y) {
        return marquee.covers(x, y) || hot_spots.covers(x, y) || rulers.covers(x, y) || grid.covers(x, y) ||
               curve.covers(x, y) || reference_handles.covers(x, y) || frame.covers(x, y) || planes.covers(x, y);
    };
    if (std::string extent = PictureExtentMismatch(*area); !extent.empty()) return extent;
    if (document->zoom == 0x10000 && document->rotation == 0) {
        const std::vector<uint32_t> composite = Composite(document);
        if (composite.empty()) return "the composite cannot be read";
        // The whole image area, not the picture rectangle alone: a picture
        // pixel left out of that rectangle shows the background instead.
        const QRect image = area->imageAreaRect() & QRect(QPoint(0, 0), shown.size());
        for (int y = image.top(); y <= image.bottom(); ++y)
            for (int x = image.left(); x <= image.right(); ++x) {
                Point in{int16_t(y), int16_t(x)}, out{};
                area->window_point_to_picture_point(&in, &out);
                if (out.h < 0 || out.v < 0 || out.h >= document->width || out.v >= document->height) continue;
                const uint32_t want = composite[size_t(out.v) * size_t(document->width) + size_t(out.h)] & 0xFFFFFFu;
                const uint32_t got = shown.pixel(x, y) & 0xFFFFFFu;
                if (got != want && !marked(x, y))
                    return "view (" + std::to_string(x) + ", " + std::to_string(y) + ") shows " + Hex(got) +
                           " where the document's pixel (" + std::to_string(out.h) + ", " + std::to_string(out.v) +
                           ") is " + Hex(want);
            }
        return {};
    }
    const QImage fresh = FreshDisplay(*area, shown.size());
    for (int y = picture.top(); y <= picture.bottom(); ++y)
        for (int x = picture.left(); x <= picture.right(); ++x)
            if ((shown.pixel(x, y) & 0xFFFFFFu) != (fresh.pixel(x, y) & 0xFFFFFFu) && !marked(x, y))
                return "view (" + std::to_string(x) + ", " + std::to_string(y) + ") shows " + Hex(shown.pixel(x, y)) +
                       " where a fresh display of the document shows " + Hex(fresh.pixel(x, y));
    return {};
}

// ---- the layers panel against the layer tree

inline std::string NameOf(const Zantiq::Orvella::Picture::cruiser* item) { return item->name.GetUTF8(); }

// The rows under `rows` (top level when null) against a container's members
// from the top down, nesting included.
inline std::string RowsMismatch(UI::LayersPanel& panel, QTreeWidgetItem* parent, Zantiq::Orvella::Picture::cruiser_group* container,
                                const std::string& where) {
    std::vector<Zantiq::Orvella::Picture::cruiser*> members;
    for (Zantiq::Orvella::Utility::queue* q = container->children.prev; q != &container->children;
         q = q->prev) {
        Zantiq::Orvella::Picture::cruiser* item = Zantiq::Orvella::Picture::cruiser::FromLink(q);
        if (!item->isPrivateLayer()) members.push_back(item);
    }
    const int rows = parent ? parent->childCount() : panel.topLevelItemCount() - 1; // less the canvas row
    if (rows != int(members.size()))
        return where + " lists " + std::to_string(rows) + " rows for " + std::to_string(members.size()) + " layers";
    for (size_t i = 0; i < members.size(); ++i) {
        Zantiq::Orvella::Picture::cruiser* item = members[i];
        QTreeWidgetItem* row = parent ? parent->child(int(i)) : panel.topLevelItem(int(i));
        const std::string at = where + " row " + std::to_string(i);
        if (row->text(UI::LayersPanel::kName).toStdString() != NameOf(item))
            return at + " reads \"" + row->text(UI::LayersPanel::kName).toStdString() + "\" for the layer \"" +
                   NameOf(item) + "\"";
        auto* listed = panel.itemOf(row);
        if (listed == nullptr || static_cast<Zantiq::Orvella::Picture::cruiser*>(*listed) != item) return at + " stands for another layer";
        if (row->isSelected() != item->selected)
            return at + " (\"" + NameOf(item) + "\") shows the layer " + (item->selected ? "unselected" : "selected");
        const bool visible = (item->flags & Zantiq::Orvella::Picture::kCruiserHidden) == 0;
        if ((row->checkState(UI::LayersPanel::kVisible) == Qt::Checked) != visible)
            return at + " (\"" + NameOf(item) + "\") shows the layer " + (visible ? "hidden" : "visible");
        // An open group lists its members below it; a closed one none.
        if (Zantiq::Orvella::Layers::is_container(item) && !Zantiq::Orvella::Layers::is_closed_group(item)) {
            const std::string inner = RowsMismatch(panel, row, static_cast<Zantiq::Orvella::Picture::cruiser_group*>(item), at);
            if (!inner.empty()) return inner;
        } else if (row->childCount() != 0) {
            return at + " (\"" + NameOf(item) + "\") lists members of a closed group";
        }
    }
    return {};
}

// The thumbnail a row shows (null when it shows none).
inline QImage ShownThumbnail(QTreeWidgetItem* row) {
    const QIcon icon = row->icon(UI::LayersPanel::kName);
    if (icon.isNull() || icon.availableSizes().isEmpty()) return {};
    return icon.pixmap(icon.availableSizes().first()).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A thumbnail made now from the layer's pixels, brought to the screen as the
// panel brings its own (the buffer's words hold red in their low byte, alpha
// in their top one).
inline QImage FreshThumbnail(Zantiq::Orvella::DataBinding::LayerListItem* item) {
    const Zantiq::Orvella::Platform::ImageBuffer* image = item->GetThumbnail(false);
    if (image == nullptr || image->pixels == nullptr || image->width == 0 || image->height == 0) return {};
    QImage picture(int(image->width), int(image->height), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const unsigned int word = image->pixels[size_t(y) * image->width + size_t(x)];
            picture.setPixel(x, y, qRgba(int(word & 0xFF), int((word >> 8) & 0xFF), int((word >> 16) & 0xFF),
                                         int(word >> 24)));
        }
    return QPixmap::fromImage(picture).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Empty when every row's thumbnail shows its layer's pixels as they are now
// (its frame, the outermost pixels, left out); else the first difference.
inline std::string ThumbnailMismatch(UI::LayersPanel& panel) {
    for (QTreeWidgetItemIterator it(&panel); *it; ++it) {
        auto* item = panel.itemOf(*it);
        if (item == nullptr) continue;
        const std::string at = "the thumbnail of \"" + (*it)->text(UI::LayersPanel::kName).toStdString() + "\"";
        const QImage shown = ShownThumbnail(*it), fresh = FreshThumbnail(item);
        if (shown.isNull() != fresh.isNull()) return at + (shown.isNull() ? " is missing" : " shows a layer with none");
        if (shown.size() != fresh.size())
            return at + " is " + std::to_string(shown.width()) + "x" + std::to_string(shown.height()) + " for " +
                   std::to_string(fresh.width()) + "x" + std::to_string(fresh.height());
        for (int y = 1; y + 1 < shown.height(); ++y)
            for (int x = 1; x + 1 < shown.width(); ++x)
                if (shown.pixel(x, y) != fresh.pixel(x, y))
                    return at + " (" + std::to_string(x) + ", " + std::to_string(y) + ") shows " + Hex(shown.pixel(x, y)) +
                           " where the layer's pixels make " + Hex(fresh.pixel(x, y));
    }
    return {};
}

// Empty when the panel lists the document's layer tree; else the first difference.
inline std::string PanelMismatch(Zantiq::Orvella::Picture::canvas* document, UI::LayersPanel& panel) {
    Settle();
    if (panel.topLevelItemCount() < 1) return "the panel lists nothing";
    QTreeWidgetItem* last = panel.topLevelItem(panel.topLevelItemCount() - 1);
    auto* canvasRow = panel.itemOf(last);
    if (canvasRow == nullptr || static_cast<Zantiq::Orvella::Picture::cruiser*>(*canvasRow) != document) return "the last row is not the canvas";
    std::string found = RowsMismatch(panel, nullptr, document, "the panel");
    if (!found.empty()) return found;
    // The thumbnails follow a change of pixels shortly after it: the cache's
    // deferred pass tells the panel which rows changed.
    SettleThumbnails();
    return ThumbnailMismatch(panel);
}

// Both checks; empty when the screen is the document.
inline std::string ScreenMismatch(Zantiq::Orvella::Picture::canvas* document, UI::LayersPanel& panel) {
    std::string found = CanvasMismatch(document);
    if (!found.empty()) return "canvas: " + found;
    found = PanelMismatch(document, panel);
    return found.empty() ? found : "layers panel: " + found;
}

// ---- whole-document snapshots

// The picture's pixels, row after row, into `out` (its storage is kept, so a
// buffer used again takes no fresh memory); empty for a picture without any.
inline void PixelsInto(Zantiq::Orvella::Picture::picture* p, std::vector<uint32_t>& out) {
    out.clear();
    if (p == nullptr || !p->pixel_db.valid() || p->width <= 0 || p->height <= 0) return;
    // Row by row through one buffer: the copy into the result is a memmove,
    // where sizing it first would fill it in a loop the tests build unoptimised.
    std::vector<uint32_t> row(size_t(p->width));
    out.reserve(size_t(p->width) * size_t(p->height));
    for (int y = 0; y < p->height; ++y) {
        if (!Zantiq::Orvella::Picture::tile_store::get_row(p->pixel_db.get(), y, 0, p->width, row.data())) {
            out.clear();
            return;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

inline std::vector<uint32_t> PixelsOf(Zantiq::Orvella::Picture::picture* p) {
    std::vector<uint32_t> out;
    PixelsInto(p, out);
    return out;
}

// Whether the picture's pixels are `pixels` (as PixelsOf gives them), read
// row by row without a copy of the whole.
inline bool PixelsAre(Zantiq::Orvella::Picture::picture* p, const std::vector<uint32_t>& pixels) {
    if (p == nullptr || !p->pixel_db.valid() || p->width <= 0 || p->height <= 0) return pixels.empty();
    const size_t width = size_t(p->width);
    if (pixels.size() != width * size_t(p->height)) return false;
    std::vector<uint32_t> row(width);
    for (int y = 0; y < p->height; ++y) {
        // An unreadable row makes PixelsOf empty, which a picture's pixels never are.
        if (!Zantiq::Orvella::Picture::tile_store::get_row(p->pixel_db.get(), y, 0, p->width, row.data())) return false;
        if (std::memcmp(row.data(), pixels.data() + size_t(y) * width, width * sizeof(uint32_t)) != 0) return false;
    }
    return true;
}

// A layer's attributes and pixels; `source` is the layer read.
struct LayerState {
    std::string path; // names from the top container down
    int16_t kind = 0;
    uint32_t flags = 0;
    int16_t h = 0, v = 0;
    Rect bounds{0, 0, 0, 0};
    int opacity = -1, composite = -1, depth = -1;
    std::vector<uint32_t> pixels;
    Zantiq::Orvella::Picture::picture* source = nullptr;
};

// Every layer under `container`, top first, into `out` from `next` on (the
// entries there are used again, pixel storage and all); their pixels only
// `withPixels`. Gives the count of entries filled.
inline size_t CollectLayersInto(Zantiq::Orvella::Picture::cruiser_group* container, const std::string& at, std::vector<LayerState>& out,
                                size_t next, bool withPixels) {
    for (Zantiq::Orvella::Utility::queue* q = container->children.prev; q != &container->children;
         q = q->prev) {
        Zantiq::Orvella::Picture::cruiser* item = Zantiq::Orvella::Picture::cruiser::FromLink(q);
        if (next == out.size()) out.emplace_back();
        LayerState& state = out[next++];
        state.path = at + "/" + NameOf(item);
        state.kind = item->kind;
        state.flags = item->flags;
        state.h = item->h;
        state.v = item->v;
        state.bounds = item->bounds;
        state.opacity = state.composite = state.depth = -1;
        if (auto* l = dynamic_cast<Zantiq::Orvella::Picture::layer*>(item)) {
            state.opacity = l->opacity;
            state.composite = l->composite_method;
            state.depth = l->depth_method;
        }
        state.source = item->kind != Zantiq::Orvella::Picture::kCruiserGroup ? dynamic_cast<Zantiq::Orvella::Picture::picture*>(item) : nullptr;
        if (withPixels) PixelsInto(state.source, state.pixels);
        else state.pixels.clear();
        if (item->kind == Zantiq::Orvella::Picture::kCruiserGroup || item->kind == Zantiq::Orvella::Picture::kCruiserImage) {
            const std::string path = state.path;
            next = CollectLayersInto(static_cast<Zantiq::Orvella::Picture::cruiser_group*>(item), path, out, next, withPixels);
        }
    }
    return next;
}

// The canvas's pixels and every layer with its attributes and pixels.
struct DocumentState {
    std::vector<uint32_t> canvasPixels;
    std::vector<LayerState> layers;
};

// The document's state into `state`, whose storage is used again.
inline void SnapshotInto(Zantiq::Orvella::Picture::canvas* document, DocumentState& state) {
    PixelsInto(document, state.canvasPixels);
    state.layers.resize(CollectLayersInto(document, "", state.layers, 0, true));
}

inline DocumentState Snapshot(Zantiq::Orvella::Picture::canvas* document) {
    DocumentState state;
    SnapshotInto(document, state);
    return state;
}

inline bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

inline std::string RectText(const Rect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// Empty when the layers are alike; else the first difference. `samePixels(i)`
// tells whether the i-th layers' pixels are alike.
template <class SamePixels>
std::string LayersDifference(const std::vector<LayerState>& before, const std::vector<LayerState>& after,
                             SamePixels samePixels) {
    if (before.size() != after.size())
        return std::to_string(before.size()) + " layers became " + std::to_string(after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const LayerState& a = before[i];
        const LayerState& b = after[i];
        const std::string at = "layer " + std::to_string(i) + " (" + a.path + ")";
        if (a.path != b.path) return at + " became " + b.path;
        if (a.kind != b.kind) return at + ": its kind differs";
        if (a.flags != b.flags) return at + ": its flags differ";
        // The bounds of a pixel layer are its content's extent, which undo
        // measures again; a group's are its place.
        if (a.h != b.h || a.v != b.v || (a.kind == Zantiq::Orvella::Picture::kCruiserGroup && !SameRect(a.bounds, b.bounds)))
            return at + ": its place (" + std::to_string(a.h) + ", " + std::to_string(a.v) + ") bounds " +
                   RectText(a.bounds) + " became (" + std::to_string(b.h) + ", " + std::to_string(b.v) + ") bounds " +
                   RectText(b.bounds);
        if (a.opacity != b.opacity) return at + ": opacity " + std::to_string(a.opacity) + " became " + std::to_string(b.opacity);
        if (a.composite != b.composite || a.depth != b.depth) return at + ": its composite methods differ";
        if (!samePixels(i)) return at + ": its pixels differ";
    }
    return {};
}

// Empty when both states are alike; else the first difference.
inline std::string Difference(const DocumentState& before, const DocumentState& after) {
    if (before.canvasPixels != after.canvasPixels) return "the canvas's pixels differ";
    return LayersDifference(before.layers, after.layers,
                            [&](size_t i) { return before.layers[i].pixels == after.layers[i].pixels; });
}

// Difference(before, Snapshot(document)), with the document's pixels
// compared where they lie instead of copied. `scratch` holds the layers'
// attributes (its storage is used again).
inline std::string DifferenceFrom(const DocumentState& before, Zantiq::Orvella::Picture::canvas* document, std::vector<LayerState>& scratch) {
    if (!PixelsAre(document, before.canvasPixels)) return "the canvas's pixels differ";
    scratch.resize(CollectLayersInto(document, "", scratch, 0, false));
    return LayersDifference(before.layers, scratch,
                            [&](size_t i) { return PixelsAre(scratch[i].source, before.layers[i].pixels); });
}

} // namespace screen_check
