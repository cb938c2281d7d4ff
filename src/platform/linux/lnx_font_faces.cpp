// The Linux font registry: lists faces with fontconfig, resolves a font name
// to a face file and keeps the FreeType faces it opened, and the glyph traces
// made from them, until ShutDown.
#include "platform/linux/lnx_font_faces.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/strings/text_encoding.h"

namespace LNXFonts {
namespace {

struct Registry {
    FcConfig* config = nullptr; // our own, so that ShutDown can free it whole
    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> byFile; // owns the faces
    std::map<std::string, FT_Face> byName;
    std::map<std::string, std::string> fullNameByFamily;
    // The traces of each face and scale by character; a table's entries stay
    // where they are as others are added.
    std::map<std::pair<FT_Face, double>, std::unordered_map<unsigned short, TracedGlyph>> traced;
    // The last name FaceForName found in UTF-16 units, and the last face and
    // scale traced: a text asks for the same ones glyph after glyph.
    std::u16string lastName;
    FT_Face lastNameFace = nullptr;
    std::pair<FT_Face, double> lastTraceKey{nullptr, 0.0};
    std::unordered_map<unsigned short, TracedGlyph>* lastTraces = nullptr;
};

// Never destroyed, so that nothing depends on the order of exit-time
// destructors; ShutDown empties it.
Registry& TheRegistry() {
    static Registry* registry = new Registry();
    return *registry;
}

// The fontconfig configuration with the installed fonts, loaded on first use;
// null when it cannot be loaded. fontconfig keeps part of a loaded
// configuration where leak checkers cannot see it, so a configuration still
// loaded at exit is freed then.
FcConfig* Config() {
    Registry& registry = TheRegistry();
    if (!registry.config) {
        registry.config = FcInitLoadConfigAndFonts();
        static const bool exitHook = std::atexit(ShutDown) == 0;
        (void)exitHook;
    }
    return registry.config;
}

bool IsEnglish(const FcChar8* lang) {
    if (!lang) return false;
    const char* s = reinterpret_cast<const char*>(lang);
    return (s[0] == 'e' || s[0] == 'E') && (s[1] == 'n' || s[1] == 'N') &&
           (s[2] == 0 || s[2] == '-');
}

// The value of a string object in English where the pattern has it in
// several languages, else its first value; empty when it has none.
std::string LocalizedString(FcPattern* pattern, const char* object, const char* langObject) {
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
        FcChar8* lang = nullptr;
        if (FcPatternGetString(pattern, langObject, i, &lang) == FcResultMatch && IsEnglish(lang))
            return reinterpret_cast<const char*>(value);
    }
    if (FcPatternGetString(pattern, object, 0, &value) == FcResultMatch)
        return reinterpret_cast<const char*>(value);
    return {};
}

std::string StringOf(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value)
        return reinterpret_cast<const char*>(value);
    return {};
}

bool IsVariableDefault(FcPattern* pattern) {
    FcBool variable = FcFalse;
    return FcPatternGetBool(pattern, FC_VARIABLE, 0, &variable) == FcResultMatch && variable;
}

// The first face (by file and index) whose object equals value, among the
// scalable faces; false when there is none.
bool FindFaceFile(const char* object, const std::string& value, std::string& file, int& index) {
    FcConfig* config = Config();
    FcPattern* pattern = config ? FcPatternCreate() : nullptr;
    if (!pattern) return false;
    FcPatternAddString(pattern, object, reinterpret_cast<const FcChar8*>(value.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_VARIABLE, nullptr);
    FcFontSet* set = objects ? FcFontList(config, pattern, objects) : nullptr;
    bool found = false;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* face = set->fonts[i];
            if (IsVariableDefault(face)) continue;
            std::string faceFile = StringOf(face, FC_FILE);
            int faceIndex = 0;
            FcPatternGetInteger(face, FC_INDEX, 0, &faceIndex);
            if (faceFile.empty()) continue;
            if (!found || std::tie(faceFile, faceIndex) < std::tie(file, index)) {
                file = std::move(faceFile);
                index = faceIndex;
                found = true;
            }
        }
        FcFontSetDestroy(set);
    }
    if (objects) FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// The face fontconfig picks for a family name (its best substitute when the
// family is not installed); null when it picks none.
FcPattern* MatchFamily(const std::string& family) {
    FcConfig* config = Config();
    FcPattern* pattern = config ? FcPatternCreate() : nullptr;
    if (!pattern) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

FT_Face OpenFace(const std::string& file, int index) {
    Registry& registry = TheRegistry();
    const auto key = std::make_pair(file, index);
    if (auto it = registry.byFile.find(key); it != registry.byFile.end()) return it->second;
    if (!InitFreeType()) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(registry.library, file.c_str(), index, &face) != 0) return nullptr;
    registry.byFile.emplace(key, face);
    return face;
}

} // namespace

bool InitFreeType() {
    Registry& registry = TheRegistry();
    if (!registry.library && FT_Init_FreeType(&registry.library) != 0) registry.library = nullptr;
    return registry.library != nullptr;
}

std::vector<ListedFace> ListFaces() {
    std::vector<ListedFace> faces;
    FcConfig* config = Config();
    FcPattern* pattern = config ? FcPatternCreate() : nullptr;
    if (!pattern) return faces;
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG,
                                            FC_FULLNAME, FC_FULLNAMELANG, FC_POSTSCRIPT_NAME,
                                            FC_FILE, FC_INDEX, FC_VARIABLE, nullptr);
    FcFontSet* set = objects ? FcFontList(config, pattern, objects) : nullptr;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* face = set->fonts[i];
            if (IsVariableDefault(face)) continue; // its named instances are listed
            ListedFace listed;
            listed.family = LocalizedString(face, FC_FAMILY, FC_FAMILYLANG);
            listed.style = LocalizedString(face, FC_STYLE, FC_STYLELANG);
            listed.fullName = LocalizedString(face, FC_FULLNAME, FC_FULLNAMELANG);
            listed.postscriptName = StringOf(face, FC_POSTSCRIPT_NAME);
            listed.file = StringOf(face, FC_FILE);
            FcPatternGetInteger(face, FC_INDEX, 0, &listed.index);
            if (listed.family.empty() || listed.fullName.empty()) continue;
            faces.push_back(std::move(listed));
        }
        FcFontSetDestroy(set);
    }
    if (objects) FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(faces.begin(), faces.end(), [](const ListedFace& a, const ListedFace& b) {
        return std::tie(a.family, a.style, a.file, a.index) <
               std::tie(b.family, b.style, b.file, b.index);
    });
    return faces;
}

FT_Face FaceForName(const std::string& name) {
    Registry& registry = TheRegistry();
    if (auto it = registry.byName.find(name); it != registry.byName.end()) return it->second;

    std::string file;
    int index = 0;
    bool found = FindFaceFile(FC_FULLNAME, name, file, index) ||
                 FindFaceFile(FC_POSTSCRIPT_NAME, name, file, index);
    if (!found) {
        if (FcPattern* match = MatchFamily(name)) {
            file = StringOf(match, FC_FILE);
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            found = !file.empty();
            FcPatternDestroy(match);
        }
    }
    if (!found) return nullptr;
    FT_Face face = OpenFace(file, index);
    if (face) registry.byName.emplace(name, face);
    return face;
}

std::string MatchFullName(const std::string& family) {
    Registry& registry = TheRegistry();
    if (auto it = registry.fullNameByFamily.find(family); it != registry.fullNameByFamily.end())
        return it->second;
    std::string fullName;
    if (FcPattern* match = MatchFamily(family)) {
        fullName = LocalizedString(match, FC_FULLNAME, FC_FULLNAMELANG);
        FcPatternDestroy(match);
    }
    registry.fullNameByFamily.emplace(family, fullName);
    return fullName;
}

FT_Face FaceForName(const std::u16string& name) {
    Registry& registry = TheRegistry();
    if (registry.lastNameFace && registry.lastName == name) return registry.lastNameFace;
    std::string utf8;
    if (!KvoUTF16ToUTF8(name.data(), name.size(), utf8)) utf8.clear();
    utf8.resize(std::strlen(utf8.c_str())); // a name is read up to its first NUL, as C strings end
    FT_Face face = FaceForName(utf8);
    if (face) {
        registry.lastName = name;
        registry.lastNameFace = face;
    }
    return face;
}

TracedGlyph& TracedGlyphFor(FT_Face face, double scale, unsigned short character) {
    Registry& registry = TheRegistry();
    const std::pair<FT_Face, double> key{face, scale};
    if (!registry.lastTraces || registry.lastTraceKey != key) {
        registry.lastTraces = &registry.traced[key];
        registry.lastTraceKey = key;
    }
    return (*registry.lastTraces)[character];
}

void ShutDown() {
    Registry& registry = TheRegistry();
    registry.lastTraces = nullptr;
    registry.lastNameFace = nullptr;
    registry.lastName.clear();
    registry.traced.clear();
    registry.byName.clear();
    for (auto& entry : registry.byFile)
        FT_Done_Face(entry.second);
    registry.byFile.clear();
    registry.fullNameByFamily.clear();
    if (registry.library) FT_Done_FreeType(registry.library);
    registry.library = nullptr;
    if (registry.config) FcConfigDestroy(registry.config);
    registry.config = nullptr;
}

} // namespace LNXFonts
