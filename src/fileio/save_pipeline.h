// Saving a document safely: the writer of its file type writes a new file
// under a temporary name beside the target, which replaces the old file only
// once the new one is complete and on disk, the old one kept as a backup when
// asked. A failed save (full disk, failed write, refused document) leaves the
// old file as it was and no temporary file behind.
#pragma once

#include <cstdint>
#include <string>

#include "fileio/file_types.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::FileIO {

// Save statuses.
enum : int { kSaved = 0, kSaveFailed = -1, kSaveDeclined = -2, kNoTemporaryName = -36 };

struct SaveRequest {
    int16_t type = kNativeFileType;
    bool keep_backup = false;
};

struct SaveOutcome {
    int status = kSaveFailed;
    std::string error;       // why the save failed
    std::string backup;      // where the old file was kept, when it was
};

// Writes the document to `path` in the requested type.
SaveOutcome write_out_file(Picture::canvas* document, const std::string& path, const SaveRequest& request);

// The temporary name of try `n` (1..999) for a file name: the base name, the
// temporary infix, n in three digits, the name's own ending; a long base is
// shortened in its middle.
std::string temporary_file_name(const std::string& file_name, int n);
// The backup name of a file name, with try `n` (0: none) as "_NNN".
std::string backup_file_name(const std::string& file_name, int n);
// A name longer than `most` characters keeps its start and end around "...",
// `most` characters in all; names that fit, and limits of 3 or less, stay.
std::string shorten_file_name(const std::string& utf8, unsigned most);
// The bytes a native file of the document may need.
uint64_t expected_native_size(Picture::canvas* document);

} // namespace Zantiq::Orvella::FileIO
