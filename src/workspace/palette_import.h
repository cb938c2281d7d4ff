// Importing a custom palette from a palette file (".pal") or a package
// (".box", see palette_export.h). From a package the brush variants become a
// new category of the current brush library and the patterns, papers and
// flow maps new libraries of their types, each under a name no library of
// its type uses yet ("Tools", "Tools 1", "Tools 2"...); the palette's
// buttons are then pointed at those names. A package comes from outside:
// it is unpacked through the checked archive reader (no entry outside the
// working folder, no links, sizes and counts bounded) before anything is
// installed.
#pragma once

#include "workspace/palette_export.h"

#include <map>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Workspace {

class CustomPalImport {
public:
    // paletteCount: the number of custom palettes before the import.
    explicit CustomPalImport(int paletteCount);

    // Asks for a file and imports it; a failure is reported to the user.
    void import();
    // Imports the file at path; false with `problem` set when nothing was
    // imported.
    bool importFile(const std::string& path, std::wstring& problem);

    // The unique-name rule: the name itself, else "name 1", "name 2"...
    static std::string uniqueName(CustomPalUtilities::LibraryType type, const std::string& name);
    const std::map<CustomPalUtilities::LibraryType, std::string>& imported() const { return importedNames; }

private:
    bool importCustomPalFile(const std::string& packagePath);
    void importBrushCategory(const std::string& packagePath);
    void importSingleLibrary(const std::string& packagePath, const char* folderName,
                             CustomPalUtilities::LibraryType type);
    void reloadCustomPalFile();

    std::vector<std::string> libraryFiles;
    std::map<CustomPalUtilities::LibraryType, std::string> importedNames;
    int paletteCount = 0;
};

} // namespace Zantiq::Orvella::Workspace
