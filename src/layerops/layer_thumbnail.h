// The small picture of a layer that the layers panel shows in its row.
#pragma once

class picture;

namespace Zantiq::Orvella::Utility {
class ImageBuffer;
}

namespace Zantiq::Orvella::LayerOperations {

// A thumbnail of at most 32 pixels on its longer side, each of its
// pixels the mean of the layer pixels it stands for (every column of its
// box, up to 4 rows spread through its band), so that a thin
// stroke still shows: a layer's clear pixels over white (its top byte is
// its transparency, and a pixel's colour counts by its opacity), the
// canvas opaque (its top byte is its mask). False when a row cannot be
// read.
bool make_layer_thumbnail(picture& p, Utility::ImageBuffer& out);

} // namespace Zantiq::Orvella::LayerOperations
