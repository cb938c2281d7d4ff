// Where the colour sets are kept: each set the colour area edits is mirrored
// into the colour-set content library of its name (so other areas and the
// colour selectors find its colours by item id) and written into the
// workspace's colour-set folder as that library's text file.
#pragma once

#include <string>

namespace Zantiq::Orvella::Content {
class ColorSetLibrary;
}

namespace Zantiq::Orvella::Color {

struct ColorSet;

// The library key of a set's name: the name as one file name (separators
// and a name of dots made harmless); "Colour Set" for an empty name.
std::wstring ColorSetKey(const std::wstring& name);
// Makes the set's library match it (its colours, in order, with their
// running indices and its selected colour) and makes it the current set.
Content::ColorSetLibrary* MirrorColorSet(const ColorSet& set);
// Mirrors the set and writes its file; false when it was not written (no
// workspace, or the file could not be written).
bool StoreColorSet(const ColorSet& set);
// Writes every set; the number written.
int StoreAllColorSets();
// Replaces the colour sets with those the colour-set collection opens from
// the program's and the user's colour-set folders (the user's copy of a key
// wins); the number read.
// With none stored the area begins with one new empty set; without a
// workspace the sets stay as they are.
int LoadStoredColorSets();
// The library key of the set: its own key, else one made from its name.
std::wstring KeyOfSet(const ColorSet& set);
// Takes the set the collection holds under the library's key into the
// colour area (replacing the area's set of that key) and makes it the set
// the area edits; its colours are shown.
ColorSet& AdoptColorSetLibrary(const Content::ColorSetLibrary& library);
// Makes the colour area follow its libraries: a set read again replaces
// the area's set of that key, a removed set leaves it. Called once at start.
void FollowColorSetLibraries();

} // namespace Zantiq::Orvella::Color
