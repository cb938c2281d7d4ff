// Colour-set items and libraries: the colour line and file format, opening,
// switching and writing the sets.
#include "content/types/color_set_library.h"

#include "content/content_paths.h"
#include "platform/classic/mac_types.h"
#include "platform/strings/string_conversions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace Zantiq::Orvella::Content {

namespace {

const std::string kNameTag = "{Name-tag}:";

// An integer field: optional minus and digits into a 16-bit value; false
// (cursor unmoved) when no digit follows.
bool readShortField(const std::string& line, std::size_t& at, int& value) {
    std::size_t p = at;
    const bool negative = p < line.size() && line[p] == '-';
    if (negative) ++p;
    if (p >= line.size() || line[p] < '0' || line[p] > '9') return false;
    int16_t v = 0;
    for (; p < line.size() && line[p] >= '0' && line[p] <= '9'; ++p)
        v = int16_t(v * 10 + (line[p] - '0'));
    value = negative ? -v : v;
    at = p;
    return true;
}

// A real field: blanks skipped, then a decimal number; 0 when there is none.
double readRealField(const std::string& line, std::size_t& at) {
    while (at < line.size() && static_cast<unsigned char>(line[at]) < '!')
        ++at;
    double value = 0;
    const char* begin = line.data() + at;
    const auto [end, error] = std::from_chars(begin, line.data() + line.size(), value);
    if (error != std::errc()) return 0;
    at += std::size_t(end - begin);
    return value;
}

int32_t fixedOf(double value) {
    const double scaled = value * 65536.0 + 0.5;
    if (!std::isfinite(scaled) || scaled >= 2147483647.0 || scaled <= -2147483648.0) return 0;
    return int32_t(scaled);
}

} // namespace

LibraryItem* ColorSetItem::Clone() {
    auto* copy = new ColorSetItem(GetKey());
    copy->colour = colour, copy->index = index;
    copy->hv = hv, copy->sv = sv, copy->vv = vv;
    copy->unnamed = unnamed;
    return copy;
}

void ColorSetItem::Select() {
    if (Library* library = GetLibrary()) library->onItemInstalledId(GetUniqueId());
}

void ColorSetItem::Save() {
    ColorSetLibrary::Changed() = true;
}

std::string ColorSetItem::SaveToString() const {
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "R:%03d, G:%03d, B:%03d", int(colour >> 16 & 0xFF),
                  int(colour >> 8 & 0xFF), int(colour & 0xFF));
    // The variances are written without the locale: always a full stop.
    const auto fixed2 = [](int32_t value) {
        char text[48];
        const auto end =
            std::to_chars(text, text + sizeof text, value / 65536.0, std::chars_format::fixed, 2)
                .ptr;
        return std::string(text, end);
    };
    return std::string(numbers) + " HV:" + fixed2(hv) + ", SV:" + fixed2(sv) +
           ", VV:" + fixed2(vv) + " " + (unnamed ? std::string() : w_to_utf8(GetKey())) + "\n";
}

void ColorSetItem::LoadFromString(const std::string& line) {
    static const char* const kTags[] = {"R:", "G:", "B:", "AR:", "AG:", "AB:", "HV:", "SV:", "VV:"};
    int shorts[6] = {0, 0, 0, 0, 0, 0};
    double reals[3] = {0, 0, 0};
    std::string name;
    std::size_t at = 0;
    while (at < line.size()) {
        int tag = -1;
        for (int t = 0; t < 9 && tag < 0; ++t)
            if (line.compare(at, std::char_traits<char>::length(kTags[t]), kTags[t]) == 0) tag = t;
        if (tag >= 0) {
            at += std::char_traits<char>::length(kTags[tag]);
            if (at < line.size() && line[at] == ' ') ++at;
            if (tag < 6)
                readShortField(line, at, shorts[tag]);
            else
                reals[tag - 6] = readRealField(line, at);
        } else if (line[at] == ' ' || line[at] == ',') {
            ++at;
        } else {
            name = line.substr(at);
            break;
        }
    }
    // Each channel keeps its own byte: a value out of 0-255 never spills into its neighbour.
    const auto byte = [](int v) { return uint32_t(v) & 0xFF; };
    colour = byte(shorts[0]) << 16 | byte(shorts[1]) << 8 | byte(shorts[2]);
    hv = fixedOf(reals[0]), sv = fixedOf(reals[1]), vv = fixedOf(reals[2]);
    unnamed = name.empty();
    if (!unnamed) SetKey(utf8_to_w(name));
}

ColorSetLibrary::~ColorSetLibrary() {
    Collection().Remove(this);
}

unsigned ColorSetLibrary::getExportedLibraryExt() const {
    return FourCC("LBCS");
}

bool ColorSetLibrary::ValidKey(const std::wstring& key) {
    return !key.empty() && key != L"." && key != L".." &&
           key.find_first_of(L"/\\") == std::wstring::npos && key.find(L'\0') == std::wstring::npos;
}

std::wstring ColorSetLibrary::FilePath(const std::wstring& folder) const {
    return Paths::WithSeparator(folder) + GetKey() + L"." + kExtension;
}

ColorSetLibrary* ColorSetLibrary::Open(const std::wstring& folder, const std::wstring& key,
                                       bool create) {
    ColorSetCollection& collection = Collection();
    if (Library* found = collection.GetLibraryByKey(key))
        return dynamic_cast<ColorSetLibrary*>(found);
    if (!ValidKey(key)) return nullptr;
    auto* made = new ColorSetLibrary();
    made->SetKey(key);
    if (create && !Paths::FileExists(made->FilePath(folder)))
        made->SaveToTextFile(made->FilePath(folder));
    made->LoadFromTextFile(made->FilePath(folder));
    collection.Add(key, made, true);
    return made;
}

bool ColorSetLibrary::SwitchTo(const std::wstring& key, bool reselect) {
    auto* library = dynamic_cast<ColorSetLibrary*>(Collection().GetLibraryByKey(key));
    if (!library) return false;
    return reselect ? library->MakeCurrentAndSelectItem() : library->MakeCurrentWithoutSelect();
}

int ColorSetLibrary::SaveAllColorSets() {
    ColorSetCollection& collection = Collection();
    int written = 0;
    for (const std::wstring& key : collection.GetAllKeys())
        if (auto* library = dynamic_cast<ColorSetLibrary*>(collection.GetLibraryByKey(key)))
            written += library->SaveLibrary() ? 1 : 0;
    Changed() = false;
    return written;
}

bool ColorSetLibrary::MakeCurrentWithoutSelect() {
    if (Collection().GetCurrent() == this) return true;
    Collection().SetCurrent(this);
    UpdateList();
    return true;
}

void ColorSetLibrary::AddAndIndex(ColorSetItem* item, bool select) {
    if (!item) return;
    item->index = mNextIndex++;
    item->SetFileName(GetKey() + L"." + kExtension);
    Add(item, select);
}

void ColorSetLibrary::Clear() {
    DeleteAllItems();
    mNextIndex = 0;
    UpdateList();
}

int ColorSetLibrary::SaveToTextFile(const std::wstring& path) const {
    const std::filesystem::path file = Paths::FsPath(path);
    if (file.has_parent_path() && !Paths::MakeFolder(file.parent_path().wstring())) return -1;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return -1;
    int count = 0;
    for (std::size_t i = 0; i < ItemCount(); ++i)
        if (const ColorSetItem* item = Colour(i)) {
            out << item->SaveToString();
            ++count;
        }
    if (NameChanged() && !Name().empty() && Name() != GetKey())
        out << kNameTag << w_to_utf8(Name()) << '\n';
    out.close();
    return out ? count : -1;
}

int ColorSetLibrary::LoadFromTextFile(const std::wstring& path) {
    if (!Paths::FileExists(path)) return 0;
    std::ifstream in(Paths::FsPath(path), std::ios::binary);
    if (!in) return 0;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> colourLines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = text.find_first_not_of("\r\n", end);
        if (start == std::string::npos) start = text.size();
        if (line.rfind(kNameTag, 0) == 0) {
            for (std::size_t at; (at = line.find(kNameTag)) != std::string::npos;)
                line.erase(at, kNameTag.size());
            SetLibraryName_forsave(utf8_to_w(line));
        } else if (line.rfind("R:", 0) == 0) {
            colourLines.push_back(std::move(line));
        }
    }
    for (const std::string& line : colourLines) {
        auto* item = new ColorSetItem();
        item->LoadFromString(line);
        AddAndIndex(item, false);
    }
    UpdateList();
    return int(colourLines.size());
}

bool ColorSetLibrary::SaveLibrary() const {
    if (!ValidKey(GetKey())) return false;
    return SaveToTextFile(FilePath(GetDefaultWritePath())) >= 0;
}

std::size_t ColorSetLibrary::LoadLibraryFromLocation(const std::wstring& folder,
                                                     const std::wstring& key) {
    return std::size_t(LoadFromTextFile(Paths::WithSeparator(folder) + key + L"." + kExtension));
}

std::size_t ColorSetLibrary::LoadDatabase(const std::wstring& folder,
                                          const std::wstring& fileName) {
    return std::size_t(LoadFromTextFile(Paths::WithSeparator(folder) + fileName));
}

} // namespace Zantiq::Orvella::Content
