// The mixer pad file: five header lines (version, scale and pan, background,
// size, the binary line) and the pad words in big-endian order; its writer,
// its reader, the PNG export, the save and open commands and the image
// import of the open command.
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_file_support.h"
#include "color/mixer/mixer_files.h"
#include "color/mixer/mixer_state.h"
#include "color/mixer/text_file.h"
#include "fileio/dialog_locations.h"
#include "fileio/open_dispatch.h"
#include "fileio/riff_document.h"
#include "palettes/picture_file_canvas.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"
#include "platform/image/image_buffer.h"
#include "resample/resize_image.h"
#include "resources/file_dialogs.h"
#include "utility/file_type_table.h"
#include "utility/pixel_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace MixerFiles = Zantiq::Orvella::Color::MixerFiles;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Mixer = Zantiq::Orvella::Color::Mixer;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

using MixerFiles::kPadFileType;

constexpr unsigned int kAnyFileType = 0x3F3F3F3Fu; // '????'
// The defaults of a pad file's header.
constexpr unsigned int kDefaultBackground = 0x00FFFFF0u;

bool PadReady(Utility::CPicture* pad) { return pad != nullptr && pad->valid && pad->width > 0 && pad->height > 0; }

bool WritePad(FILE* file, Utility::CPicture& pad) {
    const gCRPoint pan = CColorMixCanvas::Pan();
    const unsigned int bg = CColorMixCanvas::CanvasColor();
    if (std::fprintf(file, "Mixer File Version: %d\n", 1) < 0) return false;
    if (std::fprintf(file, "Scale: %f,  PanX: %f, PanY: %f\n", double(CColorMixCanvas::Scale()), double(pan.x),
                     double(pan.y)) < 0)
        return false;
    if (std::fprintf(file, "Mixer Background -  R: %d, G: %d, B, %d\n", int(bg >> 16 & 0xFF), int(bg >> 8 & 0xFF),
                     int(bg & 0xFF)) < 0)
        return false;
    if (std::fprintf(file, "Mixer Width: %d,  Mixer Height: %d\n", int(pad.width), int(pad.height)) < 0) return false;
    if (std::fprintf(file, "Mixer Image Binary data (AARRGGBB):\n") < 0) return false;
    // Row by row into file order, so the pad itself never changes order.
    std::vector<unsigned char> row(size_t(pad.width) * 4);
    for (int y = 0; y < pad.height; ++y) {
        const CPixel* from = pad.Row(y);
        unsigned char* to = row.data();
        for (int x = 0; x < pad.width; ++x, to += 4) {
            const uint32_t w = from[x].value;
            to[0] = uint8_t(w >> 24), to[1] = uint8_t(w >> 16), to[2] = uint8_t(w >> 8), to[3] = uint8_t(w);
        }
        if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) return false;
    }
    return true;
}

uint32_t BigEndianWord(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Copies what the file holds of `rows` rows of `width` pixels from `from`
// (at most `available` bytes) into the pad's top-left corner.
void CopyBlock(Utility::CPicture& pad, const unsigned char* from, size_t available, int width, int rows) {
    const size_t rowBytes = size_t(width) * 4;
    for (int y = 0; y < rows && available >= 4; ++y) {
        const size_t take = std::min(rowBytes, available) / 4;
        CPixel* to = pad.Row(y);
        for (size_t x = 0; x < take; ++x) to[x] = CPixel(BigEndianWord(from + x * 4));
        if (available < rowBytes) break;
        from += rowBytes;
        available -= rowBytes;
    }
}

struct PadHeader {
    float scale = 1.0f;
    gCRPoint pan{0.5f, 0.5f};
    unsigned int background = kDefaultBackground;
    long long width = 0, height = 0, version = 1;
};

void ReadBackground(const char* line, PadHeader& h) {
    // A line read in part keeps the default's channels for what it lacks;
    // one that gives no channel at all is ignored.
    long long c[3] = {h.background >> 16 & 0xFF, h.background >> 8 & 0xFF, h.background & 0xFF};
    if (MixerScanLine(line, "Mixer Background -  R: %d, G: %d, B, %d", {&c[0], &c[1], &c[2]}) < 1) return;
    h.background = 0xFF000000u | uint32_t(c[0] & 0xFF) << 16 | uint32_t(c[1] & 0xFF) << 8 | uint32_t(c[2] & 0xFF);
}

void ReadScale(const char* line, PadHeader& h) {
    float v[3] = {h.scale, h.pan.x, h.pan.y};
    MixerScanLine(line, "Scale: %f,  PanX: %f, PanY: %f", {&v[0], &v[1], &v[2]});
    // A view the pad cannot show is not taken.
    if (std::isfinite(v[0]) && v[0] > 0) h.scale = v[0];
    if (std::isfinite(v[1])) h.pan.x = v[1];
    if (std::isfinite(v[2])) h.pan.y = v[2];
}

// Puts the pixel block at the reader's binary line onto the pad.
void ReadPixels(MixerTextFile& reader, const PadHeader& h) {
    Mixer::ModuleState& state = Mixer::State();
    if (!PadReady(CColorMixCanvas::Canvas())) CColorMixCanvas::DoMixerPaletteClear(state.loadedPrefs);
    Utility::CPicture* pad = CColorMixCanvas::Canvas();
    if (!PadReady(pad)) return;
    CColorMixCanvas::SetParams(1.0f, gCRPoint{0.5f, 0.5f}, h.background, false);
    state.somethingChanged = true;
    CColorMixCanvas::DoMixerPaletteClear(true);
    if (h.width < 1 || h.height < 1 || h.width > pad->width || h.height > pad->height) return;
    // The block starts right after the binary line's own line feed.
    const size_t start = std::min(reader.afterLineEnd(), reader.size());
    CopyBlock(*pad, reader.data() + start, reader.size() - start, int(h.width), int(h.height));
}

bool StartPad(MixerTextFile& reader, const TKvoStringUTF8& path) {
    if (path.IsEmpty()) {
        TKvoStringUTF8 chosen;
        const TKvoStringUTF8 title = MixerFiles::IndexText(400, 201);
        return reader.start(chosen, &title, kPadFileType, FileIO::FileLocation(FileIO::DialogLocation::ColorMixerPad),
                            true) == 0;
    }
    TKvoStringUTF8 first = path;
    if (reader.start(first, nullptr, kPadFileType, nullptr, true) == 0) return true;
    TKvoStringUTF8 beside = path.GetPathFromPathName();
    beside.EnsureDirEndsWithSeparator();
    beside += MixerFiles::DefaultPadFileName();
    return reader.start(beside, nullptr, kPadFileType, nullptr, true) == 0;
}

bool ReadPadPath(const TKvoStringUTF8& path) {
    MixerTextFile reader;
    if (!StartPad(reader, path)) return false;
    MixerReadPadFile(reader);
    return true;
}

// The picture at path as a document of its own, nobody's current one; null
// when it cannot be read.
Picture::canvas* OpenImageDocument(const std::string& path) {
    std::string why;
    return Zantiq::Orvella::Palettes::ReadPictureCanvas(path, why);
}

} // namespace

bool MixerReadPadFile(MixerTextFile& reader) {
    ORVELLA_ASSERT_MAIN_THREAD();
    PadHeader h;
    bool seen = false;
    char line[256];
    while (reader.nextLine(line, sizeof line) == MixerTextFile::kLine) {
        if (std::strstr(line, "File Version")) {
            MixerScanLine(line, "Mixer File Version: %d", {&h.version});
        } else if (std::strstr(line, "Scale")) {
            ReadScale(line, h);
        } else if (std::strstr(line, "Background")) {
            ReadBackground(line, h);
        } else if (std::strstr(line, "Mixer Width")) {
            MixerScanLine(line, "Mixer Width: %d,  Mixer Height: %d", {&h.width, &h.height});
        } else if (std::strstr(line, "Mixer Image Binary data")) {
            seen = true;
            ReadPixels(reader, h);
            break;
        } else {
            continue;
        }
        seen = true;
    }
    reader.end();
    if (seen) {
        Mixer::ModuleState& state = Mixer::State();
        if (state.loadedPrefs) state.somethingChanged = true;
        CColorMixCanvas::SetParams(h.scale, h.pan, h.background, state.loadedPrefs);
    }
    return seen;
}

bool save_mixer_scratch_file(const TKvoStringUTF8& path, std::string* reason) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Utility::CPicture* pad = CColorMixCanvas::Canvas();
    if (!PadReady(pad)) {
        if (reason) *reason = "the mixer pad has no picture to save";
        return false;
    }
    std::string why;
    const bool ok = MixerFiles::WriteReplacing(MixerFiles::Utf8(path), kPadFileType,
                                               [pad](FILE* f) { return WritePad(f, *pad); }, why);
    if (!ok && reason) *reason = why;
    return ok;
}

bool save_mixer_scratch_file(const TKvoStringUTF8& path) { return save_mixer_scratch_file(path, nullptr); }

bool save_mixer_scratch_file_to_png(const TKvoStringUTF8& path, std::string* reason) {
    Utility::CPicture* pad = CColorMixCanvas::Canvas();
    if (!PadReady(pad)) {
        if (reason) *reason = "the mixer pad has no picture to export";
        return false;
    }
    std::vector<unsigned int> words(size_t(pad->width) * size_t(pad->height));
    for (int y = 0; y < pad->height; ++y) {
        const CPixel* row = pad->Row(y);
        for (int x = 0; x < pad->width; ++x) words[size_t(y) * size_t(pad->width) + size_t(x)] = row[x].value;
    }
    // The coverage byte becomes the alpha; the background is not laid in.
    Zantiq::Orvella::Platform::ImageBuffer image;
    image.fromRawPixels((unsigned long)pad->width, (unsigned long)pad->height, words.data(), 0u);
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    if (image.pixels == nullptr || !image.saveToPNG(&bytes, &length) || bytes == nullptr) {
        delete[] bytes;
        if (reason) *reason = "the mixer pad could not be encoded as PNG";
        return false;
    }
    std::unique_ptr<unsigned char[]> owned(bytes);
    std::string why;
    const bool ok = MixerFiles::WriteReplacing(
        MixerFiles::Utf8(path), MixerFiles::kPngFileType,
        [&](FILE* f) { return std::fwrite(owned.get(), 1, length, f) == length; }, why);
    if (!ok && reason) *reason = why;
    return ok;
}

bool load_mixer_scratch(const TKvoStringUTF8& path) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Mixer::State().currentMixerPadName = path;
    return ReadPadPath(path);
}

void ReloadCurrentMixer() {
    ORVELLA_ASSERT_MAIN_THREAD();
    const TKvoStringUTF8 path = Mixer::State().currentMixerPadName;
    ReadPadPath(path);
}

bool MixerImportImage(const TKvoStringUTF8& path) {
    Picture::canvas* document = OpenImageDocument(MixerFiles::Utf8(path));
    if (document == nullptr) return false;
    struct Disposer {
        Picture::canvas* c;
        ~Disposer() { FileIO::dispose_document(c); }
    } disposer{document};
    if (document->width < 1 || document->height < 1) return false;
    Registered<Picture::ISelections>::get().drop_all(document, false, false);
    if (!PadReady(CColorMixCanvas::Canvas())) CColorMixCanvas::DoMixerPaletteClear(false);
    Utility::CPicture* pad = CColorMixCanvas::Canvas();
    if (!PadReady(pad)) return false;
    const float s = std::min({float(pad->width) / float(document->width), float(pad->height) / float(document->height),
                              1.0f});
    if (s < 1.0f && !resize_image(document, double(s), true)) return false;
    CColorMixCanvas::DoMixerPaletteClear(false);
    const int w = document->width, h = document->height;
    const int x0 = (pad->width - w) / 2, y0 = (pad->height - h) / 2;
    // Clipped to the pad, should the resampler round a pixel over.
    const int left = std::max(0, -x0), right = std::min(w, pad->width - x0);
    std::vector<unsigned int> row(size_t(std::max(w, 1)));
    for (int i = 0; i < h; ++i) {
        const int y = y0 + i;
        if (y < 0 || y >= pad->height || right <= left) continue;
        if (!tile_store::get_row(document->pixel_db.get(), i, 0, w, row.data())) return false;
        CPixel* to = pad->Row(y);
        for (int x = left; x < right; ++x) to[x0 + x] = CPixel((row[size_t(x)] & 0x00FFFFFFu) | 0xFF000000u);
    }
    CColorMixCanvas::SetParams(1.0f, gCRPoint{0.5f, 0.5f}, CColorMixCanvas::CanvasColor(), true);
    return true;
}

bool load_mixer_scratch() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Any file, the pad's own, and the pictures offered beside a document.
    std::vector<unsigned int> types = {kAnyFileType, kPadFileType};
    for (uint32_t code : Utility::FileTypeCodesIn(&Utility::FileTypeRow::picked)) types.push_back(code);
    TKvoStringUTF8 path;
    unsigned int type = kAnyFileType;
    if (!POpenFileDialogEx(path, type, MixerFiles::IndexText(400, 201), int(types.size()), types.data(),
                           *FileIO::FileLocation(FileIO::DialogLocation::ColorMixerPad)))
        return false;
    if (type == kAnyFileType || type == 0) {
        type = 0;
        GetFileTypeFromExt(path, type);
    }
    const bool ok = type == kPadFileType ? load_mixer_scratch(path) : MixerImportImage(path);
    if (ok) {
        Mixer::State().somethingChanged = true;
        return true;
    }
    MixerFiles::ReportError(L"Can't Load Mixer File", MixerFiles::Utf8(path));
    return false;
}

void save_mixer_scratch() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!PadReady(CColorMixCanvas::Canvas())) CColorMixCanvas::DoMixerPaletteClear(true);
    if (!PadReady(CColorMixCanvas::Canvas())) return;
    const unsigned int types[2] = {kPadFileType, MixerFiles::kPngFileType};
    TKvoStringUTF8 path;
    if (!PSaveFileDialogEx(path, MixerFiles::IndexText(400, 200), MixerFiles::DefaultPadFileName(), 2, types,
                           *FileIO::FileLocation(FileIO::DialogLocation::ColorMixerPad)))
        return;
    // The dialog's chosen type is told by the name's ending.
    unsigned int type = 0;
    GetFileTypeFromExt(path, type);
    std::string reason;
    const bool ok = type == MixerFiles::kPngFileType ? save_mixer_scratch_file_to_png(path, &reason)
                                                     : save_mixer_scratch_file(path, &reason);
    if (!ok) MixerFiles::ReportError(L"Can't Save Mixer File", reason);
}
