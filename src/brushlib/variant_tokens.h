// The script lines that name the brush in use: "variant" (library, category
// and variant), "variant_body" (a whole variant file carried in the script)
// and "restore_current_variant"; their recorders, and the selection of a
// brush by its three names that playback shares with other callers.
// Names read from scripts are checked before any path is built from them.
#pragma once

#include <string>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kVariantChangeScriptLine{"proc_variant_change", 20, "variant", -1, nullptr, -1, 4, 0x0201, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kVariantBodyScriptLine{"proc_variant_body", 20, "variant_body", -1, nullptr, -1, 164, 0x0001, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kRestoreCurrentVariantScriptLine{"proc_restore_current_variant", 20, "restore_current_variant", -1, nullptr, -1, 319, 0x0001, 0, -1, false, nullptr};

struct session_channel;

namespace Zantiq::Orvella::BrushLib {

// The largest variant data a "variant_body" line may carry.
inline constexpr int kLargestVariantBody = 1000000;

// Makes the named library, category and variant current. With report,
// missing items are told to the user. False when the library cannot be
// opened or the variant is not found (an unknown category falls back to the
// library's default one, where the variant is still looked for).
bool address_variant(const std::wstring& library, const std::wstring& category,
                     const std::wstring& variant, bool report);

// Finds a variant named by a script of an older version in the shipped
// library: its category known by an older category name, the variant by its
// key or its shown name. True, with `variant` made the variant's key, when
// found; the category found stays selected.
bool is_legacy_variant(std::wstring library, const std::wstring& category, std::wstring& variant);

// Records the current brush (its variant, then the settings that differ from
// the variant's file) into every recording session, or into one channel.
void rec_current_variant_complete();
void rec_current_variant_complete_direct(session_channel* channel);
// Records that the current variant was put back to its saved file.
void rec_restore_current_variant();

// Makes sure the variant exists: when neither tree holds it, the data (a
// variant file) is written as the user's file of an existing category. False
// when a name is unsafe, the category does not exist, the data is not a
// readable variant, or the write fails.
bool assure_variant(const std::wstring& library, const std::wstring& category,
                    const std::wstring& variant, const std::string& data);

// Attaches and detaches the script faces of these lines.
void AttachVariantScripts();
void DetachVariantScripts();

} // namespace Zantiq::Orvella::BrushLib
