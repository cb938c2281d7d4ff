// The golden-ratio and layout grid tools.
#include "transform/composition_grid_tools.h"

#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/composition_grids_neighbour.h"
#include "picture/guide_settings.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::Transform {

namespace {

// The current view's document, else the current document.
Picture::canvas* GridToolCurrentCanvas() {
    // A view that exists but has no canvas also falls through to the main buffer, and that result
    // is handed on unchecked, so callers test for null.
    Document::EditArea* area = Document::EditArea::GetCurrent();
    if (area != nullptr && area->GetCanvas() != nullptr) return area->GetCanvas();
    return Picture::canvas::GetCanvasMainBuffer();
}

Picture::canvas* GridToolCanvas(const Tools::DocEvent& event) {
    if (Picture::canvas* c = event.GetCanvas()) return c;
    return GridToolCurrentCanvas();
}

} // namespace

// Locations are fractions of the picture, so a move of 50 pixels on a width of 200 adds 0.25 to
// location_h. The cast to double comes before the division; in integers that move would give 0.
void MoveGridLocation(double& location_h, double& location_v, int dx, int dy, int width, int height) {
    // A picture of no width or height gives no fraction to move by.
    if (width > 0) location_h += double(dx) / double(width);
    if (height > 0) location_v += double(dy) / double(height);
}

bool CCompositionGridTool::GridShown(const Picture::canvas& c) const {
    return mGrid == Grid::golden ? c.golden_grid_enabled : c.layout_grid_enabled;
}

// A drag starts only when there is a canvas and its grid is shown; OnMouseMove relies on mDragging
// alone and does not test the grid again.
void CCompositionGridTool::OnMouseDown(const Tools::DocEvent& event) {
    CTool::OnMouseDown(event);
    Picture::canvas* c = GridToolCanvas(event);
    if (c == nullptr || !GridShown(*c)) return;
    mLastX = event.picturePoint.h;
    mLastY = event.picturePoint.v;
    mDragging = true;
}

void CCompositionGridTool::OnMouseMove(const Tools::DocEvent& event) {
    if (!mDragging) return;
    Picture::canvas* c = GridToolCanvas(event);
    // Returning before the last point is stored means the next move that finds a canvas covers the
    // whole distance since then.
    if (c == nullptr) return;
    const int x = event.picturePoint.h, y = event.picturePoint.v;
    Picture::ICompositionGrids& grids = Registered<Picture::ICompositionGrids>::get();
    if (mGrid == Grid::golden) {
        MoveGridLocation(c->golden_grid.location_h, c->golden_grid.location_v, x - mLastX, y - mLastY, c->width,
                         c->height);
        grids.update_golden_grid_location();
    } else {
        MoveGridLocation(c->layout_grid.location_h, c->layout_grid.location_v, x - mLastX, y - mLastY, c->width,
                         c->height);
    }
    c->changes = true;
    c->Invalidate();
    // Each move adds only the step since the previous one. If the press point were kept instead,
    // moves to 10 and then 20 pixels would add up to 30.
    mLastX = x;
    mLastY = y;
    if (mGrid == Grid::layout) grids.update_layout_grid_location();
}

void CCompositionGridTool::OnMouseUp(const Tools::DocEvent&) { mDragging = false; }

// With no canvas or a hidden grid the cursor is left as it was.
void CCompositionGridTool::OnTrackCursor(const Tools::DocEvent& event) {
    Picture::canvas* c = GridToolCanvas(event);
    if (c != nullptr && GridShown(*c)) Tools::ToolEnvironment::get().SetCursor(kGridToolCursor);
}

// There is no event to take a canvas from here, so the reset acts on the current view's document,
// or on the main buffer.
void CCompositionGridTool::ResetTool() {
    Picture::canvas* c = GridToolCurrentCanvas();
    if (c == nullptr) return;
    Picture::ICompositionGrids& grids = Registered<Picture::ICompositionGrids>::get();
    if (mGrid == Grid::golden) {
        c->golden_grid = Picture::GoldenGridSettings{};
        c->golden_grid_enabled = false;
        grids.update_golden_grid_controls(true);
    } else {
        c->layout_grid = Picture::LayoutGridSettings{};
        c->layout_grid_enabled = false;
        grids.update_layout_grid_controls(true);
    }
    c->Invalidate();
}

void RegisterCompositionGridTools() {
    // The lambda captures nothing, which lets it convert to the plain function pointer that
    // ToolFactory is.
    Tools::CToolSelector::RegisterToolFactory(kGoldenGridToolNumber,
                                              [] { return std::unique_ptr<Tools::CTool>(new CGoldenTool()); });
    Tools::CToolSelector::RegisterToolFactory(kLayoutGridToolNumber,
                                              [] { return std::unique_ptr<Tools::CTool>(new CProportionalGridTool()); });
}

} // namespace Zantiq::Orvella::Transform
