// The picture file types a document can have, their numbers, extensions and
// four-character type codes, and telling a file's type by its content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "utility/file_type_table.h"

namespace Zantiq::Orvella::Formats {

// A document's file type; the numbers are the ones documents and scripts
// store, from the table of file types.
enum class FileType : short {
#define ORVELLA_FORMATS_FILE_TYPE(type, constant, number, ...) type = number,
    None = -1, ORVELLA_FILE_TYPES(ORVELLA_FORMATS_FILE_TYPE)
#undef ORVELLA_FORMATS_FILE_TYPE
};

// The type of a four-character type code ("RIFF", "TIFF", "PNGf", "8BPS",
// "BMP ", "PCX ", "TPIC", "GIFf", "JPEG", "EPSF", "FSFS"); None for any other.
FileType TypeFromCode(uint32_t code);
// The type's own code, 0 for None.
uint32_t CodeOfType(FileType type);
// A type from its number; None for a number no type has.
FileType TypeFromNumber(int number);
// The type's extension with its dot (".rif", ".tif", ".png", ".psd", ".bmp",
// ".pcx", ".tga", ".gif", ".jpg", ".eps", ".frm"); "" for None.
const char* ExtensionOf(FileType type);
// A short name for messages ("PNG", "Targa", ...).
const char* NameOf(FileType type);
// The type a file name's ending asks for, any case (".tiff" and ".jpeg" and
// ".jpe" too); None when the name has no picture ending.
FileType TypeFromName(const std::string& path);

// The type the bytes at the start of a file show. Formats with a signature
// are told by it; a Targa file, which has none, by its footer or a header that
// holds together. The native and frame-stack formats are not told here: None.
// `head` is the file's first bytes (at least 64 when the file has them);
// `tail` its last 26 bytes, or null.
FileType SniffType(const uint8_t* head, size_t headSize, const uint8_t* tail = nullptr,
                   size_t tailSize = 0);
// The same for a file on disk; None when it cannot be read.
FileType SniffFile(const std::string& path);
// Whether our readers open files of this type.
bool CanRead(FileType type);
// Whether our writers save files of this type (those we read, and EPS).
bool CanWrite(FileType type);
// Whether files of this type carry an ICC colour profile (PNG, JPEG, TIFF
// and PSD).
bool CarriesProfile(FileType type);

} // namespace Zantiq::Orvella::Formats
