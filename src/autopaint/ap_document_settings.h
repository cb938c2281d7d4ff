// A document's own auto-painting settings: the record every canvas holds,
// and its stored form in native documents, checked when read since a file
// is outside input.
#pragma once

#include "autopaint/ap_styles.h"

#include <cstdint>
#include <string>
#include <vector>

// The settings a canvas holds (canvas::autopaint).
struct autopaint_settings {
    Zantiq::Orvella::AutoPaint::AutoPaintingSettings settings;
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

// Makes new canvases hold settings built from the current style and native
// documents keep them.
void AttachDocumentSettings();

} // namespace Zantiq::Orvella::AutoPaint
