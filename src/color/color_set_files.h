// The user's colour-set files: importing a file as a new set (also in the
// legacy form, whose colour names are kept to 255 bytes), appending a file's
// colours to the current set, exporting a set, writing every set, and the
// quit step that writes the changed sets and remembers the current one.
#pragma once

#include <string>

namespace Zantiq::Orvella::Color {

// The file type of an exported colour set ('DWXJ') and of the sets kept in
// the colour-set folder ('TEXT'); both carry the creator 'HTRQ'.
inline constexpr unsigned kExportedColorSetType = 0x4457584Au;
inline constexpr unsigned kColorSetFolderType = 0x54455854u;
inline constexpr unsigned kColorSetCreator = 0x48545251u;

// Imports the file at `path` as a new current set named after the file
// (numbered "-1", "-2" ... while the name is taken): the file is copied
// into the colour-set folder first. False, the copy removed and the reason
// reported, when nothing could be read from it.
bool import_color_set_file(const std::wstring& path, bool legacy);
// Appends the colours of the file to the current set; false when the set is
// locked (outside a full playback) or nothing could be read.
bool append_color_set_file(const std::wstring& path);
// Writes the set of the key to `path` as an exported colour set; false,
// reported, when it could not be written.
bool export_color_set_file(const std::wstring& key, const std::wstring& path);

void attach_color_set_file_commands();

} // namespace Zantiq::Orvella::Color

// The menu commands' entries: each asks for the file first.
void open_existing_color_set(bool legacy);
int append_existing_color_set();
int save_color_set();
// Writes every set into the colour-set folder; false when any could not be
// written (each failure reported).
bool save_all_color_sets();
// The quit step: writes the changed sets and remembers the current one;
// false, the reason reported, when a changed set could not be written, so
// the quit stops rather than losing it.
bool test_color_set_changes();
