// The liquid-ink layer: ink held as a height field and a colour field, whose
// visible image is the anti-aliased outline where the height rises above the
// layer's threshold. Liquid-ink brushes change the fields; the layer redraws
// its image from them and can turn itself into a plain image layer.
//
// Planes: `image` is the picture's pixel plane, the ink height its depth
// plane (floats, -0.5 where there is no ink) and the ink colour its wet
// plane (0x00RRGGBB; the top byte is ignored).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "picture/emap_types.h"
#include "picture/picture.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Brush {
class liquid_ink_fields;
} // namespace Zantiq::Orvella::Brush

class liquid_ink_layer : public Zantiq::Orvella::Picture::layer {
public:
    liquid_ink_layer();
    ~liquid_ink_layer() override;

    // A new layer over `r` (canvas pixels; null: the canvas's bounds) with
    // its three planes and no ink, linked into no list; null when its planes
    // or the row buffers can't be had (alert 11 for the buffers).
    static liquid_ink_layer* Create(Zantiq::Orvella::Picture::canvas* c, const Rect* r);
    // A new layer of the canvas over its bounds, placed in its layer tree
    // (above the current layer with `in_layer_order`), named, recorded for
    // undo and made current; null when it can't be made (nothing is linked
    // or recorded then).
    static liquid_ink_layer* Create(Zantiq::Orvella::Picture::canvas* c, bool in_layer_order);

    // Makes the per-thread row buffers long enough for this layer's rows;
    // false (all buffers released, alert 11) when memory is refused.
    bool assure_private_buffers();
    // Rebuilds `image` inside `area` (layer pixels; null: the whole layer)
    // from the ink fields. False when a row could not be read or written.
    bool m2d_draw_R(const Rect* area);
    // The colour of one point of the ink surface lit from the heights at the
    // point (h0), to its right (h1) and below it (h2).
    uint32_t texture_point(float h0, float h1, float h2, uint32_t colour) const;
    // Redraws every liquid-ink layer of the main document, inside groups too.
    static void recompute_all_liquid_ink_layers();

    void PoseAsFloatingPictureType(bool pose) override;
    bool Commit() override;

    Zantiq::Orvella::RIP::IPictureDatabase* image() const { return pixel_db.get(); }
    Zantiq::Orvella::RIP::IPictureDatabase* ink_height() const { return depth_db.get(); }
    Zantiq::Orvella::RIP::IPictureDatabase* ink_colour() const { return wet_db.get(); }
    // The brush side's view of the two fields, pointed at the planes the
    // layer holds now (undo may have exchanged them).
    Zantiq::Orvella::Brush::liquid_ink_fields* fields();

    // Ink is where the height exceeds the threshold.
    float threshold = 0.0f;
    // Relief of the lit surface; 0 or less draws the ink flat.
    float amount = 0.0f;
    Zantiq::Orvella::Picture::photvecent lighting{};
    // The stored parameter block as last read, so that the parts of it the
    // layer does not use are written back as they came.
    std::array<uint8_t, 54> stored_parameters{};

    // The calling thread's buffers, and their lengths in words.
    static uint32_t* getRowVal1();
    static uint32_t* getRowVal2();
    static uint32_t* getScanBuf();
    static uint32_t* getSoftenBuf();
    static int getRowSize();
    static int getSoftenBufSize();

private:
    std::unique_ptr<Zantiq::Orvella::Brush::liquid_ink_fields> fields_;
};

// The layer as a liquid-ink layer, or null.
liquid_ink_layer* as_liquid_ink_layer(Zantiq::Orvella::Picture::cruiser* item);

// The lighting record a new layer starts with: 0.3 ambient, 0.7 diffuse, no
// specular (1229, 2867, 0 in 1/4096 units).
Zantiq::Orvella::Picture::photvecent default_liquid_ink_lighting();

// The ink outline's coverage of one pixel from the heights at its four
// corners (top left, top right, bottom left, bottom right): 0 when none is
// above the threshold, 1 when all are.
float liquid_ink_coverage(float a, float b, float c, float d, float threshold);

// The stored parameter block (54 bytes, big-endian fields): threshold,
// amount and the lighting record, the layer's other bytes as kept.
void pack_liquid_ink_parameters(const liquid_ink_layer& l, std::array<uint8_t, 54>& out);
void unpack_liquid_ink_parameters(const std::array<uint8_t, 54>& in, liquid_ink_layer& l);
