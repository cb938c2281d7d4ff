// Folder archives: a folder packed and unpacked comes back file for file,
// and an archive whose entries would leave the folder, are links, collide,
// lie about their sizes or unpack to too much is refused with nothing written.
#include "platform/file/compression.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace orvella_test {
namespace {


// An archive written by libzip itself, entry by entry, with what a tool
// other than ours may put in it.
struct Crafted {
    struct Item {
        std::string name;
        std::string bytes;
        zip_uint32_t mode = 0; // Unix mode bits, 0: none stored
    };
    std::vector<Item> items;
    std::string write(const std::string& path) const {
        int code = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        EXPECT_NE(archive, nullptr);
        for (const Item& item : items) {
            zip_source_t* data = zip_source_buffer(archive, item.bytes.data(), item.bytes.size(), 0);
            const zip_int64_t index = zip_file_add(archive, item.name.c_str(), data, ZIP_FL_ENC_RAW);
            EXPECT_GE(index, 0) << item.name;
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
            if (item.mode != 0)
                zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, item.mode << 16);
        }
        EXPECT_EQ(zip_close(archive), 0);
        // libzip adds no name twice: "dup2" becomes "dup1" in the bytes.
        std::string bytes = ScratchFolder::read(path);
        for (std::size_t at = bytes.find("dup2"); at != std::string::npos; at = bytes.find("dup2", at))
            bytes[at + 3] = '1';
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }
};

class FolderArchive : public ::testing::Test {
protected:
    static TKvoStringUTF8 U(const std::string& text) {
        TKvoStringUTF8 out;
        out.FromUTF8(text.c_str());
        return out;
    }
    ScratchFolder scratch{"orvella-archive-"};
};

TEST_F(FolderArchive, AFolderPackedAndUnpackedComesBackFileForFile) {
    scratch.write("ws/Workspace.xml", "<document key=\"Root\" version=\"Orvella\"/>");
    scratch.write("ws/Framework/palettes.xml", "<palettes/>");
    scratch.write("ws/Brushes/Library/Ölfarbe.dat", std::string("\0\1\2\xff", 4) + std::string(200000, 'x'));
    scratch.write("ws/CustomPalettes.pal", "");
    scratch.write("ws/.hidden", "kept");
    scratch.folder("ws/Empty Folder");
    fs::create_symlink("/etc/passwd", scratch / "ws/link");
    int skipped = -1;
    std::string error;
    ASSERT_EQ(Compression::Compress(U(scratch / "ws"), U(scratch / "ws.pws"), nullptr, &error, &skipped), 0) << error;
    EXPECT_EQ(skipped, 1) << "the link is not packed";
    ASSERT_EQ(Compression::Decompress(U(scratch / "ws.pws"), nullptr, U(scratch / "back"), &error), 0) << error;
    auto packed = FolderContents(scratch / "ws");
    packed.erase("link");
    EXPECT_EQ(FolderContents(scratch / "back"), packed);
    // The entries lie at the top level, in name order, each once.
    zip_t* archive = zip_open((scratch / "ws.pws").c_str(), ZIP_RDONLY, nullptr);
    ASSERT_NE(archive, nullptr);
    EXPECT_STREQ(zip_get_name(archive, 0, 0), ".hidden");
    EXPECT_EQ(zip_get_num_entries(archive, 0), 9);
    zip_discard(archive);

    // Packed again, the same bytes; with an extension it is appended.
    ASSERT_EQ(Compression::Compress(U(scratch / "ws"), U(scratch / "again"), "pws", &error), 0) << error;
    EXPECT_EQ(ScratchFolder::read(scratch / "again.pws"), ScratchFolder::read(scratch / "ws.pws"));

    // An empty folder gives an archive that unpacks to an empty folder.
    scratch.folder("none");
    ASSERT_EQ(Compression::Compress(U(scratch / "none"), U(scratch / "none.pws"), nullptr, &error), 0) << error;
    ASSERT_EQ(Compression::Decompress(U(scratch / "none.pws"), nullptr, U(scratch / "none back"), &error), 0);
    EXPECT_TRUE(fs::is_directory(scratch / "none back"));
    EXPECT_TRUE(fs::is_empty(scratch / "none back"));
}

TEST_F(FolderArchive, AFailedPackLeavesTheOlderArchiveAsItWas) {
    scratch.write("old.pws", "older archive");
    std::string error;
    EXPECT_NE(Compression::Compress(U(scratch / "missing"), U(scratch / "old.pws"), nullptr, &error), 0);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ScratchFolder::read(scratch / "old.pws"), "older archive");
    // An archive saved into the folder it packs does not pack itself.
    scratch.write("ws/a.txt", "a");
    ASSERT_EQ(Compression::Compress(U(scratch / "ws"), U(scratch / "ws/self.pws"), nullptr, &error), 0) << error;
    ASSERT_EQ(Compression::Compress(U(scratch / "ws"), U(scratch / "ws/self.pws"), nullptr, &error), 0) << error;
    ASSERT_EQ(Compression::Decompress(U(scratch / "ws/self.pws"), nullptr, U(scratch / "back"), &error), 0);
    EXPECT_EQ(FolderContents(scratch / "back"), (std::map<std::string, std::string>{{"a.txt", "a"}}));
}

TEST_F(FolderArchive, EntriesThatCannotBeUnpackedSafelyRefuseTheWholeArchive) {
    using Item = Crafted::Item;
    const Item good{"Workspace.xml", "<document/>"};
    struct Case {
        const char* what;
        std::vector<Item> items;
        const char* said; // part of the reason, null: any
    };
    const Case cases[] = {
        {"parent", {good, {"../evil", "x"}}, "leaves the folder"},
        {"deep parent", {good, {"a/b/../../../evil", "x"}}, "leaves the folder"},
        {"absolute", {good, {"/tmp/evil", "x"}}, "absolute"},
        {"backslash", {good, {"..\\evil", "x"}}, "backslash"},
        {"dot", {good, {"./a", "x"}}, "\".\""},
        {"empty component", {good, {"a//b", "x"}}, "empty path component"},
        {"long component", {good, {std::string(256, 'n'), "x"}}, "longer"},
        {"link", {good, {"evil", "/etc/passwd", S_IFLNK | 0777}}, "is a link"},
        {"device", {good, {"dev", "", S_IFCHR | 0644}}, "no plain file"},
        {"twice", {good, {"dup1", "1"}, {"dup2", "2"}}, nullptr}, // libzip's own refusal
        {"twice as folder", {good, {"a/", ""}, {"a", "2"}}, "twice"},
        {"file and folder", {good, {"a", "1"}, {"a/b", "2"}}, "both as a file and as a folder"},
    };
    const std::string outside = scratch.folder("outside");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = Crafted{c.items}.write(scratch / "crafted.pws");
        const std::string into = scratch / "outside/into";
        std::string error;
        EXPECT_NE(Compression::Decompress(U(archive), nullptr, U(into), &error), 0);
        if (c.said) EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(fs::is_empty(outside)) << "nothing is written, inside or beside the folder";
        EXPECT_FALSE(fs::exists(scratch / "evil"));
    }
}

TEST_F(FolderArchive, CountsAndSizesAreBoundedBeforeAnythingIsWritten) {
    std::string big(1 << 20, 'z');
    const std::string archive =
        Crafted{{{"a", big}, {"b", big}, {"c", "small"}}}.write(scratch / "three.pws");
    struct Case {
        const char* what;
        Compression::Limits limits;
        bool refused;
    };
    const Case cases[] = {
        {"within", {3, 3 << 20, 1024}, false},
        {"too many entries", {2, 3 << 20, 1024}, true},
        {"too many bytes", {3, (2 << 20) + 4, 1024}, true},
        {"a name too long", {3, 3 << 20, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string into = scratch / "into";
        fs::remove_all(into);
        std::string error;
        EXPECT_EQ(Compression::Decompress(U(archive), nullptr, U(into), &error, c.limits) != 0, c.refused) << error;
        EXPECT_EQ(fs::exists(into), !c.refused);
    }
    // A destination that exists is never unpacked into.
    scratch.folder("into");
    std::string error;
    EXPECT_NE(Compression::Decompress(U(archive), nullptr, U(scratch / "into"), &error), 0);
    EXPECT_NE(error.find("exists"), std::string::npos) << error;
}

// An archive of one entry of `bytes` zeros, packed by `method`.
std::string Zeros(const std::string& path, std::size_t bytes, zip_int32_t method) {
    const std::string zeros(bytes, '\0');
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(archive, nullptr);
    const zip_int64_t index =
        zip_file_add(archive, "zeros.dat", zip_source_buffer(archive, zeros.data(), zeros.size(), 0), 0);
    EXPECT_GE(index, 0);
    zip_set_file_compression(archive, zip_uint64_t(index), method, 9);
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

// The disk under the folder unpacked into, as the test says it is.
std::uint64_t gFreeBytes = 0;
std::string gAskedAbout;
bool TellFree(const std::string& parent, std::uint64_t& bytes) {
    gAskedAbout = parent;
    bytes = gFreeBytes;
    return true;
}

// What an archive takes on the disk (each entry in whole blocks, an empty
// one a block) is bounded by the total, by a ratio to the archive's own size
// and by the disk's free space; the entry count by what no real workspace
// holds. All of it is checked before anything is written.
TEST_F(FolderArchive, WhatAnArchiveTakesOnTheDiskIsBoundedBeforeAnythingIsWritten) {
    const auto with = [](const std::function<void(Compression::Limits&)>& change) {
        Compression::Limits limits;
        change(limits);
        return limits;
    };
    const auto folders = [&](const std::string& file, int count) {
        Crafted crafted;
        for (int i = 0; i < count; ++i) crafted.items.push_back({"d" + std::to_string(i) + "/", ""});
        return crafted.write(scratch / file);
    };
    const std::string deflated = Zeros(scratch / "zeros.pws", 4 << 20, ZIP_CM_DEFLATE);
    ASSERT_LT(fs::file_size(deflated), 64u << 10) << "a few megabytes of zeros pack into a few kilobytes";
    const std::string three =
        Crafted{{{"a", std::string(1 << 20, 'z')}, {"b", std::string(1 << 20, 'y')}, {"c", "small"}}}.write(
            scratch / "three.pws");
    const std::size_t block = Compression::kDiskBlockBytes;
    const std::string blocks =
        Crafted{{{"a", std::string(block + 1, 'a')}, {"b", std::string(block, 'b')}, {"c", "c"}}}.write(
            scratch / "blocks.pws");
    struct Case {
        const char* what;
        std::string archive;
        Compression::Limits limits;
        std::uint64_t freeBytes; // 0: the disk is asked
        const char* said;        // part of the reason; null: unpacked
    };
    const Case cases[] = {
        {"zeros past the ratio", deflated, with([](Compression::Limits& l) { l.ratioFloorBytes = 1 << 20; }), 0,
         "100 times its own size"},
        {"zeros under the ratio's floor", deflated, with([](Compression::Limits& l) { l.ratioFloorBytes = 8 << 20; }),
         0, nullptr},
        {"2 GiB of zeros in 2 KB", test_data_path("archives/zeros_2gib_bzip2.pws"), {}, 0, "times its own size of 2 KB"},
        {"empty folders past the total", folders("folders300.pws", 300),
         with([](Compression::Limits& l) { l.maxTotalBytes = 1 << 20; }), 0, "more than 1 MB"},
        {"empty folders within it", folders("folders200.pws", 200),
         with([](Compression::Limits& l) { l.maxTotalBytes = 1 << 20; }), 0, nullptr},
        {"more entries than a workspace holds", folders("many.pws", 20001), {}, 0, "20001 entries"},
        {"no room left on the disk", three, with([](Compression::Limits& l) { l.freeSpace = TellFree; }),
         (64u << 20) + (2u << 20), "must stay free"},
        {"room on the disk", three, with([](Compression::Limits& l) { l.freeSpace = TellFree; }),
         (64u << 20) + (3u << 20), nullptr},
        // The zeros take 1024 blocks: as many as the floor allows unpack.
        {"zeros filling the ratio's floor", deflated,
         with([](Compression::Limits& l) { l.ratioFloorBytes = 4 << 20; }), 0, nullptr},
        {"zeros a byte past the ratio's floor", deflated,
         with([](Compression::Limits& l) { l.ratioFloorBytes = (4 << 20) - 1; }), 0, "times its own size"},
        // A disk with less free than must stay free takes nothing.
        {"less free than must stay free", three, with([](Compression::Limits& l) { l.freeSpace = TellFree; }),
         1u << 20, "must stay free"},
        // A block and a byte takes two blocks, a whole block one, a byte one:
        // four blocks in all.
        {"sizes between blocks past the total", blocks,
         with([](Compression::Limits& l) { l.maxTotalBytes = 4 * Compression::kDiskBlockBytes - 1; }), 0,
         "more than 16 KB"},
        {"sizes between blocks within it", blocks,
         with([](Compression::Limits& l) { l.maxTotalBytes = 4 * Compression::kDiskBlockBytes; }), 0, nullptr},
    };
    const std::string outside = scratch.folder("outside");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gFreeBytes = c.freeBytes;
        gAskedAbout.clear();
        const std::string into = outside + "/into";
        std::string error;
        const bool unpacked = Compression::Decompress(U(c.archive), nullptr, U(into), &error, c.limits) == 0;
        EXPECT_EQ(unpacked, c.said == nullptr) << error;
        if (c.said) {
            EXPECT_NE(error.find(c.said), std::string::npos) << error;
            EXPECT_TRUE(fs::is_empty(outside)) << "nothing is written";
        }
        if (c.freeBytes != 0) EXPECT_EQ(gAskedAbout, outside) << "the disk unpacked onto is asked";
        fs::remove_all(into);
    }
}

// The bytes of an archive changed after it was written: the entry's size in
// the central directory, or its data.
TEST_F(FolderArchive, ADamagedArchiveRemovesWhatItHadUnpacked) {
    const std::string clean =
        ScratchFolder::read(Crafted{{{"first", "first file"}, {"second", std::string(1000, 's')}}}.write(
            scratch / "clean.pws"));
    const auto patched = [&](const std::function<void(std::string&)>& change) {
        std::string bytes = clean;
        change(bytes);
        return scratch.write("damaged.pws", bytes);
    };
    const auto centralSize = [](std::string& bytes, const std::string& name, uint32_t size) {
        for (std::size_t at = bytes.find("PK\1\2"); at != std::string::npos; at = bytes.find("PK\1\2", at + 1))
            if (bytes.compare(at + 46, name.size(), name) == 0) std::memcpy(&bytes[at + 24], &size, 4);
    };
    const std::vector<std::pair<const char*, std::function<void(std::string&)>>> damages = {
        {"says it is shorter", [&](std::string& b) { centralSize(b, "second", 10); }},
        {"says it is longer", [&](std::string& b) { centralSize(b, "second", 5000); }},
        {"data changed", [&](std::string& b) { b[b.find(std::string(1000, 's')) + 500] = 't'; }},
        {"cut short", [&](std::string& b) { b.resize(b.size() / 2); }},
        {"no archive", [&](std::string& b) { b = "not a zip file at all"; }},
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        const std::string archive = patched(damage);
        std::string error;
        EXPECT_NE(Compression::Decompress(U(archive), nullptr, U(scratch / "into"), &error), 0);
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(fs::exists(scratch / "into")) << "the first file is removed again";
        std::ifstream in(archive, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(Compression::DecompressBytes(bytes.data(), bytes.size(), U(scratch / "into"), &error), 0);
        EXPECT_FALSE(fs::exists(scratch / "into"));
    }
    // A pipe is no archive (reading it could wait for ever).
    ASSERT_EQ(::mkfifo((scratch / "pipe.pws").c_str(), 0600), 0);
    std::string error;
    EXPECT_NE(Compression::Decompress(U(scratch / "pipe.pws"), nullptr, U(scratch / "into"), &error), 0);
    EXPECT_NE(error.find("no regular file"), std::string::npos) << error;
}

} // namespace
} // namespace orvella_test
