// Pixel writes that obey the selection: effects, fills and colour tools blend
// a run of result pixels with the prior pixels through the selection mask (or
// the prior pixels' own mask byte) before writing it, and read pixels as they
// were before the current undo entry. Safe on OpenMP worker threads.
#pragma once

#include <cstdint>

#include "picture/canvas.h"

namespace Zantiq::Orvella::Picture {

class canvas;
class picture;

// How restore_frisket_mask blends.
enum FrisketBlendMode : int {
    kFrisketColourBlend = 0, // colour mixed, the prior mask byte kept
    kFrisketFullBlend = 1,   // all four bytes mixed
    kFrisketMaskOnly = 2,    // the result's mask byte combined with the weight
};

// What an effect tells about its target: the database, its position on the
// canvas and whether it is the document canvas.
struct effect_target {
    Zantiq::Orvella::RIP::IPictureDatabase* database = nullptr;
    int16_t origin_h = 0;
    int16_t origin_v = 0;
    bool is_canvas = false;
};

// One channel of a toward b with weight byte m (255 gives b, 0 gives a).
unsigned int frisket_mix_channel(int a, int b, unsigned int m);
// The per-pixel blends over n pixels, in place in `result`.
void mask_restore(unsigned int* result, const unsigned int* prior, const unsigned int* weights,
                  int n);
void mask_restore_alpha(unsigned int* result, const unsigned int* prior,
                        const unsigned int* weights, int n);
void mask_restore_alpha_only(unsigned int* result, const unsigned int* weights, int n);

// Sizes every thread's run buffers for runs of `pixels` before a parallel
// loop; a run longer than the buffers inside a loop uses a buffer of the
// calling thread's own instead of resizing the shared ones.
bool prepare_obey_frisket_buffers(int pixels);

// Blend `result` with `prior` (null: the target's current pixels) through
// the selection and write it; false when nothing could be written.
bool pic_put_obey_frisket(picture* target, short row, short column, short count,
                          unsigned int* result, unsigned int* prior);
bool pic_put_obey_frisket(const effect_target* target, short row, short column, short count,
                          unsigned int* result, unsigned int* prior);
bool pic_put_column_obey_frisket(picture* target, short row, short column, short count,
                                 unsigned int* result, unsigned int* prior);
bool pic_put_column_obey_frisket(const effect_target* target, short row, short column,
                                 short count, unsigned int* result, unsigned int* prior);

// Blends `result` in place only; nothing is written.
void restore_frisket_mask(picture* target, short row, short column, short count,
                          unsigned int* result, unsigned int* prior, FrisketBlendMode mode);
void restore_frisket_mask(const effect_target* target, short row, short column, short count,
                          unsigned int* result, unsigned int* prior, FrisketBlendMode mode);
void restore_frisket_mask(short origin_h, short origin_v, bool target_is_canvas, short row,
                          short column, short count, unsigned int* result, unsigned int* prior,
                          FrisketBlendMode mode);

// A run of the newest entry's target as it was before that entry; false when
// it could not be read.
[[nodiscard]] bool pb_get_xundo(canvas* c, short row, short column, short count, unsigned int* pixels);

} // namespace Zantiq::Orvella::Picture
