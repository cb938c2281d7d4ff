// Brushes moved in and out of the brush libraries as exchange files: a
// variant, a category or a whole library packed as a ZIP archive of the same
// files and folders the library keeps on disk, and such files imported again.
//
// Every operation works in a private staging folder of its own (made with
// mkdtemp, removed at the end). An archive comes from outside: it is unpacked
// only into the staging folder (no entry outside it, no link), its layout is
// checked there, and only then are its files copied into the user's brush
// tree; a failed import removes what it had copied, a failed export leaves no
// archive (an older file at the path stays as it was).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Resources {
class IFileDialogLocations;
}

namespace Zantiq::Orvella::BrushLib {

// The type codes of the exchange files and of the foreign brush files read.
inline constexpr unsigned kVariantExchangeType = 0x4C424252;  // "LBBR", ".brushvariant"
inline constexpr unsigned kCategoryExchangeType = 0x4C424243; // "LBBC", ".brushcategory"
inline constexpr unsigned kLibraryExchangeType = 0x4C42424C;  // "LBBL", ".brushlibrary"
inline constexpr unsigned kAbrBrushType = 0x42415242;          // "BARB", ".abr"

enum class ExchangeKind { Variant, Category, Library };

// What a checked exchange file holds, relative to its unpacked folder.
struct ExchangeContent {
    // Variant: the files at the top, one per extension (lower case).
    std::vector<std::wstring> files;
    // Category and library: the category folders (each with its icon beside it).
    std::vector<std::wstring> categories;
};

// Unpacks an exchange file into folder (which must not exist yet) and checks
// its layout for the kind: a variant holds files only, at most one of each
// brush file kind and a definition (".xml"); a category one folder of brush
// files with its ".jpg" icon beside it; a library such categories and an
// optional "Ordering.dat". False, with error set and the folder removed, when
// the archive cannot be unpacked or its layout is none of the kind's.
bool ReadExchangeFile(const std::wstring& archive, ExchangeKind kind, const std::wstring& folder,
                      ExchangeContent& content, std::string& error);
// The same for an archive held in memory.
bool ReadExchangeBytes(const void* data, std::size_t size, ExchangeKind kind, const std::wstring& folder,
                       ExchangeContent& content, std::string& error);

// Imports a variant file into a category of the open library (empty: the
// current one) under a name (empty: the file's name), made free as "name 1",
// "name 2"...; the new variant becomes the brush.
bool ImportBrushVariant(const std::wstring& file, const std::wstring& category, const std::wstring& name,
                        std::string& error);
// Imports a category file into the open library as a new category named after
// the file (made free the same way); it becomes the current category.
bool ImportBrushCategory(const std::wstring& file, std::string& error);
// Imports a library file as a new library of the user's named after the file
// (made free among the listed libraries and the folders on disk) and opens it.
bool ImportBrushLibrary(const std::wstring& file, std::string& error);

// Makes a new category of the user's (key, shown name) holding one variant
// per sampled dab of an ABR file: "001-<name>", "002-<name>"..., each the
// current brush with the dab as its captured dab picture; the first becomes
// the brush. False, with nothing left behind, when the file holds no sampled
// dab, the category cannot be made or a variant cannot be written; count
// receives the number of variants made.
bool ImportAbrBrushDabs(const std::wstring& file, const std::wstring& key, const std::wstring& name,
                        int& count, std::string& error);

// Writes the exchange files. The variant export carries the current brush
// settings (useCurrentBrush) or the stored files, in both cases without a
// substitution link; the category and library exports carry every visible
// variant with its header, the category data and the orderings.
bool ExportBrushVariant(const std::wstring& category, const std::wstring& variant, bool useCurrentBrush,
                        const std::wstring& path, std::string& error);
bool ExportBrushCategory(const std::wstring& category, const std::wstring& path, std::string& error);
// A library other than the open one is opened for the export and the open
// one, with its category and variant, reopened afterwards.
bool ExportBrushLibrary(const std::wstring& library, const std::wstring& path, std::string& error);

// A name made free: name itself unless taken, else "name 1", "name 2"...
// False when no free candidate is found.
template <class Taken> bool FreeExchangeName(const std::wstring& name, Taken taken, std::wstring& out) {
    if (!taken(name)) {
        out = name;
        return true;
    }
    for (int n = 1; n <= 9999; ++n) {
        const std::wstring candidate = name + L" " + std::to_wstring(n);
        if (!taken(candidate)) {
            out = candidate;
            return true;
        }
    }
    return false;
}

// A file the user opens: a variant file goes into the current category under
// its own name, a category file into the open library, a library file
// becomes a new library. NotExchange when the name has none of the three
// extensions; Failed (told) when the import failed.
enum class OpenedExchange { NotExchange, Imported, Failed };
OpenedExchange OpenBrushExchangeFile(const std::wstring& path);

// ---- the brush selector's import and export items (open and save panels in
// the remembered brush-library folder, the failures told)

// Export Variant (false: the stored files) and Export Current Variant (true).
void ExportCurrentVariant(bool useCurrentBrush, Resources::IFileDialogLocations& where);
// Export Category (the selected one) and Export Category... (chosen).
void ExportCategoryCommand(bool chooseCategory, Resources::IFileDialogLocations& where);
// Export Library...: the library chosen in "Libraries/Select Library".
void ExportLibraryCommand(Resources::IFileDialogLocations& where);
void ImportLibraryCommand(Resources::IFileDialogLocations& where);
void ImportCategoryCommand(Resources::IFileDialogLocations& where);
// The save-variant dialog names the imported variant and its category.
void ImportVariantCommand(Resources::IFileDialogLocations& where);
// Import Brush Dab...: an ABR file's sampled dabs as the variants of a new
// category the save-category dialog names.
void ImportAbrDabsCommand(Resources::IFileDialogLocations& where);

} // namespace Zantiq::Orvella::BrushLib
