// The file types documents open from and save to: each type registers its
// four-character code, file-type number, name endings, how its content
// begins, and its reader and writer. The native type registers itself; the
// foreign formats register theirs from their own area. Opening decides a
// file's type by its content, then by its name's ending.
#pragma once

#include "picture/picture_forward.h"
#include "utility/file_type_table.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace Zantiq::Orvella::FileIO {

// File-type numbers of documents, from the table of file types.
enum : int16_t {
#define ORVELLA_FILEIO_FILE_TYPE(type, constant, number, ...) constant = number,
    ORVELLA_FILE_TYPES(ORVELLA_FILEIO_FILE_TYPE)
#undef ORVELLA_FILEIO_FILE_TYPE
    kNoFileType = -1,
};

// What a reader is asked for.
struct ReadRequest {
    bool with_resources = true;
    bool strip_mask = false;
    bool interactive = false;
};

// What a reader gives back: a new document (owned by the caller) or the reason.
struct ReadOutcome {
    Picture::canvas* document = nullptr;
    bool has_selection = false;
    std::string error;
    std::vector<std::string> warnings; // what was opened with a loss
};

struct FileType {
    uint32_t code = 0;             // four-character code
    int16_t number = kNoFileType;  // file-type number
    std::string name;              // shown in messages ("native document")
    std::vector<std::string> endings; // name endings without the full stop, any case
    // Whether the first bytes of a file are this type's; null: by name only.
    std::function<bool(const unsigned char* head, size_t size)> sniff;
    // Reads a file (already checked to be a regular file) of `length` bytes.
    std::function<ReadOutcome(const std::string& path, std::istream& stream, long length, const ReadRequest&)> read;
    // Writes the document to `path` (a new empty file the caller made);
    // false with the reason. Null: the type cannot be saved.
    std::function<bool(Picture::canvas* document, const std::string& path, std::string& error)> write;
};

// The registry of file types.
class FileTypes {
public:
    // Adds a type, replacing one of the same number.
    void add(FileType type);
    void remove(int16_t number);
    const FileType* by_number(int16_t number) const;
    const FileType* by_code(uint32_t code) const;
    // By the path's ending (the part after its last "."), any case.
    const FileType* by_name(const std::string& path) const;
    const FileType* by_content(const unsigned char* head, size_t size) const;
    const std::vector<FileType>& all() const { return mTypes; }

private:
    std::vector<FileType> mTypes;
};

// The process's registry, with the native type in it.
FileTypes& file_types();
// The registration of the native type (its reader and writer).
FileType native_file_type();

} // namespace Zantiq::Orvella::FileIO
