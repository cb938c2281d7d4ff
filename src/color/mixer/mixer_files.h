// The mixer's files: the pad file (its picture, view and background), the
// PNG export, the swatches' colours file, the ready-made pads of the "Mixer
// Pads" content folder, and the saving of swatches and pad between runs.
#pragma once

#include "platform/strings/kvo_string.h"

// The pad file. save_mixer_scratch_file is false when anything could not be
// written; load_mixer_scratch(path) is false when the file cannot be read (an
// empty path asks the user for one).
void save_mixer_scratch();
bool save_mixer_scratch_file(const TKvoStringUTF8& path);
bool load_mixer_scratch();
bool load_mixer_scratch(const TKvoStringUTF8& path);
void ReloadCurrentMixer();

// The swatches' colours file (an empty path asks the user for one).
void load_mixer_colors(const TKvoStringUTF8& path);
void save_mixer_colors();
bool save_mixer_colors_file(const TKvoStringUTF8& path);

// The ready-made pads, listed as "MixerPads-List-Datasource".
void BuildMixerPadsList();
void BridgeMixerPadsList();

// Saves swatches and pad into the user's content folder when they changed;
// false when a save failed (the quit stops with the reason shown).
bool ColorMixPersistData();

// Where the persisted colours file and pad live: the user's content folder
// (or another content domain) joined with the default file name.
TKvoStringUTF8 MixerColorsFilePath(int domain);
TKvoStringUTF8 MixerPadFilePath(int domain);
