// Script library files of earlier releases converted into script libraries:
// the paged big-endian file (its pages, chains, thumbnails and the checks of
// its header block) and the single-file store of the program's own earlier
// builds; damaged files refused with nothing made, a cancel that leaves
// nothing, and the one-time conversion of the earlier default library.
#include "content/types/legacy_script_converter.h"
#include "content/content_library.h"

#include "content_test_support.h"
#include "platform/image/image_buffer.h"
#include "platform/strings/kvo_string.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "resources/progress.h"
#include "support/alert_recorder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace legacy_script_converter_test {
namespace {

using namespace Zantiq::Orvella::Content;
using content_test::StoreWrites;
using orvella_test::RecordingAlertPresenter;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;

void PutBe(std::string& s, std::size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + std::size_t(i)] = char((value >> (8 * (bytes - 1 - i))) & 0xFF);
}
void PutLe(std::string& s, std::size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
}
std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    PutLe(s, 0, v, 4);
    return s;
}

// A paged script file as earlier releases wrote it, laid out by the fields
// below; a page's bytes are filled from its number.
struct PagedFile {
    struct Slot {
        std::string name;
        int first = 0; // entry number (from 0) of the first page, -1 for none
        int32_t size = 0;
        int32_t thumbnail = 0;
        int16_t flags = 0;
        uint32_t timestamp = 1;
        uint16_t reserved = 7;
    };
    struct Entry {
        int next; // entry number of the following page, -1 for none
        int page;
    };
    int16_t headerPages = 1;
    int16_t slotCount = 8;
    int16_t entryCount = 32;
    int16_t filePages = 16;
    int16_t scriptCount = -1; // -1: the number of slots below
    int32_t headersOffset = 30;
    int32_t mapOffset = -1; // -1: right after the slots
    int32_t tailOffset = -1; // -1: as it should be
    std::vector<Slot> slots;
    std::vector<Entry> entries;
    std::vector<int> dataPages;                  // file pages written
    std::map<uint32_t, std::string> extra;       // bytes placed at an offset
    uint32_t length = 0;                         // 0: up to the last data page

    int32_t MapOffset() const { return mapOffset >= 0 ? mapOffset : headersOffset + 52 * slotCount; }
    uint16_t Reference(int entry) const { return uint16_t(MapOffset() + 4 * entry); }
    static char PageByte(int page, std::size_t i) { return char((page * 37 + i * 11 + i / 251) & 0xFF); }

    std::string Bytes() const {
        uint32_t size = uint32_t(headerPages) * 65536;
        for (int page : dataPages) size = std::max<uint32_t>(size, uint32_t(page + 1) * 65536);
        for (const auto& [at, bytes] : extra) size = std::max<uint32_t>(size, at + uint32_t(bytes.size()));
        if (length) size = length;
        std::string s(length ? length : size, '\0');
        // Tables the damage has moved out of the file are left out of it.
        const auto fits = [&](std::size_t at, std::size_t n) { return at + n <= s.size(); };
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const Slot& slot = slots[i];
            const std::size_t at = std::size_t(headersOffset) + 52 * i;
            if (!fits(at, 52)) continue;
            s[at] = char(slot.name.size());
            std::memcpy(&s[at + 1], slot.name.data(), slot.name.size());
            PutBe(s, at + 32, slot.first < 0 ? 0 : Reference(slot.first), 2);
            PutBe(s, at + 36, uint32_t(slot.size), 4);
            PutBe(s, at + 40, uint32_t(slot.thumbnail), 4);
            PutBe(s, at + 44, slot.reserved, 2);
            PutBe(s, at + 46, uint16_t(slot.flags), 2);
            PutBe(s, at + 48, slot.timestamp, 4);
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::size_t at = std::size_t(uint32_t(MapOffset())) + 4 * i;
            if (!fits(at, 4)) continue;
            PutBe(s, at, entries[i].next < 0 ? 0 : Reference(entries[i].next), 2);
            PutBe(s, at + 2, uint16_t(entries[i].page), 2);
        }
        // The file header last: a table the damage moved over it does not hide it.
        if (fits(0, 30)) {
            PutBe(s, 0, uint16_t(scriptCount >= 0 ? scriptCount : int16_t(slots.size())), 2);
            PutBe(s, 2, uint16_t(slotCount), 2);
            PutBe(s, 4, uint16_t(entryCount), 2);
            PutBe(s, 6, uint16_t(headerPages), 2);
            PutBe(s, 8, uint16_t(filePages), 2);
            PutBe(s, 10, uint32_t(headersOffset), 4);
            PutBe(s, 14, uint32_t(MapOffset()), 4);
            PutBe(s, 18, uint32_t(tailOffset >= 0 ? tailOffset : headerPages * 65536 - 8192), 4);
        }
        for (int page : dataPages)
            for (std::size_t i = 0; i < 65536 && fits(std::size_t(page) * 65536 + i, 1); ++i)
                s[std::size_t(page) * 65536 + i] = PageByte(page, i);
        for (const auto& [at, bytes] : extra)
            if (at + bytes.size() <= s.size()) std::memcpy(&s[at], bytes.data(), bytes.size());
        return s;
    }
};

// A file of the program's own earlier builds: the empty library image, then
// the scripts section (a used flag per slot; name, flags, time stamp, length
// and bytes for a used one).
struct OwnScript {
    bool used = true;
    std::string name;
    uint32_t flags = 0;
    uint32_t timestamp = 3061152000u;
    std::string bytes;
};
std::string OwnImage() {
    std::string img(65536, '\0');
    PutLe(img, 2, 796, 2);
    PutLe(img, 4, 3980, 2);
    PutLe(img, 6, 1, 2);
    PutLe(img, 8, 1, 2);
    PutLe(img, 10, 30, 4);
    PutLe(img, 14, 0xA1CE, 4);
    PutLe(img, 18, 0xE000, 4);
    PutLe(img, 22, 0xA1CE, 4);
    for (int k = 0; k < 1990; ++k) {
        const std::size_t at = 0xA1CE + 8 * std::size_t(k);
        PutLe(img, at, uint16_t(at + 4), 2);
        PutLe(img, at + 4, k == 1989 ? 0 : uint16_t(at + 8), 2);
    }
    img[0xE000] = 1;
    return img;
}
std::string OwnFile(const std::vector<OwnScript>& scripts) {
    std::string s = OwnImage();
    if (scripts.empty()) return s;
    s += "ORVSCRPT" + Le32(1) + Le32(uint32_t(scripts.size()));
    for (const OwnScript& script : scripts) {
        s.push_back(script.used ? 1 : 0);
        if (!script.used) continue;
        std::string name(32, '\0');
        name[0] = char(script.name.size());
        std::memcpy(&name[1], script.name.data(), script.name.size());
        s += name + Le32(script.flags) + Le32(script.timestamp) + Le32(uint32_t(script.bytes.size())) + script.bytes;
    }
    return s;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// An earlier own store of `count` scripts of no recorded bytes, all named
// `name` (numbered when converted: an empty name, or one taken).
std::string ManyEmptyScripts(int count, const std::string& name = "") {
    return OwnFile(
        std::vector<OwnScript>(std::size_t(count), OwnScript{true, name, 0, 3061152000u, ""}));
}

// The indexes of a store file's rows.
std::vector<int> StoreIndexes(const std::wstring& path) {
    return DBLibraryItem::ListStore(path).indexes;
}

// A progress panel that records what it is shown; with `endAt` set it ends
// the process (as a user ending a start would) once the bar passes it.
struct RecordingPanel : Zantiq::Orvella::Resources::IProgressPanel {
    void show(const std::wstring& title) override { titles.push_back(title); }
    void setFraction(float fraction) override {
        fractions.push_back(fraction);
        if (endAt > 0 && fraction > endAt) ::raise(SIGKILL);
    }
    void hide() override { ++hidden; }
    std::vector<std::wstring> titles;
    std::vector<float> fractions;
    int hidden = 0;
    float endAt = 0;
};

// A clock whose ticks run ten at every look, so that a report shows its
// panel after a few steps.
struct RacingClock : IEventClock {
    UInt32 ticks() override { return now += 10; }
    UInt32 now = 0;
};

class LegacyScripts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(manager.Initialize({Wide(scratch.folder("app") + "/"), Wide(scratch.folder("app/Resources") + "/"),
                                      Wide(scratch.path() + "/data/")},
                                     kResetNone),
                  0);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    }
    void TearDown() override {
        ScriptItemLibrary::Finalize();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
    }
    std::wstring Write(const std::string& name, const std::string& bytes) {
        return Wide(scratch.write("in/" + name, bytes));
    }
    std::wstring WritePath() { return ScriptItemLibrary().GetDefaultWritePath(); }
    bool LibraryFolder(const std::wstring& name) { return std::filesystem::is_directory(WritePath() + name); }
    // The converted library of that name, opened.
    ScriptItemLibrary* Opened(const std::wstring& name) {
        return ScriptItemLibrary::Open(WritePath(), name, false, true);
    }
    static std::vector<unsigned char> Block(Script& script) {
        unsigned long size = 0;
        const unsigned char* data = script.GetData(size);
        return data ? std::vector<unsigned char>(data, data + size) : std::vector<unsigned char>();
    }
    static StoredScriptHeader HeaderOf(const std::vector<unsigned char>& block) {
        StoredScriptHeader header{};
        if (block.size() >= sizeof header) std::memcpy(&header, block.data(), sizeof header);
        return header;
    }
    static StoredScriptMapEntry EntryOf(const std::vector<unsigned char>& block, std::size_t record) {
        StoredScriptMapEntry entry{};
        std::memcpy(&entry, block.data() + 52 + record * 65540, 4);
        return entry;
    }
    // Whether the record's page holds file page `page` as PagedFile writes it.
    static bool HoldsPage(const std::vector<unsigned char>& block, std::size_t record, int page) {
        const unsigned char* bytes = block.data() + 56 + record * 65540;
        for (std::size_t i = 0; i < 65536; ++i)
            if (bytes[i] != (unsigned char)PagedFile::PageByte(page, i)) return false;
        return true;
    }
    static bool ZeroPage(const std::vector<unsigned char>& block, std::size_t record) {
        const unsigned char* bytes = block.data() + 56 + record * 65540;
        return std::all_of(bytes, bytes + 65536, [](unsigned char b) { return b == 0; });
    }
    bool Shown(const char* key) const {
        const std::string text = RecordingAlertPresenter::textOf(key);
        return std::find(alerts.shown.begin(), alerts.shown.end(), text) != alerts.shown.end();
    }
    bool Reported(const std::string& part) const {
        for (const std::string& message : reports.messages)
            if (message.find(part) != std::string::npos) return true;
        return false;
    }

    ScratchFolder scratch{"orvella-legacy-scripts-"};
    orvella_test::ShippedStrings strings;
    ContentsManager manager;
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    content_test::CollectedReports reports;
    ScriptCollections collections;
    orvella_test::ScopedLoan<ContentPart<ScriptCollections>> collectionsSlot{
        ContentOfProgram().scriptCollections, &collections};
    RecordingAlertPresenter alerts;
};

TEST_F(LegacyScripts, PagedScriptsKeepTheirPagesInChainOrderWithTheirHeaders) {
    PagedFile file;
    const std::string longName(31, 'N');
    file.slots = {{"One", 0, 1234, 0, 0x0041, 0xABCDEF01u, 7}, {longName, 1, 200000, 0, 1, 99, 3}};
    // One page at file page 5; three at 7, 3 and 12 in that chain order.
    file.entries = {{-1, 5}, {2, 7}, {3, 3}, {-1, 12}};
    file.dataPages = {3, 5, 7, 12};
    const std::wstring path = Write("Old.scripts", file.Bytes());

    LegacyScriptConverter converter(path);
    ASSERT_TRUE(converter.IsOpen());
    EXPECT_EQ(converter.GetCount(), 2);
    ASSERT_TRUE(converter.ConvertAndLoad(L"Old"));
    ScriptItemLibrary* library = ScriptItemLibrary::Current();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->GetKey(), L"Old");
    ASSERT_EQ(library->ItemCount(), 2u);
    EXPECT_TRUE(std::filesystem::exists(library->GetWritePath() + L"Converted.script"));

    auto* one = dynamic_cast<Script*>(library->GetItem(L"One"));
    ASSERT_NE(one, nullptr);
    const std::vector<unsigned char> a = Block(*one);
    ASSERT_EQ(a.size(), 65592u);
    const StoredScriptHeader ha = HeaderOf(a);
    EXPECT_EQ(ha.first_page, 1);
    EXPECT_EQ(ha.last_page, 1);
    EXPECT_EQ(ha.size, 1234);
    EXPECT_EQ(ha.flags, 0x0041);
    EXPECT_EQ(ha.timestamp, 0xABCDEF01u);
    EXPECT_EQ(ha.reserved, 7);
    EXPECT_EQ(ha.thumbnail, 1) << "set all the same without a thumbnail";
    EXPECT_EQ(EntryOf(a, 0).next, 0);
    EXPECT_EQ(EntryOf(a, 0).page, 1);
    EXPECT_TRUE(HoldsPage(a, 0, 5));

    auto* two = dynamic_cast<Script*>(library->GetItem(Wide(longName)));
    ASSERT_NE(two, nullptr) << "a 31-character name keeps every character";
    const std::vector<unsigned char> b = Block(*two);
    ASSERT_EQ(b.size(), 52u + 3 * 65540u);
    EXPECT_EQ(HeaderOf(b).last_page, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(HeaderOf(b).name + 1), HeaderOf(b).name[0]), longName);
    const int order[] = {7, 3, 12};
    const std::pair<int, int> entries[] = {{2, 1}, {3, 2}, {0, 3}};
    for (std::size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(EntryOf(b, j).next, entries[j].first);
        EXPECT_EQ(EntryOf(b, j).page, entries[j].second);
        EXPECT_TRUE(HoldsPage(b, j, order[j]));
    }
    // The store's page operations read the converted pages.
    std::vector<unsigned char> page(65536);
    ASSERT_TRUE(two->LoadScriptPage(2, page.data()));
    EXPECT_EQ(std::memcmp(page.data(), b.data() + 56 + 65540, 65536), 0);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(reports.messages.empty());
}

TEST_F(LegacyScripts, AThumbnailBecomesTheIconFromItsBigEndianPixels) {
    PagedFile file;
    // A 64 x 64 thumbnail at page 2, every pixel word different.
    std::string thumb(16392, '\0');
    PutBe(thumb, 4, 64, 2);
    PutBe(thumb, 6, 64, 2);
    std::vector<unsigned int> host(4096), swapped(4096);
    for (std::size_t i = 0; i < 4096; ++i) {
        host[i] = 0x00102030u + uint32_t(i * 0x010305u);
        swapped[i] = __builtin_bswap32(host[i]);
        PutBe(thumb, 8 + 4 * i, host[i], 4);
    }
    file.extra[2 * 65536] = thumb;
    file.slots = {{"Thumb", 0, 10, 2 * 65536}, {"Plain", 0, 10, 0}};
    file.entries = {{-1, 1}};
    file.dataPages = {1};
    LegacyScriptConverter converter(Write("Thumbs.scripts", file.Bytes()));
    ScriptItemLibrary library;
    ASSERT_TRUE(library.Create(L"Thumbs"));
    Script* thumbed = converter.GetScript(1, library);
    ASSERT_NE(thumbed, nullptr);
    unsigned long size = 0;
    const unsigned char* icon = thumbed->GetIcon(size);
    ASSERT_NE(icon, nullptr);
    const std::vector<unsigned char> got(icon, icon + size);
    // The icon is the picture of the host-order words, not of the file's bytes.
    const auto jpeg = [](const std::vector<unsigned int>& pixels) {
        Zantiq::Orvella::Platform::ImageBuffer image;
        image.fromRawPixels(64, 64, pixels.data(), 0xFF000000u);
        unsigned char* bytes = nullptr;
        unsigned long length = 0;
        EXPECT_TRUE(image.saveToJPG(&bytes, &length));
        std::vector<unsigned char> out(bytes, bytes + length);
        delete[] bytes;
        return out;
    };
    EXPECT_EQ(got, jpeg(host));
    EXPECT_NE(got, jpeg(swapped));
    Zantiq::Orvella::Platform::ImageBuffer decoded;
    decoded.fromJpegEncodedBuffer(icon, size);
    EXPECT_EQ(decoded.width, 64u);
    EXPECT_EQ(decoded.height, 64u);

    Script* plain = converter.GetScript(2, library);
    ASSERT_NE(plain, nullptr);
    size = 0;
    plain->LibraryItem::GetIcon(size);
    EXPECT_EQ(size, 0u) << "no icon of its own";
    plain->GetIcon(size);
    EXPECT_GT(size, 0u) << "the default script icon shows";
    EXPECT_EQ(HeaderOf(Block(*plain)).thumbnail, 1);
    // A slot outside the used ones is error 12.
    EXPECT_EQ(converter.GetScript(3, library), nullptr);
    EXPECT_EQ(converter.GetScript(0, library), nullptr);
    EXPECT_TRUE(Shown("32_12"));
}

TEST_F(LegacyScripts, DamagedHeaderBlocksAreRefusedAndNothingIsMade) {
    struct Case {
        const char* what;
        void (*damage)(PagedFile&);
        const char* alertKey;       // error text shown, or null
        const char* reportPart;     // implementer's message, or null
    };
    const Case cases[] = {
        {"101 header pages", [](PagedFile& f) { f.headerPages = 101; f.length = 65536; }, "32_3", nullptr},
        {"no header page", [](PagedFile& f) { f.headerPages = 0; f.length = 65536; }, "32_3", nullptr},
        {"shorter than its header block", [](PagedFile& f) { f.headerPages = 2; f.length = 65536 + 100; }, "32_5",
         nullptr},
        {"no slot", [](PagedFile& f) { f.slotCount = 0; }, "32_6", nullptr},
        {"more scripts than slots", [](PagedFile& f) { f.scriptCount = 9; }, "32_7", nullptr},
        {"no map entry", [](PagedFile& f) { f.entryCount = 0; }, "32_8", nullptr},
        {"tail off by one", [](PagedFile& f) { f.tailOffset = 65536 - 8192 + 1; }, "32_9", nullptr},
        {"script table past the block", [](PagedFile& f) { f.headersOffset = 65536 - 100; f.mapOffset = 1000; },
         nullptr, "script table"},
        {"script table over the file header", [](PagedFile& f) { f.headersOffset = 4; f.mapOffset = 1000; },
         nullptr, "script table"},
        {"page map past the block", [](PagedFile& f) { f.mapOffset = 65536 - 64; }, nullptr, "page map"},
        {"page map far past the block", [](PagedFile& f) { f.mapOffset = 0x7FFFFFF0; }, nullptr, "page map"},
        {"tables overlap", [](PagedFile& f) { f.mapOffset = 60; }, nullptr, "overlap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.shown.clear();
        reports.messages.clear();
        PagedFile file;
        file.slots = {{"A", 0}};
        file.entries = {{-1, 1}};
        file.dataPages = {1};
        c.damage(file);
        const std::wstring path = Write("Broken.scripts", file.Bytes());
        EXPECT_EQ(open_script_file(path, 1), nullptr);
        EXPECT_FALSE(LegacyScriptConverter::Convert(path, L"Broken"));
        EXPECT_FALSE(LibraryFolder(L"Broken")) << "a refused file makes no library folder";
        if (c.alertKey) EXPECT_TRUE(Shown(c.alertKey)) << (alerts.shown.empty() ? "" : alerts.shown[0]);
        if (c.reportPart) EXPECT_TRUE(Reported(c.reportPart)) << (reports.messages.empty() ? "" : reports.messages[0]);
    }
}

TEST_F(LegacyScripts, DamagedChainsEndAndUnreadablePagesAreZeros) {
    PagedFile file;
    file.filePages = 40;
    file.slots = {
        {"Loop", 0},       // 0 -> 1 -> 0 ...
        {"Outside", 2},    // 2 -> a reference outside the map
        {"Unreadable", 3}, // pages 45 (past file_pages), 1
        {"Short", 4},      // page 30: below file_pages but past the end of the file
    };
    file.entries = {{1, 1}, {0, 2}, {40, 3}, {5, 45}, {-1, 30}, {-1, 1}};
    file.entryCount = 6;
    file.dataPages = {1, 2, 3, 19};
    const std::wstring path = Write("Chains.scripts", file.Bytes());
    LegacyScriptConverter converter(path);
    ASSERT_TRUE(converter.IsOpen());
    ScriptItemLibrary library;
    ASSERT_TRUE(library.Create(L"Chains"));

    Script* loop = converter.GetScript(1, library);
    ASSERT_NE(loop, nullptr);
    const std::vector<unsigned char> l = Block(*loop);
    ASSERT_EQ(l.size(), 52u + 2 * 65540u) << "the walk ends where it comes back";
    EXPECT_TRUE(HoldsPage(l, 0, 1));
    EXPECT_TRUE(HoldsPage(l, 1, 2));
    EXPECT_TRUE(Reported("lead back"));
    // The same script again walks the same chain.
    Script* again = converter.GetScript(1, library);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Block(*again).size(), l.size());

    Script* outside = converter.GetScript(2, library);
    ASSERT_NE(outside, nullptr);
    const std::vector<unsigned char> o = Block(*outside);
    ASSERT_EQ(o.size(), 52u + 65540u) << "the page before the bad reference stays";
    EXPECT_TRUE(HoldsPage(o, 0, 3));
    EXPECT_EQ(EntryOf(o, 0).next, 0);
    EXPECT_TRUE(Shown("32_14"));

    alerts.shown.clear();
    Script* unreadable = converter.GetScript(3, library);
    ASSERT_NE(unreadable, nullptr);
    const std::vector<unsigned char> u = Block(*unreadable);
    ASSERT_EQ(u.size(), 52u + 2 * 65540u);
    EXPECT_TRUE(ZeroPage(u, 0)) << "the first page cannot be read: zeros, not what was read before";
    EXPECT_TRUE(HoldsPage(u, 1, 1));
    EXPECT_TRUE(Shown("32_11"));

    alerts.shown.clear();
    Script* shortFile = converter.GetScript(4, library);
    ASSERT_NE(shortFile, nullptr);
    const std::vector<unsigned char> s = Block(*shortFile);
    ASSERT_EQ(s.size(), 52u + 65540u);
    EXPECT_TRUE(ZeroPage(s, 0));
    EXPECT_TRUE(Shown("32_11"));
}

TEST_F(LegacyScripts, AFileCannotHandOutMorePagesThanItHolds) {
    // Sixteen entries chained through one data page: the file has two pages.
    PagedFile file;
    file.slots = {{"Many", 0}};
    for (int i = 0; i < 16; ++i) file.entries.push_back({i + 1 < 16 ? i + 1 : -1, 1});
    file.dataPages = {1};
    LegacyScriptConverter converter(Write("Many.scripts", file.Bytes()));
    ScriptItemLibrary library;
    ASSERT_TRUE(library.Create(L"Many"));
    Script* many = converter.GetScript(1, library);
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(Block(*many).size(), 52u + 2 * 65540u);
    EXPECT_TRUE(Reported("more pages than the file holds"));
}

TEST_F(LegacyScripts, EveryUsedSlotConvertsAndNamesAreNumberedWhenTaken) {
    PagedFile file;
    PagedFile::Slot unused{"Gone", 1};
    unused.timestamp = 0;
    file.slots = {{"First", 0}, unused, {"Third", 2}};
    file.entries = {{-1, 1}, {-1, 2}, {-1, 3}};
    file.dataPages = {1, 2, 3};
    const std::wstring path = Write("Old.scripts", file.Bytes());
    {
        LegacyScriptConverter converter(path);
        EXPECT_EQ(converter.GetCount(), 2);
    }
    // Old, then Old-1, then Old-2 as the names are taken.
    for (const char* expected : {"Old", "Old-1", "Old-2"}) {
        SCOPED_TRACE(expected);
        TKvoStringUTF8 name;
        ASSERT_TRUE(LegacyScriptConverter::Convertv11Scripts(TKvoStringUTF8(path), name));
        EXPECT_EQ(std::string(name.GetUTF8()), expected);
        ScriptItemLibrary* library = Opened(Wide(expected));
        ASSERT_NE(library, nullptr);
        std::vector<std::wstring> keys;
        library->ForEachItem([&](LibraryItem* item) { keys.push_back(item->GetKey()); });
        EXPECT_EQ(keys, (std::vector<std::wstring>{L"First", L"Third"})) << "the last used slot is not lost";
    }
}

TEST_F(LegacyScripts, ACancelLeavesNothingAndIsNoSuccess) {
    PagedFile file;
    file.slots = {{"A", 0}, {"B", 1}, {"C", 2}};
    file.entries = {{-1, 1}, {-1, 2}, {-1, 3}};
    file.dataPages = {1, 2, 3};
    const std::wstring path = Write("Cancel.scripts", file.Bytes());
    // The user cancels while the second script is reported.
    struct Cancelling : IEventClock {
        int asked = 0;
        bool user_cancelled() override { return ++asked >= 2; }
    } cancelling;
    const bool allowed = g_abortOperationIsAllowed;
    g_abortOperationIsAllowed = true;
    EventClock::set(&cancelling);
    const bool converted = LegacyScriptConverter::Convert(path, L"Cancel");
    EventClock::set(nullptr);
    aborted = false;
    g_abortOperationIsAllowed = allowed;
    EXPECT_GE(cancelling.asked, 2);
    EXPECT_FALSE(converted);
    EXPECT_FALSE(LibraryFolder(L"Cancel")) << "the partly converted library is removed";
    EXPECT_EQ(pg_bar_stack, 0);

    // Into a folder that was there before, only what the conversion wrote goes.
    ASSERT_TRUE(std::filesystem::create_directories(WritePath() + L"Kept"));
    const std::string mine = scratch.write("data-kept-marker", "x");
    std::filesystem::copy_file(mine, std::filesystem::path(WritePath() + L"Kept") / "notes.txt");
    cancelling.asked = 0;
    g_abortOperationIsAllowed = true;
    EventClock::set(&cancelling);
    EXPECT_FALSE(LegacyScriptConverter::Convert(path, L"Kept"));
    EventClock::set(nullptr);
    aborted = false;
    g_abortOperationIsAllowed = allowed;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(WritePath() + L"Kept") / "notes.txt"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(WritePath() + L"Kept") / "Converted.script"));
}

TEST_F(LegacyScripts, TheEarlierOwnStoreConvertsWithTheSameSessionBytes) {
    std::string big(70000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = char((i * 13 + 5) & 0xFF);
    OwnScript unused;
    unused.used = false;
    const std::vector<OwnScript> scripts = {
        {true, "Small", 1, 3061152000u, "tokens"}, unused, {true, "Big", 0x100 | 1, 42, big}, {true, "Empty", 0, 7, ""}};
    const std::wstring path = Write("Orvella Scripts", OwnFile(scripts));
    LegacyScriptConverter converter(path);
    ASSERT_TRUE(converter.IsOpen());
    EXPECT_EQ(converter.GetCount(), 3);
    TKvoStringUTF8 name;
    ASSERT_TRUE(LegacyScriptConverter::Convertv11Scripts(TKvoStringUTF8(path), name));
    EXPECT_EQ(std::string(name.GetUTF8()), "Orvella Scripts") << "a file without extension keeps its whole name";
    ScriptItemLibrary* library = Opened(L"Orvella Scripts");
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->ItemCount(), 3u);
    for (const OwnScript& own : scripts) {
        if (!own.used) continue;
        SCOPED_TRACE(own.name);
        auto* script = dynamic_cast<Script*>(library->GetItem(Wide(own.name)));
        ASSERT_NE(script, nullptr);
        const std::vector<unsigned char> block = Block(*script);
        const StoredScriptHeader header = HeaderOf(block);
        const std::size_t pages = (own.bytes.size() + 65535) / 65536;
        ASSERT_EQ(block.size(), 52 + pages * 65540);
        EXPECT_EQ(header.size, int32_t(own.bytes.size()));
        EXPECT_EQ(header.last_page, pages);
        EXPECT_EQ(header.first_page, pages ? 1 : 0);
        EXPECT_EQ(header.timestamp, own.timestamp);
        EXPECT_EQ(uint16_t(header.flags), own.flags & ~0x100u) << "nothing is recording in a file at rest";
        EXPECT_EQ(script->ScriptName(), own.name);
        // The session as the player gathers it: the chain's pages, cut at the size.
        std::string session;
        std::vector<unsigned char> page(65536);
        for (uint16_t p = header.first_page; p != 0 && session.size() < own.bytes.size();
             p = script->GetDataMapEntry(p).next) {
            ASSERT_TRUE(script->LoadScriptPage(p, page.data()));
            session.append(reinterpret_cast<const char*>(page.data()), 65536);
        }
        session.resize(std::min(session.size(), own.bytes.size()));
        EXPECT_EQ(session, own.bytes);
    }

    // Damaged earlier stores are refused as damaged, with nothing made.
    std::string trailing = OwnFile(scripts) + "x";
    std::string pastEnd = OwnFile({{true, "A", 0, 1, "abc"}});
    pastEnd.resize(pastEnd.size() - 1);
    std::string longName = OwnFile({{true, "A", 0, 1, "abc"}});
    longName[65536 + 16 + 1] = 40;
    for (const std::string* broken : {&trailing, &pastEnd, &longName}) {
        alerts.shown.clear();
        const std::wstring at = Write("Damaged", *broken);
        EXPECT_EQ(open_script_file(at, 1), nullptr);
        EXPECT_TRUE(Shown("32_3"));
        EXPECT_FALSE(LegacyScriptConverter::Convert(at, L"Damaged"));
        EXPECT_FALSE(LibraryFolder(L"Damaged"));
    }
    // An empty earlier store converts nothing and leaves no empty library.
    EXPECT_FALSE(LegacyScriptConverter::Convert(Write("Nothing", OwnImage()), L"Nothing"));
    EXPECT_FALSE(LibraryFolder(L"Nothing"));
}

TEST_F(LegacyScripts, TheEarlierDefaultLibraryConvertsOnceAtStartUp) {
    orvella_test::ScopedEnv data("XDG_DATA_HOME", scratch.folder("xdg"));
    const std::wstring path = LegacyScriptConverter::EarlierDefaultLibraryPath();
    EXPECT_EQ(path, Wide(scratch.path() + "/xdg/Orvella/Scripts/Orvella Scripts"));
    EXPECT_FALSE(LegacyScriptConverter::ConvertEarlierDefaultLibrary()) << "no earlier file";

    // An earlier empty library: nothing to convert, the file is set aside.
    scratch.write("xdg/Orvella/Scripts/Orvella Scripts", OwnImage());
    EXPECT_FALSE(LegacyScriptConverter::ConvertEarlierDefaultLibrary());
    EXPECT_TRUE(std::filesystem::exists(path + L".converted"));
    EXPECT_FALSE(LibraryFolder(L"Orvella Scripts"));

    // A damaged one stays where it is.
    scratch.write("xdg/Orvella/Scripts/Orvella Scripts", OwnImage() + "junk");
    EXPECT_FALSE(LegacyScriptConverter::ConvertEarlierDefaultLibrary());
    EXPECT_TRUE(std::filesystem::exists(path));

    // One with scripts becomes a library in the collection, and converts once;
    // the earlier ".converted" file is not overwritten.
    scratch.write("xdg/Orvella/Scripts/Orvella Scripts", OwnFile({{true, "Kept", 0, 5, "session"}}));
    EXPECT_TRUE(LegacyScriptConverter::ConvertEarlierDefaultLibrary());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path + L".converted"), 65536u);
    EXPECT_TRUE(std::filesystem::exists(path + L".converted-1"));
    auto* library = dynamic_cast<ScriptItemLibrary*>(
        ScriptItemLibrary::Collection().GetLibraryByKey(L"Orvella Scripts"));
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->ItemCount(), 1u);
    EXPECT_EQ(library->GetItem(std::size_t(0))->GetKey(), L"Kept");
    EXPECT_FALSE(LegacyScriptConverter::ConvertEarlierDefaultLibrary());
}

// A file of many scripts is stored in one transaction of its library's
// store, every script under an index of its own in turn; a second file into
// the same library takes the indexes after, and a cancel while storing
// leaves the store as it was.
TEST_F(LegacyScripts, ManyScriptsAreStoredWholeInOneTransaction) {
    constexpr int kScripts = 4096;
    ASSERT_TRUE(LegacyScriptConverter::Convert(Write("Many", ManyEmptyScripts(kScripts)), L"Many"));
    const std::wstring store = WritePath() + L"Many/Converted.script";
    EXPECT_EQ(StoreWrites(store), 1u) << "one transaction, no compaction for each script";
    std::vector<int> expected(kScripts);
    for (int i = 0; i < kScripts; ++i)
        expected[std::size_t(i)] = i + 1;
    EXPECT_EQ(StoreIndexes(store), expected);

    ScriptItemLibrary* library = Opened(L"Many");
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->ItemCount(), std::size_t(kScripts));
    std::set<std::wstring> keys;
    std::size_t iconed = 0;
    library->ForEachItem([&](LibraryItem* item) {
        keys.insert(item->GetKey());
        unsigned long size = 0;
        if (item->LibraryItem::GetIcon(size) && size > 0) ++iconed;
    });
    EXPECT_EQ(keys.size(), std::size_t(kScripts)) << "the unnamed scripts are numbered apart";
    EXPECT_EQ(iconed, std::size_t(kScripts)) << "each stored with the default icon";

    const std::wstring more = Write("More", ManyEmptyScripts(3, "Again"));
    ASSERT_TRUE(LegacyScriptConverter::Convert(more, L"Many"));
    EXPECT_EQ(StoreWrites(store), 2u);
    for (int i = 1; i <= 3; ++i)
        expected.push_back(kScripts + i);
    EXPECT_EQ(StoreIndexes(store), expected);

    // The user cancels as the third script is stored (three asks while
    // reading, one before each script stored).
    struct Cancelling : IEventClock {
        int asked = 0;
        bool user_cancelled() override { return ++asked == 3 + 3; }
    } cancelling;
    const bool allowed = g_abortOperationIsAllowed;
    g_abortOperationIsAllowed = true;
    EventClock::set(&cancelling);
    const bool converted = LegacyScriptConverter::Convert(more, L"Many");
    EventClock::set(nullptr);
    aborted = false;
    g_abortOperationIsAllowed = allowed;
    EXPECT_FALSE(converted);
    EXPECT_EQ(cancelling.asked, 3 + 3);
    EXPECT_EQ(StoreIndexes(store), expected) << "nothing of the cancelled conversion stays";
    EXPECT_TRUE(std::filesystem::exists(store));
}

// As at start-up: a converted file of many empty scripts is emptied by one
// more transaction of its store, the recorded scripts kept with their data
// left in the store.
TEST_F(LegacyScripts, AConvertedLibraryOfEmptyScriptsEmptiesInOneMoreTransaction) {
    std::vector<OwnScript> scripts(4096, OwnScript{true, "", 0, 3061152000u, ""});
    const std::pair<std::size_t, const char*> recorded[] = {{100, "Walk"}, {2000, "Run"}, {4095, "Jump"}};
    for (const auto& [at, name] : recorded) scripts[at] = OwnScript{true, name, 0, 3061152000u, "recorded"};
    ASSERT_TRUE(LegacyScriptConverter::Convert(Write("Many", OwnFile(scripts)), L"Many"));
    const std::wstring store = WritePath() + L"Many/Converted.script";
    ScriptItemLibrary* library = Opened(L"Many");
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->ItemCount(), 4096u);
    EXPECT_EQ(StoreWrites(store), 1u);

    const auto empty = [](const StoredScriptHeader* header) { return !header || header->size <= 0; };
    EXPECT_EQ(ScriptStore::DeleteScriptsWhere(empty), 4093u);
    EXPECT_EQ(StoreWrites(store), 2u) << "one transaction for every empty script";
    std::set<std::wstring> kept;
    library->ForEachItem([&](LibraryItem* item) {
        kept.insert(item->GetKey());
        EXPECT_FALSE(static_cast<Script*>(item)->HasData());
    });
    EXPECT_EQ(kept, (std::set<std::wstring>{L"Walk", L"Run", L"Jump"}));
    EXPECT_EQ(StoreIndexes(store).size(), 3u);
}

// What the damage of many scripts left out is told once for the whole file,
// each numbered error shown once: the user is not stopped at every script.
TEST_F(LegacyScripts, TheDamageOfManyScriptsIsToldOnce) {
    PagedFile file;
    file.slotCount = 40;
    file.filePages = 3;
    // Slots 0 to 19 start a chain that leads back to itself; slots 20 to 39
    // start at an entry outside the page map.
    for (int i = 0; i < 40; ++i)
        file.slots.push_back({"S" + std::to_string(i), i < 20 ? 0 : 40});
    file.entries = {{1, 1}, {0, 2}};
    file.dataPages = {1, 2};
    ASSERT_TRUE(LegacyScriptConverter::Convert(Write("Damaged.scripts", file.Bytes()), L"Damaged"));
    std::size_t told = 0;
    for (const std::string& message : reports.messages)
        if (message.find("the script \"S") != std::string::npos) {
            ++told;
            EXPECT_NE(message.find("lead back"), std::string::npos) << message;
            EXPECT_NE(message.find("more"), std::string::npos) << message;
        }
    EXPECT_EQ(told, 1u);
    EXPECT_EQ(std::count(alerts.shown.begin(), alerts.shown.end(),
                         RecordingAlertPresenter::textOf("32_14")),
              1);
    ScriptItemLibrary* library = Opened(L"Damaged");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->ItemCount(), 40u) << "every damaged script converts with what it keeps";
}

// Start-up hides every progress report of its steps; the conversion's shows.
TEST_F(LegacyScripts, TheStartUpConversionShowsItsProgress) {
    orvella_test::ScopedEnv data("XDG_DATA_HOME", scratch.folder("xdg"));
    scratch.write("xdg/Orvella/Scripts/Orvella Scripts", ManyEmptyScripts(64));
    RecordingPanel panel;
    ScopedSlot<Zantiq::Orvella::Resources::ProgressPanel> panelSlot{&panel};
    RacingClock clock;
    ScopedSlot<EventClock> clockSlot{&clock};
    const bool suppressed = wk_suppress_progress;
    wk_suppress_progress = true; // as start-up sets it
    const bool converted = LegacyScriptConverter::ConvertEarlierDefaultLibrary();
    const bool suppressedAfter = wk_suppress_progress;
    wk_suppress_progress = suppressed;
    EXPECT_TRUE(suppressedAfter) << "start-up hides its reports again";
    ASSERT_TRUE(converted);
    EXPECT_EQ(panel.titles, std::vector<std::wstring>{L"Converting the script library"});
    ASSERT_GE(panel.fractions.size(), 3u);
    EXPECT_TRUE(std::is_sorted(panel.fractions.begin(), panel.fractions.end()));
    EXPECT_LT(panel.fractions.front(), 0.5f);
    EXPECT_EQ(panel.fractions.back(), 1.0f);
    EXPECT_EQ(panel.hidden, 1);
    EXPECT_EQ(pg_bar_stack, 0);
}

// A start ended while the earlier library converts (its process killed)
// leaves the file where it was and no library; the next start removes what
// was left and converts the whole file once, under the same name.
TEST_F(LegacyScripts, AStartEndedPartWayLeavesNoLibraryAndTheNextConvertsWhole) {
    orvella_test::ScopedEnv data("XDG_DATA_HOME", scratch.folder("xdg"));
    const std::wstring path = LegacyScriptConverter::EarlierDefaultLibraryPath();
    scratch.write("xdg/Orvella/Scripts/Orvella Scripts", ManyEmptyScripts(256, "Take"));
    RecordingPanel panel;
    ScopedSlot<Zantiq::Orvella::Resources::ProgressPanel> panelSlot{&panel};
    RacingClock clock;
    ScopedSlot<EventClock> clockSlot{&clock};
    // Ended three quarters of the way, while the scripts are being stored.
    panel.endAt = 0.75f;
    EXPECT_EXIT(LegacyScriptConverter::ConvertEarlierDefaultLibrary(),
                ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + L".converted"));
    EXPECT_FALSE(LibraryFolder(L"Orvella Scripts")) << "no library is half made";
    EXPECT_TRUE(std::filesystem::exists(path + L".converting")) << "what the ended start left";

    panel.endAt = 0;
    ASSERT_TRUE(LegacyScriptConverter::ConvertEarlierDefaultLibrary());
    EXPECT_FALSE(std::filesystem::exists(path + L".converting"));
    EXPECT_TRUE(std::filesystem::exists(path + L".converted"));
    EXPECT_FALSE(LibraryFolder(L"Orvella Scripts-1"));
    auto* library = ScriptItemLibrary::Collection().GetLibraryByKey(L"Orvella Scripts");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->ItemCount(), 256u);
    EXPECT_EQ(StoreIndexes(WritePath() + L"Orvella Scripts/Converted.script").size(), 256u);
}

// A file larger than either format can be is refused unread with its reason,
// and stays for the user; one of the largest size is read.
TEST_F(LegacyScripts, AnOversizedFileIsRefusedAndKept) {
    orvella_test::ScopedEnv data("XDG_DATA_HOME", scratch.folder("xdg"));
    const std::wstring path = LegacyScriptConverter::EarlierDefaultLibraryPath();
    PagedFile file;
    file.slots = {{"A", 0}};
    file.entries = {{-1, 1}};
    file.dataPages = {1};
    scratch.write("xdg/Orvella/Scripts/Orvella Scripts", file.Bytes());
    // Past its pages the file holds nothing (a sparse file of that size).
    std::filesystem::resize_file(std::filesystem::path(path), kLargestScriptFile + 1);
    EXPECT_EQ(open_script_file(path, 1), nullptr);
    EXPECT_TRUE(Reported("more than a script library file holds"));
    EXPECT_FALSE(LegacyScriptConverter::ConvertEarlierDefaultLibrary());
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(path)), kLargestScriptFile + 1);
    EXPECT_FALSE(std::filesystem::exists(path + L".converted"));
    EXPECT_FALSE(LibraryFolder(L"Orvella Scripts"));

    std::filesystem::resize_file(std::filesystem::path(path), kLargestScriptFile);
    EXPECT_TRUE(LegacyScriptConverter::ConvertEarlierDefaultLibrary());
    EXPECT_TRUE(std::filesystem::exists(path + L".converted"));
}

TEST_F(LegacyScripts, TheDefaultScriptsAndTheStreamModes) {
    EXPECT_EQ(LegacyScriptConverter::GetFileStreamMode(1), std::ios::in | std::ios::binary);
    EXPECT_EQ(LegacyScriptConverter::GetFileStreamMode(3), std::ios::in | std::ios::out | std::ios::binary);
    EXPECT_EQ(LegacyScriptConverter::GetFileStreamMode(4), std::ios::in | std::ios::out | std::ios::binary);
    // The shipped texts give the scripts no default file name: nothing to convert.
    ASSERT_TRUE(ContentsManager::GetDefaultFileName(ScriptLibraryTraits::kDefaultContentType).empty());
    EXPECT_FALSE(LegacyScriptConverter::ConvertDefaultScripts());
    EXPECT_TRUE(ScriptItemLibrary::Collection().GetLibraryByKey(L"") == nullptr);
}

} // namespace
} // namespace legacy_script_converter_test
