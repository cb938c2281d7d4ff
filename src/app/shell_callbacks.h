// The small pieces other parts call back into the shell for: the raster
// store's error report, memory request and path conversion, the script
// command that makes a named document current, whether a kept selection can
// be brought back, and the special-key hook of the welcome page.
#pragma once

#include "platform/classic/file_manager.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kChangeFileScriptLine{"proc_change_file", 15, "change_file", -1, nullptr, -1, 59, 0x0001, 1, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::App {

// Size of the raster store's path buffer that GivenFSRefReturnUnicodeChar
// writes into.
inline constexpr unsigned kRasterStorePathBufferSize = 2048;

// Registers the shell's answers to the raster store (error report and path
// conversion) and attaches the "change_file" script command.
void InstallShellCallbacks();

} // namespace Zantiq::Orvella::App

// Shows the message of a raster-store error code ("Str#|1_<code>").
void ReportError(short code);
// Writes the reference's path, NUL-terminated, into the raster store's path
// buffer (kRasterStorePathBufferSize bytes); a path that does not fit is
// reported and leaves an empty string.
void GivenFSRefReturnUnicodeChar(FSRef& file, char* buffer);
bool RIP_init();

// The script command "change_file" (token 59): makes the first open document
// of that file name current, and records the command again while recording.
bool proc_change_file(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// Whether the current document's selection can be brought back.
bool can_reselect();
// No key is special; always false.
bool AppHandleSpecialKey(char key, bool, bool, bool, bool);
