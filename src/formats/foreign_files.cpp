#include "formats/foreign_files.h"

#include "formats/format_support.h"
#include "platform/linux/lnx_replace_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zantiq::Orvella::Formats {

namespace {

// Largest file read whole into memory.
constexpr uint64_t kMostFileBytes = uint64_t(4) << 30;

std::string errnoText(int error) {
    return std::strerror(error);
}

// Reads a regular file whole; false with the reason in `error`.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "it cannot be read (" + errnoText(errno) + ")";
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = "it is not a regular file";
        return false;
    }
    if (uint64_t(info.st_size) > kMostFileBytes) {
        ::close(fd);
        error = "the file is too large to open";
        return false;
    }
    bytes.resize(size_t(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int cause = n < 0 ? errno : EIO;
            ::close(fd);
            error = "it cannot be read (" + errnoText(cause) + ")";
            return false;
        }
        done += size_t(n);
    }
    ::close(fd);
    return true;
}

ReadResult ReadPictureOfType(const uint8_t* data, size_t size, FileType type, const ReadLimits& limits);

} // namespace

ReadResult ReadPicture(const uint8_t* data, size_t size, FileType type, const ReadLimits& limits) {
    ReadResult result = ReadPictureOfType(data, size, type, limits);
    // A reader that decoded the picture whole hands it over in bands here.
    if (result.ok && limits.takeRows && !result.picture.rgba.empty() && !HandOverBands(result.picture, limits)) {
        result.ok = false;
        result.error = "the picture's pixels could not be kept";
    }
    return result;
}

namespace {

ReadResult ReadPictureOfType(const uint8_t* data, size_t size, FileType type, const ReadLimits& limits) {
    if (size == 0) return Refused("the file is empty");
    if (type == FileType::None) {
        const size_t tail = size >= 26 ? 26 : 0;
        type = SniffType(data, size, tail ? data + size - tail : nullptr, tail);
    }
    switch (type) {
    case FileType::PNG: return ReadPNG(data, size, limits);
    case FileType::JPEG: return ReadJPEG(data, size, limits);
    case FileType::TIFF: return ReadTIFF(data, size, limits);
    case FileType::GIF: return ReadGIF(data, size, limits);
    case FileType::PSD: return ReadPSD(data, size, limits);
    case FileType::BMP: return ReadBMP(data, size, limits);
    case FileType::PCX: return ReadPCX(data, size, limits);
    case FileType::Targa: return ReadTarga(data, size, limits);
    case FileType::None: return Refused("it is not a picture of any type the program reads");
    default: return Refused(std::string(NameOf(type)) + " files cannot be opened");
    }
}

} // namespace

ReadResult ReadPictureFile(const std::string& path, const ReadLimits& limits) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readWholeFile(path, bytes, error)) return Refused(error);
    return ReadPicture(bytes.data(), bytes.size(), FileType::None, limits);
}

WriteResult WritePicture(const PictureDescription& picture, FileType type, std::vector<uint8_t>& out,
                         const WriteOptions& options) {
    out.clear();
    WriteResult result;
    const bool banded = options.giveRows && picture.rgba.empty();
    if (banded && type != FileType::PNG) {
        // A writer that needs the whole picture gets it whole.
        PictureDescription whole = picture;
        if (!TakeBands(whole, options)) {
            result.error = "the picture's pixels could not be had";
            return result;
        }
        WriteOptions plain = options;
        plain.giveRows = nullptr;
        return WritePicture(whole, type, out, plain);
    }
    if (!WritablePicture(picture, result.error, banded)) return result;
    switch (type) {
    case FileType::PNG: return WritePNG(picture, out, options);
    case FileType::JPEG: return WriteJPEG(picture, out, options);
    case FileType::TIFF: return WriteTIFF(picture, out, options);
    case FileType::GIF: return WriteGIF(picture, out, options);
    case FileType::PSD: return WritePSD(picture, out, options);
    case FileType::BMP: return WriteBMP(picture, out, options);
    case FileType::PCX: return WritePCX(picture, out, options);
    case FileType::Targa: return WriteTarga(picture, out, options);
    case FileType::EPS: return WriteEPS(picture, out, options);
    default:
        result.error = std::string(NameOf(type)) + " files cannot be written here";
        return result;
    }
}

WriteResult WritePictureFile(const PictureDescription& picture, const std::string& path, FileType type,
                             const WriteOptions& options) {
    std::vector<uint8_t> bytes;
    WriteResult result = WritePicture(picture, type, bytes, options);
    if (!result.ok) return result;
    if (const int error = Platform::Linux::ReplaceFileContents(path, bytes.data(), bytes.size())) {
        result.ok = false;
        result.error = "the file cannot be written (" + errnoText(error) + ")";
    }
    return result;
}

bool CanSaveAlpha(FileType type) {
    switch (type) {
    case FileType::PNG:
    case FileType::TIFF:
    case FileType::PSD:
    case FileType::Targa:
    case FileType::BMP:
    case FileType::GIF:
        return true;
    default:
        return false;
    }
}

} // namespace Zantiq::Orvella::Formats
