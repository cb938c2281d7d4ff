/*
 * Turns a path, a choice in the open dialog or bytes already in memory into a document. A file's
 * type comes from its first bytes, or failing that its name, and that type's reader then works on
 * a stream, so disk files and memory blocks share one final step that finishes the canvas and
 * updates the recent list. read_file sits on top: it may run the dialog, bring forward a document
 * that is already open, or hold a nozzle request to native files. Disk files are streamed through
 * a buffer that loads one window at a time, which keeps scattered seeks cheap.
 */
#include "fileio/open_dispatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "fileio/common_file_dialog.h"
#include "fileio/dialog_locations.h"
#include "fileio/recent_documents.h"
#include "picture/canvas.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "resources/string_lists.h"
#include "utility/file_type_table.h"

namespace Zantiq::Orvella::FileIO {

namespace {

constexpr size_t kHeadBytes = 64;
// A resolution below 0.2, zero and negative values included, is replaced by 72; exactly 0.2 is
// kept.
constexpr float kLeastResolution = 0.2f;
constexpr float kDefaultResolution = 72.0f;

std::string fileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the trailing slash, so folder plus name gives the path back: "/a/b.tif" splits into "/a/"
// and "b.tif". A bare name has an empty folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string narrow(const std::wstring& text) { return std::string(TKvoStringUTF8(text)); }

// The registered type of a file by its first bytes, else by its name.
const FileType* typeOfHead(const std::string& path, const unsigned char* head, size_t got, std::string& error) {
    // Content outranks the name, so a file with a wrong extension still goes to the reader that
    // matches its bytes.
    if (const FileType* t = file_types().by_content(head, got)) return t;
    if (const FileType* t = file_types().by_name(path)) {
        // Named as a type whose content is known, but not holding it.
        if (t->sniff) {
            error = path + " is named as a " + t->name + " but does not hold one";
            return nullptr;
        }
        return t;
    }
    error = path + " is not a kind of file this program opens";
    return nullptr;
}

// The refusal of a type this program cannot read.
OpenOutcome unreadableType(const FileType& type, const std::string& path) {
    OpenOutcome out;
    out.error = path + " is a " + type.name + ", which this program cannot open";
    return out;
}

// The document the type's reader (which it has) makes of `length` bytes of
// `in`, named after the file at `path`.
OpenOutcome readDocument(const FileType& type, const std::string& path, std::istream& in, long length,
                         const OpenRequest& request) {
    OpenOutcome out;
    ReadRequest read;
    read.with_resources = request.with_resources;
    read.strip_mask = request.strip_mask;
    read.interactive = request.interactive;
    ReadOutcome got = type.read(path, in, length, read);
    // A null document is the one sign of failure; the reader's error text may be empty, so a
    // general reason stands in for it. The recent list drops its current entry here, and a file is
    // added to it only after a successful read.
    if (got.document == nullptr) {
        out.error = path + " cannot be opened: " + (got.error.empty() ? "it could not be read" : got.error);
        if (request.recent) request.recent->remove_current();
        return out;
    }
    Picture::canvas* c = got.document;
    TKvoStringUTF8 full;
    full.FromUTF8(path.c_str());
    c->setFullPathPOSIX(full);
    if (c->resolution < kLeastResolution) c->resolution = kDefaultResolution;
    // Documents opened from foreign pictures start on white paper.
    if (type.number != kNativeFileType) c->paper_color = 0x00FFFFFFu;
    out.document = c;
    out.type = type.number;
    out.has_selection = got.has_selection;
    out.warnings = std::move(got.warnings);
    if (request.recent) request.recent->add(path, fileName(path), std::string(c->getWindowFrameString()), false);
    return out;
}

// The codes the open dialog offers, in this order, among the types that
// can be read: the table's (native documents first, then the foreign
// formats), then sketchbook pads.
std::vector<uint32_t> offeredCodes() {
    // The order matters beyond display: read_file takes the first code as the one to offer for a
    // nozzle.
    std::vector<uint32_t> codes = Utility::OfferedFileTypeCodes();
    codes.push_back(0x534B5450u); // "SKTP"
    return codes;
}
constexpr uint32_t kAnyType = 0x3F3F3F3Fu; // "????"
constexpr short kOpenTitleList = 1, kOpenTitleIndex = 8;

} // namespace

ReadFileOutcome read_file(const std::string& given, const ReadFileRequest& request) {
    using Result = ReadFileOutcome::Result;
    ReadFileOutcome out;
    std::string path = given;
    std::string name = !request.name.empty() ? request.name : fileName(path);
    if (path.empty()) {
        namespace FileIO = Zantiq::Orvella::FileIO;
        namespace Resources = Zantiq::Orvella::Resources;
        FileIO::FileOpenDialog dialog;
        // Nozzle and place requests work with a single file, so multiple selection is turned off
        // for them.
        dialog.mMultiSelect = !request.nozzle && !request.place;
        std::wstring title = request.title;
        if (title.empty()) GetIndexString(title, kOpenTitleList, kOpenTitleIndex);
        dialog.setTitle(title);
        dialog.addType(kAnyType);
        dialog.setDefault(kAnyType);
        const std::vector<uint32_t> offered = offeredCodes();
        for (uint32_t code : offered) {
            if (request.nozzle && code != offered.front()) continue;
            // A code is offered only if the table knows it and its type has a reader, so the
            // dialog does not list formats that would be refused later.
            const FileType* t = file_types().by_code(code);
            if (t != nullptr && t->read) dialog.addType(code);
        }
        Resources::IFileDialogLocations* folder =
            FileLocation(request.nozzle ? DialogLocation::ImageHose : DialogLocation::FileOpen);
        dialog.setLocation(folder->get());
        dialog.setDataSource(folder->dataSource());
        if (!dialog.doModal(nullptr)) {
            out.result = Result::Cancelled;
            return out;
        }
        // The folder is remembered only after the dialog is confirmed; cancelling leaves the
        // stored location as it was.
        folder->set(dialog.getLocation());
        name = narrow(dialog.getFileName());
        // The parts are joined with no separator between them, so the location has to end in a
        // slash.
        path = narrow(dialog.getLocation()) + name;
        for (const std::wstring& chosen : dialog.mFileNames) {
            const std::string other = narrow(chosen);
            // The main choice goes out as the path, so it is left out of the extra files; the
            // comparison ignores case.
            if (other != path && strcasecmp(other.c_str(), path.c_str()) != 0) out.also_chosen.push_back(other);
        }
        out.path = path;
        // A place request that went through the dialog ends here with only the path. Nothing has
        // been read, and the caller does the rest.
        if (request.place) {
            out.result = Result::Chosen;
            return out;
        }
    }
    out.path = path;
    // A revert must read the file again even though its document is open, and a nozzle is loaded
    // whatever is open, so both skip this search.
    if (!request.revert && !request.nozzle) {
        IOpenDocuments& open = Registered<IOpenDocuments>::get();
        if (Picture::canvas* already = open.find_open(folderOf(path), name)) {
            open.make_active(already);
            out.result = Result::AlreadyOpen;
            return out;
        }
    }
    OpenRequest read;
    read.strip_mask = request.strip_mask;
    read.interactive = request.interactive;
    // A null list switches off recent-file handling in all later steps, failures included, so
    // loading a nozzle neither adds nor removes entries.
    read.recent = request.add_to_recent && !request.nozzle ? request.recent : nullptr;
    if (request.nozzle) {
        // Only native files are nozzles.
        std::string why;
        // The type is checked before any reader runs, so a foreign picture is refused without
        // being decoded. open_and_read_buffer works out the type again for itself.
        const FileType* t = file_type_of(path, why);
        if (t == nullptr || t->number != kNativeFileType) {
            out.error = t == nullptr ? why : path + " is not a native document";
            return out;
        }
    }
    OpenOutcome opened = open_and_read_buffer(path, read);
    if (opened.document == nullptr) {
        out.error = opened.error;
        return out;
    }
    out.result = Result::Opened;
    out.document = opened.document;
    out.type = opened.type;
    out.has_selection = opened.has_selection;
    out.warnings = std::move(opened.warnings);
    return out;
}

const FileType* file_type_of(const std::string& path, std::string& error) {
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        error = path + " does not exist";
        return nullptr;
    }
    // Checked before opening, because opening a named pipe could block until something writes to
    // it. stat follows symbolic links, so a link to a regular file passes.
    if (!S_ISREG(info.st_mode)) {
        error = path + " is not a regular file: only regular files are opened";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + " cannot be read: " + std::strerror(errno);
        return nullptr;
    }
    unsigned char head[kHeadBytes] = {};
    // A file shorter than 64 bytes puts the stream in a failed state, but gcount still gives the
    // bytes that arrived: a 10-byte file is judged on 10 bytes, not on the zero padding.
    in.read(reinterpret_cast<char*>(head), kHeadBytes);
    return typeOfHead(path, head, size_t(in.gcount()), error);
}

namespace {

// A file read as a stream through a window of its bytes: a seek within the
// window moves the read position alone, and one outside it reads the window
// there, so that a reader that seeks to each of its records asks the system
// for a read per window, not two calls per record. What it holds is the
// window; a read that fails ends the stream as its end would.
class WindowedFileInput : public std::streambuf {
public:
    static constexpr size_t kWindowBytes = size_t(256) << 10;

    explicit WindowedFileInput(const std::string& path) : mFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat info {};
        // The size is taken once, at opening, and limits all later reads. It stays 0 for anything
        // but a regular file, which then reads as empty.
        if (mFd >= 0 && ::fstat(mFd, &info) == 0 && S_ISREG(info.st_mode)) mSize = uint64_t(info.st_size);
        mWindow.resize(kWindowBytes);
        // All three pointers start equal, an empty window, so the first read goes to underflow and
        // nothing is loaded before it is needed.
        setg(mWindow.data(), mWindow.data(), mWindow.data());
    }
    ~WindowedFileInput() override {
        if (mFd >= 0) ::close(mFd);
    }
    // A copy would close the same descriptor a second time.
    WindowedFileInput(const WindowedFileInput&) = delete;
    WindowedFileInput& operator=(const WindowedFileInput&) = delete;

    bool is_open() const { return mFd >= 0; }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        // Taken before the pointers are reset, since it is worked out from them. With a window
        // starting at 0 and 262144 bytes used up, the next load starts at 262144.
        const uint64_t at = position();
        if (mFd < 0 || at >= mSize) return traits_type::eof();
        ssize_t got;
        do {
            // pread takes its own offset, so the descriptor's position plays no part and seeks
            // need no system call. A read interrupted by a signal is tried again.
            got = ::pread(mFd, mWindow.data(), std::min<uint64_t>(kWindowBytes, mSize - at), off_t(at));
        } while (got < 0 && errno == EINTR);
        if (got <= 0) return traits_type::eof();
        // Changed only once bytes have arrived, so a failed read leaves the reported position
        // where it was.
        mStart = at;
        setg(mWindow.data(), mWindow.data(), mWindow.data() + got);
        return traits_type::to_int_type(*gptr());
    }

    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (!(which & std::ios_base::in) || mFd < 0) return pos_type(off_type(-1));
        const long long base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? (long long)position()
                                                                                        : (long long)mSize;
        // A target before the start is refused, but one past the end is accepted; the next read
        // there meets the size check in underflow and gives end of file.
        const long long target = base + off;
        if (target < 0) return pos_type(off_type(-1));
        const uint64_t to = uint64_t(target);
        // The window's end counts as inside: the pointer then rests on the end and the next read
        // loads the following window. Asking for the current position also lands here, so tellg
        // does not discard the window.
        if (to >= mStart && to <= mStart + uint64_t(egptr() - eback())) {
            setg(eback(), eback() + (to - mStart), egptr());
        } else {
            // Only the offset is noted and the window emptied; loading waits for the next read, so
            // several seeks in a row cost no reads.
            mStart = to;
            setg(mWindow.data(), mWindow.data(), mWindow.data());
        }
        return pos_type(off_type(to));
    }

    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }

private:
    uint64_t position() const { return mStart + uint64_t(gptr() - eback()); }

    int mFd = -1;
    uint64_t mSize = 0;
    uint64_t mStart = 0; // the file offset of the window's first byte
    std::vector<char> mWindow;
};

} // namespace

OpenOutcome open_and_read_buffer(const std::string& path, const OpenRequest& request) {
    OpenOutcome out;
    const FileType* type = file_type_of(path, out.error);
    if (type == nullptr) {
        if (request.recent) request.recent->remove_current();
        return out;
    }
    if (!type->read) return unreadableType(*type, path);
    WindowedFileInput file(path);
    // The stream only borrows the buffer, so the buffer is declared first and outlives it.
    std::istream in(&file);
    // The length is found by seeking to the end and back, which reads nothing. If the file did not
    // open, these seeks fail and the test below catches it.
    in.seekg(0, std::ios::end);
    const long length = long(in.tellg());
    in.seekg(0);
    if (!file.is_open() || !in || length < 0) {
        out.error = path + " cannot be read";
        return out;
    }
    return readDocument(*type, path, in, length, request);
}

OpenOutcome open_bytes_as_document(const std::string& path, const std::string& bytes, const OpenRequest& request) {
    OpenOutcome out;
    // Nothing is looked up on disk: the path serves for the type by name, for messages and for the
    // document's own path. At most 64 bytes are examined, as for a file.
    const FileType* type = typeOfHead(path, reinterpret_cast<const unsigned char*>(bytes.data()),
                                      std::min(bytes.size(), kHeadBytes), out.error);
    if (type == nullptr) {
        if (request.recent) request.recent->remove_current();
        return out;
    }
    if (!type->read) return unreadableType(*type, path);
    std::istringstream in(bytes, std::ios::binary);
    return readDocument(*type, path, in, long(bytes.size()), request);
}

} // namespace Zantiq::Orvella::FileIO
