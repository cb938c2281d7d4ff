// What the mixer's file readers and writers share: paths between the
// program's strings and the file system, a writer that replaces a file only
// with a complete new one, the mixer's file texts and error messages.
#pragma once

#include "fileio/file_types.h"
#include "platform/strings/kvo_string.h"
#include "utility/file_type_table.h"

#include <cstdio>
#include <functional>
#include <string>

namespace Zantiq::Orvella::Color::MixerFiles {

// File types and the creator code the mixer's files carry.
constexpr unsigned int kPadFileType = 0x53435254u;     // 'SCRT'
constexpr unsigned int kColoursFileType = 0x4D535754u; // 'MSWT'
constexpr unsigned int kCreator = 0x48545251u;         // 'HTRQ'
// The PNG type's code in the table of file types ('PNGf').
constexpr unsigned int kPngFileType = Utility::FileTypeCodeOf(FileIO::kPngFileType);

std::string Utf8(const TKvoStringUTF8& text);
TKvoStringUTF8 FromUtf8(const std::string& text);

// Writes through `body` into a new file beside path and renames it over
// path, so a failed write leaves the old file whole; then sets the creator
// and type. False, with the reason, when anything failed (the new file is
// removed then).
bool WriteReplacing(const std::string& path, unsigned int type, const std::function<bool(FILE*)>& body,
                    std::string& reason);

// Entry index of string list `list` ("" when the table has none).
TKvoStringUTF8 IndexText(short list, short index);
// The default colours and pad file names (strings 69 and 71 of list 3).
TKvoStringUTF8 DefaultColoursFileName();
TKvoStringUTF8 DefaultPadFileName();

// An "Error Messages" text with "{1}" replaced by detail, shown as a stop
// alert (or logged with alerts off).
void ReportError(const wchar_t* key, const std::string& detail = {});

} // namespace Zantiq::Orvella::Color::MixerFiles
