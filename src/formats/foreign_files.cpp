/*
 * Opens and saves pictures by passing them to the codec of their type. A file is read whole into
 * memory, its type is told from its bytes, and pixels the reader left in the picture can be handed
 * on in bands. Saving goes through WritePictureToSink for memory and disk alike: codecs that
 * stream write to the sink as they go, others encode into a buffer that is then appended. On disk
 * the sink fills a temporary file, which must be flushed before it is committed over the target.
 */
#include "formats/foreign_files.h"

#include "formats/format_support.h"
#include "platform/linux/lnx_fd_io.h"
#include "platform/linux/lnx_replace_file.h"

#include <algorithm>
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
    // Close-on-exec keeps the descriptor out of programs started while the file is being read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "it cannot be read (" + errnoText(errno) + ")";
        return false;
    }
    struct stat info {};
    // The size from fstat decides how much is read below, and pipes or devices have no such size
    // to go by.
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
    // A read may return fewer bytes than asked for, so it repeats until the buffer is full, and
    // starts again after a signal. Zero bytes before that means the file has become shorter; errno
    // says nothing then, so EIO stands in.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved before close, which may change errno.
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

// Bytes gathered before they go to a file in one write.
constexpr size_t kFileWriteChunk = size_t(1) << 20;

// Bytes put aside in an unnamed file beside the one being written.
class FileSpill final : public SpillStore {
public:
    explicit FileSpill(int fd) : mFd(fd) {}
    ~FileSpill() override { ::close(mFd); }
    bool append(const void* data, size_t size) override {
        const auto* p = static_cast<const uint8_t*>(data);
        mPending.insert(mPending.end(), p, p + size);
        // False only when a full chunk could not be written; smaller amounts just wait in memory.
        return mPending.size() < kFileWriteChunk || flush();
    }
    uint64_t size() const override { return mWritten + mPending.size(); }
    bool copyTo(uint64_t from, uint64_t count, ByteSink& sink) override {
        // Testing the start first keeps the subtraction from wrapping. The flush puts waiting
        // bytes in the file, because the loop below reads from there alone.
        if (from > size() || count > size() - from || !flush()) return false;
        std::vector<uint8_t> chunk(size_t(std::min<uint64_t>(count, kFileWriteChunk)));
        while (count > 0) {
            const size_t n = size_t(std::min<uint64_t>(count, chunk.size()));
            if (!Platform::Linux::PreadFully(mFd, chunk.data(), n, from) || !sink.append(chunk.data(), n))
                return false;
            from += n;
            count -= n;
        }
        return true;
    }

private:
    // Waiting bytes belong at offset mWritten, directly behind those already in the file. They are
    // dropped only after the write succeeds.
    bool flush() {
        if (mPending.empty()) return true;
        if (!Platform::Linux::PwriteFully(mFd, mPending.data(), mPending.size(), mWritten)) return false;
        mWritten += mPending.size();
        mPending.clear();
        return true;
    }
    // Owned by this object, which closes it at the end.
    int mFd;
    uint64_t mWritten = 0;
    std::vector<uint8_t> mPending;
};

// A file's bytes as they are encoded, gathered a chunk at a time; bytes
// rewritten before the end go straight to their place.
class FileSink final : public ByteSink {
public:
    FileSink(int fd, std::string folder) : mFd(fd), mFolder(std::move(folder)) {}
    // Bytes at the current end are gathered; at any other place they are written at once. With 100
    // bytes so far, 4 bytes at 4 leave the size at 100, while 4 bytes at 98 make it 102.
    bool writeAt(uint64_t at, const void* data, size_t size) override {
        if (mFailed) return false;
        if (at == this->size()) {
            const auto* p = static_cast<const uint8_t*>(data);
            mPending.insert(mPending.end(), p, p + size);
            return mPending.size() < kFileWriteChunk || flush();
        }
        // Waiting bytes go out first: the place being rewritten may still be among them, and a
        // later flush would put the old bytes back over the new.
        if (!flush() || !Platform::Linux::PwriteFully(mFd, data, size, at)) return fail();
        mWritten = std::max(mWritten, at + size);
        return true;
    }
    uint64_t size() const override { return mWritten + mPending.size(); }
    // The spill takes over the descriptor and closes it; null tells the caller that no scratch
    // file could be opened.
    std::unique_ptr<SpillStore> makeSpill() override {
        const int fd = Platform::Linux::OpenScratchFile(mFolder);
        if (fd < 0) return nullptr;
        return std::make_unique<FileSpill>(fd);
    }
    // There is no flush on destruction, so the owner has to call this after the last write or the
    // final partial chunk is lost.
    bool flush() {
        if (mFailed) return false;
        if (mPending.empty()) return true;
        if (!Platform::Linux::PwriteFully(mFd, mPending.data(), mPending.size(), mWritten)) return fail();
        mWritten += mPending.size();
        mPending.clear();
        return true;
    }
    int error() const { return mError; }

private:
    // A failure is final: later writes and flushes are refused at once, and the first error is
    // kept. EIO stands in when errno is zero, so error() is nonzero after any failure.
    bool fail() {
        mFailed = true;
        mError = errno ? errno : EIO;
        return false;
    }
    // Borrowed from the caller and not closed here.
    int mFd;
    std::string mFolder;
    uint64_t mWritten = 0;
    std::vector<uint8_t> mPending;
    bool mFailed = false;
    int mError = 0;
};

// Writes a picture of a type that streams to the sink, or encodes one of any
// other type whole and hands its bytes over.
WriteResult WritePictureToSink(const PictureDescription& picture, FileType type, ByteSink& sink,
                               const WriteOptions& options);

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
        // The tail is either a full 26 bytes or absent, the same rule SniffFile keeps.
        const size_t tail = size >= 26 ? 26 : 0;
        type = SniffType(data, size, tail ? data + size - tail : nullptr, tail);
    }
    if (type == FileType::None) return Refused("it is not a picture of any type the program reads");
    const FormatCodec* codec = CodecOf(type);
    if (!codec || !codec->read) return Refused(std::string(NameOf(type)) + " files cannot be opened");
    return codec->read(data, size, limits);
}

} // namespace

ReadResult ReadPictureFile(const std::string& path, const ReadLimits& limits) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readWholeFile(path, bytes, error)) return Refused(error);
    // Passing None makes the content decide the type; the ending of the path plays no part.
    return ReadPicture(bytes.data(), bytes.size(), FileType::None, limits);
}

namespace {

WriteResult WritePictureToSink(const PictureDescription& picture, FileType type, ByteSink& sink,
                               const WriteOptions& options) {
    WriteResult result;
    // Rows are fetched through giveRows only when the picture brings no pixels of its own.
    const bool banded = options.giveRows && picture.rgba.empty();
    if (banded && !WritesInBands(type)) {
        // A writer that needs the whole picture gets it whole.
        PictureDescription whole = picture;
        if (!TakeBands(whole, options)) {
            result.error = "the picture's pixels could not be had";
            return result;
        }
        // With giveRows cleared, the inner call cannot take this branch again, so the recursion
        // goes one level deep.
        WriteOptions plain = options;
        plain.giveRows = nullptr;
        return WritePictureToSink(whole, type, sink, plain);
    }
    if (!WritablePicture(picture, result.error, banded)) return result;
    const FormatCodec* codec = CodecOf(type);
    // A streaming codec is preferred, as it needs no second copy of the encoded file in memory.
    if (codec && codec->stream) return codec->stream(picture, sink, options);
    if (!codec || !codec->write) {
        result.error = std::string(NameOf(type)) + " files cannot be written here";
        return result;
    }
    std::vector<uint8_t> bytes;
    result = codec->write(picture, bytes, options);
    if (result.ok && !sink.append(bytes)) {
        result.ok = false;
        result.error = "the file cannot be written";
    }
    return result;
}

} // namespace

WriteResult WritePicture(const PictureDescription& picture, FileType type, std::vector<uint8_t>& out,
                         const WriteOptions& options) {
    return WriteIntoVector(out, [&](ByteSink& sink) { return WritePictureToSink(picture, type, sink, options); });
}

// The target is replaced only by commit, which runs after encoding and the final flush have both
// succeeded.
WriteResult WritePictureFile(const PictureDescription& picture, const std::string& path, FileType type,
                             const WriteOptions& options) {
    // Encoded straight into a temporary file beside the target, which takes
    // the target's place only once complete.
    Platform::Linux::ReplacementFile file;
    WriteResult result;
    if (const int error = file.open(path)) {
        result.error = "the file cannot be written (" + errnoText(error) + ")";
        return result;
    }
    // What saves there stopped midway left behind goes (this one's own
    // temporary is locked and stays).
    Platform::Linux::RemoveAbandonedReplacements(file.folder());
    // The sink only borrows the descriptor; the replacement file must outlive it.
    FileSink sink(file.fd(), file.folder());
    result = WritePictureToSink(picture, type, sink, options);
    int error = sink.error();
    // The last bytes, less than a full chunk, are usually still in memory here and must reach the
    // file before commit.
    if (result.ok && !sink.flush()) error = sink.error();
    if (result.ok && !error) error = file.commit();
    // A system error takes the place of the codec's message, since a failed write is the real
    // cause. When the codec itself refuses the picture, the error is zero and its own message
    // stays.
    if (error) {
        result.ok = false;
        result.error = "the file cannot be written (" + errnoText(error) + ")";
    }
    return result;
}

bool CanSaveAlpha(FileType type) {
    const FormatCodec* codec = CodecOf(type);
    return codec && codec->row->alpha;
}

} // namespace Zantiq::Orvella::Formats
