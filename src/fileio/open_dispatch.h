// Opening a file as a new document: its type is decided by its content, then
// by its name's ending, among the registered file types, and the type's
// reader makes the document. Only regular files are read; every refusal says
// why.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fileio/file_types.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::FileIO {

class RecentDocuments;

struct OpenRequest {
    bool with_resources = true;
    bool strip_mask = false;
    bool interactive = false;
    // The list the opened file joins (null: none).
    RecentDocuments* recent = nullptr;
};

struct OpenOutcome {
    Picture::canvas* document = nullptr; // owned by the caller
    int16_t type = kNoFileType;
    bool has_selection = false;
    std::string error;
    std::vector<std::string> warnings; // what was opened with a loss
};

// The registered type of a file, by its first bytes, else by its name; null
// with the reason when it has none or cannot be read.
const FileType* file_type_of(const std::string& path, std::string& error);

// Reads the file into a new document named after it.
OpenOutcome open_and_read_buffer(const std::string& path, const OpenRequest& request);
// The same for a file's bytes already in memory (its type by their first
// bytes, else by the path's name): the document is named after `path`,
// which is not read.
OpenOutcome open_bytes_as_document(const std::string& path, const std::string& bytes, const OpenRequest& request);

// The documents open in the program, as the open command asks about them:
// the shell registers its own list; the default has none open.
class IOpenDocuments {
public:
    virtual ~IOpenDocuments() = default;
    // The open document whose file is `name` in `folder` (the folder
    // compared without regard to case, the name exactly), or null.
    virtual Picture::canvas* find_open(const std::string& /*folder*/, const std::string& /*name*/) { return nullptr; }
    virtual void make_active(Picture::canvas*) {}
};

struct ReadFileRequest {
    bool revert = false;          // the caller puts what is read in place of the current document
    bool nozzle = false;          // only native files, the nozzle folder, no duplicate check, not recent
    bool place = false;           // with no path: only choose a file
    bool strip_mask = false;
    bool interactive = false;
    bool add_to_recent = true;
    std::string name;             // the document's name; empty: the file's name
    std::wstring title;           // the open dialog's title; empty: the usual one
    RecentDocuments* recent = nullptr;
};

struct ReadFileOutcome {
    enum class Result { Opened, Chosen, Cancelled, AlreadyOpen, Failed };
    Result result = Result::Failed;
    Picture::canvas* document = nullptr;   // Opened: owned by the caller, who gives it a window
    std::string path;             // the file chosen or read
    std::vector<std::string> also_chosen; // further files chosen at once, for the caller to open
    int16_t type = kNoFileType;
    bool has_selection = false;
    std::string error;
    std::vector<std::string> warnings;
};

// Opens a document: with an empty path through the open dialog (its
// folder remembered), then, unless reverting or loading a nozzle, a file
// already open is made the active document instead of read again.
ReadFileOutcome read_file(const std::string& path, const ReadFileRequest& request);

} // namespace Zantiq::Orvella::FileIO
