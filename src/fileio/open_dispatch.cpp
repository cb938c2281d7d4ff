#include "fileio/open_dispatch.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "fileio/recent_documents.h"
#include "picture/canvas.h"

namespace fileio {

namespace {

constexpr size_t kHeadBytes = 64;
constexpr float kLeastResolution = 0.2f;
constexpr float kDefaultResolution = 72.0f;

std::string fileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

const FileType* file_type_of(const std::string& path, std::string& error) {
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        error = path + " does not exist";
        return nullptr;
    }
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
    in.read(reinterpret_cast<char*>(head), kHeadBytes);
    const size_t got = size_t(in.gcount());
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

OpenOutcome open_and_read_buffer(const std::string& path, const OpenRequest& request) {
    OpenOutcome out;
    const FileType* type = file_type_of(path, out.error);
    if (type == nullptr) {
        if (request.recent) request.recent->remove_current();
        return out;
    }
    if (!type->read) {
        out.error = path + " is a " + type->name + ", which this program cannot open";
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const long length = long(in.tellg());
    in.seekg(0);
    if (!in || length < 0) {
        out.error = path + " cannot be read";
        return out;
    }
    ReadRequest read;
    read.with_resources = request.with_resources;
    read.strip_mask = request.strip_mask;
    read.interactive = request.interactive;
    ReadOutcome got = type->read(path, in, length, read);
    if (got.document == nullptr) {
        out.error = path + " cannot be opened: " + (got.error.empty() ? "it could not be read" : got.error);
        if (request.recent) request.recent->remove_current();
        return out;
    }
    canvas* c = got.document;
    TKvoStringUTF8 full;
    full.FromUTF8(path.c_str());
    c->setFullPathPOSIX(full);
    if (c->resolution < kLeastResolution) c->resolution = kDefaultResolution;
    // Documents opened from foreign pictures start on white paper.
    if (type->number != kNativeFileType) c->paper_color = 0x00FFFFFFu;
    out.document = c;
    out.type = type->number;
    out.has_selection = got.has_selection;
    if (request.recent) request.recent->add(path, fileName(path), std::string(c->getWindowFrameString()), false);
    return out;
}

} // namespace fileio
