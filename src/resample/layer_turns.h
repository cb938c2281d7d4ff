// What Rotate and Scale of the selected layers share: which selections they
// act on, the mean centre of the selected shapes, moving the shapes' points,
// a layer replaced by its transformed copy with undo, and the refresh after.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "picture/picture_forward.h"
#include "resample/rotate_picture.h"

namespace Zantiq::Orvella::Resample {

// Every item of the document's layer list, groups' members after their
// group; and the selected ones (open groups walked through, a closed group
// handed over whole). Collected before anything changes the list.
std::vector<Picture::cruiser*> all_items(Picture::canvas* c);
std::vector<Picture::cruiser*> selected_items(Picture::canvas* c);

// A shape, or a group made only of shapes (groups inside counted by their
// members).
bool shapes_only(const Picture::cruiser* item);
// An image layer, or a group made only of image layers.
bool images_only(const Picture::cruiser* item);

// The middle of a rectangle's sides a and b, 16.16.
inline int64_t fixed_middle(int a, int b) {
    return ((int64_t(a) + b) << 16) / 2;
}

// The mean of the centres of the selected items, 16.16: a shape counts the
// centre of its 16.16 bounds, a group the centre of its pixel bounds and,
// when `every_item`, any other item the centre of its pixel bounds too.
struct FixedCentre {
    int32_t x = 0, y = 0;
};
FixedCentre mean_selected_centre(Picture::canvas* c, bool every_item);

// Every selected shape (and the shapes of selected groups) has its points
// passed through `move`, inside one undo step of `token`; nothing when the
// step cannot be opened.
void move_selected_shape_points(Picture::canvas* c, short token,
                                IRotationCompanions::PointMove move, void* context);

// `made` takes `old`'s place in its list, name, opacity, composite methods
// and selection flags; the undo entry open keeps `old`. The new layer is
// made current and its mask trimmed to the canvas.
void replace_with_transformed(Picture::canvas* c, Picture::layer* old, Picture::layer* made);

// An item of the selection transformed: an image layer by `transform_layer`
// (its answer returned), a group member by member (its rectangle kept for
// undo, the members collected before any of them changes the list, then the
// rectangle computed again, the group floated and its new area redrawn;
// true). False for any other item, which stays as it is.
bool transform_item(Picture::canvas* c, Picture::cruiser* item,
                    const std::function<bool(Picture::layer*)>& transform_layer);

// The selected items (collected before any of them changes the list) each
// transformed as by transform_item, inside one undo step of `token`; nothing
// when the step cannot be opened.
void transform_selected_items(Picture::canvas* c, short token,
                              const std::function<bool(Picture::layer*)>& transform_layer);

// Puts the transformed copy `made` of `old` with its centre (nx, ny) at
// (tx, ty), all 16.16, moves its layer mask along when `move_mask`, and
// replaces `old` with it. False, with the copy disposed and the stop alert
// `alert` shown, when the copy would land beyond the coordinates a layer can
// take.
bool place_transformed_copy(Picture::canvas* c, Picture::layer* old, Picture::layer* made,
                            int64_t nx, int64_t ny, int64_t tx, int64_t ty, bool move_mask,
                            short alert);

// The refresh after a Rotate or Scale of the selection: the document marked
// changed, the channel and layer lists and the menus brought up to date.
void finish_layer_transform(Picture::canvas* c);

} // namespace Zantiq::Orvella::Resample
