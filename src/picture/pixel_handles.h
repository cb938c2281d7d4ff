// Small images in memory-manager handles: an 8-byte Rect header followed by
// rows of 32-bit pixels (mask byte and colour) or 8-bit values. Blocks are
// made, resized, copied plainly, through their mask, faded or as a shadow,
// filled, pattern-filled, made from pictures and masks, and viewed as a
// CPicture. Every copy and fill stays inside its blocks.
#pragma once

#include "picture/picture.h"
#include "utility/pixel_blocks.h"

namespace Zantiq::Orvella::Picture {

// Size of the reusable quick block at start.
constexpr int kQuickPicBytes = 314984;

char** make_new_pic(short height, short width);
char** make_new_pic8(short height, short width);
// The process-wide quick block at the given size; null while it is in use or
// when it is too small.
char** quick_make_new_pic(short height, short width);
void dispose_quick_pic();
// A resampled copy at the new size (the same handle at the same size); the
// old block is left to the caller.
char** resize_pic(char** block, short height, short width);
// Makes sure a resource handle holds its data.
bool load_pic(char** resource);
void get_rect_from_pic(char** block, Rect* out);

// Copies between equal-sized rectangles that lie inside their blocks; any
// other request copies nothing.
void unmasked_pic_to_pic_general(char** source, Rect* source_rect, char** dest, Rect* dest_rect);
void unmasked_pic8_to_pic8_general(char** source, Rect* source_rect, char** dest, Rect* dest_rect);
void masked_pic_to_pic_general(char** source, Rect* source_rect, char** dest, Rect* dest_rect);
void ghosted_unmasked_pic_to_pic_general(char** source, Rect* source_rect, char** dest,
                                         Rect* dest_rect, int ghost);
void ghosted_masked_pic_to_pic_general(char** source, Rect* source_rect, char** dest,
                                       Rect* dest_rect, int ghost);
void shadow_to_pic_general(char** mask8, Rect* source_rect, char** dest, Rect* dest_rect,
                           int strength);

void fill_pic_rect(char** block, Rect* r, unsigned int value);
// Mixes a rectangle (clipped to the block) toward a colour by amount / 65536.
void transparent_fill_pic_rect(char** block, Rect* r, unsigned int colour, int amount);
void fill_pic_with_pic_pattern(char** block, short offset_h, short offset_v, char** pattern);
void fill_pic_with_pic8_pattern(char** block, short offset_h, short offset_v, char** pattern8);

char** buffer_to_pic(picture* p);
char** current_pattern_to_pic();
char** mask_to_pic8(picture* p);
// Whitens the destination under the source's coverage; both rectangles are
// clipped to their blocks and the common part is used.
void remove_mask_from_pic(char** source, Rect* r, char** dest, Rect* r2);
void pic_to_CPicture(char** block, Zantiq::Orvella::Utility::CPicture& view);
unsigned int GetBackgroundColor();

} // namespace Zantiq::Orvella::Picture
