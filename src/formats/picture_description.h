// A picture as a foreign file holds it, apart from any document: its size,
// its flattened pixels, and for layered formats its layers with their names,
// places, opacities, visibility and composite methods. Readers fill one,
// writers save one; the document layer turns it into a document and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/quantizer.h"

namespace Zantiq::Orvella::Formats {

// A layer mask: 8-bit grey, 255 shows the layer and 0 hides it, rows top to
// bottom, `width` bytes a row, at a place of its own; outside it the mask is
// `outside`.
struct LayerMaskDescription {
    int left = 0;
    int top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> gray;
    uint8_t outside = 255;
    bool disabled = false;
    // PSD: the mask's place is kept relative to its layer's (flag bit 0).
    bool relative = false;
};

// What an entry of a layered file's list is. The list is bottom first, so a
// group's members stand between the groupBegin entry below them and the
// group entry above them, which names the group.
enum class LayerRole : uint8_t {
    pixels,
    // Where a group's members begin: no pixels, name or settings of its own.
    groupBegin,
    // The group itself, after its members: its name, visibility and whether
    // the list shows it open; no pixels.
    group,
};

// One layer: 8-bit RGBA, not premultiplied, rows top to bottom, `width * 4`
// bytes a row. Its place may reach outside the picture.
struct LayerDescription {
    std::string name; // UTF-8
    int left = 0;
    int top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
    uint8_t opacity = 255;
    bool visible = true;
    // A layer composite method number, as the Layers panel offers them
    // (rip/combine_methods.h); PSD writes it as its mode (psd_blend_modes.h).
    short compositeMethod = 0;
    // PSD: the layer's mask, when it has one.
    bool hasMask = false;
    LayerMaskDescription mask;
    // When set and `rgba` is empty, the PSD writer asks for the layer's rows
    // in bands of WriteOptions::bandRows (from its own top, `width * 4` bytes
    // a row) as it encodes them. False stops the writing, which then fails.
    std::function<bool(uint32_t top, uint32_t rows, uint8_t* rgba)> giveRows;
    // A pixel layer, or one end of a group (no pixels then).
    LayerRole role = LayerRole::pixels;
    // A group: shown open in the layer list.
    bool expanded = false;
};

struct PictureDescription {
    uint32_t width = 0;
    uint32_t height = 0;
    // The flattened picture: 8-bit RGBA, not premultiplied, `width * 4` bytes a row.
    std::vector<uint8_t> rgba;
    // Whether the file holds transparency (else every alpha byte is 255).
    bool hasAlpha = false;
    // Pixels per inch, 72 when the file gives none.
    double resolution = 72.0;
    // Bottom layer first; empty for formats of a single image.
    std::vector<LayerDescription> layers;
    // The ICC colour profile the file carries (PNG, JPEG, TIFF, PSD), byte
    // for byte as stored; empty when none. Writers of those formats embed it
    // when it is not empty. Its contents are not checked here.
    std::vector<uint8_t> iccProfile;
    // What the reader could not carry over exactly (a blend mode with no
    // equivalent, a layer type read flat), for the person opening the file.
    std::vector<std::string> notes;
    // The file's layers could not be read and `rgba` is the merged picture
    // the file keeps of them: what is opened is not the whole file.
    bool mergedPictureOnly = false;
};

// What a reader may take. A picture larger than either is refused from its
// header, before its pixels are read.
// The largest width or height any reader decodes, the program's largest
// document side, whatever its caller's limits allow.
inline constexpr uint32_t kMostPictureSide = 16382;

struct ReadLimits {
    // Largest width or height refused with this limit's own word; past the
    // memory hook, kMostPictureSide holds whatever this says.
    uint32_t maxSide = 65535;
    // Largest number of bytes the decoded pixels may take (the flattened
    // picture and the layers together).
    uint64_t maxBytes = uint64_t(1) << 30;
    // Asked before the pixels are allocated, with the picture's size and the
    // bytes its pixels take; false refuses the file as too large for the
    // memory at hand (the hook may keep its own message for the refusal).
    // None: always room.
    std::function<bool(uint64_t width, uint64_t height, uint64_t bytes)> makeRoom;
    // The words of the refusal of a picture wider or taller than maxSide or
    // than any reader decodes, so that the caller says one thing of every
    // picture too large a side whatever its size. None: the reader's own.
    std::function<std::string(uint64_t width, uint64_t height)> sideRefusal;
    // When set, the flattened picture is handed over in bands of `bandRows`
    // rows (8-bit RGBA, not premultiplied, `width * 4` bytes a row, the width
    // makeRoom was told) from the top, each band starting at a multiple of
    // `bandRows`, instead of being kept in the result: a reader that decodes
    // rows in order holds one band at a time, and `bytes` above counts that
    // band rather than the whole picture. False from the hook stops the
    // reading, which then fails. The result's `rgba` stays empty; `hasAlpha`
    // is still set.
    std::function<bool(uint32_t top, uint32_t rows, uint32_t width, const uint8_t* rgba)> takeRows;
    uint32_t bandRows = 240;
    // CMYK pictures (PSD, TIFF, JPEG): asked once with the file's embedded
    // ICC profile (empty when it has none), before any pixel is converted.
    // Refused, the file is not read (`why` says so); with `rows`, the pixels (four ink
    // bytes a pixel, cyan first, 255 full ink) become RGB through it (the
    // alpha bytes are the reader's); without, the reader's own conversion
    // stands. Unset: the reader's own conversion.
    struct CmykConversion {
        bool refused = false;
        std::string why;
        std::function<void(const uint8_t* cmyk, size_t count, uint8_t* rgba)> rows;
    };
    std::function<CmykConversion(const std::vector<uint8_t>& icc)> cmykConversion;
    // Layered files (PSD). When set, each pixel layer's pixels are handed
    // over as they decode, a band of `bandRows` rows at a time from the
    // layer's top (8-bit RGBA, not premultiplied, `layer.width * 4` bytes a
    // row), instead of being kept in its description, whose `rgba` then
    // stays empty. `index` counts the file's pixel layers, bottom first;
    // `layer` holds the layer's name, place and size. False stops the
    // reading, which then fails.
    std::function<bool(size_t index, const LayerDescription& layer, uint32_t top, uint32_t rows,
                       const uint8_t* rgba)>
        takeLayerRows;
    // Layered files: asked once before any layer's pixels decode, with the
    // place and size of every pixel layer the file holds (bottom first, as
    // `index` above counts them; their masks' too, no pixels); false refuses
    // the file (the hook may keep its own message).
    std::function<bool(const std::vector<LayerDescription>& layers)> layersDeclared;
    // Layered files: when set, a file that has layers leaves its flattened
    // picture unread (the layers make the picture); `rgba` stays empty and
    // takeRows is not called. The picture's size is still judged and set.
    bool layersOnly = false;
};

// How writers encode. Each format reads the fields that concern it.
struct WriteOptions {
    // JPEG: quality and smoothing, fractions from 0 to 1; progressive scans.
    float jpegQuality = 0.75f;
    float jpegSmoothing = 0.0f;
    bool jpegProgressive = false;
    // GIF: colours in the table (2 to 256); 0 makes a transparent index of
    // pixels whose alpha is below half when the picture has alpha.
    int gifColors = 256;
    bool gifInterlaced = false;
    // GIF: a colour table to use instead of one made from the picture (at
    // most `gifColors` of its entries are kept), as when several pictures
    // share one.
    std::vector<PaletteColor> gifPalette;
    // PSD: write channel data without compression.
    bool psdUncompressed = false;
    // TIFF, Targa: compress (LZW and run-length).
    bool compress = true;
    // Whether alpha is written where the format can carry it.
    bool saveAlpha = true;
    // When set and the picture's `rgba` is empty, the flattened picture is
    // asked for a band of `bandRows` rows at a time (8-bit RGBA, `width * 4`
    // bytes a row, from the top) as it is encoded: PNG, TIFF, PSD and JPEG
    // are written holding one band (a PSD's layers too, through their own
    // givers); other types ask for every band first and hold the picture.
    // False from the hook stops the writing, which then fails.
    std::function<bool(uint32_t top, uint32_t rows, uint8_t* rgba)> giveRows;
    uint32_t bandRows = 240;
};

// A document's pixel words (red, green, blue in the low three bytes; the top
// byte is not alpha) as opaque 8-bit RGBA, four bytes each.
inline void OpaqueRGBAFromWords(const uint32_t* words, size_t count, uint8_t* to) {
    for (size_t i = 0; i < count; ++i, to += 4) {
        to[0] = uint8_t(words[i] >> 16);
        to[1] = uint8_t(words[i] >> 8);
        to[2] = uint8_t(words[i]);
        to[3] = 255;
    }
}

struct ReadResult {
    bool ok = false;
    // Why the file was refused, for a message: "the file is truncated".
    std::string error;
    PictureDescription picture;
};

struct WriteResult {
    bool ok = false;
    std::string error;
};

} // namespace Zantiq::Orvella::Formats
