// Turning a picture (a layer or the document canvas) by any angle with three
// shears: rows, then columns, then rows again, each moving whole lines by a
// fractional offset. Turns past a quarter are first reduced by a lossless
// half turn. Colour, impasto depth and wet paint turn together; path
// selections, the layer mask and the channels are handed to the areas that
// own them.
#pragma once

#include "picture/picture_forward.h"
#include "utility/utility_forward.h"

#include <cstdint>

namespace Zantiq::Orvella::Resample {

// Where a rotation took the picture, 16.16: the centre of the source's pixel
// area and of the result's (each in its own data coordinates) and the turn's
// matrix (x' = x xx + y yx, y' = x xy + y yy, y downwards).
struct RotationGeometry {
    int32_t old_center_x = 0, old_center_y = 0;
    int32_t center_x = 0, center_y = 0;
    int32_t xx = 0, xy = 0, yx = 0, yy = 0;
};

// The sizes and starting offsets of the three shears for a source of
// width x height turned by an angle already reduced to (-pi, pi].
struct ShearPlan {
    bool flip = false;       // half turn done by reading rows bottom-up, reversed
    double a = 0;            // offset step of the row shears
    double s = 0;            // offset step of the column shear
    int sheared_width = 0;   // M: width after the first shear
    int height = 0;          // H2
    int width = 0;           // W2
    double first_offset = 0, second_offset = 0, third_offset = 0;
};
// False when a size would not fit 16 bits.
bool plan_shears(int width, int height, double angle, ShearPlan& plan);
// The angle reduced to (-pi, pi]; false when it is not a finite number.
bool normalize_angle(double& angle);

// What turns with the pixels but belongs to other areas. The headless
// default turns nothing.
class IRotationCompanions {
public:
    virtual ~IRotationCompanions() = default;
    // Turns a copied path-selection list about the geometry's centres and
    // recomputes its bounds.
    virtual void rotate_friskets(Utility::queue* /*list*/, const RotationGeometry&) {}
    // Copies the source's layer mask to the result and turns it (uncovered
    // mask bytes 255).
    virtual void rotate_layer_mask(Picture::picture* /*source*/, Picture::picture* /*result*/, double /*angle*/) {}
    // Turns every channel of the source's channel list over the canvas.
    virtual void rotate_channels(Picture::picture* /*source*/, double /*angle*/) {}

    // Rotate Canvas and Rotate or Scale of the selected layers. Asks whether
    // the layers that cannot turn as pixels (shapes, plug-in, watercolour,
    // liquid-ink, text and reference layers; `item` the last one found) may
    // be committed; headless: yes.
    virtual bool confirm_commit(Picture::cruiser* /*item*/) { return true; }
    // Commits such a layer into an image layer; false when it stays as it
    // was.
    virtual bool commit_layer(Picture::cruiser* /*item*/) { return false; }
    // Moves a layer's mask with the layer.
    virtual void move_layer_mask(Picture::picture* /*l*/, int /*dh*/, int /*dv*/) {}
    // Copies the source's layer mask to the scaled result and resamples it
    // by the factors (fractions).
    virtual void scale_layer_mask(Picture::picture* /*source*/, Picture::picture* /*result*/, double /*xf*/, double /*yf*/) {}
    // Scales a copied path-selection list about `old_centre` by the 16.16
    // factors and places it at `new_centre` (16.16 pairs).
    virtual void scale_friskets(Utility::queue* /*list*/, const int32_t* /*old_centre*/,
                                int32_t /*xf*/, int32_t /*yf*/, const int32_t* /*new_centre*/) {}
    // Passes every outline point of a shape (or of each shape of a group) through
    // `move` (16.16 coordinates) with undo, its bounds recomputed.
    using PointMove = void (*)(void* context, int32_t& x, int32_t& y);
    virtual void move_shape_points(Picture::cruiser* /*item*/, PointMove /*move*/, void* /*context*/) {}
    // Passes every point of a copied path-selection list (anchors, handles,
    // holes and groups' members, 16.16) through `move` and recomputes its
    // bounds.
    virtual void map_friskets(Utility::queue* /*list*/, PointMove /*move*/, void* /*context*/) {}
};

// The source turned counter-clockwise on screen by `angle` radians, as a new
// floating layer (for a document canvas, a free picture of the new canvas
// size); null when the user cancelled during the first shear, or after alert
// 249 when memory ran out or the result would be too large. The source's
// data offset is set from its bounds and origin; nothing else of it changes.
// `geometry` (optional) receives the centres and matrix.
Picture::picture* rotate_picture(Picture::picture* source, double angle, bool, RotationGeometry* geometry = nullptr);

} // namespace Zantiq::Orvella::Resample
