// Captured dab pictures, category icons and dab previews as files.
#include "brushlib/brush_pictures.h"

#include "brushparams/tracking_disabled.h"

#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brushlib/brush_files.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_services.h"
#include "content/content_paths.h"
#include "platform/image/image_buffer.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"

#include <memory>

namespace Zantiq::Orvella::BrushLib {

namespace {

// Pictures larger than this are no brush pictures and are not read.
constexpr std::size_t kLargestPictureFile = 8u << 20;

// Encodes the buffer as a JPEG and puts it in place of the file at path.
int WriteJpeg(const Zantiq::Orvella::Platform::ImageBuffer& image, const std::wstring& path) {
    // Both JPEG writers end here, so this one test keeps either of them from touching a file
    // outside the user's tree, and it comes before any encoding work.
    if (!InsideUserBrushTree(path)) return 1;
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    if (!image.saveToJPG(&bytes, &length) || !bytes) return 1;
    // The encoder hands over an array the caller must free; owning it from here on releases it on
    // every return, also when the replacement fails or building the string throws.
    std::unique_ptr<unsigned char[]> owned(bytes);
    return ReplaceBrushFile(path, std::string(reinterpret_cast<const char*>(bytes), length)) ? 0 : 1;
}

// A buffer word (alpha << 24 | blue << 16 | green << 8 | red), opaque.
uint32_t OpaqueWord(uint8_t red, uint8_t green, uint8_t blue) {
    // Red sits in the lowest byte: red 0x12, green 0x34 and blue 0x56 give 0xFF563412.
    return 0xFF000000u | uint32_t(blue) << 16 | uint32_t(green) << 8 | red;
}

// Writes width x height opaque words, each made from its pixel's index.
template <class Word>
int WritePicture(int16_t height, int16_t width, const void* source, const std::wstring& path, Word word) {
    // The callers' lambdas index the source without checks of their own, so an empty size or a
    // null source has to be turned away before the loop.
    if (height <= 0 || width <= 0 || !source) return 1;
    Zantiq::Orvella::Platform::ImageBuffer image;
    image.makeBlankPicture(width, height);
    if (!image.pixels) return 1;
    // The product is taken as long; even two sides of 32767 give 1073676289, which fits a 32-bit
    // long.
    for (long i = 0; i < long(width) * height; ++i) image.pixels[i] = word(i);
    return WriteJpeg(image, path);
}

} // namespace

int save_JPEG_pen_picture_from_memory(int16_t height, int16_t width, const uint8_t* grey,
                                      const std::wstring& path) {
    // The same level goes into all three channels, so the red channel that
    // open_JPEG_pen_picture_to_memory reads back is the grey level again, apart from JPEG loss.
    return WritePicture(height, width, grey, path, [&](long i) { return OpaqueWord(grey[i], grey[i], grey[i]); });
}

int save_JPEG_icon_from_memory(int16_t height, int16_t width, const uint32_t* pixels,
                               const std::wstring& path) {
    return WritePicture(height, width, pixels, path, [&](long i) {
        // The source keeps red in bits 16 to 23, where the buffer keeps blue, so the outer
        // channels trade places: 0x00FF8000 becomes 0xFF0080FF. The source's top byte is dropped
        // and the result is opaque.
        return OpaqueWord(uint8_t(pixels[i] >> 16), uint8_t(pixels[i] >> 8), uint8_t(pixels[i]));
    });
}

int open_JPEG_pen_picture_to_memory(int16_t& height, int16_t& width, std::vector<uint8_t>& grey,
                                    const std::wstring& path) {
    std::string bytes;
    if (!ReadBrushFile(path, bytes, kLargestPictureFile) || bytes.empty()) return 1;
    Zantiq::Orvella::Platform::ImageBuffer image;
    image.fromJpegEncodedBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // Sides above 0x7FFF would turn negative in the int16_t results. As the caller's height, width
    // and grey are written only after this test, a failed read leaves them as they were.
    if (!image.pixels || image.width == 0 || image.height == 0 || image.width > 0x7FFF || image.height > 0x7FFF)
        return 1;
    width = int16_t(image.width);
    height = int16_t(image.height);
    grey.resize(std::size_t(image.width) * image.height);
    // The cast keeps the low byte of the word, which is red.
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(image.pixels[i]);
    return 0;
}

bool save_brush_style(const std::wstring& category, const std::wstring& defaultIconPath, bool useDefault) {
    const std::wstring icon = GetCategoryUserIconPath(category);
    std::wstring folder;
    if (icon.empty() || !compute_library_category_path(GetCurrentBrushLibraryName(), category, folder, kUserDomain))
        return false;
    std::vector<uint32_t> pixels;
    bool written = false;
    // With useDefault the selection is not even asked for. A selection that yields anything but 30
    // x 30 = 900 pixels is treated like no selection, since the JPEG writer below reads exactly
    // that many.
    if (useDefault || !IconSource().selectedArea(kCategoryIconSide, pixels) ||
        pixels.size() != std::size_t(kCategoryIconSide) * kCategoryIconSide) {
        std::string bytes;
        // The default icon is copied byte for byte, not decoded and encoded again.
        written = ReadBrushFile(defaultIconPath, bytes, kLargestPictureFile) && ReplaceBrushFile(icon, bytes);
    } else {
        if (Content::Paths::FileExists(icon) &&
            !Host().confirm("The category \"" + w_to_utf8(category) + "\" has an icon. Replace it?"))
            return false;
        written = save_JPEG_icon_from_memory(kCategoryIconSide, kCategoryIconSide, pixels.data(), icon) == 0;
    }
    // The folder is tried even when the icon failed; an existing folder counts as made. Success
    // still needs both.
    const bool folderMade = Content::Paths::FolderExists(folder) || MakeUserBrushFolder(folder);
    return written && folderMade;
}

bool save_brush_style(const std::wstring& category) {
    return save_brush_style(category, DefaultCategoryIconPath(), false);
}

std::wstring DefaultCategoryIconPath() {
    const std::wstring name = L"Brush Controls/DefaultCategoryIcon.jpg";
    // The user's images, else those of the program's localised framework folder.
    const std::wstring found = _AppServices()->getImagePath(name);
    // A path from getImagePath is returned without a further test; only the path put together
    // below is checked for existence.
    if (!found.empty()) return found;
    const std::wstring framework = _AppServices()->getLocalizedFrameworkPath();
    if (framework.empty()) return {};
    const std::wstring shipped = Content::Paths::WithSeparator(framework) + L"Images/" + name;
    return Content::Paths::FileExists(shipped) ? shipped : std::wstring();
}

std::string GetBrushPreview(const std::wstring& library, const std::wstring& category,
                            const std::wstring& variant) {
    // If the choice yields a temporary string, binding it to this reference keeps it alive to the
    // end of the function.
    const std::wstring& name = library.empty() ? GetCurrentBrushLibraryName() : library;
    std::wstring path;
    std::string bytes;
    // The user's picture comes first, so it hides the application's picture of the same variant.
    // One that cannot be read counts as absent and the search goes on.
    if (compute_library_variant_nib_path(name, category, variant, path, kUserDomain) &&
        ReadBrushFile(path, bytes, kLargestPictureFile))
        return bytes;
    // A variant of the user's own has no application picture.
    if (GetBrushDomain(name, category, variant) == kUserDomain) return {};
    if (compute_library_variant_nib_path(name, category, variant, path, kApplicationDomain) &&
        ReadBrushFile(path, bytes, kLargestPictureFile))
        return bytes;
    return {};
}

} // namespace Zantiq::Orvella::BrushLib

namespace Zantiq::Orvella::BrushLib {

bool SaveBrushStrokeAndNibPreviews(const std::wstring& library, const std::wstring& category,
                                   const std::wstring& variant) {
    // An empty library name is let through, but a given one must pass the same test as the
    // category and the variant before any preview is written.
    if (!IsSafeBrushName(category) || !IsSafeBrushName(variant) ||
        (!library.empty() && !IsSafeBrushName(library)))
        return false;
    // Both results are taken before they are combined, so a failed dab preview does not keep the
    // stroke preview from being written.
    const bool dab = PreviewWriter().saveDabPreview(library, category, variant);
    const bool stroke = PreviewWriter().saveStrokePreview(category, variant);
    return dab && stroke;
}

void UpdateCurrentBrushVariantPreview(bool force) {
    // Brush tracking samples nothing while this runs.
    const Zantiq::Orvella::BrushParams::TrackingDisabledScope tracking;
    // With this feature enabled the call draws nothing, whatever force says.
    if (!_AppServices()->FeatureEnabled("FlurrinPlugin_ui")) PreviewWriter().updateCurrentPreview(force);
}

bool IsDoingStrokePreview() {
    return Brush::EngineVariantHost::get().doing_stroke_preview();
}

} // namespace Zantiq::Orvella::BrushLib
