// The extension table of the program's file types, the lookups in both directions, and
// the set-up and read-back of the common open and save dialogs around the registered
// dialog panel.
#include "resources/file_dialogs.h"

#include "platform/file/kvo_file.h"
#include "utility/file_type_table.h"
#include "utility/fileutils.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// The other kinds of files: brushes, papers, libraries, plug-ins, scripts.
constexpr wp_mac_map_entry kOtherKinds[] = {
    {FourCC("FSPB"), L"BRS", L""},
    {FourCC("FSPF"), L"FRS", L"selections"},
    {FourCC("FSPP"), L"PAP", L"papers"},
    {FourCC("FSSE"), L"SSK", L""},
    {FourCC("LWFN"), L"PFB", L""},
    {FourCC("FSST"), L"SET", L""},
    {FourCC("FSBL"), L"BLK", L"looks"},
    {FourCC("TEXT"), L"TXT", L""},
    {FourCC("EPSI"), L"EPI", L""},
    {FourCC("8BAM"), L"8BA", L""},
    {FourCC("8BEM"), L"8BE", L""},
    {FourCC("8BFM"), L"8BF", L""},
    {FourCC("8BPI"), L"8BP", L""},
    {FourCC("8EFF"), L"EFF", L""},
    {FourCC("PICD"), L"POR", L"portfolio"},
    {FourCC("PCST"), L"PCS", L"colors"},
    {FourCC("FSGZ"), L"GRD", L"gradients"},
    {FourCC("FSWZ"), L"WEV", L"weaves"},
    {FourCC("FSLZ"), L"LIT", L""},
    {FourCC("FSIZ"), L"IFC", L""},
    {FourCC("AVI "), L"AVI", L""},
    {FourCC("KWXM"), L"SSD", L"scripts"},
    {FourCC("PYRA"), L"PYR", L""},
    {FourCC("ARTF"), L"ART", L""},
    {FourCC("PATL"), L"PTL", L"patterns"},
    {FourCC("NOZL"), L"NZL", L"nozzles"},
    {FourCC("rsrc"), L"RSR", L""},
    {FourCC("ART5"), L"AI", L""},
    {FourCC("ARPI"), L"ARP", L""},
    {FourCC("PALF"), L"PAL", L""},
    {FourCC("HTML"), L"HTM", L"HTML"},
    {FourCC("MooV"), L"MOV", L""},
    {FourCC("prof"), L"ICC", L""},
    {FourCC("prf2"), L"ICP", L""},
    {FourCC("prf3"), L"ICM", L""},
    {FourCC("prf4"), L"CC", L""},
    {FourCC("MSWT"), L"MSW", L""},
    {FourCC("SCRT"), L"MXS", L""},
    {FourCC("PPRE"), L"PRE", L"presets"},
    {FourCC("CPKS"), L"PKS", L""},
    {FourCC("PSP "), L"PSPIMAGE", L""},
    {FourCC("PWS "), L"PWS", L""},
    {FourCC("SKTP"), L"SKTP", L"sketchpad"},
    {FourCC("DBPP"), L"", L"paper"},
    {FourCC("LBBR"), L"", L"brushvariant"},
    {FourCC("LBBC"), L"", L"brushcategory"},
    {FourCC("LBBL"), L"", L"brushlibrary"},
    {FourCC("BARB"), L"", L"abr"},
    {FourCC("ZPAL"), L"", L"BOX"},
    {FourCC("LBLK"), L"", L"looklibrary"},
    {FourCC("LBWV"), L"", L"weavelibrary"},
    {FourCC("LBNZ"), L"", L"nozzlelibrary"},
    {FourCC("LBSC"), L"", L"scriptlibrary"},
    {FourCC("LBLT"), L"", L"lightinglibrary"},
    {FourCC("LBGT"), L"", L"gradientlibrary"},
    {FourCC("LBPT"), L"", L"patternlibrary"},
    {FourCC("LBIP"), L"", L"imageportfoliolibrary"},
    {FourCC("LBSP"), L"", L"selectionportfoliolibrary"},
    {FourCC("LBPR"), L"", L"paperlibrary"},
    {FourCC("LBFM"), L"", L"flowmaplibrary"},
};
static_assert(std::size(kOtherKinds) == kOtherFileKindCount);

// Copies an ending into an entry's field, in capitals when asked.
template <size_t N>
constexpr void putEnding(wchar_t (&to)[N], const char* from, bool capitals) {
    size_t i = 0;
    for (; from[i] != 0 && i + 1 < N; ++i)
        to[i] = wchar_t(capitals && from[i] >= 'a' && from[i] <= 'z' ? from[i] - 'a' + 'A' : from[i]);
    to[i] = 0;
}

// The table's types first (the short form their extension in capitals),
// then the other kinds, ended by a 0 type.
constexpr std::array<wp_mac_map_entry, kFileTypeMapCount + 1> makeMap() {
    std::array<wp_mac_map_entry, kFileTypeMapCount + 1> map{};
    size_t at = 0;
    for (const Utility::FileTypeRow& row : Utility::kFileTypeRows) {
        map[at].type = Utility::FileTypeCode(row);
        putEnding(map[at].shortExt, row.extension + 1, true);
        putEnding(map[at].longExt, row.mapLong, false);
        ++at;
    }
    for (const wp_mac_map_entry& other : kOtherKinds) map[at++] = other;
    return map;
}

} // namespace

const std::array<wp_mac_map_entry, kFileTypeMapCount + 1> wp_mac_map = makeMap();

namespace {

using Zantiq::Orvella::Resources::FileDialogAnswer;
using Zantiq::Orvella::Resources::FileDialogPanel;
using Zantiq::Orvella::Resources::FileDialogRequest;
using Zantiq::Orvella::Resources::IFileDialogLocations;

bool isTableType(unsigned int type) {
    for (const wp_mac_map_entry* e = wp_mac_map.data(); e->type != 0; ++e)
        if (e->type == type)
            return true;
    return false;
}

// Offers the caller's types (each once) with the first as the default type.
void offerTypes(FileDialogRequest& request, int typeCount, const unsigned int* types) {
    if (typeCount <= 0 || types == nullptr)
        return;
    for (SInt16 i = 0; i < typeCount; ++i) {
        if (std::find(request.types.begin(), request.types.end(), types[i]) == request.types.end())
            request.types.push_back(types[i]);
        if (i == INT16_MAX)
            break;  // the counter is 16 bits wide
    }
    request.defaultType = types[0];
}

// The folder the panel gave, ending with the separator, then the file name.
std::wstring chosenPath(FileDialogAnswer& answer) {
    if (!answer.location.empty() && answer.location.back() != L'/')
        answer.location += L'/';
    return answer.location + answer.fileName;
}

} // namespace

bool GetFileTypeFromExt(const TKvoStringUTF8& name, unsigned int& type) {
    if (isTableType(type))
        return false;
    const unsigned long length = name.Length();
    if (length < 3)
        return false;
    unsigned long dot = 0;
    for (unsigned long pos = length - 1; pos >= 1; --pos) {
        if (name.GetChar(pos) == u'.') {
            dot = pos;
            break;
        }
    }
    if (dot == 0)
        return false;
    const TKvoStringUTF8 ext = name.SubString(dot + 1, length - dot - 1);
    for (const wp_mac_map_entry* e = wp_mac_map.data(); e->type != 0; ++e) {
        if (ext.IsEqualNotCaseSensitive(TKvoStringUTF8(std::wstring(e->shortExt))) ||
            ext.IsEqualNotCaseSensitive(TKvoStringUTF8(std::wstring(e->longExt)))) {
            type = static_cast<unsigned int>(e->type);
            return true;
        }
    }
    return false;
}

bool GetFileTypeFromExt(const FSRef& file, unsigned int& type) {
    TKvoStringUTF8 path;
    if (!Utility::GetPathFromFSRef(path, &file)) return false;
    const unsigned long sep = path.FindPosFromRight(TKvoFile::GetSeparator());
    if (sep != TKvoStringUTF8::kNotFound)
        path = path.SubString(sep, path.Length() - sep);
    return GetFileTypeFromExt(path, type);
}

TKvoStringUTF8 GetExtFromFileType(const unsigned int& type, bool longForm) {
    for (const wp_mac_map_entry* e = wp_mac_map.data(); e->type != 0; ++e)
        if (e->type == type)
            return TKvoStringUTF8(std::wstring(longForm ? e->longExt : e->shortExt));
    return TKvoStringUTF8();
}

bool POpenFileDialogEx(TKvoStringUTF8& path, unsigned int& type, const TKvoStringUTF8& title,
                       int typeCount, const unsigned int* types, IFileDialogLocations& locations) {
    FileDialogRequest request;
    request.save = false;
    offerTypes(request, typeCount, types);
    request.title = static_cast<std::wstring>(title);
    request.location = locations.get();
    request.dataSource = locations.dataSource();

    FileDialogAnswer answer;
    if (!FileDialogPanel::get().run(request, answer))
        return false;

    // The dialog settles on the file's own type, else the type of its name, else the
    // default type it was given.
    unsigned int chosenType = answer.type;
    if (chosenType == 0) {
        unsigned int fromName = 0;
        chosenType = GetFileTypeFromExt(TKvoStringUTF8(answer.fileName), fromName)
                         ? fromName
                         : request.defaultType;
    }
    path = chosenPath(answer);
    locations.set(answer.location);
    type = chosenType;
    return true;
}

bool PSaveFileDialogEx(TKvoStringUTF8& path, const TKvoStringUTF8& title,
                       const TKvoStringUTF8& fileName, int typeCount, const unsigned int* types,
                       IFileDialogLocations& locations) {
    FileDialogRequest request;
    request.save = true;
    offerTypes(request, typeCount, types);
    request.title = static_cast<std::wstring>(title);
    request.fileName = static_cast<std::wstring>(fileName);
    request.location = locations.get();
    request.dataSource = locations.dataSource();

    FileDialogAnswer answer;
    if (!FileDialogPanel::get().run(request, answer))
        return false;
    path = chosenPath(answer);
    locations.set(answer.location);
    return true;
}
