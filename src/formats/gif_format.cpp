// GIF through giflib: the first picture of a file (animation frames after it
// are noted and left), its transparent index as alpha; written as one picture,
// or as an animation of frames, with an exact colour table when the pictures
// have few enough colours, else one that keeps colours covering a large share
// of the pixels exact and median-cuts the rest, and a transparent index for
// pixels less than half opaque.
#include "formats/foreign_files.h"
#include "formats/format_support.h"
#include "formats/quantizer.h"

#include <algorithm>
#include <gif_lib.h>
#include <memory>
#include <unordered_map>

namespace Zantiq::Orvella::Formats {

namespace {

struct GifSource {
    const uint8_t* data;
    size_t size;
    size_t position;
};

int gifRead(GifFileType* gif, GifByteType* to, int count) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    if (count <= 0) return 0;
    const size_t n = std::min(size_t(count), source->size - source->position);
    std::memcpy(to, source->data + source->position, n);
    source->position += n;
    return int(n);
}

int gifWrite(GifFileType* gif, const GifByteType* from, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), from, from + count);
    return count;
}

std::string gifReason(int error) {
    const char* text = GifErrorString(error);
    return text ? text : "unknown error";
}

// Closes the giflib handle on every way out.
struct GifReading {
    GifFileType* gif = nullptr;
    ~GifReading() {
        int ignored = 0;
        if (gif) DGifCloseFile(gif, &ignored);
    }
};

constexpr int kInterlaceStart[4] = {0, 4, 2, 1};
constexpr int kInterlaceStep[4] = {8, 8, 4, 2};

// An LZW code of at most 12 bits stands for at most 4,096 pixels, so a
// picture needs a byte of data for every 2,731 of its pixels.
constexpr uint64_t kMostGifPixelsPerByte = 2731;

// Decodes the first picture's lines onto the screen (picture.width x
// picture.height, transparent where the picture does not cover it): from
// the top down, held a band of `bandRows` at a time (0: the whole screen),
// when it is not interlaced; into the whole screen when it is. Memory for
// the screen is taken only once the first line has decoded. The error
// says why it stopped.
bool readGifPicture(GifFileType* gif, const ColorMapObject* map, int transparent, const ReadLimits& limits,
                    uint32_t bandRows, PictureDescription& picture, std::string& error) {
    const GifImageDesc& desc = gif->Image;
    const size_t stride = size_t(picture.width) * 4;
    std::vector<GifPixelType> line(size_t(desc.Width));
    int decoded = 0;
    auto next = [&]() {
        if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) {
            error = "the GIF file is damaged: " + gifReason(gif->Error);
            return false;
        }
        ++decoded;
        return true;
    };
    // Puts the line decoded last on a row of the screen.
    auto put = [&](uint8_t* to) {
        for (int x = 0; x < desc.Width; ++x) {
            const long column = long(desc.Left) + x;
            if (column >= long(picture.width)) break;
            const int index = line[size_t(x)];
            if (index == transparent) continue;
            uint8_t* p = to + size_t(column) * 4;
            if (index >= map->ColorCount) {
                p[0] = p[1] = p[2] = 0;
            } else {
                p[0] = map->Colors[index].Red;
                p[1] = map->Colors[index].Green;
                p[2] = map->Colors[index].Blue;
            }
            p[3] = 255;
        }
    };
    if (!next()) return false;
    if (desc.Interlace) {
        picture.rgba.assign(stride * picture.height, 0);
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kInterlaceStart[pass]; y < desc.Height; y += kInterlaceStep[pass]) {
                if ((pass > 0 || y > 0) && !next()) return false;
                const long row = long(desc.Top) + y;
                if (row < long(picture.height)) put(picture.rgba.data() + size_t(row) * stride);
            }
        return true;
    }
    RowsInOrder rows(picture, limits, bandRows);
    for (uint32_t row = 0; row < picture.height; ++row) {
        uint8_t* to = rows.row(row);
        std::memset(to, 0, stride);
        const long y = long(row) - long(desc.Top);
        if (y >= 0 && y < desc.Height) {
            if (y >= decoded && !next()) return false;
            put(to);
        }
        if (!rows.finish(row)) {
            error = "the picture's pixels could not be kept";
            return false;
        }
    }
    // Lines below the screen are decoded too, to reach the records after them.
    while (decoded < desc.Height)
        if (!next()) return false;
    return true;
}

} // namespace

ReadResult ReadGIF(const uint8_t* data, size_t size, const ReadLimits& limits) {
    GifSource source{data, size, 0};
    int error = 0;
    GifReading reading;
    reading.gif = DGifOpen(&source, gifRead, &error);
    GifFileType* gif = reading.gif;
    if (!gif) return Refused("the GIF file is damaged: " + gifReason(error));
    ReadResult result;
    std::string message;
    // The screen's size is judged from the header; the memory hook is asked
    // at the first picture, once it is known how much of the screen is held.
    const uint32_t width = uint32_t(gif->SWidth), height = uint32_t(gif->SHeight);
    if (!FitsReadLimits(width, height, 0, 0, limits, "GIF", message)) return Refused(message);
    int transparent = -1;
    bool haveImage = false, banded = false;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return Refused("the GIF file is damaged: " + gifReason(gif->Error));
        if (record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return Refused("the GIF file is damaged: " + gifReason(gif->Error));
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && !haveImage)
                transparent = (block[1] & 1) ? block[4] : -1;
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return Refused("the GIF file is damaged: " + gifReason(gif->Error));
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (haveImage) {
            result.picture.notes.push_back("only the first picture of the animated GIF was opened");
            break;
        }
        if (DGifGetImageDesc(gif) == GIF_ERROR) return Refused("the GIF file is damaged: " + gifReason(gif->Error));
        const GifImageDesc& desc = gif->Image;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || map->ColorCount <= 0 || !map->Colors) return Refused("the GIF file has no colour table");
        if (desc.Width <= 0 || desc.Height <= 0 || uint64_t(desc.Width) * uint64_t(desc.Height) * 4 > limits.maxBytes)
            return Refused("the GIF file's picture has a damaged size");
        // A file far too short for its picture is refused before anything is allocated.
        if (uint64_t(desc.Width) * uint64_t(desc.Height) > uint64_t(size - source.position) * kMostGifPixelsPerByte)
            return Refused(Truncated("GIF"));
        // An interlaced picture's lines come in passes over the whole screen,
        // so it is held whole; another is handed over a band at a time when asked.
        const uint32_t bandRows = desc.Interlace ? 0 : BandRows(limits);
        if (!CheckPictureHolding(width, height, bandRows, uint64_t(desc.Width), limits, "GIF", message))
            return Refused(message);
        result.picture.width = width;
        result.picture.height = height;
        if (!readGifPicture(gif, map, transparent, limits, bandRows, result.picture, message)) return Refused(message);
        haveImage = true;
        banded = bandRows != 0;
    }
    if (!haveImage) return Refused("the GIF file holds no picture");
    if (!banded) NoteAlpha(result.picture);
    result.ok = true;
    return result;
}

namespace {

// The exact colours of the shown pixels of `frames` that each cover at least
// one table entry's share of them (1/`colors`), the most common first, at
// most half the table; each with its index in that order. Only colours of
// cells of the 5-bit colour cube that hold such a share are counted one by
// one, so the count stays small whatever the number of colours.
template <typename Shown>
std::unordered_map<uint32_t, uint8_t> gifDominantColors(const std::vector<const PictureDescription*>& frames,
                                                        size_t count, const Shown& shown, int colors) {
    auto cellOf = [](const uint8_t* p) { return size_t(p[0] >> 3) << 10 | size_t(p[1] >> 3) << 5 | size_t(p[2] >> 3); };
    std::vector<uint64_t> cells(size_t(1) << 15, 0);
    uint64_t total = 0;
    for (const PictureDescription* frame : frames)
        for (size_t i = 0; i < count; ++i)
            if (shown(frame->rgba.data(), i)) {
                ++cells[cellOf(&frame->rgba[i * 4])];
                ++total;
            }
    const uint64_t least = std::max<uint64_t>(1, total / uint64_t(colors));
    std::unordered_map<uint32_t, uint64_t> counted;
    for (const PictureDescription* frame : frames)
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = &frame->rgba[i * 4];
            if (shown(frame->rgba.data(), i) && cells[cellOf(p)] >= least)
                ++counted[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
        }
    std::vector<std::pair<uint64_t, uint32_t>> common;
    for (const auto& [w, n] : counted)
        if (n >= least) common.push_back({n, w});
    // Most pixels first; equal counts in colour order, so the table never
    // depends on the hash order.
    std::sort(common.begin(), common.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    common.resize(std::min(common.size(), size_t(std::max(1, colors / 2))));
    std::unordered_map<uint32_t, uint8_t> dominant;
    for (size_t k = 0; k < common.size(); ++k) dominant.emplace(common[k].second, uint8_t(k));
    return dominant;
}

// Writes frames of one size as a GIF: one colour table for them all (exact
// when their shown pixels have few enough colours, else their dominant
// colours exact and median cut over every frame for the rest), a transparent index for pixels less than half opaque, and,
// for more than one frame, each frame's delay and the loop count.
WriteResult gifEncode(const std::vector<const PictureDescription*>& frames, const WriteOptions& options,
                      const GifAnimation& animation, std::vector<uint8_t>& out) {
    WriteResult result;
    const PictureDescription& first = *frames.front();
    const size_t count = size_t(first.width) * first.height;
    for (const PictureDescription* frame : frames) {
        if (!FitsSides(*frame, 0xFFFF, "GIF", result)) return result;
        if (frame->width != first.width || frame->height != first.height) {
            result.error = "the frames of a GIF animation must all be " + std::to_string(first.width) + " x " +
                           std::to_string(first.height) + " pixels";
            return result;
        }
    }
    bool transparency = false;
    for (const PictureDescription* frame : frames) transparency = transparency || (options.saveAlpha && frame->hasAlpha);
    const int colors = std::clamp(options.gifColors, 2, 256) - (transparency ? 1 : 0);
    auto shown = [&](const uint8_t* px, size_t i) { return !transparency || px[i * 4 + 3] >= 128; };
    auto word = [](const uint8_t* px, size_t i) {
        return uint32_t(px[i * 4]) << 16 | uint32_t(px[i * 4 + 1]) << 8 | px[i * 4 + 2];
    };

    // An exact table when the shown pixels have few enough colours.
    std::unordered_map<uint32_t, uint8_t> exact;
    std::vector<PaletteColor> palette;
    bool isExact = true;
    for (const PictureDescription* frame : frames) {
        const uint8_t* px = frame->rgba.data();
        for (size_t i = 0; i < count && isExact; ++i) {
            if (!shown(px, i)) continue;
            const uint32_t w = word(px, i);
            if (exact.count(w)) continue;
            if (int(exact.size()) == colors) {
                isExact = false;
                break;
            }
            exact.emplace(w, uint8_t(palette.size()));
            palette.push_back({uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)});
        }
    }
    std::unique_ptr<PaletteMapper> mapper;
    if (!options.gifPalette.empty()) {
        // A table shared with other pictures: every pixel takes its nearest entry.
        exact.clear();
        palette.assign(options.gifPalette.begin(),
                       options.gifPalette.begin() + std::min<long>(long(options.gifPalette.size()), colors));
        mapper = std::make_unique<PaletteMapper>(palette);
    } else if (!isExact) {
        // Colours that cover a large share of the pixels (the paper, a flat
        // ground) keep their exact value; median cut shares out the rest.
        exact = gifDominantColors(frames, count, shown, colors);
        palette.assign(exact.size(), PaletteColor{});
        for (const auto& [w, index] : exact) palette[index] = {uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)};
        ColorQuantizer quantizer;
        for (const PictureDescription* frame : frames) {
            const uint8_t* px = frame->rgba.data();
            for (size_t i = 0; i < count; ++i)
                if (shown(px, i) && !exact.count(word(px, i))) quantizer.addRGBA(px + i * 4, 1);
        }
        const std::vector<PaletteColor> cut = quantizer.medianCut(colors - int(palette.size()));
        palette.insert(palette.end(), cut.begin(), cut.end());
        mapper = std::make_unique<PaletteMapper>(palette);
    }
    if (palette.empty()) palette.push_back({0, 0, 0});
    const int transparentIndex = transparency ? int(palette.size()) : -1;
    if (transparency) palette.push_back({0, 0, 0});
    int tableSize = 2;
    while (tableSize < int(palette.size())) tableSize *= 2;
    std::vector<GifColorType> table(size_t(tableSize), GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i) table[i] = GifColorType{palette[i][0], palette[i][1], palette[i][2]};

    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    if (!gif) {
        result.error = "the GIF file cannot be started: " + gifReason(error);
        return result;
    }
    ColorMapObject* map = GifMakeMapObject(tableSize, table.data());
    bool ok = map != nullptr;
    const bool animated = frames.size() > 1;
    EGifSetGifVersion(gif, true);
    ok = ok && EGifPutScreenDesc(gif, int(first.width), int(first.height), tableSize, 0, map) != GIF_ERROR;
    if (ok && animated) {
        // The application block browsers read the loop count from (0: for ever).
        const GifByteType loops[3] = {1, GifByteType(animation.loops & 0xFF), GifByteType(animation.loops >> 8)};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
             EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_ERROR &&
             EGifPutExtensionBlock(gif, 3, loops) != GIF_ERROR && EGifPutExtensionTrailer(gif) != GIF_ERROR;
    }
    std::vector<uint8_t> indices(count);
    for (const PictureDescription* frame : frames) {
        if (!ok) break;
        const uint8_t* px = frame->rgba.data();
        for (size_t i = 0; i < count; ++i) {
            if (!shown(px, i))
                indices[i] = uint8_t(transparentIndex);
            else if (const auto found = exact.find(word(px, i)); found != exact.end())
                indices[i] = found->second;
            else
                indices[i] = mapper->indexOf(px[i * 4], px[i * 4 + 1], px[i * 4 + 2]);
        }
        if (transparency || animated) {
            // Each frame replaces the one before it: disposal "restore to
            // background" when frames have transparent parts, else "leave".
            const unsigned disposal = animated ? (transparency ? 2u : 1u) : 0u;
            const GifByteType control[4] = {GifByteType(disposal << 2 | (transparency ? 1u : 0u)),
                                            GifByteType(animation.delay & 0xFF), GifByteType(animation.delay >> 8),
                                            GifByteType(transparency ? transparentIndex : 0)};
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_ERROR;
        }
        ok = ok && EGifPutImageDesc(gif, 0, 0, int(first.width), int(first.height), options.gifInterlaced, nullptr) !=
                       GIF_ERROR;
        auto putRow = [&](uint32_t y) {
            return EGifPutLine(gif, indices.data() + size_t(y) * first.width, int(first.width)) != GIF_ERROR;
        };
        if (options.gifInterlaced) {
            for (int pass = 0; pass < 4 && ok; ++pass)
                for (uint32_t y = uint32_t(kInterlaceStart[pass]); y < first.height && ok; y += uint32_t(kInterlaceStep[pass]))
                    ok = putRow(y);
        } else {
            for (uint32_t y = 0; y < first.height && ok; ++y) ok = putRow(y);
        }
    }
    const int lastError = gif->Error;
    if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
    GifFreeMapObject(map);
    if (!ok) {
        out.clear();
        result.error = "the GIF file cannot be encoded: " + gifReason(lastError ? lastError : error);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

WriteResult WriteGIF(const PictureDescription& picture, std::vector<uint8_t>& out, const WriteOptions& options) {
    return gifEncode({&picture}, options, {}, out);
}

WriteResult WriteGifAnimation(const std::vector<PictureDescription>& frames, const GifAnimation& animation,
                              std::vector<uint8_t>& out, const WriteOptions& options) {
    out.clear();
    WriteResult result;
    if (frames.empty()) {
        result.error = "a GIF animation needs at least one frame";
        return result;
    }
    if (animation.delay > 0xFFFF || animation.loops > 0xFFFF) {
        result.error = "a GIF animation's delay and loop count are at most 65535";
        return result;
    }
    std::vector<const PictureDescription*> pointers;
    for (const PictureDescription& frame : frames) {
        if (!WritablePicture(frame, result.error)) return result;
        pointers.push_back(&frame);
    }
    return gifEncode(pointers, options, animation, out);
}

} // namespace Zantiq::Orvella::Formats
