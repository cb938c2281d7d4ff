// Colour-set items and libraries: the colour line and file format, opening,
// switching and writing the sets.
#include "content/types/color_set_library.h"

#include "content/content_paths.h"
#include "platform/classic/mac_types.h"
#include "platform/image/image_buffer.h"
#include "platform/strings/kvo_string.h"
#include "utility/fileutils.h"
#include "platform/strings/string_table.h"
#include "content/content_services.h"
#include "platform/strings/string_conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace Zantiq::Orvella::Content {

namespace {

constexpr std::string_view kNameTag = "{Name-tag}:";

// An integer field: optional minus and digits, a 16-bit value; false
// (cursor unmoved) when no digit follows.
bool readShortField(std::string_view line, std::size_t& at, int& value) {
    std::size_t p = at;
    const bool negative = p < line.size() && line[p] == '-';
    if (negative) ++p;
    if (p >= line.size() || line[p] < '0' || line[p] > '9') return false;
    // Held at the 16-bit range rather than wrapped, so a large value stays
    // large and clamps to 255 as a channel.
    int v = 0;
    for (; p < line.size() && line[p] >= '0' && line[p] <= '9'; ++p)
        v = std::min(v * 10 + (line[p] - '0'), 32768);
    value = negative ? -v : std::min(v, 32767);
    at = p;
    return true;
}

// A real field: characters below '!' skipped, then an optional sign,
// digits, an optional fraction and an optional exponent; 0 (cursor after
// the blanks) when no number is there.
double readRealField(std::string_view line, std::size_t& at) {
    while (at < line.size() && static_cast<unsigned char>(line[at]) < '!')
        ++at;
    const auto digitsFrom = [&line](std::size_t p) {
        while (p < line.size() && line[p] >= '0' && line[p] <= '9')
            ++p;
        return p;
    };
    std::size_t p = at;
    if (p < line.size() && (line[p] == '+' || line[p] == '-')) ++p;
    const std::size_t whole = p;
    p = digitsFrom(p);
    bool digits = p > whole;
    if (p < line.size() && line[p] == '.') {
        const std::size_t fraction = p + 1;
        const std::size_t end = digitsFrom(fraction);
        if (digits || end > fraction) {
            digits = true;
            p = end;
        }
    }
    if (!digits) return 0;
    if (p < line.size() && (line[p] == 'e' || line[p] == 'E')) {
        std::size_t e = p + 1;
        if (e < line.size() && (line[e] == '+' || line[e] == '-')) ++e;
        const std::size_t end = digitsFrom(e);
        if (end > e) p = end;
    }
    // from_chars takes no leading '+'; the text scanned above is a plain
    // decimal number, read in the C locale.
    const std::size_t from = line[at] == '+' ? at + 1 : at;
    double value = 0;
    const auto result = std::from_chars(line.data() + from, line.data() + p, value);
    at = p;
    // Out of a double's range it is no variance either way (see fixedOf).
    return result.ec == std::errc() ? value : 0;
}

// A name as kept: at most kMostNameBytes bytes, cut before a UTF-8
// character that would not fit whole.
std::string KeptName(std::string_view text) {
    std::size_t size = std::min(text.size(), ColorSetItem::kMostNameBytes);
    if (size < text.size())
        while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
            --size;
    return std::string(text.substr(0, size));
}

// A name as one line of the file: a line break in it would end the colour's
// line, so it is written as a blank.
std::string OneLineName(std::string name) {
    for (char& c : name)
        if (c == '\r' || c == '\n') c = ' ';
    return name;
}

int32_t fixedOf(double value) {
    const double scaled = value * 65536.0 + 0.5;
    if (!std::isfinite(scaled) || scaled >= 2147483647.0 || scaled <= -2147483648.0) return 0;
    return int32_t(scaled);
}

} // namespace

std::wstring ColorSetItem::GetUniqueId() const {
    std::wstring id = GenerateUniqueId(index);
    if (cmyk != kNoCmyk) {
        wchar_t word[16];
        std::swprintf(word, 16, L"%x", unsigned(cmyk));
        id += L" CMYK:0x";
        id += word;
    }
    return id;
}

bool ColorSetItem::generate_icon(unsigned long size) {
    if (size == 0) return false;
    Platform::ImageBuffer picture;
    // Bytes red, green, blue, alpha: an opaque pixel of the colour.
    const uint32_t word = 0xFF000000u | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
    picture.makeSolidPicture(size, size, word);
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    if (picture.getPixels() == nullptr || !picture.saveToJPG(&bytes, &length) || bytes == nullptr) return false;
    AssignIcon(bytes, length);
    return true;
}

const unsigned char* ColorSetItem::GetIcon(unsigned long& size) const {
    const unsigned char* held = LibraryItem::GetIcon(size);
    if (held != nullptr) return held;
    // The icon is a cache of the colour, made on first demand.
    (void)const_cast<ColorSetItem*>(this)->generate_icon(1);
    return LibraryItem::GetIcon(size);
}

LibraryItem* ColorSetItem::Clone() {
    auto* copy = new ColorSetItem(GetKey());
    copy->colour = colour, copy->index = index, copy->cmyk = cmyk;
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
    // Two decimals when they read back as the word, else the number that
    // does (reading adds one half and cuts toward zero, so a negative word
    // is written half a step lower), with every digit it needs.
    const auto fixed2 = [](int32_t value) {
        char text[48];
        auto end = std::to_chars(text, text + sizeof text, value / 65536.0, std::chars_format::fixed, 2).ptr;
        double back = 0;
        (void)std::from_chars(text, end, back);
        if (fixedOf(back) != value)
            end = std::to_chars(text, text + sizeof text, (value < 0 ? value - 0.5 : double(value)) / 65536.0,
                                std::chars_format::fixed)
                      .ptr;
        return std::string(text, end);
    };
    return std::string(numbers) + " HV:" + fixed2(hv) + ", SV:" + fixed2(sv) +
           ", VV:" + fixed2(vv) + " " + (unnamed ? std::string() : OneLineName(w_to_utf8(GetKey()))) + "\n";
}

void ColorSetItem::LoadFromString(std::string_view line) {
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
            name = KeptName(line.substr(at));
            break;
        }
    }
    // A channel out of 0-255 is clamped to it, so it never spills into its
    // neighbour.
    const auto byte = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    colour = byte(shorts[0]) << 16 | byte(shorts[1]) << 8 | byte(shorts[2]);
    hv = fixedOf(reals[0]), sv = fixedOf(reals[1]), vv = fixedOf(reals[2]);
    // The line carries no CMYK word.
    cmyk = kNoCmyk;
    unnamed = name.empty();
    if (!unnamed) SetKey(utf8_to_w(name));
}

ColorSetLibrary::~ColorSetLibrary() {
    // Only this set leaves: a loose set of the same key (a probe, a copy)
    // leaves the collection's own in place.
    if (Collection().GetLibraryByKey(GetKey()) == this) Collection().Remove(this);
}

unsigned ColorSetLibrary::getExportedLibraryExt() const {
    return FourCC("PCST");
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

bool ColorSetLibrary::getRandomColor(uint32_t& rgb, int fraction) {
    const ColorSetLibrary* set = Current();
    if (set == nullptr || fraction < 0 || fraction > 0xFFFF) return false;
    const ColorSetItem* item = set->Colour(std::size_t((uint64_t(set->ItemCount()) * unsigned(fraction)) >> 16));
    if (item == nullptr) return false;
    rgb = item->colour;
    return true;
}

bool ColorSetLibrary::OpenAll(const std::wstring& startupKey) {
    ColorSetLibrary probe;
    const int added = OpenAllInFolder(probe.GetDefaultReadPath(), true) +
                      OpenAllInFolder(probe.GetDefaultWritePath(), false);
    if (added == 0) return false;
    ColorSetCollection& collection = Collection();
    collection.UpdateLibraryList();
    if (collection.GetCurrent() == nullptr) {
        auto* startup = dynamic_cast<ColorSetLibrary*>(collection.GetLibraryByKey(startupKey));
        if (startup == nullptr) return false;
        startup->MakeCurrentWithoutSelect();
    }
    return true;
}

int ColorSetLibrary::OpenAllInFolder(const std::wstring& folder, bool isDefault) {
    ColorSetCollection& collection = Collection();
    const std::size_t before = collection.GetAllKeys().size();
    if (!Paths::FolderExists(folder)) return 0;
    // The keys in name order, so that the sets open the same way everywhere.
    std::vector<std::wstring> keys;
    std::error_code error;
    for (std::filesystem::directory_iterator it(Paths::FsPath(folder), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kind;
        const std::filesystem::path& path = it->path();
        // The extension is compared as written: "x.Colors" is no colour set.
        if (!it->is_regular_file(kind) || path.extension() != ".colors") continue;
        const std::wstring key = utf8_to_w(path.stem().string());
        if (ValidKey(key)) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    for (const std::wstring& key : keys) {
        auto* library = dynamic_cast<ColorSetLibrary*>(collection.GetLibraryByKey(key));
        if (library == nullptr) {
            library = new ColorSetLibrary();
            library->SetKey(key);
            (void)library->LoadLibrary(folder, key);
            collection.Add(key, library, false);
        }
        if (isDefault) {
            // A name the user gave the set in their copy stays its name (and
            // in its file); otherwise the program's name for it is shown.
            if (!library->NameChanged())
                library->SetLibraryName(
                    Platform::String::Table::instance()->getString(kDefaultNames, key + L"." + kExtension));
            library->SetDefault(true);
        }
    }
    return int(collection.GetAllKeys().size() - before);
}

std::size_t ColorSetLibrary::LoadLibrary(const std::wstring& folder, const std::wstring& key) {
    // The user's copy takes the program's place when it holds a colour; a
    // copy without one is ignored whole, its name line too.
    const std::wstring user = FilePath(GetDefaultWritePath());
    ColorSetLibrary probe;
    if (probe.LoadFromTextFile(user) > 0) {
        const int read = LoadFromTextFile(user);
        SetReadPath(GetWritePath());
        return std::size_t(read);
    }
    SetKey(key);
    SetReadPath(Paths::WithSeparator(folder) + key + L"/");
    return std::size_t(LoadFromTextFile(FilePath(folder)));
}

void ColorSetLibrary::ResetAndReload() {
    NonUserSelect quiet(this);
    Clear();
    const std::wstring user = FilePath(GetDefaultWritePath());
    if (Paths::FileExists(user) && !Utility::DeleteFile(TKvoStringUTF8(user), false))
        ContentReporter().alert("colour set \"" + w_to_utf8(GetKey()) + "\": its file " + w_to_utf8(user) +
                                " could not be removed");
    (void)LoadLibrary(GetDefaultReadPath(), GetKey());
    ColorSetReloaded::get().colorSetReloaded(*this);
}

void ColorSetLibrary::NukeOnDisk() {
    Clear();
    const std::wstring user = FilePath(GetDefaultWritePath());
    if (Paths::FileExists(user) && !Utility::DeleteFile(TKvoStringUTF8(user), true))
        ContentReporter().alert("colour set \"" + w_to_utf8(GetKey()) + "\": its file " + w_to_utf8(user) +
                                " could not be removed");
    ColorSetReloaded::get().colorSetRemoved(*this);
}

bool ColorSetLibrary::DeleteItem(std::size_t index) {
    LibraryItem* item = TakeItem(index);
    if (item == nullptr) return false;
    delete item;
    UpdateList();
    return true;
}

bool ColorSetLibrary::DeleteSelected() {
    LibraryItem* selected = GetSelected(false);
    return selected != nullptr && DeleteItem(GetOrderingIndex(selected));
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

int ColorSetLibrary::SaveToTextFile(const std::wstring& path, bool withName) const {
    const std::filesystem::path file = Paths::FsPath(path);
    if (file.has_parent_path() && !Paths::MakeFolder(utf8_to_w(file.parent_path().string()))) return -1;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return -1;
    int count = 0;
    for (std::size_t i = 0; i < ItemCount(); ++i)
        if (const ColorSetItem* item = Colour(i)) {
            out << item->SaveToString();
            ++count;
        }
    const std::wstring name = withName ? GetLibraryName() : Name();
    if ((withName || NameChanged()) && !name.empty() && (withName || name != GetKey()))
        out << kNameTag << w_to_utf8(name) << '\n';
    out.close();
    return out ? count : -1;
}

int ColorSetLibrary::LoadFromTextFile(const std::wstring& path) {
    if (!Paths::FileExists(path)) return 0;
    std::ifstream in(Paths::FsPath(path), std::ios::binary | std::ios::ate);
    if (!in) return 0;
    const std::streamoff length = in.tellg();
    if (length < 1 || length > kMostFileBytes) return 0;
    std::string text(std::size_t(length), '\0');
    in.seekg(0);
    if (!in.read(text.data(), length)) return 0;
    return LoadFromText(text);
}

int ColorSetLibrary::LoadFromText(std::string_view text) {
    std::vector<LibraryItem*> added;
    int colourLines = 0;
    // Lines are split at every run of CR and LF characters.
    const char* const end = text.data() + text.size();
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    for (const char* at = text.data(); at < end;) {
        if (isBreak(*at)) {
            ++at;
            continue;
        }
        const char* stop = at;
        while (stop < end && !isBreak(*stop))
            ++stop;
        const std::string_view line(at, std::size_t(stop - at));
        at = stop;
        if (line.substr(0, kNameTag.size()) == kNameTag) {
            // Every tag on the line goes; the rest is the name.
            std::string name;
            for (std::size_t at = 0; at < line.size();) {
                const std::size_t tag = line.find(kNameTag, at);
                name.append(line.substr(at, tag == std::string_view::npos ? line.size() - at : tag - at));
                at = tag == std::string_view::npos ? line.size() : tag + kNameTag.size();
            }
            SetLibraryName_forsave(utf8_to_w(KeptName(name)));
        } else if (line.substr(0, 2) == "R:") {
            ++colourLines;
            if (ItemCount() + added.size() >= std::size_t(kMostColours)) continue;
            auto* item = new ColorSetItem();
            item->LoadFromString(line);
            item->index = mNextIndex++;
            item->SetFileName(GetKey() + L"." + kExtension);
            added.push_back(item);
        }
    }
    if (!added.empty()) {
        AddAll(added);
        UpdateList();
    }
    return colourLines;
}

bool ColorSetLibrary::SaveLibrary() const {
    if (!ValidKey(GetKey())) return false;
    const std::wstring user = FilePath(GetDefaultWritePath());
    // A copy there in which nothing could be read, no colour and no name (a
    // damaged file, one the program may not open, one too large), was passed
    // over when the set was opened: it is the user's, set aside rather than
    // written over.
    std::error_code error;
    ColorSetLibrary probe;
    if (Paths::FileExists(user) && std::filesystem::file_size(Paths::FsPath(user), error) > 0 && !error &&
        probe.LoadFromTextFile(user) == 0 && !probe.NameChanged()) {
        const std::string path = w_to_utf8(user);
        const std::string aside = Paths::KeepAside(path);
        const std::string what = "The colour set file " + path + " could not be read; it is kept ";
        if (aside.empty()) {
            ContentReporter().report(what + "as it is, and the set \"" + w_to_utf8(GetKey()) + "\" was not written.");
            return false;
        }
        ContentReporter().report(what + "as " + aside + ", and the set is written in its place.");
    }
    return SaveToTextFile(user) >= 0;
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
