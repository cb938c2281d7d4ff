/*
 * Packs the files of one folder into a ZIP archive and unpacks such an archive again, holding
 * whole files in memory both ways. Write lists and sorts the files, builds headers and bodies in
 * one buffer, appends the directory it collected on the way and saves the result in one go. Read
 * first has ReadDirectory check the central directory and turn it into entries, and only then
 * unpacks, checks and writes one body after another. Both report failure by returning false with
 * the reason in the error text.
 */
#include "content/library_package.h"

#include "content/content_paths.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

namespace Zantiq::Orvella::Content::Package {

namespace fs = std::filesystem;
using Paths::FsPath;

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::uint16_t kUtf8Names = 0x0800;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::size_t kNameLimit = 255;

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}
void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}
// Little-endian, as ZIP stores its numbers. There is no bounds check here, so the caller must know
// that the bytes lie inside the buffer.
template <class B>
std::uint16_t Get16(const B& in, std::size_t at) {
    return std::uint16_t(in.data()[at] | (in.data()[at + 1] << 8));
}
template <class B>
std::uint32_t Get32(const B& in, std::size_t at) {
    return std::uint32_t(Get16(in, at)) | (std::uint32_t(Get16(in, at + 2)) << 16);
}

// Bytes written before they are read: never filled first.
class Unfilled {
public:
    // Reuses the buffer when it is large enough and otherwise replaces it, losing the old
    // contents. When memory runs out the size becomes 0 and the result is false. Size 0 succeeds
    // even with no buffer, so data() may then be null.
    bool Resize(std::size_t size) {
        if (size > mCapacity) {
            mBytes.reset(new (std::nothrow) unsigned char[size]);
            mCapacity = mBytes ? size : 0;
        }
        mSize = mBytes || size == 0 ? size : 0;
        return mSize == size;
    }
    // Larger, its first `keep` bytes kept.
    bool Grow(std::size_t size, std::size_t keep) {
        if (size <= mCapacity) return Resize(size);
        // The old buffer is replaced only after the new one exists, so a failed Grow leaves the
        // contents and size as they were.
        std::unique_ptr<unsigned char[]> grown(new (std::nothrow) unsigned char[size]);
        if (!grown) return false;
        if (keep > 0) std::memcpy(grown.get(), mBytes.get(), std::min(keep, mSize));
        mBytes = std::move(grown);
        mSize = mCapacity = size;
        return true;
    }
    unsigned char* data() { return mBytes.get(); }
    const unsigned char* data() const { return mBytes.get(); }
    std::size_t size() const { return mSize; }

private:
    std::unique_ptr<unsigned char[]> mBytes;
    std::size_t mSize = 0, mCapacity = 0;
};

// The whole file read into `out`, unless it is larger than `limit`.
bool ReadWhole(const fs::path& path, std::uint64_t limit, Unfilled& out) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size > limit) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in || !out.Resize(std::size_t(size))) return false;
    // An empty file succeeds without a read, as its buffer may be null. A file that shrank after
    // its size was taken gives a short read and fails.
    return size == 0 || bool(in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size)));
}

// Raw deflate data of `outSize` bytes unpacked whole into `out`: false when
// it is damaged, ends short of the size or goes on past it.
bool Inflate(const unsigned char* in, std::size_t inSize, std::size_t outSize, Unfilled& out) {
    struct Free {
        void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
    };
    // One decompressor per thread, made at the first use and freed when the thread ends, so calls
    // on different threads share no state.
    thread_local std::unique_ptr<libdeflate_decompressor, Free> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor || !out.Resize(outSize)) return false;
    // Stands in for the output address of an empty entry, whose buffer may be null.
    unsigned char none = 0;
    std::size_t length = 0;
    return libdeflate_deflate_decompress(decompressor.get(), in, inSize, outSize ? out.data() : &none, outSize,
                                         &length) ==
               LIBDEFLATE_SUCCESS &&
           length == outSize;
}

// A plain file name: no folder part, nothing that names a parent or the
// folder itself, no control characters, valid UTF-8.
bool PlainName(const std::string& name) {
    // The limit counts UTF-8 bytes, not characters. Write uses the same test to choose files, so
    // it packs no name that Read would refuse.
    if (name.empty() || name.size() > kNameLimit || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    // Invalid UTF-8 is found by the round trip to wide text and back, which must give the same
    // bytes.
    return !Paths::FsPath(utf8_to_w(name)).empty() && w_to_utf8(utf8_to_w(name)) == name;
}

struct Entry {
    std::string name;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t packed = 0;
    std::uint32_t size = 0;
    std::size_t dataAt = 0;
};

bool Fail(std::string& error, const std::string& why) {
    error = why;
    return false;
}

// The entries of the central directory, each checked against the file.
bool ReadDirectory(const Unfilled& file, const Limits& limits, std::vector<Entry>& entries,
                   std::string& error) {
    // Also keeps the subtractions below from wrapping under zero.
    if (file.size() < kEndSize) return Fail(error, "too short for a package");
    // The end record lies within the last 64 KiB and its own size.
    std::size_t end = std::string::npos;
    // For a file of 100000 bytes the search goes down to 100000 - 22 - 65535 = 34443, the lowest
    // place a record with the longest comment could start.
    const std::size_t lowest = file.size() > kEndSize + 0xFFFF ? file.size() - kEndSize - 0xFFFF : 0;
    // Searches backwards from the last place the record fits. The decrement sits in the condition
    // so that offset 0 is still tested without the unsigned counter going below it first. A
    // signature counts only if the comment length stored with it ends exactly at the end of the
    // file.
    for (std::size_t at = file.size() - kEndSize + 1; at-- > lowest;)
        if (Get32(file, at) == kEndSignature && at + kEndSize + Get16(file, at + 20) == file.size()) {
            end = at;
            break;
        }
    if (end == std::string::npos) return Fail(error, "not a package (no directory)");
    const std::uint16_t count = Get16(file, end + 10);
    const std::uint32_t dirSize = Get32(file, end + 12);
    const std::uint32_t dirAt = Get32(file, end + 16);
    if (Get16(file, end + 4) != 0 || Get16(file, end + 6) != 0 || Get16(file, end + 8) != count)
        return Fail(error, "a package in several parts");
    if (count > limits.entries) return Fail(error, "too many files in the package");
    // Summed in 64 bits, since two 32-bit values could wrap and pass. This bound is what lets the
    // loop below read directory bytes without checking them against the file again.
    if (std::uint64_t(dirAt) + dirSize > end) return Fail(error, "damaged package directory");
    std::uint64_t total = 0;
    std::set<std::string> seen;
    std::size_t at = dirAt;
    for (std::uint16_t i = 0; i < count; ++i) {
        // The fixed part must fit in the directory before its fields are read; the variable part
        // is checked through next once its three lengths are known.
        if (at + kCentralSize > std::size_t(dirAt) + dirSize || Get32(file, at) != kCentralSignature)
            return Fail(error, "damaged package directory");
        Entry entry;
        const std::uint16_t flags = Get16(file, at + 8);
        entry.method = Get16(file, at + 10);
        entry.crc = Get32(file, at + 16);
        entry.packed = Get32(file, at + 20);
        entry.size = Get32(file, at + 24);
        const std::size_t nameLength = Get16(file, at + 28);
        const std::size_t extra = Get16(file, at + 30);
        const std::size_t comment = Get16(file, at + 32);
        const std::uint32_t localAt = Get32(file, at + 42);
        const std::size_t next = at + kCentralSize + nameLength + extra + comment;
        if (next > std::size_t(dirAt) + dirSize) return Fail(error, "damaged package directory");
        entry.name.assign(reinterpret_cast<const char*>(file.data()) + at + kCentralSize, nameLength);
        at = next;
        if (flags & 0x0001) return Fail(error, "an encrypted file in the package");
        if (entry.method != kStored && entry.method != kDeflated)
            return Fail(error, "a file packed in an unknown way: " + entry.name);
        // In a ZIP header these all-ones values say that the real number is in a zip64 field,
        // which is not read here.
        if (entry.packed == 0xFFFFFFFFu || entry.size == 0xFFFFFFFFu || localAt == 0xFFFFFFFFu)
            return Fail(error, "a file too large for a package: " + entry.name);
        if (!PlainName(entry.name)) return Fail(error, "a file name that is not plain: " + entry.name);
        if (!seen.insert(entry.name).second) return Fail(error, "a file named twice: " + entry.name);
        // The limits are tested on the declared sizes, before anything is unpacked. They hold for
        // the real output too, because Inflate never writes past the declared size and a stored
        // entry must have equal sizes.
        if (entry.size > limits.entryBytes || (total += entry.size) > limits.totalBytes)
            return Fail(error, "the package unpacks too large");
        if (entry.method == kStored && entry.packed != entry.size)
            return Fail(error, "damaged package entry: " + entry.name);
        // The local header must agree, and the data lie before the directory.
        if (std::uint64_t(localAt) + kLocalSize > dirAt || Get32(file, localAt) != kLocalSignature)
            return Fail(error, "damaged package entry: " + entry.name);
        // The local header has its own extra length, which may differ from the central one, so the
        // start of the data has to be worked out from the local fields.
        const std::size_t localName = Get16(file, localAt + 26);
        const std::size_t localExtra = Get16(file, localAt + 28);
        entry.dataAt = localAt + kLocalSize + localName + localExtra;
        // The name compare stays inside the file: the local header ends at or before the
        // directory, and the directory holds at least this name's length in bytes. Sizes and CRC
        // come from the central directory alone; the local copies are not compared.
        if (localName != nameLength ||
            std::memcmp(file.data() + localAt + kLocalSize, entry.name.data(), nameLength) != 0 ||
            std::uint64_t(entry.dataAt) + entry.packed > dirAt)
            return Fail(error, "damaged package entry: " + entry.name);
        entries.push_back(std::move(entry));
    }
    return true;
}

} // namespace

bool Write(const std::wstring& folder, const std::wstring& packagePath, std::string& error) {
    struct Source {
        fs::path path;
        std::string name;
    };
    std::vector<Source> files;
    std::uint64_t capacity = 0;
    std::error_code code;
    for (fs::directory_iterator it(FsPath(folder), code), end; !code && it != end; it.increment(code)) {
        if (!it->is_regular_file()) continue;
        Source source{it->path(), it->path().filename().string()};
        // Skipped without an error, so a folder with such a file still gives a package, only
        // without that file.
        if (!PlainName(source.name)) continue;
        // The archive's most: every body stored, its local header before it.
        std::error_code sizeCode;
        // A size that cannot be had is left out of the estimate; the Grow calls below make up for
        // it.
        const std::uintmax_t size = it->file_size(sizeCode);
        if (!sizeCode) capacity += kLocalSize + source.name.size() + size;
        files.push_back(std::move(source));
    }
    // Tells a listing that broke off from one that reached its end, since both leave the loop.
    if (code) return Fail(error, "the library folder cannot be read");
    // Folder listings come in no fixed order; sorting keeps the order of the entries from
    // depending on it.
    std::sort(files.begin(), files.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
    // Each body is deflated straight into the archive after its header, and
    // kept there when it came out smaller than the file; the directory is
    // added after the last body. One file buffer and one compressor serve
    // every file.
    Unfilled archive;
    if (!archive.Resize(std::size_t(std::min<std::uint64_t>(capacity, 0xFFFFFFFFu))))
        return Fail(error, "no memory for the package");
    std::size_t used = 0;
    Bytes directory;
    struct Free {
        void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
    };
    // libdeflate at zlib's default level: a smaller archive than zlib's in
    // about half its time.
    const std::unique_ptr<libdeflate_compressor, Free> compressor(libdeflate_alloc_compressor(6));
    if (!compressor) return Fail(error, "no memory for the package");
    Unfilled data;
    std::uint16_t count = 0;
    for (const Source& file : files) {
        const std::string& name = file.name;
        // The largest size that is not the zip64 marker 0xFFFFFFFF, which ReadDirectory refuses.
        if (!ReadWhole(file.path, std::uint32_t(0xFFFFFFFEu), data)) return Fail(error, "cannot read " + name);
        // A file grown since the folder was listed grows the archive.
        const std::size_t room = used + kLocalSize + name.size() + data.size();
        if (room > archive.size() && !archive.Grow(room, used)) return Fail(error, "no memory for the package");
        // Taken after Grow, which may have moved the buffer. The gap before it is filled with the
        // local header once the packed size and CRC are known.
        unsigned char* body = archive.data() + used + kLocalSize + name.size();
        // Deflated data that would not be smaller than the file does not fit
        // in its size: the file is stored instead.
        const std::size_t deflated = libdeflate_deflate_compress(compressor.get(), data.data(), data.size(), body,
                                                                 data.size());
        // The compressor returns 0 when its output does not fit. A 1000-byte file that packs to
        // 990 bytes is deflated; one that needs 1000 or more is stored, as is an empty file.
        const bool store = deflated == 0 || deflated >= data.size();
        const std::size_t bodySize = store ? data.size() : deflated;
        // Offsets must stay below the zip64 marker, and the entry count must fit its 16-bit field:
        // the check comes before the increment, so 65535 files pass and one more fails.
        if (used + bodySize + kLocalSize + name.size() >= 0xFFFFFFFFu || count == 0xFFFF)
            return Fail(error, "the library is too large for a package");
        // Overwrites whatever the compressor left in the body's place.
        if (store && data.size() > 0) std::memcpy(body, data.data(), data.size());
        const std::uint32_t crc = std::uint32_t(libdeflate_crc32(0, data.data(), data.size()));
        const std::uint32_t localAt = std::uint32_t(used);
        // Writes both header forms, whose shared fields come in the same order. The local one is
        // 30 bytes before the name; the central one adds 2 bytes in front and 14 behind, which
        // makes 46. These totals must match kLocalSize and kCentralSize, from which the body's
        // place is computed.
        auto header = [&](Bytes& out, bool central) {
            Put32(out, central ? kCentralSignature : kLocalSignature);
            if (central) Put16(out, 20);
            Put16(out, 20);
            Put16(out, kUtf8Names);
            Put16(out, store ? kStored : kDeflated);
            Put16(out, 0);      // time
            Put16(out, 0x21);   // date: 1 January 1980
            Put32(out, crc);
            Put32(out, std::uint32_t(bodySize));
            Put32(out, std::uint32_t(data.size()));
            Put16(out, std::uint32_t(name.size()));
            Put16(out, 0);
            if (central) {
                Put16(out, 0);
                Put16(out, 0);
                Put16(out, 0);
                Put32(out, 0);
                Put32(out, localAt);
            }
            out.insert(out.end(), name.begin(), name.end());
        };
        Bytes local;
        header(local, false);
        std::memcpy(archive.data() + used, local.data(), local.size());
        used += local.size() + bodySize;
        header(directory, true);
        ++count;
    }
    const std::uint32_t dirAt = std::uint32_t(used);
    // Taken before the end record joins the same buffer, as the size must cover the entries alone.
    const std::uint32_t dirSize = std::uint32_t(directory.size());
    Put32(directory, kEndSignature);
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, count);
    Put16(directory, count);
    Put32(directory, dirSize);
    Put32(directory, dirAt);
    Put16(directory, 0);
    // The estimate counted no directory, so the archive may have to grow here; if compression
    // saved enough, the directory fits in the space left over.
    if (used + directory.size() > archive.size() && !archive.Grow(used + directory.size(), used))
        return Fail(error, "no memory for the package");
    std::memcpy(archive.data() + used, directory.data(), directory.size());
    used += directory.size();
    {
        // The flush brings a late write error to light before success is reported. The inner block
        // closes the stream before the incomplete file is removed.
        std::ofstream out(FsPath(packagePath), std::ios::binary | std::ios::trunc);
        if (out && out.write(reinterpret_cast<const char*>(archive.data()), std::streamsize(used)) && out.flush())
            return true;
    }
    fs::remove(FsPath(packagePath), code);
    return Fail(error, "the package cannot be written");
}

bool Read(const std::wstring& packagePath, const std::wstring& folder, std::string& error,
          const Limits& limits) {
    Unfilled file;
    if (!ReadWhole(FsPath(packagePath), limits.packageBytes, file))
        return Fail(error, "the package cannot be read or is too large");
    std::vector<Entry> entries;
    if (!ReadDirectory(file, limits, entries, error)) return false;
    std::vector<fs::path> written;
    // Removes only the files this call has listed as written, then passes the reason on. Errors
    // while removing are ignored, so the first failure is the one reported.
    auto undo = [&](const std::string& why) {
        std::error_code code;
        for (const fs::path& path : written) fs::remove(path, code);
        return Fail(error, why);
    };
    // One buffer for every entry, each written whole before it is read.
    Unfilled data;
    for (const Entry& entry : entries) {
        const unsigned char* body = file.data() + entry.dataAt;
        if (entry.method == kStored) {
            if (!data.Resize(entry.packed)) return undo("no memory for " + entry.name);
            if (entry.packed > 0) std::memcpy(data.data(), body, entry.packed);
        } else if (!data.Resize(entry.size)) {
            return undo("no memory for " + entry.name);
        } else if (!Inflate(body, entry.packed, entry.size, data))
            return undo("damaged package data: " + entry.name);
        // Checked on the unpacked bytes before the target file is opened, so damaged data does not
        // reach the folder.
        if (libdeflate_crc32(0, data.data(), data.size()) != entry.crc) return undo("damaged package data: " + entry.name);
        const fs::path target = FsPath(folder) / FsPath(utf8_to_w(entry.name));
        std::error_code code;
        // Only new regular files: nothing already there (a link) is followed.
        if (fs::exists(fs::symlink_status(target, code)))
            return undo("a file of the package is there already: " + entry.name);
        std::ofstream out(target, std::ios::binary);
        // Listed before the stream is tested, so that undo also covers a file that was created but
        // not fully written.
        written.push_back(target);
        if (!out || !out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size())) ||
            !out.flush())
            return undo("cannot write " + entry.name);
    }
    return true;
}

} // namespace Zantiq::Orvella::Content::Package
