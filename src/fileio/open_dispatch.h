// Opening a file as a new document: its type is decided by its content, then
// by its name's ending, among the registered file types, and the type's
// reader makes the document. Only regular files are read; every refusal says
// why.
#pragma once

#include <cstdint>
#include <string>

#include "fileio/file_types.h"

class canvas;

namespace fileio {

class RecentDocuments;

struct OpenRequest {
    bool with_resources = true;
    bool strip_mask = false;
    bool interactive = false;
    // The list the opened file joins (null: none).
    RecentDocuments* recent = nullptr;
};

struct OpenOutcome {
    canvas* document = nullptr; // owned by the caller
    int16_t type = kNoFileType;
    bool has_selection = false;
    std::string error;
};

// The registered type of a file, by its first bytes, else by its name; null
// with the reason when it has none or cannot be read.
const FileType* file_type_of(const std::string& path, std::string& error);

// Reads the file into a new document named after it.
OpenOutcome open_and_read_buffer(const std::string& path, const OpenRequest& request);

} // namespace fileio
