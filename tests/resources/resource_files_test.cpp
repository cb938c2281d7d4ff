// Tests of resource-map files: the codec against truncated and corrupted
// bytes, and the open, add, read and count routines over real files.
#include "resources/resource_files.h"

#include "platform/classic/memory.h"
#include "resource_test_support.h"
#include "resources/common_routines.h"
#include "resources/core_endian.h"
#include "resources/resource_fork.h"
#include "resources/resource_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Zantiq::Orvella::Resources::ParseResourceMap;
using Zantiq::Orvella::Resources::SerializeResourceMap;
using Zantiq::Orvella::Resources::StoredResource;
using Zantiq::Orvella::Resources::StoredResourceMap;

constexpr ResType kText = FourCC("TEXT");
constexpr ResType kWords = FourCC("Tw32"); // a test type with a u32 flipper

StoredResource makeResource(ResType type, SInt16 id, const std::string& name,
                            const std::string& data) {
    StoredResource r;
    r.type = type;
    r.id = id;
    r.hasName = !name.empty();
    r.name = name;
    r.data.assign(data.begin(), data.end());
    return r;
}

StoredResourceMap sampleMap() {
    StoredResourceMap map;
    map.fileAttributes = 0x0020;
    map.resources.push_back(makeResource(kText, 128, "first", "hello"));
    map.resources.push_back(makeResource(kText, -5, "", ""));
    map.resources.push_back(makeResource(FourCC("STR#"), 3, "lists", std::string(300, 'q')));
    return map;
}

bool parse(const std::string& bytes, StoredResourceMap& map) {
    return ParseResourceMap(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                            map);
}

void put32(std::string& bytes, size_t at, UInt32 v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(v >> (24 - 8 * i));
}

TEST(ResourceMapCodec, RoundTrips) {
    std::string bytes;
    ASSERT_TRUE(SerializeResourceMap(sampleMap(), bytes));
    StoredResourceMap back;
    ASSERT_TRUE(parse(bytes, back));
    const StoredResourceMap original = sampleMap();
    EXPECT_EQ(back.fileAttributes, original.fileAttributes);
    ASSERT_EQ(back.resources.size(), original.resources.size());
    for (size_t i = 0; i < back.resources.size(); ++i) {
        EXPECT_EQ(back.resources[i].type, original.resources[i].type);
        EXPECT_EQ(back.resources[i].id, original.resources[i].id);
        EXPECT_EQ(back.resources[i].hasName, original.resources[i].hasName);
        EXPECT_EQ(back.resources[i].name, original.resources[i].name);
        EXPECT_EQ(back.resources[i].data, original.resources[i].data);
    }
    // The classic layout: data at 256, the first resource's length before it.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\1\0", 4));
    EXPECT_EQ(bytes.substr(256, 9), std::string("\0\0\0\5hello", 9));

    std::string empty;
    ASSERT_TRUE(SerializeResourceMap(StoredResourceMap{}, empty));
    ASSERT_TRUE(parse(empty, back));
    EXPECT_TRUE(back.resources.empty());
}

TEST(ResourceMapCodec, EveryTruncationFails) {
    std::string bytes;
    ASSERT_TRUE(SerializeResourceMap(sampleMap(), bytes));
    StoredResourceMap map;
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(parse(bytes.substr(0, n), map)) << n;
    EXPECT_FALSE(ParseResourceMap(nullptr, 0, map));
}

TEST(ResourceMapCodec, CorruptionsFailOrStayInside) {
    std::string good;
    ASSERT_TRUE(SerializeResourceMap(sampleMap(), good));
    const size_t mapOffset = 256 + 4 + 5 + 4 + 0 + 4 + 300;
    // Named corruptions that must fail: big-endian bytes written at an offset.
    struct Case {
        const char* what;
        size_t at;
        std::string bytes;
    } cases[] = {
        {"map offset past the end", 4, std::string("\xFF\xFF\xFF\x00", 4)},
        {"data length past the end", 8, std::string("\x7F\xFF\xFF\xFF", 4)},
        {"map length past the end", 12, std::string("\x00\x01\x00\x00", 4)},
        {"resource length past the data", 256, std::string("\x00\xFF\xFF\xFF", 4)},
        {"type list offset past the map", mapOffset + 24, std::string("\xFF\xF0", 2)},
        {"name list offset past the map", mapOffset + 26, std::string("\xFF\xF0", 2)},
        {"type count past the map", mapOffset + 28, std::string("\x7F\xFF", 2)},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        StoredResourceMap map;
        EXPECT_FALSE(parse(bytes, map)) << c.what;
    }
    // Every byte of the file set to a few values: any answer, never a read
    // outside the bytes (the sanitizers watch the parser).
    for (size_t i = 0; i < good.size(); ++i) {
        for (unsigned char v : {0x00, 0x7F, 0x80, 0xFF}) {
            std::string bytes = good;
            bytes[i] = char(v);
            StoredResourceMap map;
            if (parse(bytes, map)) {
                for (const StoredResource& r : map.resources)
                    EXPECT_LE(r.data.size(), bytes.size());
            }
        }
    }
}

TEST(ResourceMapCodec, RandomMapsNeverReadOutside) {
    // Random maps behind a header that points at them: any answer is fine,
    // the sanitizers check that nothing outside the bytes is read.
    unsigned state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0xFF;
    };
    for (int round = 0; round < 3000; ++round) {
        const size_t mapLength = 28 + next() % 64;
        std::string bytes(16 + 16 + mapLength, '\0');
        for (char& c : bytes)
            c = char(next());
        put32(bytes, 0, 16);
        put32(bytes, 4, 32);
        put32(bytes, 8, 16);
        put32(bytes, 12, UInt32(mapLength));
        bytes[32 + 24] = 0;
        bytes[32 + 25] = char(28 + next() % 8);
        StoredResourceMap map;
        if (parse(bytes, map)) {
            for (const StoredResource& r : map.resources)
                EXPECT_LE(r.data.size(), 16u);
        }
    }
}

// A map whose type entries all share one reference list, whose references all
// share one data block and, when named, one name: the layout a hostile file
// uses to make a small file stand for a vast map.
std::string sharedMap(size_t types, size_t refsPerType, size_t dataLength, size_t nameLength) {
    const auto put16 = [](std::string& bytes, size_t at, UInt32 v) {
        bytes[at] = char(v >> 8);
        bytes[at + 1] = char(v);
    };
    const size_t mapOffset = 16 + 4 + dataLength;
    const size_t refList = 2 + types * 8; // from the type list
    const size_t nameList = 28 + refList + refsPerType * 12;
    const size_t mapLength = nameList + (nameLength ? 1 + nameLength : 0);
    std::string bytes(mapOffset + mapLength, 'd');
    put32(bytes, 0, 16);
    put32(bytes, 4, UInt32(mapOffset));
    put32(bytes, 8, UInt32(4 + dataLength));
    put32(bytes, 12, UInt32(mapLength));
    put32(bytes, 16, UInt32(dataLength));
    std::string map(mapLength, '\0');
    put16(map, 24, 28);
    put16(map, 26, UInt32(nameList));
    put16(map, 28, UInt32(types - 1));
    for (size_t t = 0; t < types; ++t) {
        put32(map, 30 + t * 8, 0x54000000u | UInt32(t)); // "T" and the number
        put16(map, 30 + t * 8 + 4, UInt32(refsPerType - 1));
        put16(map, 30 + t * 8 + 6, UInt32(refList));
    }
    for (size_t r = 0; r < refsPerType; ++r) {
        const size_t at = 28 + refList + r * 12;
        put16(map, at, UInt32(r));
        put16(map, at + 2, nameLength ? 0 : 0xFFFF);
    }
    if (nameLength) {
        map[nameList] = char(nameLength);
        std::fill(map.begin() + nameList + 1, map.end(), 'n');
    }
    bytes.replace(mapOffset, mapLength, map);
    return bytes;
}

// Shared lists and blocks are read while the total stays within what the file
// could hold without sharing; past that the map is refused instead of being
// copied out (it would take far more memory than the file's size).
TEST(ResourceMapCodec, SharedListsAndBlocksAreBoundedByTheFile) {
    const struct {
        size_t types, refs, dataLength, nameLength;
        bool accepted;
    } cases[] = {
        {2, 2, 10, 0, true},       // 40 data bytes copied from a larger file
        {1, 3, 0, 20, true},       // 60 name bytes
        {64, 64, 4096, 0, false},  // 16 MB of data from a 5 KB file
        {40, 40, 0, 255, false},   // 400 KB of names
        {1000, 1000, 0, 0, false}, // a million empty resources from a 20 KB map
    };
    for (const auto& c : cases) {
        const std::string bytes = sharedMap(c.types, c.refs, c.dataLength, c.nameLength);
        StoredResourceMap map;
        ASSERT_EQ(parse(bytes, map), c.accepted) << c.types << "x" << c.refs;
        if (!c.accepted) continue;
        ASSERT_EQ(map.resources.size(), c.types * c.refs);
        for (const StoredResource& r : map.resources) {
            EXPECT_EQ(r.data, std::vector<char>(c.dataLength, 'd'));
            EXPECT_EQ(r.name, std::string(c.nameLength, 'n'));
        }
    }
}

OSStatus flipWords(OSType, OSType, SInt16, void* data, unsigned long size, Boolean, void*) {
    auto* bytes = static_cast<unsigned char*>(data);
    for (unsigned long i = 0; i + 4 <= size; i += 4) {
        std::swap(bytes[i], bytes[i + 3]);
        std::swap(bytes[i + 1], bytes[i + 2]);
    }
    return noErr;
}

class ResourceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CreateResourceFileAtPath(dir.file("a.rsrc").c_str()), noErr);
        ASSERT_EQ(CreateResourceFileAtPath(dir.file("b.rsrc").c_str()), noErr);
        CoreEndianInstallFlipper(kCoreEndianResourceManagerDomain, kWords, flipWords, nullptr);
    }
    void TearDown() override {
        for (short f : opened)
            CloseResFile(f);
        CoreEndianInstallFlipper(kCoreEndianResourceManagerDomain, kWords, nullptr, nullptr);
    }
    short open(const std::string& name, bool write) {
        const short f = open_resource_file_fork(TKvoStringUTF8(dir.file(name)), write);
        if (f != -1) opened.push_back(f);
        return f;
    }
    void close(short f) {
        CloseResFile(f);
        std::erase(opened, f);
    }

    TempFolder dir;
    std::vector<short> opened;
};

TEST_F(ResourceFiles, AddReadCountAndPersist) {
    const short a = open("a.rsrc", true);
    ASSERT_NE(a, -1);
    const short b = open("b.rsrc", true);
    // Already open: the same number, and the current file stays.
    EXPECT_EQ(open_resource_file_fork(TKvoStringUTF8(dir.file("a.rsrc")), true), a);
    EXPECT_EQ(CurResFile(), b);

    unsigned char name[] = {4, 'n', 'a', 'm', 'e'};
    char payload[] = "payload";
    short id = 200;
    ASSERT_TRUE(add_resource(a, 7, payload, kText, id, name, false));
    EXPECT_EQ(id, 200);
    short picked = -1;
    ASSERT_TRUE(add_resource(a, 3, payload, kText, picked, nullptr, false));
    EXPECT_GE(picked, 128);
    EXPECT_NE(picked, 200);
    EXPECT_EQ(count_resources(a, kText), 2);
    EXPECT_EQ(count_resources(-1, kText), 0);

    char out[16] = {};
    unsigned char gotName[256] = {};
    ASSERT_TRUE(read_resource(a, sizeof out, out, kText, 200, gotName));
    EXPECT_STREQ(out, "payload");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(gotName + 1), gotName[0]), "name");
    char two[2] = {};
    ASSERT_TRUE(read_resource(a, 2, two, kText, name));
    EXPECT_EQ(std::string(two, 2), "pa");
    EXPECT_FALSE(read_resource(a, 2, two, kText, 999, nullptr));
    EXPECT_FALSE(read_resource(-1, 2, two, kText, 200, nullptr));

    // Written at once: a fresh reading of the file sees both.
    StoredResourceMap onDisk;
    ASSERT_TRUE(parse(dir.read("a.rsrc"), onDisk));
    EXPECT_EQ(onDisk.resources.size(), 2u);

    close(a);
    const short again = open("a.rsrc", false);
    ASSERT_NE(again, -1);
    std::memset(out, 0, sizeof out);
    ASSERT_TRUE(read_resource(again, sizeof out, out, kText, 200, nullptr));
    EXPECT_STREQ(out, "payload");
    // Read-only: nothing can be added.
    short other = 300;
    EXPECT_FALSE(add_resource(again, 7, payload, kText, other, nullptr, false));
}

TEST_F(ResourceFiles, ReplaceFlagAndTheCurrentFile) {
    const short a = open("a.rsrc", true);
    const short b = open("b.rsrc", true);
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);
    EXPECT_EQ(CurResFile(), b);
    char first[] = "one", second[] = "two";
    short id = 128;
    ASSERT_TRUE(add_resource(a, 3, first, kText, id, nullptr, false));
    const std::string before = dir.read("a.rsrc");
    EXPECT_FALSE(add_resource(a, 3, second, kText, id, nullptr, false));
    EXPECT_EQ(dir.read("a.rsrc"), before);
    EXPECT_EQ(CurResFile(), b);
    EXPECT_EQ(count_resources(b, kText), 1); // b's chain reaches a, opened before it

    char** block = NewHandle(3);
    std::memcpy(*block, second, 3);
    ASSERT_TRUE(add_resource(a, block, kText, id, nullptr, true));
    EXPECT_EQ(block, nullptr);
    char out[4] = {};
    ASSERT_TRUE(read_resource(a, 3, out, kText, 128, nullptr));
    EXPECT_STREQ(out, "two");
    EXPECT_EQ(count_resources(a, kText), 1);
    EXPECT_EQ(CurResFile(), b);

    // A failed add leaves the block with the caller.
    char** kept = NewHandle(1);
    EXPECT_FALSE(add_resource(a, kept, kText, id, nullptr, false));
    EXPECT_NE(kept, nullptr);
    DisposeHandle(kept);
}

TEST_F(ResourceFiles, FlippersConvertOnWriteAndRead) {
    const short a = open("a.rsrc", true);
    ASSERT_NE(a, -1);
    UInt32 words[2] = {0x01020304, 0xA0B0C0D0};
    short id = 128;
    ASSERT_TRUE(add_resource(a, sizeof words, words, kWords, id, nullptr, false));
    EXPECT_EQ(words[0], 0x01020304u); // the caller's copy stays native
    StoredResourceMap onDisk;
    ASSERT_TRUE(parse(dir.read("a.rsrc"), onDisk));
    ASSERT_EQ(onDisk.resources.size(), 1u);
    EXPECT_EQ(std::string(onDisk.resources[0].data.data(), 4), std::string("\x01\x02\x03\x04", 4));
    UInt32 back[2] = {};
    ASSERT_TRUE(read_resource(a, sizeof back, back, kWords, 128, nullptr));
    EXPECT_EQ(back[0], 0x01020304u);
    EXPECT_EQ(back[1], 0xA0B0C0D0u);
}

TEST_F(ResourceFiles, DestroyResourceLeavesTheHandle) {
    const short a = open("a.rsrc", true);
    char data[] = "x";
    short id = 130;
    ASSERT_TRUE(add_resource(a, 1, data, kText, id, nullptr, false));
    UseResFile(a);
    Handle h = Get1Resource(kText, 130);
    ASSERT_NE(h, nullptr);
    DestroyResourceAndHandle(h);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(Get1Resource(kText, 130), nullptr);
    EXPECT_EQ(**h, 'x'); // still a valid block, now the caller's
    DisposeHandle(h);
    close(a);
    const short again = open("a.rsrc", false);
    EXPECT_EQ(count_resources(again, kText), 0);
}

TEST_F(ResourceFiles, BadFilesDoNotOpen) {
    std::string good;
    ASSERT_TRUE(SerializeResourceMap(sampleMap(), good));
    dir.write("truncated.rsrc", good.substr(0, good.size() - 3));
    std::string corrupt = good;
    put32(corrupt, 4, 0xFFFFFFF0);
    dir.write("corrupt.rsrc", corrupt);
    dir.write("text.txt", "just some text, not a resource map");
    dir.write("empty.rsrc", "");
    dir.write("shared.rsrc", sharedMap(64, 64, 4096, 0));
    for (const char* name : {"truncated.rsrc", "corrupt.rsrc", "text.txt", "empty.rsrc",
                             "missing.rsrc", "shared.rsrc"})
        EXPECT_EQ(open(name, false), -1) << name;
    dir.write("good.rsrc", good);
    const short f =
        open_resource_file(TKvoStringUTF8(dir.file("good.rsrc")), fsRdPerm, true, false);
    ASSERT_NE(f, -1);
    opened.push_back(f);
    EXPECT_EQ(count_resources(f, kText), 2);
    EXPECT_EQ(
        open_resource_file(TKvoStringUTF8(dir.file("nofolder/good.rsrc")), fsRdPerm, false, false),
        -1);
}

TEST(StringListImage, GrowsInStepsAndStopsBelowTheLimit) {
    unsigned char** block = nullptr;
    short size = 0, capacity = 0, count = 0;
    unsigned char* cursor = nullptr;
    unsigned char text[256];
    text[0] = 255;
    std::memset(text + 1, 'a', 255);
    EXPECT_EQ(build_str_pound_rsrc_handle(&block, &size, &capacity, &count, &cursor, text), 258);
    EXPECT_EQ(capacity, 1000);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(cursor, *block + 258);
    for (int i = 2; i <= 3; ++i)
        EXPECT_EQ(build_str_pound_rsrc_handle(&block, &size, &capacity, &count, &cursor, text),
                  2 + 256 * i);
    EXPECT_EQ(capacity, 1000);
    EXPECT_EQ(build_str_pound_rsrc_handle(&block, &size, &capacity, &count, &cursor, text),
              2 + 256 * 4);
    EXPECT_EQ(capacity, 2000);
    short stored;
    std::memcpy(&stored, *block, 2);
    EXPECT_EQ(stored, 4);
    // Fill up to the 16-bit limit: the append that would pass it fails.
    short last = size;
    while (true) {
        const short got =
            build_str_pound_rsrc_handle(&block, &size, &capacity, &count, &cursor, text);
        if (got == 0) break;
        ASSERT_EQ(got, last + 256);
        last = got;
    }
    EXPECT_EQ(size, last);
    EXPECT_GT(size, 32767 - 256);
    EXPECT_LE(capacity, 32767);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(block)), capacity);
    std::memcpy(&stored, *block, 2);
    EXPECT_EQ(stored, count);
    EXPECT_EQ(count, (size - 2) / 256);
    DisposeHandle(reinterpret_cast<Handle>(block));
}

} // namespace
