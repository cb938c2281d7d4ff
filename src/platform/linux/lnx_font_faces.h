// The Linux font registry: fontconfig (with a configuration of its own) lists
// and finds the installed faces, FreeType opens them. Opened faces are kept by
// name until ShutDown; like the rest of the platform layer it is used from the
// main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;

namespace LNXFonts {

// One installed face as fontconfig describes it (UTF-8 names).
struct ListedFace {
    std::string family;         // the family name (English where fontconfig has it)
    std::string style;          // the face within the family
    std::string fullName;       // family and style together
    std::string postscriptName; // empty when the face has none
    std::string file;
    int index = 0; // face index within the file
};

// Every scalable face installed, in a stable order (family, style, file,
// index). Faces fontconfig gives no family or full name are left out.
std::vector<ListedFace> ListFaces();

// The face drawing the font of that name: the face whose full name or else
// PostScript name it is, else the face fontconfig picks for it as a family
// name (its substitute when no such family is installed). Null when no face
// can be opened at all. The registry owns the face until ShutDown.
FT_Face FaceForName(const std::string& name);
// The same for a name in UTF-16 units (read as UTF-8, empty when they are not
// valid), as the platform's strings keep it; the last name found is kept with
// its face, so that a run of glyphs of one font converts its name once.
FT_Face FaceForName(const std::u16string& name);

// The full name of the face fontconfig picks for a family name; empty when
// it picks none.
std::string MatchFullName(const std::string& family);

// A glyph's outline as one trace delivered it, kept so that the next trace of
// the same glyph at the same scale replays it without FreeType: the steps in
// order, their points (x, y pairs: none for a close, one for a move or line,
// three for a cubic), the status the trace answered and the advance it set.
struct TracedGlyph {
    enum Step : uint8_t { kMove, kLine, kCubic, kClose };
    bool traced = false; // false until the first trace fills it
    bool setsAdvance = false;
    uint32_t status = 0;
    float advance = 0;
    std::vector<Step> steps;
    std::vector<float> points;
};

// The kept trace of a character of the face at a scale (points per font
// unit), empty (not traced) the first time. Kept until ShutDown.
TracedGlyph& TracedGlyphFor(FT_Face face, double scale, unsigned short character);

// Starts FreeType; false when it cannot.
bool InitFreeType();

// Closes every face, stops FreeType and empties the caches.
void ShutDown();

} // namespace LNXFonts
