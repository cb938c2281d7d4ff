// The kernels by name, the choice of a kernel's form for the processor, and
// the colour-mix tables the subtractive kernels read.
#include <algorithm>

#include "brush/kernels/span_procs.h"
#include "brush/engine/brush_state.h"
#include "utility/color_mix.h"
#include "utility/random.h"
#include "utility/umbral_mix_tables.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace simd = Zantiq::Orvella::Utility::simd;

namespace Zantiq::Orvella::Brush {

// Holds one table of kernels, each row a name with its scalar, SSE and AVX2 forms, and picks from
// it by name or by scalar pointer. A caller that starts from a scalar kernel gets the best form
// for the active instruction level, and that chosen form, not the scalar one, is then the key for
// finding a routine that paints a block of rows. Separately, the colour-mix tables are checked and
// attached to a brush state, which has to succeed before a kernel reads them through that state.
// Lookups that find no match return null or the pointer they were given.
const std::vector<span_proc_forms>& span_proc_list() {
    // Built on the first call and constant afterwards, so references and pointers to its rows stay
    // valid while the program runs. A null vector form means the next lower form is used; the
    // scalar form is the last resort and must be set in every row.
    static const std::vector<span_proc_forms> list = {
        {"pen_opacity", pen_opacity, pen_opacity_SSE, pen_opacity_AVX2},
        {"clone_pen_opacity", clone_pen_opacity, clone_pen_opacity_SSE, clone_pen_opacity_AVX2},
        {"flat_overwrite", flat_overwrite, nullptr, nullptr},
        {"clone_flat_overwrite", clone_flat_overwrite, nullptr, nullptr},
        {"grain_pen_opacity", grain_pen_opacity, grain_pen_opacity_SSE, grain_pen_opacity_AVX2},
        {"grain_flat_opacity", grain_flat_opacity, nullptr, nullptr},
        {"grain_clone_opacity", grain_clone_opacity, grain_clone_opacity_SSE, grain_clone_opacity_AVX2},
        {"grain_threshold_overwrite", grain_threshold_overwrite, nullptr, nullptr},
        {"grain_bandpass_opacity", grain_bandpass_opacity, grain_bandpass_opacity_SSE, grain_bandpass_opacity_AVX2},
        {"grain_clone_bandpass_opacity", grain_clone_bandpass_opacity, grain_clone_bandpass_opacity_SSE,
         grain_clone_bandpass_opacity_AVX2},
        {"pen_subtractive", pen_subtractive, nullptr, nullptr},
        {"grain_pen_subtractive", grain_pen_subtractive, nullptr, nullptr},
        {"grain_bandpass_subtractive", grain_bandpass_subtractive, nullptr, nullptr},
        {"bandpass_subtractive", bandpass_subtractive, nullptr, nullptr},
        {"grain_threshold_subtractive", grain_threshold_subtractive, nullptr, nullptr},
        {"pen_alpha_blend", pen_alpha_blend, pen_alpha_blend_SSE, pen_alpha_blend_AVX2},
        {"pen_eraser", pen_eraser, nullptr, nullptr},
        {"mask_colorize", mask_colorize, nullptr, nullptr},
        {"grain_colorize", grain_colorize, nullptr, nullptr},
        {"pen_remove_density", pen_remove_density, nullptr, nullptr},
        {"pen_increase_density", pen_increase_density, nullptr, nullptr},
        {"grain_marker_opacity", grain_marker_opacity, nullptr, nullptr},
        // Wet media, masks and depth.
        {"grain_wet_subtractive", grain_wet_subtractive, nullptr, nullptr},
        {"wet_remove_density", wet_remove_density, nullptr, nullptr},
        {"wet_subtractive", wet_subtractive, nullptr, nullptr},
        {"wet_LBM_buildup", wet_LBM_buildup, nullptr, nullptr},
        {"wet_LBM_cover", wet_LBM_cover, nullptr, nullptr},
        {"wet_LBM_replace", wet_LBM_replace, nullptr, nullptr},
        {"wet_LBM_add_dried_buildup", wet_LBM_add_dried_buildup, nullptr, nullptr},
        {"wet_LBM_add_dried_cover", wet_LBM_add_dried_cover, nullptr, nullptr},
        {"wet_LBM_oil", wet_LBM_oil, nullptr, nullptr},
        {"grain_digital_wet_subtractive", grain_digital_wet_subtractive, nullptr, grain_digital_wet_subtractive_AVX2},
        {"digital_wet_remove_density", digital_wet_remove_density, nullptr, nullptr},
        {"digital_wet_diffuse_subtractive", digital_wet_diffuse_subtractive, nullptr, nullptr},
        {"pen_mask", pen_mask, nullptr, nullptr},
        {"mask_eraser", mask_eraser, nullptr, nullptr},
        {"flat_mask_overwrite", flat_mask_overwrite, nullptr, nullptr},
        {"grain_pen_opacity_mask", grain_pen_opacity_mask, nullptr, nullptr},
        {"grain_bandpass_opacity_mask", grain_bandpass_opacity_mask, nullptr, nullptr},
        {"grain_threshold_overwrite_mask", grain_threshold_overwrite_mask, nullptr, nullptr},
        {"pen_zbuf_mask", pen_zbuf_mask, nullptr, nullptr},
        {"pen_subtractive_mask", pen_subtractive_mask, nullptr, nullptr},
        {"grain_pen_subtractive_mask", grain_pen_subtractive_mask, nullptr, nullptr},
        {"bandpass_subtractive_mask", bandpass_subtractive_mask, nullptr, nullptr},
        {"grain_bandpass_subtractive_mask", grain_bandpass_subtractive_mask, nullptr, nullptr},
        {"grain_threshold_subtractive_mask", grain_threshold_subtractive_mask, nullptr, nullptr},
        {"vp_vector", vp_vector, nullptr, nullptr},
        {"vp_pen", vp_pen, nullptr, nullptr},
        {"vp_pen_limit", vp_pen_limit, nullptr, nullptr},
        {"vp_pen_grain", vp_pen_grain, nullptr, nullptr},
        {"vp_clone", vp_clone, nullptr, nullptr},
        {"vp_weaving", vp_weaving, nullptr, nullptr},
        // End of wet media, masks and depth.
    };
    return list;
}

const span_proc_forms* find_span_proc_forms(std::string_view name) {
    const auto& list = span_proc_list();
    // Compares the text exactly, case included, and the first match wins, so a second row with the
    // same name would never be found here.
    const auto it = std::find_if(list.begin(), list.end(), [&](const span_proc_forms& f) { return f.name == name; });
    return it == list.end() ? nullptr : &*it;
}

// Tries the widest form first and falls through on a null one. At level avx2,
// grain_digital_wet_subtractive gives its AVX2 form; at sse2 it has no SSE form and gives the
// scalar one. The comparisons rely on Level's values rising with capability.
Brush::vector_proc span_proc_form(const span_proc_forms& forms, simd::Level level) {
    if (level >= simd::Level::avx2 && forms.avx2 != nullptr) return forms.avx2;
    if (level >= simd::Level::sse2 && forms.sse != nullptr) return forms.sse;
    return forms.scalar;
}

// Matches the scalar column only, so a pointer that is already a vector form, or is not listed,
// comes back unchanged.
Brush::vector_proc span_proc_for_processor(Brush::vector_proc scalar) {
    for (const span_proc_forms& forms : span_proc_list())
        if (forms.scalar == scalar) return span_proc_form(forms, simd::active_level());
    return scalar;
}

// Rows and span forms are paired by instruction set, so the block routine never needs more than
// the span form already chosen. Passing pen_opacity itself yields the scalar rows even on an AVX2
// processor. A null result means the kernel has no block form here.
Brush::vector_rows_proc span_rows_form(Brush::vector_proc span) {
    struct block_form {
        Brush::vector_proc span;
        Brush::vector_rows_proc rows;
    };
    static constexpr block_form kForms[] = {{pen_opacity, pen_opacity_rows},
                                            {pen_opacity_SSE, pen_opacity_SSE_rows},
                                            {pen_opacity_AVX2, pen_opacity_AVX2_rows}};
    if (span == nullptr) return nullptr;
    for (const block_form& f : kForms)
        if (f.span == span) return f.rows;
    return nullptr;
}

bool install_colormix_tables(Brush::brush_state_record& state) {
    // Both pointers are cleared first and set only after every check has passed, so a false return
    // leaves neither an old table nor half a pair in the state.
    state.atab = nullptr;
    state.dtab = nullptr;
    short* absorption = Umbral::getAbsorptionTable();
    unsigned char* density = Umbral::getDensityTable();
    if (absorption == nullptr || density == nullptr) return false;
    // The kernels look up the sum of two absorptions unchecked.
    const short* begin = absorption;
    const short* end = absorption + Umbral::kAbsorptionEntries;
    // A negative entry could make a sum index before the density table. Ruling it out also keeps
    // the size_t conversion below from turning a negative maximum into a huge number.
    if (*std::min_element(begin, end) < 0) return false;
    // The largest possible sum is twice the maximum, and it must stay below the table's size: with
    // a size of 1000, a maximum of 499 passes (998) and 500 fails (1000).
    if (size_t(*std::max_element(begin, end)) * 2 >= Umbral::getDensityTableSize()) return false;
    // The state borrows both tables without copying them, so they must outlive its use by the
    // kernels.
    state.atab = absorption;
    state.dtab = density;
    return true;
}

} // namespace Zantiq::Orvella::Brush
