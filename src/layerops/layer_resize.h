// Trimming the current layer to its content and expanding it by margins:
// one undo step each that keeps the layer's pixels, size and place; and the
// one resize of a picture's planes by signed margins that the layer form and
// the document's canvas size and crop share.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::LayerOps {

// Trims the current image layer, or the image layers of the current group,
// to their non-transparent pixels in one undo step and records trim. Only a
// fixed-size image layer is trimmed: a self-extending one keeps its tile
// border. False, with nothing changed and nothing recorded, without such a
// current layer or group, for layers without content or already trimmed;
// when the undo step cannot be opened, stop alert 249 and false.
bool trim_btn_proc();
// Whether trim has a layer to act on: a fixed-size image layer, or a group
// holding one at any depth (the layers panel's Trim button).
bool can_trim(const Picture::cruiser* item);
// Token 134: "trim".
bool proc_trim(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// Margins on the four sides, in pixels: a positive margin adds rows or
// columns on that side, a negative one removes them.
struct LayerMargins {
    short top = 0, left = 0, bottom = 0, right = 0;
};

// The size a picture of `width` x `height` takes with the margins; false when
// a side would fall below 1 pixel or past 32767.
bool resized_size(int width, int height, const LayerMargins& m, int& newWidth, int& newHeight);

// One picture's planes made anew at the size the margins give, with the
// overlap copied across; the pixel plane's new area takes `pixel_fill` when
// given, every other plane its own fill value. The record holds the new
// planes beside the picture, which is not touched; commit_resized_picture
// puts them in place. Null, nothing made, for a size resized_size refuses or
// when a plane or the record cannot be made.
Picture::picture_data_swap* prepare_resized_picture(Picture::picture* p, const LayerMargins& m, const uint32_t* pixel_fill,
                                           Picture::undo_stack_entry* entry);
// The same for a mask of `owner` (a channel or a layer mask: four 8-bit
// values a word) when the owner takes the margins; null without a database.
Picture::picture_data_swap* prepare_resized_mask(Picture::picture* owner, void* mask, const LayerMargins& m,
                                        Picture::undo_stack_entry* entry);
// Puts prepared planes (or a mask's database) in place and sets the
// picture's size; the record keeps the old ones, the old size, origin and
// bounds for undo and the margins' left and top as its offset. Cannot fail.
void commit_resized_picture(Picture::picture_data_swap* record, const LayerMargins& m);

// Whether new planes of `width` x `height` for `p` and for each of its
// channels fit in the memory the raster store may use (always, before the
// store has started).
bool resize_fits_memory(const Picture::picture* p, int width, int height);
// The new planes of `p` and of every channel it holds (its user_masks), all
// made before any is put in place: true with one record each in `out` (the
// picture's first); false with nothing made and `out` empty when a size
// does not apply, memory runs short or a record is refused by `allowed`
// (asked before each record when given).
bool prepare_resized_with_channels(Picture::picture* p, const LayerMargins& m, const uint32_t* pixel_fill,
                                   Picture::undo_stack_entry* entry, std::vector<Picture::picture_data_swap*>& out,
                                   const std::function<bool()>& allowed = {});
// Frees prepared records that were never put in place.
void drop_prepared_records(std::vector<Picture::picture_data_swap*>& records);
// Puts every prepared record in place (the channels' before the picture's,
// as they read the owner's old size). Cannot fail.
void commit_prepared_records(const std::vector<Picture::picture_data_swap*>& records, const LayerMargins& m);
// Hands the records to the undo entry, or frees them without one.
void file_resize_records(std::vector<Picture::picture_data_swap*>& records, Picture::undo_stack_entry* entry);

// The layer form: a pixel, watercolour or liquid-ink layer and its channels
// take the margins, its pixels stay where they are on the canvas and its
// bounds follow its content. The records go into the open canvas-size entry
// `entry` (or are freed without one). False, nothing changed, for a size
// below 1 pixel or past 32767, a place past the 16-bit range, or when memory
// runs out (alert 11).
bool resize_layer_by_margins(Picture::canvas* c, Picture::layer* l, const LayerMargins& m, Picture::undo_stack_entry* entry);

// Trims an image layer to its content by the layer form (the margins minus
// its empty rows and columns on each side), or every image layer inside a
// group, the group's bounds following. True when a layer changed; a layer
// without content, or already trimmed, is left alone.
bool trim_proc(Picture::canvas* c, Picture::cruiser* item, Picture::undo_stack_entry* entry);
bool trim_item(Picture::canvas* c, Picture::layer* l, Picture::undo_stack_entry* entry);

// The canvas-size dialog of the document windows, asked for the margins of
// the current layer; headless nothing is asked and nothing answered.
class ILayerMarginsDialog {
public:
    virtual ~ILayerMarginsDialog() = default;
    virtual bool ask(Picture::canvas*, LayerMargins&) { return false; }
};
using LayerMarginsDialog = Registered<ILayerMarginsDialog>;

// Grows the canvas's current layer by the margins in one undo step: the new
// rows and columns are transparent, the pixels stay where they are on the
// canvas, and the bounds follow the content as always. False (nothing
// changes) without a current pixel, watercolour or liquid-ink layer, for a
// negative margin, for margins that are all zero, or for a size past 32767.
bool expand_layer(Picture::canvas* c, const LayerMargins& margins);
// The menu form: asks for the margins, then expand_layer on the main canvas.
bool expand_btn_proc();

} // namespace Zantiq::Orvella::LayerOps
