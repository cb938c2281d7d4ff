// The composition grids drawn over a document: the golden-ratio grid (shown
// as the divine proportion) and the layout grid. Each document keeps its own
// settings in its canvas; without a current view a process-wide default
// record stands in. The setters take the classic controls' 16.16 values, mark
// the document changed when they really change its record (never for colours
// and locations), and redraw the view. The two property bars carry each
// grid's colours and location as named data sources.
#pragma once

#include <cstdint>
#include <utility>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "picture/guide_overlay.h"
#include "picture/guide_settings.h"
#include "picture/picture_forward.h"
#include "platform/binding/data_binding_types.h"

namespace Zantiq::Orvella::Palettes {

// ---------------------------------------------------------------- golden-ratio grid

// The active record: the current view's document's, else the default one.
Picture::GoldenGridSettings& active_golden_grid();
bool& active_golden_grid_enabled();

bool is_golden_grid_active();
std::pair<double, double> get_golden_grid_location();

void set_enable_golden_grid(bool on);
void toggle_enable_golden_grid();
// Orientations 0 to 7 only; any other value is refused and changes nothing.
bool set_golden_grid_orientation(short orientation);
void set_golden_grid_size(int fixed);
void set_golden_grid_angle(int fixed);
void set_golden_grid_opacity(int fixed);
void set_golden_grid_levels(int fixed);
void set_enable_golden_grid_color(bool on);
void set_enable_golden_spiral_color(bool on);
void set_enable_golden_axis_color(bool on);
void set_golden_grid_color(uint32_t colour);
void set_golden_spiral_color(uint32_t colour);
void set_golden_axis_color(uint32_t colour);
bool set_golden_grid_location(std::pair<double, double> location);
bool set_golden_grid_location_fixed(int32_t x, int32_t y);

void update_golden_grid_controls(bool);
void update_golden_grid_location();

// Draws the grid of the document through `line`, once per straight segment
// (16.16 picture points). Nothing while hidden or for an orientation outside
// 0 to 7.
void draw_golden_grid(const Picture::canvas& c, Picture::guide_draw_context& context, Picture::guide_line_proc line);
void draw_golden_grid(const Picture::GoldenGridSettings& g, int width, int height, Picture::guide_draw_context& context,
                      Picture::guide_line_proc line);

// ---------------------------------------------------------------- layout grid

Picture::LayoutGridSettings& active_layout_grid();
bool& active_layout_grid_enabled();

bool is_layout_grid_active();
std::pair<double, double> get_layout_grid_location();

void set_enable_layout_grid(bool on);
void toggle_enable_layout_grid();
void set_layout_grid_vertdiv(int fixed);
void set_layout_grid_horzdiv(int fixed);
void set_layout_grid_opacity(int fixed);
void set_layout_grid_vert_size(int fixed);
void set_layout_grid_horz_size(int fixed);
void set_layout_grid_angle(int fixed);
void set_enable_layout_div_sync(bool on);
void set_enable_layout_size_sync(bool on);
void set_enable_layout_vert_color(bool on);
void set_enable_layout_horz_color(bool on);
void set_vertical_layout_grid_color(uint32_t colour);
void set_horizontal_layout_grid_color(uint32_t colour);
bool set_layout_grid_location(std::pair<double, double> location);
bool set_layout_grid_location_fixed(int32_t x, int32_t y);

void update_layout_grid_controls(bool);
void update_layout_grid_location();

// Draws the layout grid: a division count of 0 draws only the two border
// lines of that direction, a negative count none.
void draw_layout_grid(const Picture::canvas& c, Picture::guide_draw_context& context, Picture::guide_line_proc line);
void draw_layout_grid(const Picture::LayoutGridSettings& l, int width, int height, Picture::guide_draw_context& context,
                      Picture::guide_line_proc line);

// ---------------------------------------------------------------- bars

// The golden-ratio grid's colours and location as data sources.
class DivineProportionBar {
public:
    static DivineProportionBar& Instance();
    void Initialize();
    void Finalize() {}
    void updateFromApp();

    DataBinding::DataSource<unsigned int> gridColor{"golden-grid-color", 0, false};
    DataBinding::DataSource<unsigned int> spiralColor{"golden-spiral-color", 0, false};
    DataBinding::DataSource<unsigned int> axisColor{"golden-axis-color", 0, false};
    DataBinding::DataSource<DataBinding::GoodPoint> location{"golden-spiral-location", {}, false};

private:
    DivineProportionBar() = default;
    void onGridColorChanged(const DataBinding::IDataSource*);
    void onSpiralColorChanged(const DataBinding::IDataSource*);
    void onAxisColorChanged(const DataBinding::IDataSource*);
    void onLocationChanged(const DataBinding::IDataSource*);
    DataBinding::ReflectBinding<DivineProportionBar> mGridBinding, mSpiralBinding, mAxisBinding, mLocationBinding;
    bool mInitialized = false;
};

// The layout grid's colours and location as data sources.
class GridBar {
public:
    static GridBar& Instance();
    void Initialize();
    void Finalize() {}

    DataBinding::DataSource<unsigned int> horizontalColor{"layout-grid-horizontal-color", 0, false};
    DataBinding::DataSource<unsigned int> verticalColor{"layout-grid-vertical-color", 0, false};
    DataBinding::DataSource<DataBinding::GoodPoint> location;

private:
    GridBar();
    void onHColorChanged(const DataBinding::IDataSource*);
    void onVColorChanged(const DataBinding::IDataSource*);
    void onLocationChanged(const DataBinding::IDataSource*);
    DataBinding::ReflectBinding<GridBar> mHBinding, mVBinding, mLocationBinding;
    bool mInitialized = false;
};

// Registers the grids' drawing and refreshes with the picture model, their
// commands, menu items and slider procedures, and builds the two bars.
void AttachCompositionGrids();
void DetachCompositionGrids();

} // namespace Zantiq::Orvella::Palettes
