// Reference layers: image layers rendered from an untouched source picture
// through an affine transform, so that repeated transforms lose nothing; the
// transform's point arithmetic and its user form (scales, angle, slant),
// making, rendering and re-rendering a reference, and the two layer
// operations that turn the current layer into a reference (free transform)
// and a reference back into a plain layer (commit).
#pragma once

#include <cstdint>

#include "layerops/layer_operation.h"
#include "picture/picture.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::LayerOps {

// The linear part of a transform in user terms, all 16.16: the lengths of
// the matrix's columns, the negated turn of its first column and how far the
// second leans from the first's perpendicular (radians).
struct standard_xform {
    int32_t h_scale = 0x10000, v_scale = 0x10000, angle = 0, slant = 0;
};

// Undo codes of the reference operations (their token numbers where they
// have one).
enum : short {
    kFreeTransformUndo = 347,
    kCommitTransformUndo = 185,
    kSetTransformUndo = 183,
};

// Points are two 16.16 values, x then y, mapped in place.
void reference_to_instance(const Picture::ref_trans& t, int32_t point[2]);
void instance_to_reference(const Picture::ref_trans& t, int32_t point[2]);
// The 16.16 box (min x, min y, max x, max y) of the rectangle's corners
// mapped into document space.
void ref_extents(const Rect& r, const Picture::ref_trans& t, int32_t out[4]);
// The whole pixels a 16.16 box touches (corners rounded outward); false
// when they do not fit a rectangle's 16 bits.
bool extent_pixels(const int32_t box[4], Rect& r);
// The inverse matrix worked out from the forward one by truncated
// products; a truncated determinant of 0 leaves it as it was.
void recompute_inverse(Picture::ref_trans& t);
standard_xform transform_to_standard_xform(const Picture::ref_trans& t);
// Writes the forward and inverse matrices; the two points stay.
void standard_xform_to_transform(const standard_xform& s, Picture::ref_trans& t);

// Whether an item is a reference layer with its source.
bool is_reference_with_source(const Picture::cruiser* item);

// A new reference layer of the main canvas rendered from `source` (in no
// list yet), or null when its picture cannot be made or rendered whole.
Picture::layer* create_reference(Picture::picture* source, const Picture::ref_trans& t, bool retain);
// Fills the layer's pixels from its source (nothing for a plain layer);
// false when a row could not be written (the rows after it are not drawn).
bool render_reference(Picture::layer* l);
// Rebuilds the layer's picture for its current transform and renders it.
// False, the layer's pictures as they were, when the new picture cannot be
// made or rendered whole: the caller puts back the transform they show.
bool redo_reference(Picture::layer* l);
// Takes back the newest undo step, opened for a reference change that could
// not be rendered: the history as before it, and the document's change mark
// down again unless `changedBefore`.
void dispose_newest_reference_step(Picture::canvas* c, bool changedBefore);

// Turns the canvas's current layer into a reference layer in its place,
// with undo and the free-transform token.
class CreateReferenceFromFloater : public BaseLayerOperation {
public:
    explicit CreateReferenceFromFloater(Picture::canvas* c) : BaseLayerOperation(c) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;
};

// Replaces a reference layer by a plain image layer rendered bilinearly,
// with undo and the commit-transform token.
class CreateFloaterFromReference : public BaseLayerOperation {
public:
    CreateFloaterFromReference(Picture::canvas* c, Picture::cruiser* item) : BaseLayerOperation(c), mItem(item) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;

private:
    Picture::cruiser* mItem;
};

OperationChangeDescription floater_to_reference(Picture::canvas* c);
OperationChangeDescription reference_to_floater(Picture::canvas* c, Picture::cruiser* item);

// Gives a reference layer a new transform (its source point becomes the
// layer's position) with undo, the retain flag and interpolation, and
// renders it again; false (nothing done) for a layer that is no reference,
// or, after the memory alert, when the layer cannot be rendered again.
bool set_reference_transform(Picture::canvas* c, Picture::layer* l, const Picture::ref_trans& t, bool retain,
                             int16_t interpolation);

// The transform shapes are duplicated with (set by its script line).
Picture::ref_trans& duplicate_transform();

// Registers the reference layers as the picture model's IReferenceLayers.
void attach_reference_layers();

} // namespace Zantiq::Orvella::LayerOps
