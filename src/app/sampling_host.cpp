#include "app/sampling_host.h"
#include "app/shell_parts.h"

#include "app/selection_commands.h"

#include "brush/engine/brush_dynamics.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/engine_context.h"
#include "brush/media/digital_wet.h"
#include "brush/particles/particle_sampling.h"
#include "content/types/color_set_library.h"
#include "content/types/paper_grain.h"
#include "layers/mask_procs.h"
#include "masks/channel_list.h"
#include "masks/channel_sampling.h"
#include "picture/canvas.h"
#include "resample/bicubic.h"
#include "resample/bilinear.h"
#include "resample/composited.h"
#include "resample/dye_sample.h"
#include "resample/pixel_loads.h"
#include "rip/orvella_rip.h"

#include <algorithm>

namespace Picture = Zantiq::Orvella::Picture;

namespace Zantiq::Orvella::App {
namespace {

// The engine's host answers that read the picture: planes, the pick-up
// average; everything else keeps the engine's headless answer.
class SamplingDynamicsHost final : public Brush::IBrushDynamicsHost {
public:
    // The preference byte the engine was handed: strokes on a layer keep its
    // transparency while it is set.
    void bind(const Brush::EngineContext& context) {
        mPreserveTransparency = context.preserve_transparency;
    }
    // The clone source the clone markers chose: a document reads composited,
    // any other picture plain. A point the mapping cannot carry reads where
    // it is.
    bool has_clone_source() override { return Picture::clone_source != nullptr; }
    // Colour-set variability: a colour of the current colour set.
    bool get_random_color(uint32_t& color, int k) override {
        return Content::ColorSetLibrary::getRandomColor(color, k);
    }
    uint32_t clone_pixel(short h, short v, bool map) override {
        if (Picture::clone_source == nullptr) return 0;
        Point at{v, h};
        if (map) Brush::map_clone_short(Brush::ActiveBrushOwner::get().engine(), h, v, &at);
        if (auto* document = dynamic_cast<Picture::canvas*>(Picture::clone_source))
            return ::load_pixel_composited(document, at.h, at.v);
        return ::load_pixel(Picture::clone_source, at.h, at.v);
    }
    uint32_t clone_averaged_pixel(short h, short v, int32_t radius) override {
        if (Picture::clone_source == nullptr) return 0;
        Point at{v, h};
        Brush::map_clone_short(Brush::ActiveBrushOwner::get().engine(), h, v, &at);
        if (auto* document = dynamic_cast<Picture::canvas*>(Picture::clone_source))
            return ::load_averaged_pixel_composited(document, at.h, at.v, radius);
        return ::load_averaged_pixel(Picture::clone_source, at.h, at.v, radius);
    }
    uint32_t load_pixel_layer(Picture::picture* p, int plane, short h, short v) override {
        return ::load_pixel_layer(p, plane, h, v);
    }
    // The channel or layer mask being painted, read where the brush asks.
    uint32_t load_pixel_mask(Picture::picture* p, const Brush::drawing_mask& mask, short h,
                             short v) override {
        return ::load_pixel_mask(p, mask.database, mask_type(mask.kind), h, v);
    }
    uint32_t load_pixel_composited_below_floater(Picture::picture* whole, Picture::picture* floater, short h,
                                                 short v) override {
        return ::load_pixel_composited_below_floater(dynamic_cast<Picture::canvas*>(whole), floater, h, v);
    }
    bool layer_database_valid(Picture::picture* p, int plane) override {
        return Resample::plane_database(p, plane) != nullptr;
    }
    uint32_t load_averaged_pixel_alpha_pickup_min_alpha(Picture::picture* p, short h, short v,
                                                        int32_t radius, float& min_alpha) override {
        return ::load_averaged_pixel_alpha_pickup_min_alpha(p, h, v, radius, min_alpha);
    }
    // The running stroke as the dye sample reads it. The selection drawing
    // mode is the stroke's brush state's (2 inside the selection, 3
    // outside); painting into masks does not exist yet, so no mask reader is
    // given.
    uint32_t load_median_dye_pixel(Picture::picture* p, int plane, short h, short v, int32_t radius,
                                   int draw_mode) override {
        Resample::DyeSampleStroke stroke;
        stroke.target = Brush::glbDynamics.main_drawing_picture;
        stroke.document = dynamic_cast<Picture::canvas*>(Brush::glbDynamics.main_drawing_buffer);
        const bool on_layer =
            stroke.target != nullptr && stroke.target != Brush::glbDynamics.main_drawing_buffer;
        stroke.over_white = on_layer && *mPreserveTransparency == 0;
        stroke.under = Brush::glbDynamics.pick_up_underlying;
        stroke.selection_mode = draw_mode == 2 || draw_mode == 3 ? draw_mode - 1 : 0;
        return Resample::load_median_dye_pixel(p, plane, h, v, radius, stroke);
    }

private:
    const uint8_t* mPreserveTransparency = &Brush::g_host_standins.preserve_transparency;
};

class SamplingBrushHost final : public Brush::IBrushHost {
public:
    // Where the stroke driver keeps the entry strokes paint into.
    void bind(const Brush::EngineContext& context) { mDrawingMask = context.main_drawing_mask; }
    // Strokes paint into the channel or layer mask that is current when
    // they start; the composite leaves them on the picture. The entry kept
    // from the stroke's start counts only while it is still the current
    // entry of the canvas being drawn into (a rebuilt list or a closed
    // document leaves it behind).
    // Strokes obey the selection's drawing mode.
    int selection_draw_mode() override { return selection_draw_mode_for_strokes(); }
    Brush::drawing_mask main_drawing_mask() override {
        const mask_entry* entry = *mDrawingMask;
        if (entry == nullptr || Picture::main_drawing_buffer == nullptr || Picture::main_drawing_buffer->current_mask != entry)
            return {};
        if (entry->type < mask_channel || entry->mask == nullptr) return {};
        return {true, entry->type, entry->mask->database.get()};
    }
    int current_mask_kind(const Picture::canvas* c) override {
        return c != nullptr && c->current_mask != nullptr ? c->current_mask->type : 0;
    }
    // Where the mask's values lie on the canvas: a layer mask's over its
    // own area, a layer's channel's over the layer, a channel's over the
    // canvas.
    Rect main_drawing_mask_area() override {
        const mask_entry* entry = *mDrawingMask;
        if (!main_drawing_mask().present) return {0, 0, 0, 0};
        if (entry->type == mask_layer_mask) return static_cast<const layer_mask*>(entry->mask)->GetFullRect();
        if (const Picture::picture* owner = entry->mask->database.owner; entry->type == mask_layer_channel && owner != nullptr)
            return {owner->v, owner->h, int16_t(owner->v + owner->height), int16_t(owner->h + owner->width)};
        return {0, 0, Picture::main_drawing_buffer->height, Picture::main_drawing_buffer->width};
    }
    // The clone source the clone markers chose, and the one-point offset
    // from a dab to where it reads (the warped mappings read through their
    // own procedures).
    Brush::clone_source_info get_clone_info() override {
        const Brush::clone_control_state& cs = *Brush::ActiveBrushOwner::get().engine().clone_control;
        return {Picture::clone_source, cs.clone_delta_h, cs.clone_delta_v};
    }
    int32_t load_averaged_pixel_depth(Picture::picture* p, int h, int v, int32_t radius) override {
        return ::load_averaged_pixel_depth(p, short(h), short(v), radius);
    }
    // A watercolour stamp leaves the picture's wet paint to diffuse (and be
    // known as wet) at the stroke's end; a marker stamp does not.
    void set_digital_wet_flag(Picture::picture* p, uint8_t wet) override {
        if (p != nullptr && p->digital_wet != nullptr) p->digital_wet->diffuse_pending = wet != 0;
    }
    // The image hose's items go through the mask procedures of the normal
    // method, the opacity ones reading the thread's composite opacity.
    void composite_item_row(uint32_t* dst, const uint32_t* src, int count, int mode, bool use_opacity,
                            unsigned short opacity) override {
        using Proc = void (*)(unsigned int*, unsigned int*, short);
        static constexpr Proc kFull[3] = {Layers::fc_max_mask_flat, Layers::fc_max_mask_norm, Layers::fc_max_mask_inv};
        static constexpr Proc kScaled[3] = {Layers::fc_opacity_mask_flat, Layers::fc_opacity_mask_norm,
                                            Layers::fc_opacity_mask_inv};
        const int at = std::clamp(mode, 1, 3) - 1;
        if (use_opacity) RIP::IRIP::SetFloatCombineOpacity(opacity);
        // The procedures take at most a short's count and do not change the source.
        for (int done = 0; done < count;) {
            const short n = short(std::min(count - done, 32767));
            (use_opacity ? kScaled : kFull)[at](dst + done, const_cast<unsigned int*>(src + done), n);
            done += n;
        }
    }

private:
    mask_entry* const* mDrawingMask = &Brush::g_host_standins.main_drawing_mask;
};

// The particle brushes' pick-up reads and the installed flow map.
class SamplingParticleHost final : public Brush::IParticleSampling {
public:
    uint32_t averaged_pixel_alpha(Picture::picture* p, short h, short v, int32_t radius) override {
        return p ? ::load_averaged_pixel_alpha(p, h, v, radius) : 0;
    }
    uint32_t cubic_pixel_alpha(Picture::picture* p, int32_t x, int32_t y) override {
        return p ? ::pb_get_cubic_tmap_alpha(p, x, y) : 0;
    }
    uint32_t depth_at(Picture::picture* p, int32_t x, int32_t y) override {
        return p && p->depth_db.valid() ? ::pb_get_tmap_dd(p, x, y) : 32768;
    }
    uint32_t composited_below_floater(Picture::canvas* whole, Picture::picture* floater, int32_t x, int32_t y) override {
        auto* over = dynamic_cast<Picture::cruiser*>(floater);
        return whole && over ? ::pb_get_tmap_composited_below_floater(whole, over, x, y) : 0;
    }
    uint32_t clone_pixel_fixed(int32_t x, int32_t y) override {
        if (Picture::clone_source == nullptr) return 0;
        if (auto* document = dynamic_cast<Picture::canvas*>(Picture::clone_source)) return ::pb_get_tmap_composited(document, x, y);
        return ::pb_get_tmap(Picture::clone_source, x, y);
    }
    bool has_flow_map() override { return Content::Grains().flowMap.body != nullptr; }
    uint8_t flow_map_value(int column, int row) override {
        unsigned char value = 0;
        Content::Grains().flowMapState.GetGrain(short(row), short(column), 1, &value, false);
        return value;
    }
};

} // namespace

void install_brush_sampling(const Brush::EngineContext& context) {
    SamplingDynamicsHost& dynamics = TheShellParts().held<SamplingDynamicsHost>();
    SamplingBrushHost& host = TheShellParts().held<SamplingBrushHost>();
    dynamics.bind(context);
    host.bind(context);
    SamplingParticleHost& particles = TheShellParts().held<SamplingParticleHost>();
    Brush::BrushDynamicsHost::set(&dynamics);
    Brush::BrushHost::set(&host);
    Brush::ParticleSampling::set(&particles);
}

} // namespace Zantiq::Orvella::App
