// Library packages (writing, reading back, refusing damaged or hostile
// archives), import and export through the dialogs, the library chooser and
// confirmations, and restoring and discarding libraries of a collection.
#include "content/library_package.h"
#include "content_test_support.h"
#include "databinding/data_source_registry.h"
#include "resources/file_dialogs.h"

#include "platform/image/image_buffer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace content_test {
namespace {

namespace fs = std::filesystem;
namespace Resources = Zantiq::Orvella::Resources;

// Binary mode keeps the bytes as they are, which the exact comparisons need. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A directory iterator gives entries in no fixed order, so the names are sorted to allow
// comparison with a literal list. Sub-folders and links are listed too, and a missing folder
// throws.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A stored (uncompressed) archive of the named files, written plainly so the
// tests can damage it: each entry's name, body and the CRC it claims.
struct RawEntry {
    std::string name;
    std::string body;
    bool wrongCrc = false;
};
// Local headers and bodies grow in one buffer and the central directory in another. The directory
// is appended after the last body and the end record closes the archive. Names are written exactly
// as given, so entries can carry names that a reader must refuse.
std::string StoredArchive(const std::vector<RawEntry>& entries) {
    // ZIP numbers are little-endian: the signature 0x02014b50 comes out as the bytes 50 4B 01 02,
    // which begin with the letters PK.
    auto put16 = [](std::string& out, unsigned v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::string& out, unsigned v) {
        put16(out, v & 0xFFFF);
        put16(out, v >> 16);
    };
    std::string archive, directory;
    for (const RawEntry& e : entries) {
        unsigned crc = unsigned(crc32(0, reinterpret_cast<const Bytef*>(e.body.data()), uInt(e.body.size())));
        // Flipping one bit is enough to make the claimed CRC differ from the real one in both
        // headers, while sizes and body stay right.
        if (e.wrongCrc) crc ^= 1;
        // The offset is taken before the local header is written, because the directory record
        // must point at that header. With Default.paper holding abc, the first entry starts at 0
        // and takes 30 + 13 + 3 = 46 bytes, so the next starts at 46.
        const unsigned at = unsigned(archive.size());
        // The local header and the directory record share their middle fields in the same order,
        // so one body writes both. The directory record adds a version field in front and a tail
        // with the offset.
        for (int central = 0; central < 2; ++central) {
            std::string& out = central ? directory : archive;
            put32(out, central ? 0x02014b50 : 0x04034b50);
            if (central) put16(out, 20);
            put16(out, 20);
            put16(out, 0);
            // Method 0 means stored, which is why the two size fields below hold the same number.
            put16(out, 0);
            put16(out, 0);
            // The DOS date packs day, month and years since 1980: 0x21 is day 1 of month 1 in
            // 1980. A plain zero would name day 0 of month 0.
            put16(out, 0x21);
            put32(out, crc);
            put32(out, unsigned(e.body.size()));
            put32(out, unsigned(e.body.size()));
            put16(out, unsigned(e.name.size()));
            put16(out, 0);
            if (central) {
                // Three 16-bit fields (comment length, disk number, internal attributes) and the
                // 32-bit external attributes must be present, even as zeros, so that the header
                // offset falls at byte 42 of the record.
                for (int i = 0; i < 3; ++i) put16(out, 0);
                put32(out, 0);
                put32(out, at);
            }
            out += e.name;
        }
        // The body follows its local header and name, and goes into the archive once, after both
        // headers are done.
        archive += e.body;
    }
    // The directory's start must be noted before it is appended, since the end record repeats it.
    const unsigned dirAt = unsigned(archive.size());
    archive += directory;
    // The end record is 22 bytes long with an empty comment. Its directory offset therefore begins
    // 6 bytes before the end of the archive, which the damage tests rely on.
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, unsigned(entries.size()));
    put16(archive, unsigned(entries.size()));
    put32(archive, unsigned(directory.size()));
    put32(archive, dirAt);
    put16(archive, 0);
    return archive;
}

// Answers the file dialogs with a fixed path; records what was asked.
class AnsweringPanel : public Resources::IFileDialogPanel {
public:
    // An empty folder stands for a cancelled dialog. The request is recorded before that check, so
    // a test can count cancelled dialogs as well.
    bool run(const Resources::FileDialogRequest& request, Resources::FileDialogAnswer& answer) override {
        requests.push_back(request);
        if (folder.empty()) return false;
        answer.location = folder;
        // Without a name of its own the panel accepts the proposed one and adds the extension:
        // "Oils papers" becomes "Oils papers.lbpr".
        answer.fileName = fileName.empty() ? request.fileName + L".lbpr" : fileName;
        return true;
    }
    std::wstring folder, fileName;
    std::vector<Resources::FileDialogRequest> requests;
};

// Keeps the last folder in memory, so a test can see which one an export or import remembered.
class Locations : public Resources::IFileDialogLocations {
public:
    std::wstring get() override { return remembered; }
    void set(const std::wstring& folder) override { remembered = folder; }
    std::string dataSource() override { return "test-library-location"; }
    std::wstring remembered;
};

// Answers the chooser (choosing a row by key, or cancelling) and the
// message boxes; records the rows offered and the boxes asked.
class Dialogs : public ILibraryDialogs {
public:
    // Plays the user through the named data sources: it looks up the one the dialog would be bound
    // to, reads what is shown and writes the choice back. The code that opens a dialog must
    // therefore have registered its source first. 1 means accepted and 0 cancelled.
    int runDialog(const std::wstring& layout) override {
        layouts.push_back(layout);
        if (layout == L"Libraries/Rename Library Item") {
            auto* name = dynamic_cast<Zantiq::Orvella::DataBinding::DataSource<std::wstring>*>(
                Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("rename-library-item-new-name",
                                                                                  false));
            // A missing source, one of another type (the cast then gives null) or an empty
            // renameTo counts as cancelled, and shownName keeps its earlier value.
            if (!name || renameTo.empty()) return 0;
            // The name on show is saved before it is overwritten, so a test can check what the
            // dialog was filled with.
            shownName = name->getValue();
            name->setValue(renameTo, nullptr);
            return 1;
        }
        auto* list = dynamic_cast<Zantiq::Orvella::DataBinding::ListDataSource<std::wstring>*>(
            Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("export-library-library-list", false));
        if (!list) return 0;
        // Cleared on each run, so offered holds the rows of the latest chooser alone, whereas
        // layouts keeps growing.
        offered.clear();
        for (unsigned long row = 0; row < list->count(); ++row) offered.push_back(list->getKeyAtIndex(row));
        // The selected index can lie outside the list when nothing is selected. The check turns
        // that into an empty key instead of an invalid lookup.
        preselected = list->getSelectedIndex() < list->count() ? list->getKeyAtIndex(list->getSelectedIndex()) : L"";
        // The cancel comes after the rows are recorded, so tests can inspect the offered rows of a
        // dialog that was cancelled.
        if (choose.empty()) return 0;
        list->setSelectedKey(choose);
        return 1;
    }
    int ask(const std::string& box, int buttons) override {
        // The box name and its button set are joined into one string, for example
        // "RemoveLibrary/5", so a single comparison covers both.
        boxes.push_back(box + "/" + std::to_string(buttons));
        return answer;
    }
    Resources::IFileDialogLocations* iconLocation() override { return icons; }
    // A side of 0 means that there is no picture to capture. Otherwise the picture is twice as
    // wide as high, for example 60 by 30, and the requested size is recorded without being
    // applied.
    bool captureIcon(Zantiq::Orvella::Platform::ImageBuffer& icon, int size) override {
        if (captureSide == 0) return false;
        icon.makeSolidPicture(captureSide, captureSide / 2, 0xFF336699u);
        captureSize = size;
        return true;
    }
    std::wstring choose, renameTo, shownName;
    Resources::IFileDialogLocations* icons = nullptr;
    unsigned long captureSide = 0;
    int captureSize = 0;
    int answer = 1;
    std::vector<std::wstring> layouts, offered;
    std::wstring preselected;
    std::vector<std::string> boxes;
};

// One item that reports itself locked is enough to keep its whole library from being discarded.
class LockedPaper : public PaperItem {
public:
    using PaperItem::PaperItem;
    bool IsLocked() override { return true; }
};

struct Exchange : Papers {
    Dialogs dialogs;
    // Declared after dialogs because it holds their address. Members are destroyed in reverse
    // order, so the slot is released while the object still exists.
    orvella_test::ScopedSlot<Registered<ILibraryDialogs>> dialogSlot{&dialogs};
    AnsweringPanel panel;
    Locations locations;
    CollectedReports reports;
    Exchange() { Resources::FileDialogPanel::set(&panel); }
    // The destructor body runs before the members are destroyed, so the global panel pointer is
    // cleared before the panel itself is gone.
    ~Exchange() { Resources::FileDialogPanel::set(nullptr); }
    std::string workspace() const { return scratch.path() + "/data/Orvella/Content/Default/"; }
    // A user library K in its own workspace folder, committed to disk.
    PaperLibrary* CommittedLibrary(const wchar_t* key, std::initializer_list<const wchar_t*> items) {
        PaperLibrary* library = AddLibrary(key, {});
        // Create comes before the items so that they are added to a library with its own folder,
        // and the name is set without saving so that the one Commit below writes everything.
        library->Create(key);
        for (const wchar_t* item : items) library->AddNewItem(item, L"Default.paper");
        library->SetLibraryName_nosave(std::wstring(key) + L" papers");
        library->Commit();
        return library;
    }
};

TEST(LibraryPackage, APackageHoldsTheLibraryFolderAndUnpacksToTheSameFiles) {
    Exchange x;
    PaperLibrary* oils = x.CommittedLibrary(L"Oils", {L"Canvas", L"Linen", L"Board"});
    const std::string folder = x.workspace() + "Oils";
    // Checking the names first gives the later comparisons meaning, since ReadFile returns the
    // same empty string for two files that do not exist.
    ASSERT_EQ(FilesIn(folder), (std::vector<std::string>{"Default.paper", "Ordering.dat"}));
    const std::string out = x.scratch.folder("out") + "/";
    ASSERT_TRUE(oils->PackageLibrary(W(out), L"Oils.lbpr"));

    const std::string back = x.scratch.folder("back");
    std::string error;
    ASSERT_TRUE(Package::Read(W(out + "Oils.lbpr"), W(back), error)) << error;
    for (const char* name : {"Default.paper", "Ordering.dat"})
        EXPECT_EQ(ReadFile(back + "/" + name), ReadFile(folder + "/" + name)) << name;

    // Extracted under another key, the items come back in their order.
    PaperLibrary copy;
    // The key must be set before extracting, because it names the workspace folder that receives
    // the files, here Copy.
    copy.SetKey(L"Copy");
    ASSERT_TRUE(copy.ExtractLibrary(W(out + "Oils.lbpr")));
    // The order is deliberately not alphabetical: a reader that sorted the items by name would put
    // Board first.
    EXPECT_EQ(copy.Keys(), (std::vector<std::wstring>{L"Canvas", L"Linen", L"Board"}));
    EXPECT_TRUE(fs::is_regular_file(x.workspace() + "Copy/Default.paper"));
}

TEST(LibraryPackage, AnInstalledLibraryIsRewrittenIntoOneStore) {
    Exchange x;
    // Installed items read from the resources folder, a user item from the workspace.
    PaperLibrary installed;
    installed.Create(W(x.scratch.folder("app/Resources") + "/"), L"Shipped");
    installed.AddNewItem(L"Rough", L"Default.paper");
    installed.Commit();
    PaperLibrary library;
    library.SetKey(L"Shipped");
    library.SetWritePath(W(x.workspace() + "Shipped/"));
    // Reading from the resources folder while writing to the workspace leaves the library with two
    // locations, so it cannot simply be packed as one folder.
    library.LoadLibraryFromLocation(W(x.scratch.path() + "/app/Resources/Shipped/"), L"Shipped");
    library.AddNewItem(L"Smooth", L"User.paper");
    ASSERT_FALSE(library.hasSingleReadWriteLocation());
    const std::string out = x.scratch.folder("out") + "/";
    ASSERT_TRUE(library.PackageLibrary(W(out), L"Shipped.lbpr"));
    const std::string back = x.scratch.folder("back");
    std::string error;
    ASSERT_TRUE(Package::Read(W(out + "Shipped.lbpr"), W(back), error)) << error;
    // The items came from Default.paper and User.paper, but the package holds one store beside the
    // ordering.
    EXPECT_EQ(FilesIn(back), (std::vector<std::string>{"Default.paper", "Ordering.dat"}));

    // An empty library makes no package.
    PaperLibrary empty;
    empty.Create(W(x.scratch.folder("app/Resources") + "/"), L"Empty");
    empty.SetWritePath(W(x.workspace() + "Empty/"));
    // A library without items is refused, and the next check makes sure that no half-made file
    // remains under the package name.
    EXPECT_FALSE(empty.PackageLibrary(W(out), L"Empty.lbpr"));
    EXPECT_FALSE(fs::exists(out + "Empty.lbpr"));
}

// A package read as a plain ZIP reader reads it, with zlib rather than the
// writer's own library: each entry's headers, its data inflated (raw
// deflate) or stored, and its CRC. Empty when the archive is not whole.
struct ZipEntry {
    std::string name, body;
    unsigned method = 0;
};
// Starts from the end record, walks the directory and follows each record to its local header,
// checking one against the other before unpacking. Inconsistent fields give an empty list, while
// an offset beyond the data makes at or substr throw, which fails the test too.
std::vector<ZipEntry> ZlibReadArchive(const std::string& zip) {
    auto le = [&](std::size_t at, int bytes) {
        unsigned v = 0;
        // Runs from the highest byte down: the bytes 50 4B give 0x4B and then 0x4B50. The cast to
        // unsigned char keeps bytes above 0x7F from being sign-extended.
        for (int i = bytes; i-- > 0;) v = v << 8 | unsigned(static_cast<unsigned char>(zip.at(at + std::size_t(i))));
        return v;
    };
    std::vector<ZipEntry> entries;
    // The length is tested first because size() - 22 would wrap around for a shorter string. The
    // end record is expected in the last 22 bytes, so an archive comment is not accepted.
    if (zip.size() < 22 || le(zip.size() - 22, 4) != 0x06054b50u) return {};
    const std::size_t end = zip.size() - 22;
    const unsigned count = le(end + 10, 2), dirSize = le(end + 12, 4);
    std::size_t at = le(end + 16, 4);
    // The directory must end exactly where the end record begins, and the entry count for this
    // disk must equal the total.
    if (at + dirSize != end || le(end + 8, 2) != count) return {};
    for (unsigned i = 0; i < count; ++i) {
        if (le(at, 4) != 0x02014b50u) return {};
        ZipEntry e;
        e.method = le(at + 10, 2);
        const unsigned crc = le(at + 16, 4), packed = le(at + 20, 4), size = le(at + 24, 4);
        const unsigned nameLength = le(at + 28, 2), local = le(at + 42, 4);
        e.name = zip.substr(at + 46, nameLength);
        // The extra and comment lengths on the right are still read from the old position, so the
        // step skips the whole variable part of the current record.
        at += 46 + nameLength + le(at + 30, 2) + le(at + 32, 2);
        // The local header repeats what the directory says.
        if (le(local, 4) != 0x04034b50u || le(local + 8, 2) != e.method || le(local + 14, 4) != crc ||
            le(local + 18, 4) != packed || le(local + 22, 4) != size || zip.substr(local + 30, nameLength) != e.name)
            return {};
        // The length of the extra field is taken from the local header, since it may differ from
        // the directory's. substr shortens silently at the end of the string, hence the size check
        // that follows.
        const std::string data = zip.substr(local + 30 + nameLength + le(local + 28, 2), packed);
        if (data.size() != packed) return {};
        if (e.method == 0) {
            e.body = data;
        } else {
            e.body.assign(size, '\0');
            z_stream stream{};
            // The method is tested before the stream is set up, so an unknown one returns with
            // nothing to release. Window bits of -15 select raw deflate without a zlib header,
            // which is how ZIP stores it.
            if (e.method != 8 || inflateInit2(&stream, -15) != Z_OK) return {};
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
            stream.avail_in = uInt(data.size());
            stream.next_out = reinterpret_cast<Bytef*>(e.body.data());
            stream.avail_out = uInt(e.body.size());
            // The output buffer has exactly the claimed size, so a single Z_FINISH call has to
            // complete. Data that unpacks to more does not reach Z_STREAM_END, data that unpacks
            // to less fails the total_out test, and leftover input shows in avail_in.
            const int result = inflate(&stream, Z_FINISH);
            // The stream is released before the result is judged, so the early return leaks
            // nothing.
            inflateEnd(&stream);
            if (result != Z_STREAM_END || stream.total_out != size || stream.avail_in != 0) return {};
        }
        if (e.body.size() != size ||
            crc32(0, reinterpret_cast<const Bytef*>(e.body.data()), uInt(e.body.size())) != crc)
            return {};
        entries.push_back(e);
    }
    return entries;
}

// Every plain file of the folder, sorted by name, comes out of the package
// whole for a reader that shares nothing with the writer: deflated where
// that makes it smaller, stored where it does not (nothing, one byte,
// noise); sub-folders and names that are not plain stay out.
TEST(LibraryPackage, EveryPlainFileIsDeflatedOrStoredAndReadsBackWithZlib) {
    ScratchFolder scratch;
    // A fixed seed gives the same bytes on each run, so whether a file ends up deflated or stored
    // does not vary.
    std::uint32_t seed = 7;
    auto bytes = [&](std::size_t n, unsigned noise) {
        std::string out(n, '\0');
        for (std::size_t i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // With noise 8 or more each byte is the top byte of the generator, which deflate
            // cannot shrink. Below that it is a slow ramp, one step per 7 bytes, plus the given
            // number of random bits: 4 adds 0 to 15. The smallest usable value is 1, because 0
            // would shift by the full 32 bits.
            out[i] = char((noise >= 8 ? seed >> 24 : i / 7 + (seed >> (32 - noise))) & 0xFF);
        }
        return out;
    };
    struct File {
        const char* name;
        std::string body;
        unsigned method; // 0 stored, 8 deflated
    };
    std::string ordering;
    for (int i = 1; i <= 300; ++i) ordering += "paper|K|Default.paper|" + std::to_string(i) + "\n";
    // The list stands in byte order, capitals before small letters, because the entries of the
    // package are compared with it by position.
    const File files[] = {
        {"Default.paper", bytes(1 << 20, 4), 8},
        {"Ordering.dat", ordering, 8},
        {"empty", "", 0},
        {"noise", bytes(70000, 8), 0},
        {"one", "x", 0},
        {"short", "abcabcabcabcabcabcabcabcabcabcabc", 8},
    };
    const std::string folder = scratch.folder("lib");
    for (const File& f : files) scratch.write(std::string("lib/") + f.name, f.body);
    scratch.write("lib/sub/inner", "not packed");
    // On a POSIX system a backslash is an ordinary character in a file name, so this makes one
    // file in lib and not a sub-folder.
    scratch.write("lib/a\\b", "not a plain name");
    std::string error;
    ASSERT_TRUE(Package::Write(W(folder), W(scratch.path() + "/p.lbpr"), error)) << error;

    const std::vector<ZipEntry> read = ZlibReadArchive(ReadFile(scratch.path() + "/p.lbpr"));
    // The equal count is what proves that sub/inner and the name with the backslash were left out.
    ASSERT_EQ(read.size(), std::size(files));
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, files[i].name);
        EXPECT_EQ(read[i].method, files[i].method) << files[i].name;
        EXPECT_TRUE(read[i].body == files[i].body) << files[i].name;
    }
    const std::string back = scratch.folder("back");
    ASSERT_TRUE(Package::Read(W(scratch.path() + "/p.lbpr"), W(back), error)) << error;
    for (const File& f : files) EXPECT_TRUE(ReadFile(back + "/" + f.name) == f.body) << f.name;
    EXPECT_EQ(FilesIn(back).size(), std::size(files));

    // A folder with nothing to pack makes an empty archive, read as one.
    const std::string none = scratch.folder("none");
    ASSERT_TRUE(Package::Write(W(none), W(scratch.path() + "/none.lbpr"), error)) << error;
    // 22 bytes is the end record by itself, with no entries and no directory.
    EXPECT_EQ(ReadFile(scratch.path() + "/none.lbpr").size(), 22u);
    EXPECT_TRUE(Package::Read(W(scratch.path() + "/none.lbpr"), W(scratch.folder("none-back")), error)) << error;
}

// Packages come from outside: names that would leave the folder, damaged
// directories and data, and sizes past the limits are refused, and nothing
// of a refused package stays behind.
TEST(LibraryPackage, HostileAndDamagedPackagesAreRefusedWithoutLeavingFiles) {
    ScratchFolder scratch;
    // The two entries take 46 and 43 bytes, so the directory starts at 89. It is 59 + 58 = 117
    // bytes long, which puts the end record at 206 and the total at 228. The damage below is
    // placed by these positions.
    const std::string good = StoredArchive({{"Default.paper", "abc"}, {"Ordering.dat", "x"}});
    std::string truncatedDirectory = good;
    // Removes the 8 bytes just before the 22-byte end record, the last 8 letters of the name
    // Ordering.dat, while the end record still claims the full directory.
    truncatedDirectory.erase(truncatedDirectory.size() - 30, 8);
    std::string badLocal = good;
    // The directory stays intact and only the first local signature is broken, so a reader has to
    // check the local header to notice.
    badLocal[0] = 'Q';
    std::string hugeOffset = good;
    // Sets the low byte of the offset field, turning 89 into 127. A directory of 117 bytes from
    // there would reach 244, beyond the end record at 206.
    hugeOffset[hugeOffset.size() - 6] = char(0x7F); // directory offset far past the end
    struct Case {
        const char* what;
        std::string archive;
        Package::Limits limits;
    };
    Package::Limits tight;
    // The body abc has 3 bytes, one more than this limit allows.
    tight.entryBytes = 2;
    Package::Limits few;
    few.entries = 1;
    // In the name, repeat and CRC cases a good entry, ok, stands before the bad one, so a reader
    // that unpacks as it goes has a file to take away again when it refuses.
    const Case cases[] = {
        {"parent", StoredArchive({{"ok", "1"}, {"../escaped", "x"}}), {}},
        {"sub-folder", StoredArchive({{"ok", "1"}, {"sub/inner", "x"}}), {}},
        {"absolute", StoredArchive({{"ok", "1"}, {"/tmp/abs", "x"}}), {}},
        {"backslash", StoredArchive({{"ok", "1"}, {"..\\escaped", "x"}}), {}},
        {"control", StoredArchive({{"ok", "1"}, {"a\nb", "x"}}), {}},
        {"dot-dot", StoredArchive({{"ok", "1"}, {"..", "x"}}), {}},
        {"repeat", StoredArchive({{"ok", "1"}, {"ok", "2"}}), {}},
        {"crc", StoredArchive({{"ok", "1"}, {"bad", "xyz", true}}), {}},
        {"entry size", good, tight},
        {"entry count", good, few},
        {"no directory", "PK not an archive at all", {}},
        {"empty", "", {}},
        {"truncated directory", truncatedDirectory, {}},
        {"local header", badLocal, {}},
        {"offset", hugeOffset, {}},
    };
    for (const Case& c : cases) {
        const std::string package = scratch.write(std::string("p-") + c.what, c.archive);
        const std::string folder = scratch.folder(std::string("into-") + c.what);
        std::string error;
        EXPECT_FALSE(Package::Read(W(package), W(folder), error, c.limits)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(FilesIn(folder).empty()) << c.what;
    }
    // From a folder directly inside the scratch folder, ../escaped would land here, outside what
    // the folder listing above can see.
    EXPECT_FALSE(fs::exists(scratch.path() + "/escaped"));
    EXPECT_FALSE(fs::exists("/tmp/abs"));

    // A file already in the folder (or a link put there) is not written through.
    const std::string folder = scratch.folder("occupied");
    // The link points to a file that does not exist. Opening it in the ordinary way for writing
    // would follow the link and create the target.
    fs::create_symlink(scratch.path() + "/target", folder + "/Default.paper");
    std::string error;
    EXPECT_FALSE(Package::Read(W(scratch.write("good", good)), W(folder), error));
    EXPECT_FALSE(fs::exists(scratch.path() + "/target"));
    // Refusing removes none of what was there before: the link stays, and Ordering.dat from the
    // package is not left beside it.
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"Default.paper"});
    // The same package unpacks into an empty folder, so the refusal above came from the occupied
    // name and not from the archive.
    EXPECT_TRUE(Package::Read(W(scratch.path() + "/good"), W(scratch.folder("fresh")), error)) << error;
    EXPECT_EQ(ReadFile(scratch.path() + "/fresh/Default.paper"), "abc");
}

TEST(LibraryImport, KeysComeFromTheFileNameNumberedWhileTaken) {
    Exchange x;
    EXPECT_EQ(Library::ImportedKey(x.collection, L"Oils.lbpr"), L"Oils");
    x.AddLibrary(L"Oils", {});
    x.AddLibrary(L"Oils-1", {});
    // Oils and Oils-1 are both taken, so counting goes on to Oils-2. The next line gives the same
    // key for a name without the extension.
    EXPECT_EQ(Library::ImportedKey(x.collection, L"Oils.lbpr"), L"Oils-2");
    EXPECT_EQ(Library::ImportedKey(x.collection, L"Oils"), L"Oils-2");
    // Just the .lbpr ending is dropped; an earlier dot belongs to the key.
    EXPECT_EQ(Library::ImportedKey(x.collection, L"Water.colour.lbpr"), L"Water.colour");
}

TEST(LibraryImport, ExportedLibraryImportsUnderANewKeyAndBecomesCurrent) {
    Exchange x;
    x.CommittedLibrary(L"Oils", {L"Canvas", L"Linen"});
    x.collection.UpdateLibraryList();
    // Cancelled chooser, then cancelled save dialog: nothing written.
    EXPECT_FALSE(Library::ExportLibrary(x.collection, x.locations));
    x.dialogs.choose = L"Oils";
    EXPECT_FALSE(Library::ExportLibrary(x.collection, x.locations));
    // There were two export attempts but one request: cancelling the chooser ends the export
    // before the save dialog opens.
    ASSERT_EQ(x.panel.requests.size(), 1u);
    // The proposed file name is the library's display name, not its key Oils.
    EXPECT_EQ(x.panel.requests[0].fileName, L"Oils papers");
    EXPECT_TRUE(x.panel.requests[0].save);

    const std::string out = x.scratch.folder("exchange") + "/";
    x.panel.folder = W(out);
    ASSERT_TRUE(Library::ExportLibrary(x.collection, x.locations));
    EXPECT_EQ(x.locations.remembered, W(out));
    ASSERT_TRUE(fs::is_regular_file(out + "Oils papers.lbpr"));

    // The key of an import comes from the file name, so the package is copied to Oils.lbpr to
    // collide with the library that is still open. That yields Oils-1.
    x.panel.fileName = L"Oils.lbpr";
    fs::copy_file(out + "Oils papers.lbpr", out + "Oils.lbpr");
    // Created on the heap because a successful import puts it into the collection, where it
    // outlives this scope.
    auto* imported = new PaperLibrary();
    ASSERT_TRUE(Library::ImportLibrary(x.collection, x.locations, imported));
    EXPECT_EQ(imported->GetKey(), L"Oils-1");
    EXPECT_EQ(x.collection.GetLibraryByKey(L"Oils-1"), imported);
    EXPECT_EQ(imported->madeCurrent, 1);
    EXPECT_EQ(imported->Keys(), (std::vector<std::wstring>{L"Canvas", L"Linen"}));

    // A package that is refused leaves the library with the caller.
    x.panel.fileName = L"Broken.lbpr";
    x.scratch.write("exchange/Broken.lbpr", "not a package");
    // A local object is enough here because a refused import does not put the library into the
    // collection.
    PaperLibrary refused;
    EXPECT_FALSE(Library::ImportLibrary(x.collection, x.locations, &refused));
    EXPECT_EQ(x.collection.GetLibraryByKey(L"Broken"), nullptr);
    EXPECT_FALSE(x.reports.messages.empty());
}

// A package of another content type, or one whose library folder is already
// taken on disk, adds no library and leaves no files; each refusal and each
// packing failure is told.
TEST(LibraryImport, PackagesOfAnotherTypeOrInTheWayAreRefusedAndTold) {
    Exchange x;
    x.CommittedLibrary(L"Oils", {L"Canvas"});
    const std::string out = x.scratch.folder("exchange") + "/";
    x.panel.folder = W(out);
    struct Case {
        const char* file;
        std::string archive;
        const char* told;
    };
    // The empty folder alone blocks the import: no library with the key Taken is open, so the key
    // is not numbered upwards.
    x.scratch.folder("data/Orvella/Content/Default/Taken");
    // The explicit length of 16 keeps the zero byte that ends the SQLite header. Built from the
    // literal alone, the string would stop before it.
    const std::string store = std::string("SQLite format 3\0", 16) + "pages";
    const Case cases[] = {
        {"Nozzles.lbpr", StoredArchive({{"Default.nozzle", store}, {"Ordering.dat", "x"}}), "Default.nozzle"},
        {"Renamed.lbpr", StoredArchive({{"Oils", store}}), "no .paper store"},
        {"Taken.lbpr", StoredArchive({{"Default.paper", "abc"}}), "in the way"},
    };
    for (const Case& c : cases) {
        x.scratch.write(std::string("exchange/") + c.file, c.archive);
        x.panel.fileName = W(c.file);
        // Cleared for each case, so the count of one below belongs to this refusal and not to an
        // earlier one.
        x.reports.messages.clear();
        PaperLibrary refused;
        EXPECT_FALSE(Library::ImportLibrary(x.collection, x.locations, &refused)) << c.file;
        // The one key is Oils, opened at the start, so the refused library was not added.
        EXPECT_EQ(x.collection.GetAllKeys().size(), 1u) << c.file;
        ASSERT_EQ(x.reports.messages.size(), 1u) << c.file;
        EXPECT_NE(x.reports.messages[0].find(c.told), std::string::npos) << x.reports.messages[0];
    }
    EXPECT_FALSE(fs::exists(x.workspace() + "Nozzles"));
    EXPECT_FALSE(fs::exists(x.workspace() + "Renamed"));
    // The folder that was in the way stays in place and has received nothing from the package.
    EXPECT_TRUE(FilesIn(x.workspace() + "Taken").empty());
    // The package of an empty library (no store at all) is an empty library.
    x.scratch.write("exchange/Bare.lbpr", StoredArchive({{"Ordering.dat", "x"}}));
    x.panel.fileName = L"Bare.lbpr";
    auto* bare = new PaperLibrary();
    EXPECT_TRUE(Library::ImportLibrary(x.collection, x.locations, bare));
    EXPECT_EQ(x.collection.GetLibraryByKey(L"Bare"), bare);

    // Packing into a folder that cannot take the file is told too.
    x.reports.messages.clear();
    // The folder missing was not created, so the library is fine and the failure lies in writing
    // the file.
    EXPECT_FALSE(x.collection.GetLibraryByKey(L"Oils")->PackageLibrary(W(out + "missing/"), L"Oils.lbpr"));
    EXPECT_EQ(x.reports.messages.size(), 1u);
    PaperLibrary empty;
    empty.Create(W(x.scratch.folder("app/Resources") + "/"), L"Empty");
    empty.SetWritePath(W(x.workspace() + "Empty/"));
    x.reports.messages.clear();
    EXPECT_FALSE(empty.PackageLibrary(W(out), L"Empty.lbpr"));
    // Having nothing to pack is reported in the same way as a failed write, with one message.
    EXPECT_EQ(x.reports.messages.size(), 1u);
}

TEST(LibraryChooser, OffersFilteredLibrariesWithTheCurrentPreselected) {
    Exchange x;
    Library* chosen = nullptr;
    // No library: no dialog.
    EXPECT_FALSE(Library::ChooseLibraryDialog(x.collection, &chosen, Library::FilterNoLibraries, L"", L""));
    EXPECT_TRUE(x.dialogs.layouts.empty());

    PaperLibrary* a = x.AddLibrary(L"A", {});
    PaperLibrary* b = x.AddLibrary(L"B", {});
    x.collection.UpdateLibraryList();
    x.collection.SetCurrent(b);
    EXPECT_FALSE(Library::ChooseLibraryDialog(x.collection, &chosen, Library::FilterNoLibraries, L"", L""));
    // One layout in total: the call without libraries above added none, and the cancelled chooser
    // added this one.
    EXPECT_EQ(x.dialogs.layouts, std::vector<std::wstring>{L"Libraries/Select Library"});
    // FilterNoLibraries filters nothing out, so both libraries are offered.
    EXPECT_EQ(x.dialogs.offered, (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(x.dialogs.preselected, L"B");
    // A cancelled dialog leaves the caller's pointer as it was.
    EXPECT_EQ(chosen, nullptr);
    // The current library filtered out: the first row.
    const auto onlyA = [](const std::wstring& key) { return key == L"A"; };
    x.dialogs.choose = L"A";
    EXPECT_TRUE(Library::ChooseLibraryDialog(x.collection, &chosen, onlyA, L"", L""));
    EXPECT_EQ(x.dialogs.offered, std::vector<std::wstring>{L"A"});
    EXPECT_EQ(x.dialogs.preselected, L"A");
    EXPECT_EQ(chosen, a);
    // Without a place to put the result the call fails, even though the dialog is set to choose A.
    EXPECT_FALSE(Library::ChooseLibraryDialog(x.collection, nullptr, onlyA, L"", L""));
}

TEST(LibraryConfirmations, ResetIsDeclinedOnlyByItsCancelAndRemovalNeedsYes) {
    struct Case {
        bool reset;
        int answer;
        bool confirmed;
        const char* box;
    };
    // The number after the slash is the button set asked for. For a reset, answers 1 and 2 both go
    // ahead and 3 declines; for a removal 1 alone goes ahead. No answer declines both.
    const Case cases[] = {
        {true, 1, true, "ResetLibraryToDefault/3"},  {true, 2, true, "ResetLibraryToDefault/3"},
        {true, 3, false, "ResetLibraryToDefault/3"}, {true, ILibraryDialogs::kNoAnswer, false, "ResetLibraryToDefault/3"},
        {false, 1, true, "RemoveLibrary/5"},         {false, 2, false, "RemoveLibrary/5"},
        {false, 3, false, "RemoveLibrary/5"},        {false, ILibraryDialogs::kNoAnswer, false, "RemoveLibrary/5"},
    };
    for (const Case& c : cases) {
        Dialogs dialogs;
        dialogs.answer = c.answer;
        // The slot lives for one pass of the loop, so each case has its own dialogs and none are
        // registered when the loop is done.
        orvella_test::ScopedSlot<Registered<ILibraryDialogs>> slot(&dialogs);
        EXPECT_EQ(Library::FinalDeletionWarning(c.reset), c.confirmed) << c.reset << "/" << c.answer;
        EXPECT_EQ(dialogs.boxes, std::vector<std::string>{c.box});
    }
    // Without a message box nothing is confirmed.
    EXPECT_FALSE(Library::FinalDeletionWarning(true));
    EXPECT_FALSE(Library::FinalDeletionWarning(false));
}

TEST(LibraryDiscard, UserLibrariesGoToTheTrashButNeverTheLast) {
    Exchange x;
    PaperLibrary* only = x.CommittedLibrary(L"Only", {L"a"});
    x.collection.UpdateLibraryList();
    EXPECT_TRUE(x.collection.HasUserLibrary());
    EXPECT_TRUE(x.collection.HasDiscardableLibrary());
    // The prepared answer is 1, which would confirm, so the refusal comes from this being the last
    // library and not from the user.
    EXPECT_FALSE(x.collection.DiscardLibrary(only));
    EXPECT_TRUE(x.dialogs.boxes.empty()) << "the last library is not offered for removal";

    PaperLibrary* second = x.CommittedLibrary(L"Second", {L"b"});
    x.collection.UpdateLibraryList();
    x.collection.SetCurrent(second);
    x.dialogs.answer = 2;
    EXPECT_FALSE(x.collection.DiscardLibrary(second));
    EXPECT_EQ(x.collection.GetLibraryByKey(L"Second"), second);
    x.dialogs.answer = 1;
    EXPECT_TRUE(x.collection.DiscardLibrary(second));
    EXPECT_EQ(x.collection.GetLibraryByKey(L"Second"), nullptr);
    // Second was the current library and the last row, so the current one moves back to the
    // previous row.
    EXPECT_EQ(x.collection.GetCurrent(), only);
    EXPECT_FALSE(fs::exists(x.workspace() + "Second"));
    // Discarding removes the library from the collection and its folder from the workspace, but
    // the object is still the caller's to delete.
    delete second;

    // The chooser offers only discardable libraries; its result is false
    // even after a discard.
    only->SetDefault(true);
    PaperLibrary* locked = x.AddLibrary(L"Locked", {});
    locked->Add(new LockedPaper(L"kept"), false);
    x.CommittedLibrary(L"Third", {L"c"});
    x.collection.UpdateLibraryList();
    x.dialogs.choose = L"Third";
    EXPECT_FALSE(x.collection.SelectAndDiscardNonDefaultLibrary());
    // Only is now a default library and Locked holds a locked item, so Third is the single row on
    // offer.
    EXPECT_EQ(x.dialogs.offered, std::vector<std::wstring>{L"Third"});
    EXPECT_EQ(x.collection.GetLibraryByKey(L"Third"), nullptr);
    // Left: a default library and one with a locked item, neither discardable.
    EXPECT_TRUE(x.collection.HasUserLibrary());
    EXPECT_FALSE(x.collection.HasDiscardableLibrary());
}

TEST(LibraryRestore, ADefaultLibraryReturnsToItsInstalledContent) {
    Exchange x;
    PaperLibrary installed;
    // A separate library object writes the installed content to disk first, so that the
    // collection's library has something to read and later to return to.
    installed.Create(W(x.scratch.folder("app/Resources") + "/"), L"Shipped");
    installed.AddNewItem(L"Rough", L"Default.paper");
    installed.Commit();
    PaperLibrary* library = x.AddLibrary(L"Shipped", {});
    library->SetDefault(true);
    // Reading from the resources and writing to the workspace keeps the user's changes apart from
    // the installed files, which is what makes a restore possible.
    library->SetWritePath(W(x.workspace() + "Shipped/"));
    library->SetReadPath(W(x.scratch.path() + "/app/Resources/Shipped/"));
    library->Reload();
    library->AddNewItem(L"Mine", L"User.paper");
    library->Commit();
    PaperLibrary* user = x.CommittedLibrary(L"User", {L"u"});
    x.collection.UpdateLibraryList();
    // Reload brought Rough from the installed store, and Mine was added after it in User.paper.
    ASSERT_EQ(library->Keys(), (std::vector<std::wstring>{L"Rough", L"Mine"}));

    x.dialogs.answer = 3; // the reset's cancel
    EXPECT_FALSE(x.collection.RestoreLibrary(library));
    // Declining must leave the user's item in place as well as the installed one.
    EXPECT_EQ(library->ItemCount(), 2u);
    x.dialogs.answer = 1;
    EXPECT_FALSE(x.collection.RestoreLibrary(nullptr));
    x.dialogs.choose = L"Shipped";
    EXPECT_TRUE(x.collection.SelectAndRestoreDefaultLibrary());
    // The library User is not a default one, so the restore chooser does not offer it.
    EXPECT_EQ(x.dialogs.offered, std::vector<std::wstring>{L"Shipped"});
    // Mine is gone with the workspace content, and Rough is read again from the installed store.
    EXPECT_EQ(library->Keys(), std::vector<std::wstring>{L"Rough"});
    EXPECT_EQ(library->madeCurrent, 1);
    EXPECT_EQ(user->ItemCount(), 1u);
}

// Renaming through the rename dialog renames the key and saves the header;
// a cancelled dialog or the same name changes nothing.
TEST(LibraryItemOperations, RenameDialogRenamesAndSaves) {
    Exchange x;
    PaperLibrary* library = x.CommittedLibrary(L"Oils", {L"Canvas", L"Linen"});
    LibraryItem* canvas = library->GetItem(L"Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_FALSE(canvas->RenameItem()) << "cancelled";
    x.dialogs.renameTo = L"Canvas";
    EXPECT_FALSE(canvas->RenameItem()) << "the same name";
    // The dialog starts with the item's present key, so accepting it unchanged is the case of the
    // same name.
    EXPECT_EQ(x.dialogs.shownName, L"Canvas");
    x.dialogs.renameTo = L"Primed Canvas";
    EXPECT_TRUE(canvas->RenameItem());
    EXPECT_EQ(canvas->GetKey(), L"Primed Canvas");
    EXPECT_FALSE(canvas->HeaderChanged()) << "saved";
    // The renamed key is what the library reads back.
    library->Reload();
    EXPECT_NE(library->GetItem(L"Primed Canvas"), nullptr);
    EXPECT_EQ(library->GetItem(L"Canvas"), nullptr);
}

// A custom icon from a picture file is shrunk to 128 pixels on its longer
// side; a file that is no picture keeps the old icon. A captured icon asks
// for 128 pixels.
TEST(LibraryItemOperations, CustomIconsFromAFileOrThePicture) {
    Exchange x;
    PaperLibrary* library = x.CommittedLibrary(L"Oils", {L"Canvas"});
    LibraryItem* canvas = library->GetItem(L"Canvas");
    unsigned long size = 0;
    EXPECT_FALSE(canvas->UpdateIconFromFile()) << "no icon location: no dialog";
    x.dialogs.icons = &x.locations;
    // There is now a location, so the file dialog opens, but the panel has no folder to answer
    // with and cancels.
    EXPECT_FALSE(canvas->UpdateIconFromFile()) << "cancelled";
    Zantiq::Orvella::Platform::ImageBuffer big;
    big.makeSolidPicture(400, 200, 0xFF808080u);
    const std::string png = x.scratch.path() + "/big.png";
    ASSERT_TRUE(big.saveToPNG(TKvoStringUTF8(png.c_str())));
    x.panel.folder = W(x.scratch.path() + "/");
    x.panel.fileName = L"big.png";
    ASSERT_TRUE(canvas->UpdateIconFromFile());
    const unsigned char* icon = canvas->GetIcon(size);
    ASSERT_NE(icon, nullptr);
    Zantiq::Orvella::Platform::ImageBuffer decoded;
    decoded.fromJpegEncodedBuffer(icon, size);
    // 400 by 200 is scaled by 128 / 400, so the height becomes 200 * 128 / 400 = 64 and the
    // proportions are kept.
    EXPECT_EQ(decoded.width, 128u);
    EXPECT_EQ(decoded.height, 64u);
    x.scratch.write("junk.png", "not a picture");
    x.panel.fileName = L"junk.png";
    EXPECT_FALSE(canvas->UpdateIconFromFile());
    // The pointer itself is compared: a failed update must not even replace the buffer with an
    // equal copy.
    EXPECT_EQ(canvas->GetIcon(size), icon);
    EXPECT_FALSE(x.reports.messages.empty());

    EXPECT_FALSE(canvas->CaptureIcon()) << "nothing to capture";
    x.dialogs.captureSide = 60;
    ASSERT_TRUE(canvas->CaptureIcon());
    EXPECT_EQ(x.dialogs.captureSize, 128);
    decoded.fromJpegEncodedBuffer(canvas->GetIcon(size), size);
    // The limit of 128 shrinks larger pictures but does not enlarge the 60 by 30 one.
    EXPECT_EQ(decoded.width, 60u) << "a small picture keeps its size";
    // The colours stay where they were (JPEG: within a few levels).
    ASSERT_EQ(decoded.height, 30u);
    // Row 15, column 30 is the middle of the 60 by 30 picture.
    const unsigned int pixel = decoded.pixels[15 * 60 + 30];
    // The picture was filled with 0xFF336699, so 0x99 belongs in the low byte and 0x33 in bits 16
    // to 23. Swapped channels would differ by far more than the tolerance of 6.
    EXPECT_NEAR(int(pixel & 0xFF), 0x99, 6);
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), 0x33, 6);
    // Reloaded, the item has the captured icon.
    library->Reload();
    // The item is looked up again by key after the reload instead of through the earlier canvas
    // pointer.
    ASSERT_NE(library->GetItem(L"Canvas")->GetIcon(size), nullptr);
    decoded.fromJpegEncodedBuffer(library->GetItem(L"Canvas")->GetIcon(size), size);
    EXPECT_EQ(decoded.width, 60u);
}

} // namespace
} // namespace content_test
