// Fuzz target: the auto-painting settings record of a native document
// (APST). The input is taken as the stored record in file order, turned to
// this machine's order as the document reader does and read. A record of
// another size must be refused and change nothing; an accepted one must
// come out with every text ended and every count in range, and read again
// without anything left to mend.
#include "autopaint/ap_document_settings.h"
#include "fileio/native_content.h"
#include "fileio/riff_parts.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace FileIO = Zantiq::Orvella::FileIO;

using namespace Zantiq::Orvella::AutoPaint;

namespace {

bool recordTextEnded(const char (&field)[kTextFieldBytes]) { return std::memchr(field, 0, kTextFieldBytes) != nullptr; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> record(data, data + size);
    // Short inputs are padded so most runs reach the checks of the fields.
    if (size >= 64 && size < kSettingsRecordBytes && (data[0] & 1)) record.resize(kSettingsRecordBytes, data[1]);
    const bool sized = record.size() == kSettingsRecordBytes;
    if (sized && !FileIO::swap_document_record(FileIO::kAutoPaintType, record)) std::abort();
    AutoPaintingSettings before;
    before.speed = 0x5A5A;
    AutoPaintingSettings out = before;
    std::string note;
    if (!UnpackSettingsRecord(record, out, note)) {
        if (sized) std::abort();
        if (std::memcmp(&out, &before, sizeof out) != 0) std::abort();
        return 0;
    }
    if (!sized) std::abort();
    if (!recordTextEnded(out.brushCategory) || !recordTextEnded(out.brushVariant)) std::abort();
    for (int pass = 0; pass < kMaxSmartStrokePasses; ++pass)
        if (!recordTextEnded(out.smartStrokesStyle.brushCategory[pass]) || !recordTextEnded(out.smartStrokesStyle.brushVariant[pass]))
            std::abort();
    if (out.smartStrokesStyle.passCount < 0 || out.smartStrokesStyle.passCount > kMaxSmartStrokePasses) std::abort();
    if (out.smartStrokeStyle < 0 || out.smartStrokeStyle > kMaxSmartStrokesStyles) std::abort();
    if (out.strokeName[0] > 100 || out.shape < 0) std::abort();
    AutoPaintingSettings again;
    if (!UnpackSettingsRecord(PackSettingsRecord(out), again, note) || !note.empty()) std::abort();
    if (PackSettingsRecord(again) != PackSettingsRecord(out)) std::abort();
    return 0;
}
