// Every canvas's auto-painting settings and the "APST" record of native
// documents: packed whole for the writer, checked and mended for the reader.
#include "autopaint/ap_document_settings.h"

#include "autopaint/autopainting.h"
#include "autopaint/autopainting_palette.h"

#include <cstddef>
#include <cstring>

#include "fileio/native_content.h"
#include "fileio/riff_parts.h"
#include "picture/canvas.h"
#include "picture/document_parts_neighbour.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::AutoPaint {

static_assert(offsetof(AutoPaintingSettings, smartStrokeStyle) == 516);
static_assert(offsetof(AutoPaintingSettings, smartStrokesStyle) == 524);
static_assert(offsetof(AutoPaintingSettings, randomStrokes) == 11728);
static_assert(offsetof(AutoPaintingSettings, strokeName) == 11729);
static_assert(offsetof(AutoPaintingSettings, shape) == 11830);
static_assert(offsetof(AutoPaintingSettings, randomness) == 11832);
static_assert(offsetof(AutoPaintingSettings, pressure) == 11840);
static_assert(offsetof(AutoPaintingSettings, length) == 11848);
static_assert(offsetof(AutoPaintingSettings, rotation) == 11856);
static_assert(offsetof(AutoPaintingSettings, speed) == 11864);
static_assert(offsetof(SmartStrokesStyle, brushCategory) == 724);
static_assert(offsetof(SmartStrokesStyle, brushVariant) == 5844);
static_assert(offsetof(SmartStrokesStyle, color) == 11044);

std::vector<uint8_t> PackSettingsRecord(const AutoPaintingSettings& settings) {
    std::vector<uint8_t> record(kSettingsRecordBytes);
    std::memcpy(record.data(), &settings, kSettingsRecordBytes);
    return record;
}

AutoPaintingSettings& DocumentSettingsToChange(autopaint_settings& held) {
    held.own = true;
    return held.settings;
}

namespace {

constexpr size_t kPasses = offsetof(AutoPaintingSettings, smartStrokesStyle);

void addNote(std::string& note, const std::string& what) {
    if (!note.empty()) note += "; ";
    note += what;
}

int16_t getShort(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void putShort(uint8_t* p, int16_t v) { std::memcpy(p, &v, 2); }

// Brings a 16-bit value at `at` into lo..hi; true when it was outside.
bool clampShort(std::vector<uint8_t>& r, size_t at, int lo, int hi) {
    const int v = getShort(&r[at]);
    if (v >= lo && v <= hi) return false;
    putShort(&r[at], int16_t(v < lo ? lo : hi));
    return true;
}

} // namespace

bool UnpackSettingsRecord(const std::vector<uint8_t>& stored, AutoPaintingSettings& out, std::string& note) {
    note.clear();
    if (stored.size() != kSettingsRecordBytes) return false;
    std::vector<uint8_t> r = stored;

    // Flags: a byte other than 0 or 1 is not a bool this program can hold.
    bool flags = false;
    for (size_t at : {size_t(512), size_t(513), size_t(514), size_t(11728), size_t(11836), size_t(11844),
                      size_t(11852)})
        if (r[at] > 1) {
            r[at] = 1;
            flags = true;
        }
    for (int pass = 0; pass < kMaxSmartStrokePasses; ++pass) {
        uint8_t& fromClone = r[kPasses + offsetof(SmartStrokesStyle, color) + 8 * size_t(pass)];
        if (fromClone > 1) {
            fromClone = 1;
            flags = true;
        }
    }
    if (flags) addNote(note, "flags that were neither on nor off are taken as on");

    // Texts: each must end within its 256 bytes.
    std::vector<size_t> texts = {offsetof(AutoPaintingSettings, brushCategory),
                                 offsetof(AutoPaintingSettings, brushVariant)};
    for (int pass = 0; pass < kMaxSmartStrokePasses; ++pass) {
        texts.push_back(kPasses + offsetof(SmartStrokesStyle, brushCategory) + kTextFieldBytes * size_t(pass));
        texts.push_back(kPasses + offsetof(SmartStrokesStyle, brushVariant) + kTextFieldBytes * size_t(pass));
    }
    bool cut = false;
    for (size_t at : texts)
        if (std::memchr(&r[at], 0, kTextFieldBytes) == nullptr) {
            r[at + kTextFieldBytes - 1] = 0;
            cut = true;
        }
    if (cut) addNote(note, "brush names without an end were cut to 255 bytes");
    uint8_t& nameLength = r[offsetof(AutoPaintingSettings, strokeName)];
    if (nameLength > 100) {
        nameLength = 100;
        addNote(note, "the stroke name was cut to 100 characters");
    }

    // Counts and numbers: the passes the record has room for, a style number
    // the smart-strokes list can hold, a stroke number from 0 up.
    if (clampShort(r, kPasses + offsetof(SmartStrokesStyle, passCount), 0, kMaxSmartStrokePasses))
        addNote(note, "the pass count was brought to 0 to 20");
    if (clampShort(r, offsetof(AutoPaintingSettings, smartStrokeStyle), 0, kMaxSmartStrokesStyles))
        addNote(note, "the smart-strokes style number was brought to 0 to 20");
    if (clampShort(r, offsetof(AutoPaintingSettings, shape), 0, INT16_MAX))
        addNote(note, "a negative stroke number became 0");

    std::memcpy(static_cast<void*>(&out), r.data(), kSettingsRecordBytes);
    return true;
}

void KeepEngineSettings(Picture::canvas& c) {
    AutoPainting* engine = AutoPainting::existing();
    if (engine == nullptr || c.autopaint == nullptr) return;
    const AutoPaintingSettings& now = engine->GetSettings();
    if (std::memcmp(&now, &c.autopaint->settings, sizeof now) == 0) return;
    c.autopaint->settings = now;
    c.autopaint->own = true;
}

namespace {

// Forwards every document part to the parts registered before and makes
// the canvas's auto-painting settings itself.
class SettingsDocumentParts final : public Picture::ForwardingDocumentParts {
public:
    autopaint_settings* CreateAutoPaintingSettings() override {
        auto* made = new autopaint_settings;
        // A scratch canvas made by a worker keeps the all-zero record: the
        // style state belongs to the main thread.
        if (Platform::on_main_thread()) FillSettingsFromCurrentStyle(made->settings);
        return made;
    }
    void delete_autopaint_settings(autopaint_settings* s) override { delete s; }
    // The engine works on the active document's settings: they go back into
    // it when another becomes active, and the new one's come in.
    void document_activation(Picture::canvas* losing, Picture::canvas* gaining) override {
        if (losing != nullptr) KeepEngineSettings(*losing);
        AutoPainting* engine = AutoPainting::existing();
        if (engine != nullptr && gaining != nullptr && gaining->autopaint != nullptr)
            engine->SetSettings(gaining->autopaint->settings);
        next().document_activation(losing, gaining);
    }
    // The auto-painting palette's photo-painting controls follow the document.
    void current_document_changed(Picture::canvas* now) override {
        if (AutopaintingPalette* palette = AutopaintingPalette::Existing()) palette->updateFor(now);
        next().current_document_changed(now);
    }
};

// The "APST" record of native documents; other records go on to the
// services registered before.
class SettingsRecords final : public FileIO::OneTypeNativeDocumentRecords {
public:
    SettingsRecords() : OneTypeNativeDocumentRecords(FileIO::kAutoPaintType) {}

private:
    bool packRecord(Picture::canvas& c, std::vector<uint8_t>& record) override {
        if (&c == Picture::canvas::GetCanvasMainBuffer()) KeepEngineSettings(c);
        if (c.autopaint == nullptr || !c.autopaint->own) return false;
        record = PackSettingsRecord(c.autopaint->settings);
        return true;
    }
    bool unpackRecord(Picture::canvas& c, const std::vector<uint8_t>& record, std::string& note) override {
        AutoPaintingSettings read;
        if (!UnpackSettingsRecord(record, read, note)) {
            note = "they are not " + std::to_string(kSettingsRecordBytes) + " bytes long";
            return false;
        }
        if (c.autopaint == nullptr) c.autopaint = new autopaint_settings;
        c.autopaint->settings = read;
        c.autopaint->own = true;
        return true;
    }
};

struct Attached {
    SettingsDocumentParts parts;
    SettingsRecords records;
};

} // namespace

void AttachDocumentSettings() {
    // Made once and kept for the life of the process: canvases made while
    // static objects are torn down still find the parts.
    static Attached* attached = new Attached;
    JoinDocumentParts(attached->parts);
    join_chain(attached->records, &FileIO::ChainedNativeDocumentRecords::before);
}

} // namespace Zantiq::Orvella::AutoPaint
