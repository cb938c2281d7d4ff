// The golden-ratio and layout grid tools: dragging on a document whose grid
// is shown moves that grid with the pointer; the tool's reset puts the grid
// back to its defaults and hides it.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "tools/tool.h"

namespace Zantiq::Orvella::Transform {

constexpr short kGoldenGridToolNumber = 23;
constexpr short kLayoutGridToolNumber = 24;
constexpr int kGridToolCursor = 205;

// Shared by both tools: which grid they move.
class CCompositionGridTool : public Tools::CTool {
public:
    enum class Grid { golden, layout };
    explicit CCompositionGridTool(Grid grid) : mGrid(grid) {}
    void OnMouseDown(const Tools::DocEvent& event) override;
    void OnMouseMove(const Tools::DocEvent& event) override;
    void OnMouseUp(const Tools::DocEvent& event) override;
    void OnTrackCursor(const Tools::DocEvent& event) override;
    void ResetTool() override;
    bool dragging() const { return mDragging; }

private:
    bool GridShown(const Picture::canvas& c) const;
    Grid mGrid;
    int32_t mLastX = 0;
    int32_t mLastY = 0;
    bool mDragging = false;
};

class CGoldenTool final : public CCompositionGridTool {
public:
    CGoldenTool() : CCompositionGridTool(Grid::golden) {}
};

class CProportionalGridTool final : public CCompositionGridTool {
public:
    CProportionalGridTool() : CCompositionGridTool(Grid::layout) {}
};

// Moves a grid location by a pointer move of (dx, dy) picture pixels on a
// picture of width x height; an axis of no extent does not move.
void MoveGridLocation(double& location_h, double& location_v, int dx, int dy, int width, int height);

void RegisterCompositionGridTools();

} // namespace Zantiq::Orvella::Transform
