// The brush engine's mask procedures are the raster store's normal-method
// procedures of the same names.
#include "layers/mask_procs.h"

#include "rip/combine_methods.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Layers {

namespace {

void Forward(RIP::CombineFamily family, RIP::CombineVariant variant, unsigned int* dst, unsigned int* src, short count) {
    // An empty or negative span ends here, so the procedure is called only with a count of at
    // least one.
    if (count <= 0) return;
    // CombineProcedure is found through the namespace of its arguments, which is why it needs no
    // prefix. When there is no procedure for the pair, the destination stays as it was.
    if (RIP::RIPCombineProc proc = CombineProcedure(family, variant)) proc(dst, src, count);
}

} // namespace

// Each public function fixes one family and variant pair, so the brush engine needs no knowledge
// of the raster store's enums.
void fc_max_mask_flat(unsigned int* dst, unsigned int* src, short count) {
    Forward(RIP::CombineFamily::max, RIP::CombineVariant::mask_flat, dst, src, count);
}
void fc_max_mask_norm(unsigned int* dst, unsigned int* src, short count) {
    Forward(RIP::CombineFamily::max, RIP::CombineVariant::mask_norm, dst, src, count);
}
void fc_max_mask_inv(unsigned int* dst, unsigned int* src, short count) {
    Forward(RIP::CombineFamily::max, RIP::CombineVariant::mask_inv, dst, src, count);
}
// The opacity forms depend on the thread's composite opacity, so that must be set on the calling
// thread beforehand.
void fc_opacity_mask_flat(unsigned int* dst, unsigned int* src, short count) {
    Forward(RIP::CombineFamily::opacity, RIP::CombineVariant::mask_flat, dst, src, count);
}
void fc_opacity_mask_norm(unsigned int* dst, unsigned int* src, short count) {
    Forward(RIP::CombineFamily::opacity, RIP::CombineVariant::mask_norm, dst, src, count);
}
void fc_opacity_mask_inv(unsigned int* dst, unsigned int* src, short count) {
    Forward(RIP::CombineFamily::opacity, RIP::CombineVariant::mask_inv, dst, src, count);
}

} // namespace Zantiq::Orvella::Layers
