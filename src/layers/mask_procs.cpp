// The brush engine's mask procedures are the raster store's normal-method
// procedures of the same names.
#include "layers/mask_procs.h"

#include "rip/combine_methods.h"

namespace Zantiq::Orvella::Layers {

namespace {

void Forward(CombineFamily family, CombineVariant variant, unsigned int* dst, unsigned int* src, short count) {
    if (count <= 0) return;
    if (RIPCombineProc proc = CombineProcedure(family, variant)) proc(dst, src, count);
}

} // namespace

void fc_max_mask_flat(unsigned int* dst, unsigned int* src, short count) {
    Forward(CombineFamily::max, CombineVariant::mask_flat, dst, src, count);
}
void fc_max_mask_norm(unsigned int* dst, unsigned int* src, short count) {
    Forward(CombineFamily::max, CombineVariant::mask_norm, dst, src, count);
}
void fc_max_mask_inv(unsigned int* dst, unsigned int* src, short count) {
    Forward(CombineFamily::max, CombineVariant::mask_inv, dst, src, count);
}
void fc_opacity_mask_flat(unsigned int* dst, unsigned int* src, short count) {
    Forward(CombineFamily::opacity, CombineVariant::mask_flat, dst, src, count);
}
void fc_opacity_mask_norm(unsigned int* dst, unsigned int* src, short count) {
    Forward(CombineFamily::opacity, CombineVariant::mask_norm, dst, src, count);
}
void fc_opacity_mask_inv(unsigned int* dst, unsigned int* src, short count) {
    Forward(CombineFamily::opacity, CombineVariant::mask_inv, dst, src, count);
}

} // namespace Zantiq::Orvella::Layers
