// A document's own auto-painting settings: the record every canvas holds,
// and its stored form in native documents, checked when read since a file
// is outside input.
#pragma once

#include "autopaint/ap_styles.h"
#include "picture/picture_forward.h"

#include <cstdint>
#include <string>
#include <vector>

// The settings a canvas holds (canvas::autopaint). They are written with the
// document only once it carries its own: read from its file or changed for
// it, so a file opened without them saves back as it was.
struct autopaint_settings {
    Zantiq::Orvella::AutoPaint::AutoPaintingSettings settings;
    bool own = false;
};

namespace Zantiq::Orvella::AutoPaint {

// The stored record's size; its bytes are the record's fields in this
// machine's order (the file's big-endian fields turned by the reader).
inline constexpr std::size_t kSettingsRecordBytes = sizeof(AutoPaintingSettings);

std::vector<uint8_t> PackSettingsRecord(const AutoPaintingSettings& settings);
// Reads a stored record into out. False (out untouched) when the record has
// not its size. Otherwise every text gets its ending zero, every flag is
// 0 or 1, and counts and style numbers are brought into their ranges; note
// then says what was mended (empty when nothing was).
bool UnpackSettingsRecord(const std::vector<uint8_t>& record, AutoPaintingSettings& out, std::string& note);

// The settings of a document, to change: from now on they are its own.
AutoPaintingSettings& DocumentSettingsToChange(autopaint_settings& held);

// The engine's settings, when they differ from the document's, become the
// document's own (its settings were changed while it was active).
void KeepEngineSettings(Picture::canvas& c);

// Makes new canvases hold settings built from the current style and native
// documents keep them.
void AttachDocumentSettings();

} // namespace Zantiq::Orvella::AutoPaint
