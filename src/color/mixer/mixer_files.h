// The mixer's files: the pad file (its picture, view and background), the
// PNG export, the swatches' colours file, the ready-made pads of the "Mixer
// Pads" content folder, and the saving of swatches and pad between runs.
#pragma once

#include "platform/strings/kvo_string.h"

#include <string>
#include <vector>

class MixerTextFile;

// The pad file. save_mixer_scratch_file is false when anything could not be
// written; load_mixer_scratch(path) is false when the file cannot be read (an
// empty path asks the user for one).
void save_mixer_scratch();
bool save_mixer_scratch_file(const TKvoStringUTF8& path);
bool load_mixer_scratch();
bool load_mixer_scratch(const TKvoStringUTF8& path);
void ReloadCurrentMixer();
// As above, with the reason when it is false.
bool save_mixer_scratch_file(const TKvoStringUTF8& path, std::string* reason);
// The PNG export of the pad (coverage as alpha, no background); false, with
// the reason, when it could not be written.
bool save_mixer_scratch_file_to_png(const TKvoStringUTF8& path, std::string* reason);
// Reads a pad file the reader holds onto the pad (what load_mixer_scratch
// does once the file is read); true when any header line was seen.
bool MixerReadPadFile(MixerTextFile& reader);
// The open command's image import: the picture scaled to fit, centred,
// fully covered; false when it cannot be read.
bool MixerImportImage(const TKvoStringUTF8& path);

// The swatches' colours file (an empty path asks the user for one).
void load_mixer_colors(const TKvoStringUTF8& path);
void save_mixer_colors();
bool save_mixer_colors_file(const TKvoStringUTF8& path);
bool save_mixer_colors_file(const TKvoStringUTF8& path, std::string* reason);
// Stores the colour lines the reader holds into the swatches, from swatch 0.
void MixerReadColourLines(MixerTextFile& reader);

// The ready-made pads, listed as "MixerPads-List-Datasource".
void BuildMixerPadsList();
void BridgeMixerPadsList();
// The ready-made pad files found, in listing order.
const std::vector<TKvoStringUTF8>& MixerPadsFiles();
// The display name of a pad file: its name line's string, else its file name
// without extension.
TKvoStringUTF8 MixerPadDisplayName(const TKvoStringUTF8& path);

// Saves swatches and pad into the user's content folder when they changed;
// false when a save failed (the quit stops with the reason shown).
bool ColorMixPersistData();

// Where the persisted colours file and pad live: the user's content folder
// (or another content domain) joined with the default file name.
TKvoStringUTF8 MixerColorsFilePath(int domain);
TKvoStringUTF8 MixerPadFilePath(int domain);
