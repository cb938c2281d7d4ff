// Registration of image plug-ins from their property files: which lists are
// accepted, what each entry holds, duplicates, property files that lie about
// their sizes, the search of plug-in folders, the start-up lists and the
// opening of a module's code with its header version checked first.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugins/host/image_plugin_install.h"
#include "plugins/host/image_plugin_properties.h"
#include "plugins/host/image_plugin_registry.h"
#include "support/test_support.h"

namespace {

using namespace Zantiq::Orvella::Plugins::Host;

// The terminating NUL is not part of the bytes, so "TIFFcre8" gives exactly the 8 bytes of one
// type entry.
std::vector<uint8_t> text_bytes(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

// Starts a list with the three properties nearly all cases need: kind, name and code. Modes are
// left out on purpose, since their absence is a case of its own, and callers add more to the
// returned writer. Cases that lack a kind or a code can't start from here and build their list by
// hand.
PropertyListWriter plugin(uint32_t kind, const char* name, const char* category = nullptr) {
    PropertyListWriter writer;
    writer.add_u32(OIP_PROP_KIND, kind).add_text(OIP_PROP_NAME, name).add_text(OIP_PROP_CODE, "PluginMain");
    if (category) writer.add_text(OIP_PROP_CATEGORY, category);
    return writer;
}

ImageResource pipl(const PropertyListWriter& writer, int32_t id = 16000) {
    return {OIP_RESOURCE_PROPERTY_LIST, id, writer.bytes()};
}

// The entry registered from the same file takes its version from this resource, and the version
// decides between duplicates.
ImageResource vers(uint16_t version) {
    std::vector<uint8_t> data;
    append_u16_be(data, version);
    return {OIP_RESOURCE_VERSION, OIP_VERSION_RESOURCE_ID, data};
}

// Gives the file the header version this program accepts, so a refusal in a test that uses it
// comes from the resources and not from the version.
ImageResourceFile file_of(std::vector<ImageResource> resources) {
    return {ORVELLA_IMAGE_PLUGIN_HEADER_VERSION, std::move(resources)};
}

// Registration leaves its results in two shared places, the plug-in list and the menus. Both are
// cleared before and after each test, because the tests check exact counts and positions.
class ImagePluginRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        clear_image_plugins();
        clear_image_plugin_menus();
    }
    void TearDown() override {
        clear_image_plugins();
        clear_image_plugin_menus();
    }
    static std::vector<sPluginInfo*> all() { return registered_image_plugins(~0); }
    // Gives null unless there is exactly one entry, so a test has to assert the count, or the
    // result of the registration, before it uses the pointer.
    static const sPluginInfo* only() {
        auto& list = image_plugin_list().aPluginInfoArrayBase;
        return list.size() == 1 ? list[0].get() : nullptr;
    }
};

// Which property lists make an entry, and with what modes, masks and flags.
TEST_F(ImagePluginRegistryTest, AcceptanceFollowsKindAndModes) {
    // In rows that are not registered, modes and kindMask are fillers: the loop moves on before it
    // compares them.
    struct Case {
        const char* what;
        PropertyListWriter list;
        bool registered;
        uint32_t modes;
        int32_t kindMask;
    };
    // The flags say it can read and write, but its only mode is grayscale. The expected mask has
    // the read bit alone: without RGB a format loses writing and keeps its entry, while a filter
    // or an export without RGB is refused altogether.
    PropertyListWriter canWriteGray = plugin(OIP_KIND_FORMAT, "Fmt");
    canWriteGray.add_u32(OIP_PROP_FORMAT_FLAGS, OIP_FORMAT_CAN_READ | OIP_FORMAT_CAN_WRITE)
        .add_u32(OIP_PROP_MODES, OIP_MODE_GRAYSCALE);
    // A list without modes counts as RGB. A 2-byte mode value fills the top half of the 32-bit
    // one, so 0x0800 is read as 0x08000000, which is the CMYK bit expected for the acquire
    // plug-in. An unknown kind is still listed, with a mask of 0.
    const Case cases[] = {
        {"filter without modes", plugin(OIP_KIND_FILTER, "F"), true, OIP_MODE_RGB, kImageFilter},
        {"filter of Lab only", plugin(OIP_KIND_FILTER, "F").add_u32(OIP_PROP_MODES, OIP_MODE_LAB), false, 0, 0},
        {"export of gray only", plugin(OIP_KIND_EXPORT, "E").add_u16(OIP_PROP_MODES, 0x4000), false, 0, 0},
        {"acquire of CMYK only", plugin(OIP_KIND_ACQUIRE, "A").add_u16(OIP_PROP_MODES, 0x0800), true, OIP_MODE_CMYK,
         kImageAcquire},
        {"writing format without RGB", canWriteGray, true, OIP_MODE_GRAYSCALE, kImageFormatReads},
        {"another kind, kept as read", plugin(OIP_CODE('8', 'B', 'X', 'X'), "X"), true, OIP_MODE_RGB, 0},
        {"no kind", PropertyListWriter().add_text(OIP_PROP_NAME, "n").add_text(OIP_PROP_CODE, "m"), false, 0, 0},
        {"no code", PropertyListWriter().add_u32(OIP_PROP_KIND, OIP_KIND_FILTER), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row counts entries and problems from zero, so what the row before left behind has
        // to go.
        clear_image_plugins();
        // The path is only a label here and needs no file behind it: the resources are passed in
        // already read, and the path must come back unchanged in fullPath.
        EXPECT_EQ(register_image_resources("/p/m.oimg", file_of({pipl(c.list)})), c.registered ? 1 : 0);
        ASSERT_EQ(image_plugin_list().aPluginInfoArrayBase.size(), c.registered ? 1u : 0u);
        EXPECT_EQ(image_plugin_list().num_plugins, c.registered ? 1u : 0u);
        if (!c.registered) {
            // A refused list must leave exactly one message, so that it does not vanish silently.
            EXPECT_EQ(image_plugin_list().problems.size(), 1u);
            continue;
        }
        EXPECT_EQ(only()->supportedModes, c.modes);
        EXPECT_EQ(only()->kindMask, c.kindMask);
        EXPECT_TRUE(only()->usable);
        EXPECT_EQ(only()->fullPath, "/p/m.oimg");
    }
}

// Two lists of one file give two entries in order; a list whose version is
// not 0 gives none and the next is still read; other resources are ignored.
TEST_F(ImagePluginRegistryTest, EveryListOfAFileIsItsOwnEntry) {
    PropertyListWriter bad = plugin(OIP_KIND_FILTER, "Bad");
    ImageResource badList{OIP_RESOURCE_PROPERTY_LIST, 1, bad.bytes(1)};
    // The result counts the entries made, not the resources looked at: four go in and 2 come out.
    EXPECT_EQ(register_image_resources("/p/two.oimg", file_of({pipl(plugin(OIP_KIND_ACQUIRE, "Get")), badList,
                                                               {OIP_CODE('J', 'U', 'N', 'K'), 5, {1, 2, 3}},
                                                               pipl(plugin(OIP_KIND_FILTER, "Sharpen"))})),
              2);
    const auto entries = all();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->menuName, "Get");
    EXPECT_EQ(entries[1]->menuName, "Sharpen");
    // This compares addresses, so the mask must select the listed records themselves and not
    // copies of them.
    EXPECT_EQ(registered_image_plugins(kImageFilter), std::vector<sPluginInfo*>{entries[1]});
}

// Filter cases: the defaults (1, 2 and 6 filtered), a full table, and a short
// one that covers only its first cases.
TEST_F(ImagePluginRegistryTest, FilterCasesComeFromTheTableWhereItCoversThem) {
    std::vector<uint8_t> full;
    // Each case takes four bytes, and the table starts at case 1. Case 3, for example, is 13, 23,
    // 0x0F, 0: the 13 is expected in inputHandling[3], and the third byte gives
    // worksWithBlankData[3].
    for (uint8_t c = 1; c <= 7; ++c) full.insert(full.end(), {uint8_t(c + 10), uint8_t(c + 20), 0x0F, 0});
    // Both arrays are indexed by the case number itself, so element 0 is a filler that is not
    // compared.
    struct Case {
        const char* what;
        PropertyListWriter list;
        uint8_t input[8];
        bool blank[8];
    };
    // A table counts only when the list also gives modes; without them the defaults stay. In the
    // last row 8 bytes cover cases 1 and 2, so cases 3 to 7 keep their defaults and case 6 still
    // reads 1. The third byte there is 2, which shows that this bit alone is enough to set
    // worksWithBlankData.
    const Case cases[] = {
        {"no table", plugin(OIP_KIND_FILTER, "F").add_u16(OIP_PROP_MODES, 0x1000), {0, 1, 1, 0, 0, 0, 1, 0}, {}},
        {"a table but no modes", plugin(OIP_KIND_FILTER, "F").add(OIP_PROP_FILTER_CASES, full),
         {0, 1, 1, 0, 0, 0, 1, 0}, {}},
        {"the whole table", plugin(OIP_KIND_FILTER, "F").add_u16(OIP_PROP_MODES, 0x1000).add(OIP_PROP_FILTER_CASES, full),
         {0, 11, 12, 13, 14, 15, 16, 17}, {false, true, true, true, true, true, true, true}},
        {"two cases only", plugin(OIP_KIND_FILTER, "F").add_u16(OIP_PROP_MODES, 0x1000).add(OIP_PROP_FILTER_CASES,
                                                                                       {11, 21, 2, 0, 12, 22, 2, 0}),
         {0, 11, 12, 0, 0, 0, 1, 0}, {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_image_plugins();
        ASSERT_EQ(register_image_resources("/p/f.oimg", file_of({pipl(c.list)})), 1);
        for (int k = 1; k <= 7; ++k) {
            EXPECT_EQ(only()->inputHandling[k], c.input[k]) << "case " << k;
            EXPECT_EQ(only()->worksWithBlankData[k], c.blank[k]) << "case " << k;
        }
    }
}

// Format plug-ins: the write extension falls back to the first read
// extension, then to the write type; channels come from entry 3 of 'mxch'.
TEST_F(ImagePluginRegistryTest, FormatWriteValuesFallBack) {
    // This list gives neither a write type nor a write extension, so both must come from the read
    // side: "TIF " is lower-cased to 'tif ', and the type is the first 4 bytes of "TIFFcre8". The
    // channel table is four 16-bit entries, 1, 1, 1 and 24, and entry 3 is the one used. With no
    // modes given the plug-in counts as RGB and keeps its write bit.
    PropertyListWriter withExtension = plugin(OIP_KIND_FORMAT, "Tiff");
    withExtension.add_u32(OIP_PROP_FORMAT_FLAGS, OIP_FORMAT_CAN_READ | OIP_FORMAT_CAN_WRITE)
        .add(OIP_PROP_READ_TYPES, text_bytes("TIFFcre8"))
        .add(OIP_PROP_READ_EXTENSIONS, text_bytes("TIF "))
        .add(OIP_PROP_MAX_CHANNELS, {0, 1, 0, 1, 0, 1, 0, 24});
    ASSERT_EQ(register_image_resources("/p/t.oimg", file_of({pipl(withExtension)})), 1);
    EXPECT_EQ(only()->writeExtension, OIP_CODE('t', 'i', 'f', ' '));
    // Types are kept as their stored bytes, so they are compared as memory; extensions are codes
    // and compare as numbers.
    EXPECT_EQ(std::memcmp(&only()->writeType, "TIFF", 4), 0);
    EXPECT_EQ(only()->maxChannels, 24);
    EXPECT_EQ(only()->kindMask, kImageFormatReads | kImageFormatWrites);

    clear_image_plugins();
    // With no read types and no extensions only the last fallback is left. The write type is given
    // as a whole 8-byte entry, of which the first 4 bytes are kept.
    PropertyListWriter writesOnly = plugin(OIP_KIND_FORMAT, "Raw");
    writesOnly.add_u32(OIP_PROP_FORMAT_FLAGS, OIP_FORMAT_CAN_WRITE).add(OIP_PROP_WRITE_TYPE, text_bytes("RAW cre8"));
    ASSERT_EQ(register_image_resources("/p/r.oimg", file_of({pipl(writesOnly)})), 1);
    EXPECT_EQ(only()->writeExtension, only()->writeType);
    EXPECT_EQ(std::memcmp(&only()->writeType, "RAW ", 4), 0);
}

// The older information record, read big-endian and within its bytes.
TEST_F(ImagePluginRegistryTest, OldInformationRecordIsReadInItsBytes) {
    // The fixed part of the record, all zero; the type entries follow it. Its 16-bit fields are
    // big-endian, so a small value goes into the second byte, at offset + 1.
    std::vector<uint8_t> record(OIP_OLD_INFO_ENTRIES, 0);
    record[OIP_OLD_INFO_MODES + 1] = 0x08;          // bit 3: RGB
    record[OIP_OLD_INFO_TYPE_COUNT + 1] = 2;        // two types, only one present
    record[OIP_OLD_INFO_EXTENSION_COUNT + 1] = 1;
    record[OIP_OLD_INFO_CAN_READ] = 1;
    record[OIP_OLD_INFO_MAX_CHANNELS] = 0x01;       // 0x0104
    record[OIP_OLD_INFO_MAX_CHANNELS + 1] = 0x04;
    // One 8-byte entry where the count promises two. The extensions would start 16 bytes after the
    // fixed part, 8 bytes past the end of the record, so the reader must stop at one type and no
    // extension.
    const std::vector<uint8_t> type = text_bytes("BMP cre8");
    record.insert(record.end(), type.begin(), type.end());
    const ImageResource old{OIP_RESOURCE_OLD_INFO, 0, record};
    ASSERT_EQ(register_image_resources("/p/o.oimg", file_of({pipl(plugin(OIP_KIND_FORMAT, "Old")), old, vers(0x0102)})), 1);
    EXPECT_TRUE(only()->canRead);
    EXPECT_FALSE(only()->canWrite);
    EXPECT_EQ(only()->supportedModes, OIP_MODE_RGB);
    EXPECT_EQ(only()->maxChannels, 0x0104);
    EXPECT_EQ(only()->version, 0x0102);
    ASSERT_EQ(only()->readTypeCount, 1);
    EXPECT_EQ(only()->readExtensionCount, 0); // the extensions would follow the missing type

    clear_image_plugins();
    // The same property list was registered above with a full record. A record that can't be read
    // therefore costs the plug-in its entry and is not just ignored.
    const ImageResource shortRecord{OIP_RESOURCE_OLD_INFO, 0, std::vector<uint8_t>(30, 1)};
    EXPECT_EQ(register_image_resources("/p/o.oimg", file_of({pipl(plugin(OIP_KIND_FORMAT, "Old")), shortRecord})), 0);
    EXPECT_TRUE(image_plugin_list().aPluginInfoArrayBase.empty());
}

// One entry per kind, name and category, letter case not counting: a higher
// version takes the listed entry's place, otherwise the first stays.
TEST_F(ImagePluginRegistryTest, DuplicatesKeepTheHigherVersion) {
    ASSERT_EQ(register_image_resources("/p/a.oimg", file_of({pipl(plugin(OIP_KIND_FILTER, "Blur", "Soft")), vers(2)})), 1);
    // A second entry to mark the place: when a newer Blur replaces the old one, it must take
    // position 0 and leave this one at position 1.
    ASSERT_EQ(register_image_resources("/p/first.oimg", file_of({pipl(plugin(OIP_KIND_FILTER, "Other"))})), 1);
    struct Case {
        const char* path;
        const char* name;
        const char* category;
        uint16_t version;
        const char* kept; // the path of the first entry afterwards
        size_t entries;
    };
    // The rows build on each other and nothing is cleared between them. The third puts newer.oimg
    // in front, which is why the fourth still expects it there. The fourth differs only in its
    // category, and that is enough for a third entry.
    const Case cases[] = {
        {"/p/older.oimg", "BLUR", "soft", 1, "/p/a.oimg", 2},
        {"/p/same.oimg", "blur", "Soft", 2, "/p/a.oimg", 2},
        {"/p/newer.oimg", "Blur", "SOFT", 3, "/p/newer.oimg", 2},
        {"/p/elsewhere.oimg", "Blur", "Sharp", 1, "/p/newer.oimg", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        (void)register_image_resources(c.path, file_of({pipl(plugin(OIP_KIND_FILTER, c.name, c.category)), vers(c.version)}));
        const auto entries = all();
        ASSERT_EQ(entries.size(), c.entries);
        // The separate counter must stay in step with the list: a replacement or a refused
        // duplicate must not raise it.
        EXPECT_EQ(image_plugin_list().num_plugins, c.entries);
        EXPECT_EQ(entries[0]->fullPath, c.kept);
        EXPECT_EQ(entries[1]->fullPath, "/p/first.oimg");
    }
}

// Property files that are not one, or whose counts and lengths run past
// their bytes, are refused whole; one built for another header is refused.
TEST_F(ImagePluginRegistryTest, BrokenPropertyFilesAreRefused) {
    const std::vector<uint8_t> good = write_image_resource_file(ORVELLA_IMAGE_PLUGIN_HEADER_VERSION,
                                                                {pipl(plugin(OIP_KIND_FILTER, "F"))});
    // Patches a copy of the good file in place. The copy does not grow, so the offset plus the new
    // bytes must lie within the file.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> out = good;
        std::copy(bytes.begin(), bytes.end(), out.begin() + long(at));
        return out;
    };
    std::vector<uint8_t> cut = good;
    // Ends the file just before offset 20, where the length overwritten in the row "a resource
    // longer than the file" begins.
    cut.resize(20);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    // Each row spoils one thing, and the message shows which check caught it. The last one is a
    // single byte over the limit and all zeros, so it has no valid magic either; the expected
    // "larger than" means that the size is checked first.
    const Case cases[] = {
        {"another magic", with(0, {'X'}), "not a property file"},
        {"too many resources", with(8, {0, 1, 0, 0}), "more than the file holds"},
        {"a resource longer than the file", with(20, {0x7F, 0xFF, 0xFF, 0xFF}), "more than the file holds"},
        {"cut inside a resource", cut, "more than the file holds"},
        {"too large", std::vector<uint8_t>(kMaxPropertyFileSize + 1, 0), "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageResourceFile file;
        std::string why;
        EXPECT_FALSE(read_image_resource_file(c.bytes.data(), c.bytes.size(), file, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    ImageResourceFile file;
    std::string why;
    ASSERT_TRUE(read_image_resource_file(good.data(), good.size(), file, why)) << why;
    // The version is changed after the file was read, so this refusal comes from the registration
    // and not from the reader.
    file.header_version = 99;
    EXPECT_EQ(register_image_resources("/p/old.oimg", file), 0);
    // Exactly one problem: the failed reads above gave their reason only through why and added
    // nothing to the list.
    ASSERT_EQ(image_plugin_list().problems.size(), 1u);
    EXPECT_NE(image_plugin_list().problems[0].find("header version 99"), std::string::npos);
}

// Filters are filed by category in code-point order of their menu text,
// "/" shown as ":"; categories past the nineteenth go to the group without
// category; acquire and export keep their order.
TEST_F(ImagePluginRegistryTest, FiltersAreFiledByCategoryInCodePointOrder) {
    // The menus hold plug-in objects that point at these records, so the records must live as long
    // as the menus are looked at. Holding each by its own pointer keeps its address fixed while
    // the vector grows.
    std::vector<std::unique_ptr<sPluginInfo>> owned;
    // Files the plug-in in the menus directly, without registering it. That is what allows two
    // filters with the same name and category, which registration would merge into one.
    auto make = [&](int32_t mask, const std::string& name, const std::string& category) {
        owned.push_back(std::make_unique<sPluginInfo>());
        owned.back()->kindMask = mask;
        owned.back()->menuName = name;
        owned.back()->category = category;
        add_plugin(std::make_unique<TPSPlugin>(owned.back().get()));
    };
    // Capitals come before small letters in code-point order, so "alpha" ends up after "Zeta". The
    // two equal names stand at owned[2] and owned[4], which the check of the first Beta relies on.
    for (const char* name : {"Zeta", "alpha", "Beta", "Blur/Sharpen", "Beta"}) make(kImageFilter, name, "Looks");
    make(kImageAcquire, "Scan/Now", "");
    make(kImageAcquire, "Camera", "");
    make(kImageExport, "Web", "");
    // A mask of 0 belongs to no menu; the sizes checked below leave no room for this one.
    make(0, "Format", "");
    // "Looks" already has group 1, so C2 to C19 fill groups 2 to 19 and C20 is the twentieth
    // category, the one that finds no group left.
    for (int i = 2; i <= 20; ++i) make(kImageFilter, "F" + std::to_string(i), "C" + std::to_string(i));
    const ImagePluginMenus& menus = image_plugin_menus();
    std::vector<std::string> looks;
    for (const PSPluginEntry& e : menus.plugin_filters[1]) looks.push_back(e.menu_text);
    EXPECT_EQ(looks, (std::vector<std::string>{"Beta", "Beta", "Blur:Sharpen", "Zeta", "alpha"}));
    EXPECT_EQ(menus.plugin_filters[1][0].plugin->record(), owned[2].get()); // the first Beta stays in front
    EXPECT_EQ(menus.plugin_filters[1][2].plugin->record()->menuName, "Blur/Sharpen");
    ASSERT_EQ(menus.plugin_acquires.size(), 2u);
    // Only filters get the ":" in place of "/"; an acquire plug-in's text stays as it is.
    EXPECT_EQ(menus.plugin_acquires[0].menu_text, "Scan/Now");
    EXPECT_EQ(menus.plugin_exports.size(), 1u);
    EXPECT_EQ(menus.max_filter_menu_id, kLastFilterMenuId);
    EXPECT_EQ(menus.categories[19], "C19");
    ASSERT_EQ(menus.plugin_filters[0].size(), 1u);
    EXPECT_EQ(menus.plugin_filters[0][0].menu_text, "F20");
    EXPECT_EQ(menus.plugin_filters[0][0].plugin->record()->category, "C20"); // the plug-in keeps what it said
}

// The sample modules of the build, in a tree with a module lacking its
// property file, one with a broken and one with a 16 MB property file, a
// linked module, a folder too deep and another maker's file: only the
// samples are registered, in name order, and each refusal is said.
TEST_F(ImagePluginRegistryTest, StartUpRegistersTheSampleModulesOfTheFolders) {
    orvella_test::ScratchFolder scratch("orvella_image_plugins_");
    namespace fs = std::filesystem;
    const fs::path samples = ORVELLA_TEST_IMAGE_PLUGIN_FOLDER;
    // Two folders below the one that is searched, so the samples are found only if the search goes
    // down into subfolders.
    const std::string sub = scratch.folder("a/b");
    for (const char* name : {"sample_filter", "sample_acquire", "sample_export", "wrong_header"})
        for (const char* suffix : {".oimg", ".oimgprops"})
            fs::copy_file(samples / (std::string(name) + suffix), fs::path(sub) / (std::string(name) + suffix));
    scratch.write("lonely.oimg", "x");
    scratch.write("broken.oimg", "x");
    scratch.write("broken.oimgprops", "junk");
    scratch.write("huge.oimg", "x");
    // Stretches a 4-byte file to 16777216 bytes, sixteen times the limit of 1048576.
    fs::resize_file(scratch.write("huge.oimgprops", "OIPR"), 16u << 20);
    scratch.write("other.so", "x");
    fs::create_symlink(fs::path(sub) / "sample_filter.oimg", scratch / "linked.oimg");
    // One "d" and then as many again as the depth limit: with 8 levels that makes nine nested
    // folders, one too many.
    std::string deep = "d";
    for (int i = 0; i < kMaxPluginFolderDepth; ++i) deep += "/d";
    scratch.write(deep + "/too_deep.oimg", "x");
    scratch.write(deep + "/too_deep.oimgprops", "x");

    // The relative folder is refused with a message of its own and must not spoil the search of
    // the first.
    const std::vector<std::string> lines = install_image_plugins({scratch.path(), "relative/folder"});
    // Looks for a part of a line, so the checks can leave out the scratch folder's path where it
    // doesn't matter.
    auto said = [&](const std::string& text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(said("image plug-in Sample Negative (filter, " + sub + "/sample_filter.oimg)"));
    EXPECT_TRUE(said("image plug-in Sample Gradient (acquire, "));
    EXPECT_TRUE(said("image plug-in Sample Writer (export, "));
    EXPECT_TRUE(said("image plug-in problem: " + scratch / "lonely.oimg" + ": no property file"));
    EXPECT_TRUE(said("broken.oimgprops: not a property file; not registered"));
    EXPECT_TRUE(said("huge.oimgprops: property file larger than 1048576 bytes; not registered"));
    EXPECT_TRUE(said("linked.oimg: a symbolic link, not followed"));
    EXPECT_TRUE(said("is deeper than 8 levels; not searched"));
    EXPECT_TRUE(said("\"relative/folder\" is not an absolute path"));
    EXPECT_TRUE(said("not every image plug-in module found registered a plug-in")) << "the result is examined";
    EXPECT_FALSE(said("other.so"));
    // No line may name the module itself, since its folder is reported and never entered.
    EXPECT_FALSE(said("too_deep.oimg:"));

    // The module built for another header is registered from its properties
    // (they say version 1), but its code is refused before anything is called.
    const auto filters = registered_image_plugins(kImageFilter);
    // Both sample_filter and wrong_header are filters. Modules are registered in name order, so
    // wrong_header is the second, which the use of filters[1] below depends on.
    ASSERT_EQ(filters.size(), 2u);
    ASSERT_EQ(image_plugin_menus().plugin_filters[1].size(), 2u);
    EXPECT_EQ(image_plugin_menus().categories[1], "Samples");
    std::string why;
    sPluginInfo& wrong = *filters[1];
    EXPECT_EQ(wrong.menuName, "Wrong Header");
    // The entry function of this module calls abort, so calling it would end the whole test
    // program. After the refusal bundle must be null, so that no half-opened module stays with the
    // record.
    EXPECT_FALSE(open_image_plugin_code(wrong, why));
    EXPECT_NE(why.find("declares image plug-in header version 99, this program has 1"), std::string::npos) << why;
    EXPECT_EQ(wrong.bundle, nullptr);

    sPluginInfo& sample = *filters[0];
    ASSERT_TRUE(open_image_plugin_code(sample, why)) << why;
    intptr_t data = 0;
    int16_t result = -1;
    // An empty record is enough for the prepare selector, which only sets bufferSpace. The
    // parameters selector would go through handleProcs, which is null here. The result starts at
    // -1, so a 0 can only have come from the module.
    OrvFilterRecord record{};
    sample.entryPoint(kOrvFilterSelectorPrepare, &record, &data, &result);
    EXPECT_EQ(result, 0) << "the module's own entry function ran";
    close_image_plugin_code(sample);
    // The name is changed only after the code is closed, so the next open has to look up the new
    // name. The module and its header version are good, which leaves the missing function as the
    // only reason to fail.
    sample.entryPointName = "Missing";
    EXPECT_FALSE(open_image_plugin_code(sample, why));
    EXPECT_NE(why.find("has no entry function Missing"), std::string::npos) << why;
}

} // namespace
