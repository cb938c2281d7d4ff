// Collapsing a layer group into one image layer: every member merged, bottom
// to top, into the new layer through its own composite method, opacity and
// transparency, with wet paint applied and impasto depth added.
#pragma once

#include <cstdint>

#include "picture/picture.h"

namespace Zantiq::Orvella::Layers {

class LayersModel;

// The merge rule of one span: each source pixel goes over the destination
// with the coverage of its transparency (masked; its top byte itself when
// inverted) times the opacity. With `combine` the current composite procedure
// of the raster store merges a pixel (an uncovered destination takes the
// source straight with `fast_copy`); without, the plain rule merges colour and
// coverage.
void collapse_scan(const uint32_t* source, uint32_t* destination, int count, bool masked,
                   bool inverted, uint16_t opacity, bool combine, bool fast_copy);

// Whether a group can collapse: the main canvas has a current layer, the item
// is a group and no watercolour layer lies inside it.
bool collapsable_group(Picture::cruiser_group* group);
// Whether collapsing commits a layer that is not plain pixels (shapes, text,
// plug-in, watercolour and liquid-ink layers).
bool group_needs_commit(Picture::cruiser* item);
// Sets the group's bounds (and its sub-groups') to the union of its members
// and returns the number of objects a collapse merges.
int collapsed_group_rect(Picture::cruiser_group* group);
// The objects a collapse has merged and the number it will merge; with a
// total of at least 1 each merged object reports its fraction.
struct collapse_progress {
    int merged = 0;
    int total = 0;
    bool report = false;
    void count();
};

// Merges an item with all its members into a destination picture. Shapes and
// text are drawn into temporary pixel layers by their own areas
// (IVectorLayers) and merged by the plain rule; what can't be drawn is left
// out (a shape after alert 11). False when a pixel member could not be merged
// whole (a row that could not be read or written); the members that could are
// merged all the same.
bool collapse_proc(Picture::cruiser* item, Picture::picture* destination, bool apply_masks,
                   collapse_progress* progress = nullptr);
// Merges one temporary layer (a shape's fill or outline, a text or its
// shadow) into a destination by the plain rule, whatever method it carries.
bool merge_temporary_layer(Picture::layer* temporary, Picture::picture* destination);

// Replaces a collapsible group of the main canvas by one image layer holding
// its merge, in its place, current and recorded in the open undo entry (the
// caller opens it). Null when the group can't collapse or the layer can't be
// made or the merge is incomplete; nothing changes then. The layer takes
// `name` when one is given, else the group's.
Picture::layer* collapse_group(LayersModel& model, Picture::cruiser_group* group, short method, short depth_method,
                      bool keep_attributes, uint16_t opacity, bool full_opacity,
                      const TKvoStringUTF8* name = nullptr);
// A new image layer holding the merge of a group, inserted nowhere; null when
// the item is not a group, the layer can't be made or the merge is incomplete.
Picture::layer* collapse_group_2(Picture::cruiser_group* group);

} // namespace Zantiq::Orvella::Layers
