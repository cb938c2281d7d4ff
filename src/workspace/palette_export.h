// Exporting one custom palette: as a palette file (".pal") holding its
// buttons, or as a package (".box"), a ZIP archive of the palette file with
// the brush variants, patterns, papers and flow maps its buttons use, so the
// palette works on another installation once imported. Buttons whose content
// cannot be found are left out of the packaged palette.
//
// Package layout, for a package Pack.box of the palette Tools:
//   Pack.BOX/Custom Palette/Tools.PAL   the palette file
//   Pack.BOX/Brushes/Tools/...          the variants' files
//   Pack.BOX/Patterns/Tools/...         a pattern library named Tools
//   Pack.BOX/Papers/Tools/..., Pack.BOX/Flow Maps/Tools/...
// A type folder is absent when nothing of that type was packed.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Content {
class Library;
}

namespace Zantiq::Orvella::Workspace {

struct CustomPalette;

namespace CustomPalUtilities {

enum class LibraryType : unsigned char { kNothing = 0, kBrush = 1, kPattern = 2, kPaper = 3, kFlowMap = 4 };

inline constexpr const char* kBoxExtension = "BOX";
inline constexpr const char* kBrushFolder = "Brushes";
inline constexpr const char* kPatternFolder = "Patterns";
inline constexpr const char* kPaperFolder = "Papers";
inline constexpr const char* kFlowMapFolder = "Flow Maps";
inline constexpr const char* kCustomPalFolder = "Custom Palette";
inline constexpr const char* kDotPalExt = ".PAL";

// The working folder of exports and imports (ends in "/"); tests may move it.
const std::string& tempPath();
void setTempPath(const std::string& folder);
// working folder + package file name without extension + ".BOX/" + folder + "/".
std::string itemFolderPath(const std::string& packagePath, const std::string& folderName);
// The name of the first entry of that folder (in name order), its extension
// removed when asked; empty when the folder holds nothing.
std::string itemName(const std::string& packagePath, const std::string& folderName, bool withoutExtension);
// The full paths of the folder's files (not folders), in name order; false
// when there are none or the path is empty.
bool loadFolderContent(const std::string& folderPath, std::vector<std::string>& files);
// A palette title made into one safe folder or file name: no separators, no
// leading dot, no control characters; "Palette" when nothing is left.
std::string safeName(const std::wstring& title);

// A text of the "Custom Palettes" strings with {1} and {2} replaced.
std::wstring Text(const wchar_t* key, const wchar_t* fallback, const std::wstring& first = std::wstring(),
                  const std::wstring& second = std::wstring());
// The dialog title of index list 50.
std::wstring IndexText(short index, const wchar_t* fallback);
// Tells the user why an export or import failed.
void Report(const std::wstring& problem);

} // namespace CustomPalUtilities

class CustomPalExport {
public:
    struct ExportItemData {
        std::string itemName, itemKey, libraryKey;
        bool operator==(const ExportItemData&) const = default;
    };

    // paletteCount: the number of custom palettes when the exporter is made.
    explicit CustomPalExport(int paletteCount);
    ~CustomPalExport();
    CustomPalExport(const CustomPalExport&) = delete;
    CustomPalExport& operator=(const CustomPalExport&) = delete;

    // Ask where, then write; a failure is reported to the user.
    void exportBox(int position);
    void exportPal(int position);

    // The writes themselves. False with `problem` set when nothing was
    // written; an empty problem means there was nothing to write.
    bool writePal(int position, const std::string& path, std::wstring& problem);
    bool writeBox(int position, const std::string& packagePath, std::wstring& problem);

    // Steps of the package export, public for the tests.
    bool loadCustomPalData(const CustomPalette& palette);
    const std::deque<bool>& flags() const { return exportFlags; }

private:
    CustomPalUtilities::LibraryType defineExportLibrary(size_t index);
    bool exportLibraries();
    bool exportBrushVariant(size_t index);
    bool exportLibItemVariant(Content::Library& into, size_t index);
    void createExportLibraries(const std::string& packagePath, const std::string& name);
    // The palette's copy without its dropped buttons, read back from its own
    // file; null (nothing touched) when the copy did not appear.
    CustomPalette* removeBrokenItems(const CustomPalette& palette, const std::string& name);
    void removeEmptyFolders(const std::string& packagePath);
    bool isAtLeastOneExported() const;

    std::vector<ExportItemData> exportItems;
    std::deque<bool> exportFlags;
    std::unique_ptr<Content::Library> patternLibrary, paperLibrary, flowMapLibrary;
    Content::Library* sourceLibrary = nullptr;
    std::string brushExportFolder;
    bool brushLibrarySwitched = false;
    int paletteCount = 0;
};

} // namespace Zantiq::Orvella::Workspace
