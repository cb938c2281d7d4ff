// The entry of the foreign formats: read a picture file of any type we read
// into a picture description, and write one in a type we write.
#pragma once

#include "formats/file_types.h"
#include "formats/picture_description.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Formats {

// Reads the file, its type told by its content. A file of no type we read,
// or one damaged, truncated or too large for the limits, is refused with the
// reason in `error`; nothing partial is returned.
ReadResult ReadPictureFile(const std::string& path, const ReadLimits& limits = {});
// Reads bytes already in memory as a file of the given type (None: told by
// their content).
ReadResult ReadPicture(const uint8_t* data, size_t size, FileType type = FileType::None,
                       const ReadLimits& limits = {});

// Writes the picture as the given type. The file is written under a temporary
// name beside it and moved over the target only once complete, so a failed
// save leaves the old file as it was.
WriteResult WritePictureFile(const PictureDescription& picture, const std::string& path,
                             FileType type, const WriteOptions& options = {});
// Encodes the picture as the given type into `out` (replacing its contents).
WriteResult WritePicture(const PictureDescription& picture, FileType type,
                         std::vector<uint8_t>& out, const WriteOptions& options = {});

// A GIF animation: every frame the same size, shown `delay` hundredths of
// a second each, played `loops` times (0: for ever).
struct GifAnimation {
    unsigned delay = 10;
    unsigned loops = 0;
};
WriteResult WriteGifAnimation(const std::vector<PictureDescription>& frames, const GifAnimation& animation,
                              std::vector<uint8_t>& out, const WriteOptions& options = {});

// Whether files of that type keep a picture's transparency (PNG, TIFF, PSD,
// Targa and BMP as alpha, GIF as one transparent colour); JPEG and PCX do not.
bool CanSaveAlpha(FileType type);

} // namespace Zantiq::Orvella::Formats
