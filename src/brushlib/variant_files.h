// Variant files and the user cache: a variant is one brush definition file;
// the user's changes to a variant are kept as its cached "c_" copy in the
// user's tree and read before the user's and the application's base files.
// Every write replaces its file whole, so a failed write loses nothing.
#pragma once

#include "brushdef/brushdef_forward.h"

#include <string>

namespace Zantiq::Orvella::BrushLib {

// The pen-control flag of a variant that carries its own colours.
inline constexpr int kSaveColorsFlag = 0x0002;

// Reads the variant of the current library into the definition: the cached
// copy of the selected category, else the user's, else the application's
// file. False when no file could be read (the definition is unchanged).
bool open_variant_file(const std::wstring& variant, BrushDef::BrushDefinition& definition);
// The same without the cached copy.
bool open_base_variant_file(const std::wstring& variant, BrushDef::BrushDefinition& definition);
// The text of a variant file; with the stamp the current format version.
std::string variant_file_text(BrushDef::BrushDefinition& definition, bool stampVersion);
// Writes one variant file of the user's tree (taking the current colours
// into a variant that saves them). False with the old file untouched.
bool save_variant_file(BrushDef::BrushDefinition& definition, const std::wstring& path, bool stampVersion);
// Saves the current brush as a variant of the user's tree of the current
// library, with its search metadata (and its previews where the program
// keeps user content); false when refused, cancelled or not written.
bool save_variant(const std::wstring& category, const std::wstring& variant, bool saveColors,
                  bool askBeforeReplacing, bool detach);
// Writes the current brush as the installed variant's cached copy when it
// changed since the last write (always with force).
void update_brush_cache(bool force);
// Makes the current settings the current variant's own default.
bool set_default_variant();

} // namespace Zantiq::Orvella::BrushLib
