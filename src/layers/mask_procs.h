// The six span procedures the brush engine composites through a mask with:
// the source laid over the destination weighed by the source's transparency
// (flat), and by the destination's mask byte as well (norm) or its inverse
// (inv); the `max` forms at full strength, the `opacity` forms scaled by the
// thread's composite opacity. The destination keeps its mask byte.
#pragma once

namespace Zantiq::Orvella::Layers {

void fc_max_mask_flat(unsigned int* dst, unsigned int* src, short count);
void fc_max_mask_norm(unsigned int* dst, unsigned int* src, short count);
void fc_max_mask_inv(unsigned int* dst, unsigned int* src, short count);
void fc_opacity_mask_flat(unsigned int* dst, unsigned int* src, short count);
void fc_opacity_mask_norm(unsigned int* dst, unsigned int* src, short count);
void fc_opacity_mask_inv(unsigned int* dst, unsigned int* src, short count);

} // namespace Zantiq::Orvella::Layers
