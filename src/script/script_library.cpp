// Script store: headers, data-map chains and pages in memory, saved as one
// file that starts with the empty-library image and carries the scripts after it.
#include "script/script_library.h"

#include "platform/classic/memory.h"
#include "platform/linux/lnx_fd_io.h"
#include "platform/linux/lnx_replace_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace Zantiq::Orvella::Content {

namespace {

ScriptLibrary* g_current = nullptr;

constexpr size_t kImageSize = 65536;
constexpr char kSectionMagic[8] = {'O', 'R', 'V', 'S', 'C', 'R', 'P', 'T'};
constexpr uint32_t kSectionVersion = 1;
// Upper bound of one script's length in a file (the token stream keeps every
// token below 16 MB; a script may hold many tokens).
constexpr uint64_t kMaxScriptBytes = uint64_t(ScriptLibrary::kMaxEntries - 1) * kImageSize;

void put16le(std::string& s, size_t at, uint16_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}
void put32le(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Builds the 65,536-byte image that saved files start with. The loop lays 1,990 cells of 8 bytes
// from 0xA1CE, each holding the offset of its own second half and, there, the offset of the next
// cell: the first, at 41422, holds 41426 and then 41430. The last has 0 for a next cell. The cells
// end at 57342, two bytes before the byte set at 0xE000, so another cell would run into it.
std::string emptyImage() {
    std::string img(kImageSize, '\0');
    put16le(img, 2, 796);
    put16le(img, 4, 3980);
    put16le(img, 6, 1);
    put16le(img, 8, 1);
    put32le(img, 10, 30);
    put32le(img, 14, 0xA1CE);
    put32le(img, 18, 0xE000);
    put32le(img, 22, 0xA1CE);
    for (int k = 0; k < 1990; ++k) {
        const size_t at = 0xA1CE + 8 * size_t(k);
        put16le(img, at, uint16_t(at + 4));
        put16le(img, at + 4, k == 1989 ? 0 : uint16_t(at + 8));
    }
    img[0xE000] = 1;
    return img;
}

uint16_t get16le(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t get32le(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The fixed fields that mark a file as a script library.
bool imageLooksRight(const unsigned char* p) {
    // Reads up to offset 0xE000, so the caller must first check that a whole image is there. The
    // cells and the field at 22 are not compared.
    return get16le(p + 2) == 796 && get16le(p + 4) == 3980 && get16le(p + 6) == 1 &&
           get16le(p + 8) == 1 && get32le(p + 10) == 30 && get32le(p + 14) == 0xA1CE &&
           get32le(p + 18) == 0xE000 && p[0xE000] == 1;
}

// Bounded little-endian reader of the scripts section.
struct SectionReader {
    const unsigned char* p;
    size_t left;
    // The length is tested before the pointer moves, so a failed read consumes nothing. A null
    // `out` skips the bytes.
    bool take(void* out, size_t n) {
        if (n > left) return false;
        if (out) std::memcpy(out, p, n);
        p += n;
        left -= n;
        return true;
    }
    bool u32(uint32_t& v) {
        unsigned char b[4];
        if (!take(b, 4)) return false;
        v = get32le(b);
        return true;
    }
};

} // namespace

struct ScriptLibrary::Impl {
    // Deleting a script empties its slot but keeps it, so the other scripts keep their numbers.
    std::vector<std::optional<dsf_script_header>> scripts; // index = script number
    // `entries` and `entryUsed` grow together and share their index. Number 0 ends a chain and
    // also reports failure, so it cannot be given out.
    std::vector<dsf_data_map_entry> entries{1};             // entry 0 unused
    std::vector<bool> entryUsed{false};
    // A page's bytes up to its last one that is not zero (the rest of its
    // 65,536 reads as zeros), so that memory follows what the scripts hold:
    // an empty script or an empty page costs nothing.
    std::map<uint16_t, std::vector<unsigned char>> pages;
    std::vector<uint16_t> freeEntries;

    // Hands out the latest freed number, or else the next unused one, from 1 to 65,535; 0 means
    // none is left. The entry's page gets the same number and is put in the map empty, which is
    // what lets SaveScriptPage write to it later.
    uint16_t newEntry() {
        uint16_t n = 0;
        if (!freeEntries.empty()) {
            n = freeEntries.back();
            freeEntries.pop_back();
        } else {
            if (entries.size() > size_t(kMaxEntries)) return 0;
            n = uint16_t(entries.size());
            entries.emplace_back();
            entryUsed.push_back(false);
        }
        entries[n] = dsf_data_map_entry{0, n};
        entryUsed[n] = true;
        pages[n].clear();
        return n;
    }
    // Keeps the page's bytes without its trailing zeros; false when memory
    // runs out (the page is then left empty).
    bool storePage(uint16_t n, const unsigned char* bytes, size_t count) {
        // With the last non-zero byte at offset 99, 100 bytes are kept; a page of zeros keeps
        // none. The stored size is therefore not the page's length, and readers must put the
        // missing zeros back.
        while (count > 0 && bytes[count - 1] == 0)
            --count;
        std::vector<unsigned char>& page = pages[n];
        try {
            page.assign(bytes, bytes + count);
            page.shrink_to_fit();
        } catch (const std::bad_alloc&) {
            page.clear();
            return false;
        }
        return true;
    }
    // The pointer leads into `scripts`, so it must not be kept across a call that adds a script,
    // which may move the vector, or one that empties the slot.
    dsf_script_header* header(short number) {
        if (number < 0 || size_t(number) >= scripts.size() || !scripts[number]) return nullptr;
        return &*scripts[number];
    }
    const dsf_script_header* header(short number) const {
        if (number < 0 || size_t(number) >= scripts.size() || !scripts[number]) return nullptr;
        return &*scripts[number];
    }
};

ScriptLibrary::ScriptLibrary() : m(std::make_unique<Impl>()) {}
ScriptLibrary::~ScriptLibrary() {
    if (g_current == this) g_current = nullptr;
}

ScriptLibrary* ScriptLibrary::Current() { return g_current; }
void ScriptLibrary::SetCurrent(ScriptLibrary* library) { g_current = library; }

short ScriptLibrary::GetNumberScripts() const {
    short n = 0;
    for (const auto& s : m->scripts)
        if (s) ++n;
    return n;
}

std::vector<short> ScriptLibrary::ScriptNumbers() const {
    std::vector<short> out;
    for (size_t i = 0; i < m->scripts.size(); ++i)
        if (m->scripts[i]) out.push_back(short(i));
    return out;
}

bool ScriptLibrary::HasScript(short number) const { return m->header(number) != nullptr; }

// The lowest empty slot is used before the list grows, so a deleted script's number comes back:
// with 0, 1 and 3 in use, the new script is 2. The highest number is 32,766.
short ScriptLibrary::MakeNewScriptHeader() {
    size_t i = 0;
    while (i < m->scripts.size() && m->scripts[i]) ++i;
    if (i >= size_t(kMaxScripts)) return -1;
    if (i == m->scripts.size()) m->scripts.emplace_back();
    dsf_script_header h;
    // Seconds since 1904: the Unix epoch is 2,082,844,800 seconds later.
    h.timestamp = uint32_t(uint64_t(std::time(nullptr)) + 2082844800ull);
    // LookupNamedScript passes over a zero time stamp, so a new script must not get one when the
    // count wraps at 32 bits.
    if (h.timestamp == 0) h.timestamp = 1;
    m->scripts[i] = h;
    return short(i);
}

bool ScriptLibrary::GetScriptHeader(short number, dsf_script_header& header) const {
    const auto* h = m->header(number);
    if (!h) return false;
    header = *h;
    return true;
}

// Replaces the whole header, chain ends and length included, so a caller changing one field should
// start from GetScriptHeader's copy or the script loses track of its pages.
void ScriptLibrary::PutScriptHeader(short number, const dsf_script_header& header) {
    if (auto* h = m->header(number)) *h = header;
}

uint32_t ScriptLibrary::GetScriptFlags(short number) const {
    const auto* h = m->header(number);
    return h ? h->flags : 0;
}
void ScriptLibrary::SetScriptFlags(short number, uint32_t bits) {
    if (auto* h = m->header(number)) h->flags |= bits;
}
void ScriptLibrary::ClearScriptFlags(short number, uint32_t bits) {
    if (auto* h = m->header(number)) h->flags &= ~bits;
}
uint32_t ScriptLibrary::GetScriptTimestamp(short number) const {
    const auto* h = m->header(number);
    return h ? h->timestamp : 0;
}
void ScriptLibrary::SetScriptName(short number, const unsigned char* name) {
    auto* h = m->header(number);
    if (!h || !name) return;
    const unsigned len = name[0] > 31 ? 31 : name[0];
    std::memset(h->name, 0, sizeof h->name);
    h->name[0] = uint8_t(len);
    std::memcpy(h->name + 1, name + 1, len);
}
std::string ScriptLibrary::GetDisplayName(short number) const {
    const auto* h = m->header(number);
    if (!h) return std::string();
    return std::string(reinterpret_cast<const char*>(h->name + 1), h->name[0] > 31 ? 31 : h->name[0]);
}

int32_t ScriptLibrary::GetScriptSize(short number) const {
    const auto* h = m->header(number);
    // This is the length stored in the header. GetNewScriptPage does not raise it, so whoever adds
    // pages must set it through PutScriptHeader.
    return h ? h->length : 0;
}

void ScriptLibrary::DeleteScript(short number) {
    auto* h = m->header(number);
    if (!h) return;
    uint16_t e = h->first_entry;
    size_t guard = 0;
    // PutDataMapEntry can store any link, so each number is checked before use. Freed entries are
    // no longer marked used, which also ends a chain that loops back.
    while (e != 0 && e < m->entries.size() && m->entryUsed[e] && guard++ < m->entries.size()) {
        // The link and the page number must be read before FreeDataMapEntry zeroes the entry.
        const uint16_t next = m->entries[e].next;
        FreeScriptPage(m->entries[e].page);
        FreeDataMapEntry(e);
        e = next;
    }
    m->scripts[number].reset();
    // The number may go to a new script later, which would then already be selected.
    if (m_selected == number) m_selected = -1;
}

short ScriptLibrary::LookupNamedScript(const unsigned char* name) const {
    if (!name) return -1;
    for (size_t i = 0; i < m->scripts.size(); ++i) {
        const auto& s = m->scripts[i];
        // The length bytes must agree, so "ab" does not match "abc". The compare is held to 31
        // bytes, the room in the stored array, and the last test then rejects longer names. When
        // names repeat, the lowest number wins.
        if (s && s->timestamp != 0 && s->name[0] == name[0] &&
            std::memcmp(s->name + 1, name + 1, name[0] > 31 ? 31 : name[0]) == 0 && name[0] <= 31)
            return short(i);
    }
    return -1;
}

uint16_t ScriptLibrary::GetNewScriptPage(short number) {
    auto* h = m->header(number);
    if (!h) return 0;
    const uint16_t n = m->newEntry();
    if (n == 0) return 0;
    // The first page becomes both ends of the chain, and later ones go behind the last. With last
    // entry 5 and new entry 9, entry 5 gets next 9 and the header's last entry becomes 9.
    if (h->first_entry == 0) {
        h->first_entry = n;
    } else if (h->last_entry != 0 && h->last_entry < m->entries.size()) {
        m->entries[h->last_entry].next = n;
    }
    h->last_entry = n;
    return n;
}

bool ScriptLibrary::GetDataMapEntry(uint16_t entry, dsf_data_map_entry& out) const {
    if (entry == 0 || entry >= m->entries.size() || !m->entryUsed[entry]) return false;
    out = m->entries[entry];
    return true;
}
void ScriptLibrary::PutDataMapEntry(uint16_t entry, const dsf_data_map_entry& value) {
    if (entry == 0 || entry >= m->entries.size() || !m->entryUsed[entry]) return;
    m->entries[entry] = value;
}
void ScriptLibrary::FreeDataMapEntry(uint16_t entry) {
    // The used test makes a second free do nothing; without it a number could be in the free list
    // twice and be given to two scripts. The page itself stays, and links to this entry are not
    // changed.
    if (entry == 0 || entry >= m->entries.size() || !m->entryUsed[entry]) return;
    m->entryUsed[entry] = false;
    m->entries[entry] = {};
    m->freeEntries.push_back(entry);
}
void ScriptLibrary::FreeScriptPage(uint16_t page) { m->pages.erase(page); }

void ScriptLibrary::LoadScriptPage(uint16_t page, Handle buffer) const {
    if (!buffer || !*buffer) return;
    // The buffer must have room for 65,536 bytes: what the stored part does not cover is zeroed,
    // so no earlier contents remain. A number not in the map loads as zeros.
    auto it = m->pages.find(page);
    const size_t stored = it == m->pages.end() ? 0 : it->second.size();
    if (stored > 0) std::memcpy(*buffer, it->second.data(), stored);
    std::memset(*buffer + stored, 0, kImageSize - stored);
}
void ScriptLibrary::SaveScriptPage(uint16_t page, Handle buffer) {
    if (!buffer || !*buffer) return;
    // A page no longer in the map is not written, so a save after FreeScriptPage does not bring it
    // back.
    if (m->pages.count(page))
        m->storePage(page, reinterpret_cast<const unsigned char*>(*buffer), kImageSize);
}

std::vector<unsigned char> ScriptLibrary::ReadScriptBytes(short number) const {
    std::vector<unsigned char> out;
    const auto* h = m->header(number);
    if (!h || h->length <= 0) return out;
    out.reserve(size_t(h->length));
    uint16_t e = h->first_entry;
    size_t left = size_t(h->length);
    size_t guard = 0;
    // A length of 70,000 takes 65,536 bytes from the first page and 4,464 from the second. Trimmed
    // zeros are added back page by page, or the next page's bytes would move forward. A chain that
    // ends early gives fewer bytes than the header's length, and `guard` bounds one that loops.
    while (left > 0 && e != 0 && e < m->entries.size() && m->entryUsed[e] && guard++ < m->entries.size()) {
        auto it = m->pages.find(m->entries[e].page);
        const size_t n = left < kImageSize ? left : kImageSize;
        const size_t stored = it == m->pages.end() ? 0 : std::min(n, it->second.size());
        if (stored > 0) out.insert(out.end(), it->second.data(), it->second.data() + stored);
        out.insert(out.end(), n - stored, 0);
        left -= n;
        e = m->entries[e].next;
    }
    return out;
}

size_t ScriptLibrary::HeldBytes() const {
    size_t held = 0;
    for (const auto& [number, page] : m->pages)
        held += page.size();
    return held;
}

std::string ScriptLibrary::Serialize() const {
    std::string s = emptyImage();
    // An empty slot is written as a single 0 byte, so that later scripts load under their old
    // numbers; a used one takes 45 bytes plus its content. Chain entries are not written, because
    // FromImage builds new ones.
    s.append(kSectionMagic, 8);
    auto add32 = [&s](uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
    };
    add32(kSectionVersion);
    add32(uint32_t(m->scripts.size()));
    for (size_t i = 0; i < m->scripts.size(); ++i) {
        const auto& h = m->scripts[i];
        s.push_back(h ? 1 : 0);
        if (!h) continue;
        s.append(reinterpret_cast<const char*>(h->name), 32);
        add32(h->flags);
        add32(h->timestamp);
        const auto bytes = ReadScriptBytes(short(i));
        // The count is that of the gathered bytes, not the header's length, so it matches what
        // follows even when the chain is shorter than the header says.
        add32(uint32_t(bytes.size()));
        s.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    return s;
}

bool ScriptLibrary::Save(const std::string& path) {
    const std::string target = path.empty() ? m_path : path;
    if (target.empty()) return false;
    if (Platform::Linux::ReplaceFileContents(target, Serialize()) != 0) return false;
    // Set after the write has succeeded, so a failed save under another name leaves later saves
    // going to the old file.
    m_path = target;
    return true;
}

std::unique_ptr<ScriptLibrary> ScriptLibrary::Open(const std::string& path, std::string* error) {
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return std::unique_ptr<ScriptLibrary>();
    };
    // Only a regular file: a FIFO named as a library would keep the reader
    // waiting.
    std::string data;
    const int read = Platform::Linux::ReadRegularFile(path.c_str(), SIZE_MAX, data);
    if (read == EINVAL) return fail("the file is not a script library");
    if (read != 0) return fail("the file cannot be read");
    if (data.size() < kImageSize) return fail("the file is not a script library");
    auto lib = FromImage(reinterpret_cast<const unsigned char*>(data.data()), data.size(), error);
    if (lib) lib->m_path = path;
    return lib;
}

std::unique_ptr<ScriptLibrary> ScriptLibrary::FromImage(const unsigned char* bytes, size_t size, std::string* error) {
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return std::unique_ptr<ScriptLibrary>();
    };
    if (!bytes || size < kImageSize || !imageLooksRight(bytes)) return fail("the file is not a script library");
    struct View {
        const unsigned char* ptr;
        size_t n;
        const unsigned char* data() const { return ptr; }
        size_t size() const { return n; }
    } data{bytes, size};
    auto lib = std::make_unique<ScriptLibrary>();
    // create_script_file writes just the image, so a missing scripts section is not damage.
    if (data.size() == kImageSize) return lib; // an empty library
    SectionReader r{data.data() + kImageSize, data.size() - kImageSize};
    char magic[8];
    uint32_t version = 0, count = 0;
    // The tests run left to right, so version and count are compared only once they have been
    // read. The count limit also keeps script numbers within a short.
    if (!r.take(magic, 8) || std::memcmp(magic, kSectionMagic, 8) != 0 || !r.u32(version) ||
        version != kSectionVersion || !r.u32(count) || count > uint32_t(kMaxScripts))
        return fail("the script library is damaged");
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char used = 0;
        if (!r.take(&used, 1) || used > 1) return fail("the script library is damaged");
        // The slot is added even when unused, so `i` stays equal to the script's number.
        lib->m->scripts.emplace_back();
        if (!used) continue;
        dsf_script_header h;
        uint32_t length = 0;
        if (!r.take(h.name, 32) || h.name[0] > 31 || !r.u32(h.flags) || !r.u32(h.timestamp) ||
            !r.u32(length) || length > kMaxScriptBytes || length > r.left)
            return fail("the script library is damaged");
        h.flags &= ~uint32_t(256); // nothing is being written in a file at rest
        // The header must be in its slot before pages are made: GetNewScriptPage finds it by
        // number and sets the chain ends there, not in `h`.
        lib->m->scripts.back() = h;
        const short number = short(i);
        // Pages for the bytes the file holds; an empty script has none.
        for (size_t done = 0; done < length;) {
            const uint16_t page = lib->GetNewScriptPage(number);
            if (page == 0) return fail("the script library is too large");
            const size_t n = std::min(size_t(length) - done, kImageSize);
            // `r.p` still stands at the script's first byte; the reader moves past the content
            // after the loop.
            if (!lib->m->storePage(page, r.p + done, n))
                return fail("no memory for the script library");
            done += n;
        }
        lib->m->scripts.back()->length = int32_t(length);
        r.take(nullptr, length);
    }
    if (r.left != 0) return fail("the script library is damaged");
    return lib;
}

} // namespace Zantiq::Orvella::Content

std::string default_script_library_path() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An XDG_DATA_HOME that is not an absolute path is passed over for HOME. With neither usable
    // the result is empty, which callers must test for.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        return std::string();
    }
    return base + "/Orvella/Scripts/Orvella Scripts";
}

bool create_script_file(const std::string& path) {
    // The user's data folder may not exist yet on a first run.
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // The error is dropped because a folder that could not be made shows as a failed write below.
    // A file already at the path is replaced by the empty image.
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    const std::string img = Zantiq::Orvella::Content::emptyImage();
    return Zantiq::Orvella::Platform::Linux::ReplaceFileContents(path, img) == 0;
}
