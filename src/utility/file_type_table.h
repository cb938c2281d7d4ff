// The table of the document and picture file types: one row per type gives
// its number, four-character code, name endings, what the foreign formats do
// with it, the edition features that name it, and the places it has in the
// open and save panels' lists. The formats' and the native documents' type
// enums, the open dialog's offered codes, the extension table, the panels'
// filters and the messages that list the endings are all made from it, and
// the foreign formats' dispatch and content checks call the codec each row
// names (src/formats/format_support.h); a new type is one row here.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Utility {

// One type. The places (`sniffed`, `offered`, `listed`, `saved`,
// `bookImport`, `bookExport`, `mailed`, `picked`) order the type in a list,
// 0 leaving it out. The pictures beside a document are the reference image's
// and the colour mixer's pad.
struct FileTypeRow {
    short number = -1;                // what documents and scripts store
    const char* code = "";            // four-character type code
    const char* name = "";            // in messages ("PNG", "frame stack")
    const char* extension = "";       // the ending a saved file gets, with its dot
    const char* alsoNamed = "";       // further endings every list shows and names are told by
    const char* alsoShown = "";       // endings only the open and save panels' filters show too
    const char* alsoRead = "";        // endings names are told by that no list shows
    const char* mapLong = "";         // the long form in the extension table
    bool reads = false;               // the foreign formats read it
    bool writes = false;              // the foreign formats write it
    bool alpha = false;               // its files keep a picture's transparency
    bool profile = false;             // its files carry a colour profile
    bool writesBands = false;         // its writer asks for a picture's rows in bands itself
    bool writesStream = false;        // and hands the file's bytes over as it encodes them
    short sniffed = 0;                // place among the content checks telling a file's type, the weakest last
    const char* features = "";        // the edition's features of the type, the first its own
    short offered = 0;                // place among the open dialog's offered codes
    short listed = 0;                 // place in "Documents and pictures" and in the lists of endings
    const char* openFilter = "";      // its own filter in the open panel
    short saved = 0;                  // place in the Save As panel
    const char* saveFilter = "";      // its filter's name there and in the sketchbook's export
    short bookImport = 0;             // place in the sketchbook's page import
    short bookExport = 0;             // place in the sketchbook's page export
    short mailed = 0;                 // place among the e-mail dialog's attachment types
    short picked = 0;                 // place among the codes offered for a picture beside the document
};

} // namespace Zantiq::Orvella::Utility

// The rows, in number order: ROW(type, constant, number, fields) with the
// formats' enumerator `type`, the native documents' `constant`, the stored
// `number` and the rest of the row's fields by name, in the order above.
// Endings lists are separated by spaces.
#define ORVELLA_FILE_TYPES(ROW)                                                                                    \
    ROW(Native, kNativeFileType, 1, .code = "RIFF", .name = "native", .extension = ".rif", .alsoShown = ".riff",   \
        .mapLong = "RIFF", .features = "ft_RIFF", .offered = 1, .listed = 1, .openFilter = "Orvella documents",    \
        .saved = 1, .saveFilter = "Orvella document", .bookImport = 9, .bookExport = 5, .picked = 2)               \
    ROW(TIFF, kTiffFileType, 2, .code = "TIFF", .name = "TIFF", .extension = ".tif", .alsoNamed = ".tiff",         \
        .mapLong = "TIFF", .reads = true, .writes = true, .alpha = true, .profile = true, .writesBands = true,     \
        .writesStream = true, .sniffed = 3, .features = "ft_TIFF ft_TIFF_Separations ft_TIFF_CMYK", .offered = 2,  \
        .listed = 5, .saved = 4, .saveFilter = "TIFF", .bookImport = 3, .bookExport = 3, .mailed = 3,              \
        .picked = 3)                                                                                               \
    ROW(PNG, kPngFileType, 3, .code = "PNGf", .name = "PNG", .extension = ".png", .reads = true, .writes = true,   \
        .alpha = true, .profile = true, .writesBands = true, .writesStream = true, .sniffed = 1,                   \
        .features = "ft_PNG", .offered = 9, .listed = 3, .saved = 2, .saveFilter = "PNG", .bookImport = 1,         \
        .bookExport = 1, .mailed = 2, .picked = 1)                                                                 \
    ROW(PSD, kPhotoshopFileType, 4, .code = "8BPS", .name = "PSD", .extension = ".psd", .reads = true,             \
        .writes = true, .alpha = true, .profile = true, .writesBands = true, .writesStream = true, .sniffed = 5,   \
        .features = "ft_PhotoShop ft_PhotoShop_CMYK ft_PhotoShop_Group", .offered = 3, .listed = 7, .saved = 5,    \
        .saveFilter = "Photoshop", .bookImport = 6, .picked = 5)                                                   \
    ROW(BMP, kBmpFileType, 5, .code = "BMP ", .name = "BMP", .extension = ".bmp", .reads = true, .writes = true,   \
        .alpha = true, .sniffed = 7, .features = "ft_BMP", .offered = 4, .listed = 8, .saved = 7,                  \
        .saveFilter = "BMP", .bookImport = 4, .bookExport = 4)                                                     \
    ROW(PCX, kPcxFileType, 6, .code = "PCX ", .name = "PCX", .extension = ".pcx", .reads = true, .writes = true,   \
        .sniffed = 8, .features = "ft_PCX", .offered = 5, .listed = 9, .saved = 8, .saveFilter = "PCX",            \
        .bookImport = 7)                                                                                           \
    ROW(Targa, kTargaFileType, 7, .code = "TPIC", .name = "Targa", .extension = ".tga", .alsoRead = ".targa",      \
        .reads = true, .writes = true, .alpha = true, .sniffed = 9, .features = "ft_Targa", .offered = 6,          \
        .listed = 10, .saved = 9, .saveFilter = "Targa", .bookImport = 8)                                          \
    ROW(GIF, kGifFileType, 8, .code = "GIFf", .name = "GIF", .extension = ".gif", .reads = true, .writes = true,   \
        .alpha = true, .sniffed = 4, .features = "ft_GIF", .offered = 7, .listed = 6, .saved = 6,                  \
        .saveFilter = "GIF", .bookImport = 5)                                                                      \
    ROW(JPEG, kJpegFileType, 9, .code = "JPEG", .name = "JPEG", .extension = ".jpg", .alsoNamed = ".jpeg",         \
        .alsoRead = ".jpe", .mapLong = "JPEG", .reads = true, .writes = true, .profile = true,                     \
        .writesBands = true, .sniffed = 2, .features = "ft_JPEG", .offered = 8, .listed = 4, .saved = 3,           \
        .saveFilter = "JPEG", .bookImport = 2, .bookExport = 2, .mailed = 1, .picked = 4)                          \
    ROW(EPS, kEpsFileType, 10, .code = "EPSF", .name = "EPS", .extension = ".eps", .mapLong = "EPSF",              \
        .writes = true, .sniffed = 6, .features = "ft_EPS", .listed = 11, .saved = 10, .saveFilter = "EPS")        \
    ROW(FrameStack, kFrameStackFileType, 30, .code = "FSFS", .name = "frame stack", .extension = ".frm",           \
        .listed = 2, .openFilter = "Frame stacks")

namespace Zantiq::Orvella::Utility {

#define ORVELLA_FILE_TYPE_ROW(type, constant, n, ...) FileTypeRow{.number = n, __VA_ARGS__},
inline constexpr FileTypeRow kFileTypeRows[] = {ORVELLA_FILE_TYPES(ORVELLA_FILE_TYPE_ROW)};
#undef ORVELLA_FILE_TYPE_ROW

// The four-character code as a number ("PNGf": 0x504E4766).
constexpr uint32_t FileTypeCode(const FileTypeRow& row) {
    return uint32_t(uint8_t(row.code[0])) << 24 | uint32_t(uint8_t(row.code[1])) << 16 |
           uint32_t(uint8_t(row.code[2])) << 8 | uint32_t(uint8_t(row.code[3]));
}

// The rows of a list (`place` one of the places above), in their order.
std::vector<const FileTypeRow*> FileTypesIn(short FileTypeRow::*place);
// The place in the table of the row of a number; -1 when no type has it.
// The look-ups when compiling go by the place, not by a pointer to the row:
// GCC's undefined-behaviour checks make a test of such a pointer no
// constant expression.
constexpr int FileTypeIndexOfNumber(int number) {
    for (int i = 0; i < int(std::size(kFileTypeRows)); ++i)
        if (kFileTypeRows[i].number == number) return i;
    return -1;
}
// The row of a number; null when no type has it.
constexpr const FileTypeRow* FileTypeOfNumber(int number) {
    const int i = FileTypeIndexOfNumber(number);
    return i < 0 ? nullptr : &kFileTypeRows[i];
}
// The code of the type a number names (0x504E4766, "PNGf", for 3); 0 when no
// type has it.
constexpr uint32_t FileTypeCodeOf(int number) {
    const int i = FileTypeIndexOfNumber(number);
    return i < 0 ? 0 : FileTypeCode(kFileTypeRows[i]);
}
// A row's own feature, the first of its features ("ft_TIFF").
std::string FileTypeFeature(const FileTypeRow& row);
// A row's endings separated by spaces (extension, alsoNamed, and alsoShown
// when `shown`).
std::string FileTypeEndings(const FileTypeRow& row, bool shown);
// A row's endings: extension, alsoNamed, and alsoShown when `shown`.
std::vector<std::string> FileTypeEndingList(const FileTypeRow& row, bool shown);
// Whether `ending` (with its dot, in lower case) is one of the row's:
// extension, alsoNamed, and alsoShown when `shown`.
bool FileTypeHasEnding(const FileTypeRow& row, const std::string& ending, bool shown);
// The same as filter patterns ("*.tif *.tiff").
std::string FileTypePatterns(const FileTypeRow& row, bool shown);

// The codes of a list's rows (`place` one of the places above), in order.
std::vector<uint32_t> FileTypeCodesIn(short FileTypeRow::*place);
// The open dialog's offered codes, in order.
std::vector<uint32_t> OfferedFileTypeCodes();
// The open panel's filters of documents and pictures: all of them, then
// those of their own ("Documents and pictures (*.rif ...);;Orvella documents
// (*.rif *.riff);;Frame stacks (*.frm)").
std::string DocumentOpenFilters();
// One choice of the Save As panel: its filter and the ending it gives.
struct SaveChoice {
    std::string filter; // "Photoshop (*.psd)"
    std::string ending; // "psd"
};
std::vector<SaveChoice> SaveChoices();
// The sketchbook's page import filter ("Pictures (*.png ...)") and its page
// export filters ("PNG (*.png);;...").
std::string BookImportFilter();
std::string BookExportFilters();
// The endings a document can be saved under, in the listed order
// (".rif", ".png", ...), and as a message names them (".rif, .png, ... or .eps").
std::vector<std::string> SavedEndings();
std::string SavedEndingsText();
// The names of the foreign types read, in the listed order ("PNG", "JPEG", ...).
std::vector<std::string> ReadTypeNames();
// Every feature name the rows give.
std::vector<std::string> FileTypeFeatures();

} // namespace Zantiq::Orvella::Utility
