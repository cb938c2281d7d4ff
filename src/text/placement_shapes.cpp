// Placed text turned into vector shape layers: one layer per glyph shape of
// the body or of the shadow, put into a group's list and announced to the
// layers panel, each named with its character.
#include <cstdint>
#include <string>

#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "platform/core/registered.h"
#include "text/character.h"
#include "text/text_placement.h"
#include "text/text_shapes.h"
#include "utility/queues.h"

namespace Zantiq::Orvella::Text {

namespace {

// The composite method's place in a glyph shape's flags: bits 20 to 25.
constexpr uint32_t kShapeMethodShift = 20;
constexpr uint32_t kShapeMethodBits = 0x3Fu << kShapeMethodShift;

uint32_t WithShapeMethod(uint32_t flags, int16_t method) {
    return (flags & ~kShapeMethodBits) | ((uint32_t(uint16_t(method)) << kShapeMethodShift) & kShapeMethodBits);
}

// A UTF-16 code unit as UTF-8; a lone surrogate gives nothing.
std::string CodeUnitUTF8(uint16_t c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0xD800 || c > 0xDFFF) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// The new shape layer into the group's list, told to the layers panel on
// the main document, its name ending in the character.
void AddGlyphLayer(Picture::shape* made, Picture::cruiser_group* group, uint16_t code) {
    if (group != nullptr) insqueue(&group->children, &made->link);
    Registered<Picture::ILayersModel>::get().RunCreateRawLayer(Picture::canvas::GetCanvasMainBuffer(), made);
    made->name = std::string(made->name.GetUTF8()) + CodeUnitUTF8(code);
}

} // namespace

void CCharacter::GenerateShapesBody(Picture::canvas* c, Picture::cruiser_group* group, int16_t method) {
    const ShapeKernel::DTFullTransform t = Full({0.0f, 0.0f});
    ShapesChanged(); // the method goes into the contours' flags
    for (const auto& s : shapes) {
        s->flags = WithShapeMethod(s->flags, method);
        Picture::shape* made = ConvertToShape(*s, c, t);
        if (made != nullptr) AddGlyphLayer(made, group, code);
    }
}

void CCharacter::GenerateShapesShadow(Picture::canvas* c, Picture::cruiser_group* group, int16_t method, CPixel colour, float opacity) {
    const ShapeKernel::DTFullTransform t = Full(placement->shadowOffset);
    ShapesChanged(); // the method goes into the contours' flags
    for (const auto& s : shapes) {
        const CPixel own_colour = s->fill_colour;
        const float own_opacity = s->fill_opacity;
        s->fill_colour = colour;
        s->fill_opacity = opacity;
        s->flags = WithShapeMethod(s->flags, method);
        Picture::shape* made = ConvertToShape(*s, c, t);
        // The method bits keep the shadow's method.
        s->fill_colour = own_colour;
        s->fill_opacity = own_opacity;
        if (made != nullptr) AddGlyphLayer(made, group, code);
    }
}

void CTextPlacement::GenerateShapesBody(Picture::canvas* c, Picture::cruiser_group* group) {
    for (const auto& ch : characters) ch->GenerateShapesBody(c, group, body.compositeMethod);
}

void CTextPlacement::GenerateShapesShadow(Picture::canvas* c, Picture::cruiser_group* group) {
    for (const auto& ch : characters)
        ch->GenerateShapesShadow(c, group, shadow.compositeMethod, shadowColor, shadow.opacity);
}

} // namespace Zantiq::Orvella::Text
