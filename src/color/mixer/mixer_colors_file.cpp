// The swatches' colours file: "Swatches: 42", then one "R: r, G: g, B: b"
// line per swatch. The reader takes up to 42 colour lines and skips any
// other line; the writers replace a file only with a complete new one.
#include "color/mixer/mixer_file_support.h"
#include "color/mixer/mixer_files.h"
#include "color/mixer/mixer_state.h"
#include "color/mixer/mixer_swatches.h"
#include "color/mixer/text_file.h"
#include "commands/update_dispatch.h"
#include "fileio/dialog_locations.h"
#include "platform/core/main_thread.h"
#include "resources/file_dialogs.h"

#include <cstdio>

namespace Mixer = Zantiq::Orvella::Color::Mixer;
namespace MixerFiles = Zantiq::Orvella::Color::MixerFiles;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

// Update category of the swatches' controls.
constexpr short kMixerSwatchesUpdate = 475;

bool WriteColourLines(FILE* file) {
    if (std::fprintf(file, "Swatches: %d\n", kMixerSwatchCount) < 0) return false;
    const MixerSwatchColours& swatches = MixerSwatchColours::instance();
    for (int i = 0; i < kMixerSwatchCount; ++i) {
        const unsigned int c = swatches.GetColour(uint16_t(i));
        if (std::fprintf(file, "R: %d, G: %d, B: %d\n", int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)) < 0)
            return false;
    }
    return true;
}

// Starts the reader on path, else on the default colours file beside it;
// an empty path asks the user.
bool StartColours(MixerTextFile& reader, const TKvoStringUTF8& path) {
    if (path.IsEmpty()) {
        TKvoStringUTF8 chosen;
        const TKvoStringUTF8 title = MixerFiles::IndexText(400, 199);
        return reader.start(chosen, &title, MixerFiles::kColoursFileType,
                            FileIO::FileLocation(FileIO::DialogLocation::ColorMixerColors), false) == 0;
    }
    TKvoStringUTF8 first = path;
    if (reader.start(first, nullptr, MixerFiles::kColoursFileType, nullptr, true) == 0) return true;
    TKvoStringUTF8 beside = path.GetPathFromPathName();
    beside.EnsureDirEndsWithSeparator();
    beside += MixerFiles::DefaultColoursFileName();
    return reader.start(beside, nullptr, MixerFiles::kColoursFileType, nullptr, true) == 0;
}

} // namespace

void MixerReadColourLines(MixerTextFile& reader) {
    MixerSwatchColours& swatches = MixerSwatchColours::instance();
    char line[256];
    int index = 0;
    while (index < kMixerSwatchCount && reader.nextLine(line, sizeof line) == MixerTextFile::kLine) {
        if (line[0] != 'R') continue;
        long long r = 0, g = 0, b = 0;
        if (MixerScanLine(line, "R: %d, G: %d, B: %d", {&r, &g, &b}) != 3) continue;
        // Each number is shifted into place as it stands, without a range check.
        const uint32_t colour = uint32_t(int32_t(r)) << 16 | uint32_t(int32_t(g)) << 8 | uint32_t(int32_t(b));
        swatches.SetColour(uint16_t(index), colour);
        ++index;
    }
}

void load_mixer_colors(const TKvoStringUTF8& path) {
    ORVELLA_ASSERT_MAIN_THREAD();
    MixerTextFile reader;
    if (!StartColours(reader, path)) return;
    MixerReadColourLines(reader);
    reader.end();
    if (Mixer::State().loadedPrefs) Mixer::State().somethingChanged = true;
    update_void_dispatcher(kMixerSwatchesUpdate, false);
}

bool save_mixer_colors_file(const TKvoStringUTF8& path, std::string* reason) {
    ORVELLA_ASSERT_MAIN_THREAD();
    std::string why;
    const bool ok = MixerFiles::WriteReplacing(MixerFiles::Utf8(path), MixerFiles::kColoursFileType,
                                               WriteColourLines, why);
    if (!ok && reason) *reason = why;
    return ok;
}

bool save_mixer_colors_file(const TKvoStringUTF8& path) { return save_mixer_colors_file(path, nullptr); }

void save_mixer_colors() {
    ORVELLA_ASSERT_MAIN_THREAD();
    TKvoStringUTF8 path;
    const unsigned int types[1] = {MixerFiles::kColoursFileType};
    if (!PSaveFileDialogEx(path, MixerFiles::IndexText(400, 198), MixerFiles::DefaultColoursFileName(), 1, types,
                           *FileIO::FileLocation(FileIO::DialogLocation::ColorMixerColors)))
        return;
    std::string reason;
    if (!save_mixer_colors_file(path, &reason)) MixerFiles::ReportError(L"Can't Save Mixer Colors", reason);
}
