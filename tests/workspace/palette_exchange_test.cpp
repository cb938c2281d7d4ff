// Custom palette exchange: the XML form byte for byte, palette files and
// packages written and read back to the same palette, pattern content
// installed under unique names, packages whose entries leave the working
// folder refused, and an export whose working copy goes missing touching no
// palette.
#include "workspace/custom_palettes.h"
#include "workspace/palette_export.h"
#include "workspace/palette_import.h"
#include "workspace/palette_xml.h"

#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/content_services.h"
#include "content/types/typed_libraries.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "workspace_fixture.h"

namespace fs = std::filesystem;
using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Workspace;

namespace orvella_test {
namespace {

// Widens one byte at a time, which is right for ASCII text alone. The keys and scratch paths here
// need no more; a character of two UTF-8 bytes would come out as two wide characters.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A length byte, then the name: a menu button's command.
std::vector<unsigned char> Pascal(const std::string& name) {
    // The braces make a vector of one element, the count, and not a vector of that many elements.
    // "MenuEdit|Undo" gives 13 and then its 13 characters, with no terminating zero. One byte
    // holds the count, so a name may have at most 255 characters.
    std::vector<unsigned char> bytes{static_cast<unsigned char>(name.size())};
    bytes.insert(bytes.end(), name.begin(), name.end());
    return bytes;
}

// Fixture for tests that share the process-wide palette model, pattern library and working path.
// Exporters and importers are built inside the tests, because their constructor takes a palette
// count that must fit that moment.
class PaletteExchange : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        // The tests assert that this folder does not exist after an export or import, so it must
        // be one that nothing else in the scratch folder uses.
        CustomPalUtilities::setTempPath(scratch.folder("work") + "/");
    }
    void TearDown() override {
        // Palettes go while the model still exists, then the model itself, then the pattern
        // library. The working path is static state and would otherwise carry a deleted scratch
        // folder into the next test; the base class comes last because that path lies inside its
        // scratch folder.
        CustomPalettes::instance().DeleteAllPalettes();
        CustomPalettes::dispose();
        Content::PatternLibrary::Finalize();
        CustomPalUtilities::setTempPath(std::string());
        WorkspaceTest::TearDown();
    }
    static CustomPalettes& model() { return CustomPalettes::instance(); }
    // Builds a command of type T with an icon and a grid place, ready for AddObjectButton. The
    // tests hand the returned pointer to the model and do not delete it. String literals arrive as
    // const char pointers because the arguments are taken by value.
    template <class T, class... A> static T* Placed(short col, short row, A... args) {
        auto* command = new T(args...);
        auto* icon = new ImageBuffer();
        const unsigned pixel = 0xff405060u;
        icon->fromRawPixels(1, 1, &pixel, 0u);
        command->replaceIcon(icon);
        command->setGridCol(col);
        command->setGridRow(row);
        command->setColSpan(1);
        return command;
    }
    // A palette "Tools" of two menu buttons.
    CustomPalette* MenuPalette() {
        // The pointer returned belongs to the model, so it is dead once DeleteAllPalettes has run.
        // Tests that empty the model keep the palette's text instead and compare with that.
        CustomPalette* palette = model().Create(PaletteRect{100, 100, 100, 100}, -1, L"Tools");
        const auto data = Pascal("MenuFile|Iterative_Save");
        model().AddMenuCommand(palette, "Save Iteratively", data.data());
        const auto other = Pascal("MenuEdit|Undo");
        model().AddMenuCommand(palette, "Undo", other.data());
        return palette;
    }
    // Two palettes count as the same when this text is equal. That lets a reimported palette be
    // compared with one that has already been deleted.
    static std::string Text(const CustomPalette& palette) {
        std::ostringstream out;
        CustomPalettes::WriteCustomPaletteData(palette, out, false);
        return out.str();
    }
    std::string Path(const std::string& name) { return scratch.path() + "/" + name; }
};

TEST_F(PaletteExchange, TheXmlFormIsWrittenByteForByteAndTheSameEveryTime) {
    // The caption holds an ampersand, quotes and both angle brackets, so one string covers their
    // escapes. A palette without items still gets separate opening and closing tags, each on its
    // own line.
    CustomPalette* empty = model().Create(PaletteRect{}, 0, L"A & \"B\" <c>");
    EXPECT_EQ(PaletteXML(*empty), "<palette id=\"0\" caption=\"A &amp; &quot;B&quot; &lt;c&gt;\">\n</palette>\n");

    CustomPalette* palette = model().Create(PaletteRect{}, 7, L"Tools");
    model().AddObjectButton(palette, Placed<Commands::CCmdSetBrush>(0, 0, "Brushes", "Pens & Inks", "Fine", "Fine"));
    // Column and row -1 name no place on the grid. The expected text therefore reads the row and
    // column back from the model instead of fixing them.
    auto* paper = Placed<Commands::CCmdSetPaper>(-1, -1, "Papers", "Basic");
    paper->setButtonMode(Workspace::kTextButton);
    model().AddObjectButton(palette, paper);
    const auto data = Pascal("MenuEdit|Undo");
    CustomPalettes::CustomItem* menu = model().AddMenuCommand(palette, "Undo", data.data());
    ASSERT_NE(menu, nullptr);
    menu->command()->setButtonMode(Workspace::kTextButton);
    // A reference to the palette's own list of item ids, in the order the buttons were added. The
    // same ids appear as image-guid in the XML, one for each command line.
    const auto& ids = palette->items;
    ASSERT_EQ(ids.size(), 3u);
    // The layout, attribute order and escapes are literal, while values the model chose are read
    // back from it. The three buttons cover three forms: a brush with category and variant, a
    // paper with a key and a qualified type name, and a menu command with a guid and a span of 3.
    const std::string expected =
        "<palette id=\"7\" caption=\"Tools\">\n"
        "\t<command type=\"CCmdSetBrush\" library=\"Brushes\" category=\"Pens &amp; Inks\" variant=\"Fine\" "
        "name=\"Fine\" row=\"0\" col=\"0\" span=\"1\" text-mode=\"false\" image-guid=\"" + ids[0] + "\" />\n"
        "\t<command type=\"Zantiq::Orvella::Commands::CCmdSetPaper\" library=\"Papers\" key=\"Basic\" name=\"" +
        model().item(ids[1])->command()->getCaption() + "\" row=\"" +
        std::to_string(model().item(ids[1])->command()->getGridRow()) + "\" col=\"" +
        std::to_string(model().item(ids[1])->command()->getGridCol()) + "\" span=\"1\" text-mode=\"true\" image-guid=\"" +
        ids[1] + "\" />\n"
        "\t<command type=\"MenuCommand\" guid=\"MenuEdit|Undo\" name=\"Undo\" row=\"" +
        std::to_string(menu->command()->getGridRow()) + "\" col=\"" + std::to_string(menu->command()->getGridCol()) +
        "\" span=\"3\" text-mode=\"true\" image-guid=\"" + ids[2] + "\" />\n"
        "</palette>\n";
    EXPECT_EQ(PaletteXML(*palette), expected);
    // Writing twice catches output that changes between calls, for example through an id made
    // afresh while writing.
    EXPECT_EQ(PaletteXML(*palette), PaletteXML(*palette));

    std::ostringstream document;
    // Header, palettes and footer are separate calls made in this order. The palette between them
    // must have the same bytes as PaletteXML gives on its own.
    CustomPalSerializer::WriteHeader(document);
    document << *empty;
    CustomPalSerializer::WriteFooter(document);
    EXPECT_EQ(document.str(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<custompalettes>\n" + PaletteXML(*empty) +
                                  "</custompalettes>\n");
    std::ostringstream failed;
    // Inserting into a stream that has already failed must write nothing and leave the error set,
    // so a caller can write a whole document and test the stream once at the end.
    failed.setstate(std::ios::badbit);
    failed << *palette;
    EXPECT_TRUE(failed.bad());
    EXPECT_TRUE(failed.str().empty());
}

TEST_F(PaletteExchange, APaletteFileAndAMenuOnlyPackageReopenAsTheSamePalette) {
    CustomPalette* palette = MenuPalette();
    // Taken before the exports and before the model is emptied below; it is what both reimported
    // palettes are measured against.
    const std::string text = Text(*palette);
    std::wstring problem;
    // The 1 is the number of palettes now, which is also the index where the exporter's working
    // copy will land: the palette at 0 is copied to 1, written, and the copy removed again.
    ASSERT_TRUE(CustomPalExport(1).writePal(0, Path("tools.pal"), problem)) << w_to_utf8(problem);
    const std::string pal = ScratchFolder::read(Path("tools.pal"));
    ASSERT_TRUE(CustomPalExport(1).writeBox(0, Path("pack.box"), problem)) << w_to_utf8(problem);
    const std::string box = ScratchFolder::read(Path("pack.box"));
    // The same palette gives the same bytes every time.
    ASSERT_TRUE(CustomPalExport(1).writePal(0, Path("again.pal"), problem));
    // The second package keeps the file name and changes only the folder. The package holds an
    // inner folder named after the file, so another name would change the bytes being compared.
    const std::string again = scratch.folder("again") + "/pack.box";
    ASSERT_TRUE(CustomPalExport(1).writeBox(0, again, problem));
    EXPECT_EQ(ScratchFolder::read(Path("again.pal")), pal);
    EXPECT_EQ(ScratchFolder::read(again), box);
    EXPECT_EQ(model().palettes().size(), 1u) << "the working copy is gone";
    EXPECT_FALSE(fs::exists(CustomPalUtilities::tempPath())) << "the working folder is gone";

    // A menu-only package holds the palette file alone.
    zip_t* archive = zip_open(Path("pack.box").c_str(), ZIP_RDONLY, nullptr);
    ASSERT_NE(archive, nullptr);
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        ASSERT_EQ(zip_stat_index(archive, zip_uint64_t(i), 0, &stat), 0);
        // The name is copied into a string because stat.name points into the archive, which
        // zip_discard frees below.
        names.push_back(stat.name);
        // Each entry's time is the fixed one, whenever the export ran.
        EXPECT_EQ(stat.mtime, 946684800) << stat.name;
    }
    zip_discard(archive);
    // The inner folder is the file's name with its extension in capitals, pack.box giving
    // pack.BOX, and the palette file is named after the palette's title.
    EXPECT_NE(std::find(names.begin(), names.end(), "pack.BOX/Custom Palette/Tools.PAL"), names.end());
    for (const std::string& name : names) EXPECT_EQ(name.find("Brushes"), std::string::npos) << name;

    // Into a fresh set of palettes: the same palette from either file.
    for (const char* file : {"tools.pal", "pack.box", "PACK.BOX"}) {
        SCOPED_TRACE(file);
        if (std::string(file) == "PACK.BOX") fs::copy_file(Path("pack.box"), Path("PACK.BOX"));
        // Emptying the model makes the count 0, which is what the importer below is told. A
        // palette left over would also break the check for exactly one palette afterwards.
        model().DeleteAllPalettes();
        CustomPalImport importer(0);
        const bool package = std::string(file) != "tools.pal";
        const std::string from = package && std::string(file) == "PACK.BOX" ? Path("PACK.BOX") : Path(file);
        if (std::string(file) == "PACK.BOX") {
            // The package's folder is named after the file: renamed, nothing is found.
            EXPECT_FALSE(importer.importFile(from, problem));
            EXPECT_NE(problem.find(L"PACK.BOX"), std::wstring::npos);
            EXPECT_TRUE(model().palettes().empty());
            continue;
        }
        ASSERT_TRUE(importer.importFile(from, problem)) << w_to_utf8(problem);
        ASSERT_EQ(model().palettes().size(), 1u);
        // Equal text means that title, buttons and layout data came back from the file, since the
        // palette written out was deleted before this import.
        EXPECT_EQ(Text(*model().palettes()[0]), text);
        EXPECT_FALSE(fs::exists(CustomPalUtilities::tempPath()));
    }
}

TEST_F(PaletteExchange, PatternsArePackedAndInstalledUnderUniqueNamesAndTheButtonsFollow) {
    Content::ContentsManager manager;
    ASSERT_EQ(manager.Initialize({Wide(scratch.folder("app") + "/"), Wide(scratch.folder("app/Resources") + "/"),
                                  Wide(scratch.folder("data") + "/")},
                                 Content::kResetNone),
              0);
    // Lends the local manager to the program-wide slot. It is declared after the manager, so the
    // loan ends before the manager is destroyed.
    ScopedLoan<Content::ContentPart<Content::ContentsManager>> managerSlot{Content::ContentOfProgram().folders, &manager};
    const std::string shipped = scratch.folder("app/Resources/Patterns/Alpha");
    for (const wchar_t* key : {L"a1", L"a2"}) {
        Content::PatternLibraryTraits::Item item(key);
        // The bytes are a label and not an image: a1 holds "a1 pixels" and a2 holds "a2 pixels",
        // so the two items differ.
        const std::string bytes = w_to_utf8(key) + " pixels";
        item.SetData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        item.Save(Wide(shipped + "/"), L"Default.pattern");
    }
    Content::LibraryCollection& patterns = Content::PatternLibrary::Collection();
    // A library's key is its folder's name, so Patterns/Alpha opens as "Alpha". The buttons below
    // find their patterns through that key.
    ASSERT_GE(Content::PatternLibrary::OpenAllInFolder(Wide(scratch.folder("app/Resources/Patterns")), true), 1);
    ASSERT_NE(patterns.GetLibraryByKey(L"Alpha"), nullptr);

    CustomPalette* palette = model().Create(PaletteRect{}, -1, L"Tools");
    model().AddObjectButton(palette, Placed<Commands::CCmdSetPattern>(0, 0, "Alpha", "a1"));
    // A repeat of the first record, and a pattern that is not there: neither is kept.
    model().AddObjectButton(palette, Placed<Commands::CCmdSetPattern>(1, 0, "Alpha", "a1"));
    model().AddObjectButton(palette, Placed<Commands::CCmdSetPattern>(2, 0, "Alpha", "gone"));
    std::wstring problem;
    {
        CustomPalExport exporter(1);
        ASSERT_TRUE(exporter.writeBox(0, Path("tools.box"), problem)) << w_to_utf8(problem);
        // One flag for each button in palette order: the first a1 is packed, the repeated a1 and
        // the missing pattern are not. The flags describe the package, and the palette in the
        // model is left alone.
        EXPECT_EQ(exporter.flags(), (std::deque<bool>{true, false, false}));
    }
    ASSERT_EQ(model().palettes().size(), 1u);
    EXPECT_EQ(model().palettes()[0]->items.size(), 3u) << "the user's palette keeps every button";

    // Imported twice beside a library "Tools": "Tools 1", then "Tools 2".
    fs::create_directories(scratch.path() + "/data/Orvella/Content/Default/Patterns/Tools");
    patterns.Add(L"Tools", new Content::PatternLibrary(), false);
    for (const char* expected : {"Tools 1", "Tools 2"}) {
        SCOPED_TRACE(expected);
        // The importer is told how many palettes exist now: 1 in the first round and 2 in the
        // second, because each import adds one.
        CustomPalImport importer(int(model().palettes().size()));
        ASSERT_TRUE(importer.importFile(Path("tools.box"), problem)) << w_to_utf8(problem);
        // Maps the kind of content to the name it was installed under. A kind that was not
        // installed makes at() throw, which fails the test.
        EXPECT_EQ(importer.imported().at(CustomPalUtilities::LibraryType::kPattern), expected);
        Content::Library* installed = patterns.GetLibraryByKey(Wide(expected));
        ASSERT_NE(installed, nullptr);
        ASSERT_NE(installed->GetItem(L"a1"), nullptr);
        EXPECT_EQ(installed->GetItem(L"gone"), nullptr);
        // An imported palette is added at the end, behind the user's own and the one from the
        // round before.
        const CustomPalette& added = *model().palettes().back();
        ASSERT_EQ(added.items.size(), 1u) << "only the packed button";
        auto* command = dynamic_cast<Commands::CCmdSetPattern*>(model().item(added.items[0])->command());
        ASSERT_NE(command, nullptr);
        // The exported button named the library "Alpha". On import its command is pointed at the
        // newly installed library, otherwise it would still draw from the shipped one.
        EXPECT_EQ(command->getLibraryKey(), expected);
        EXPECT_EQ(command->GetKey(), "a1");
    }
    // "Tools", "Tools 1" and "Tools 2" are taken by now, so the next free name is "Tools 3". For
    // kNothing there is no library to collide with and the name comes back unchanged.
    EXPECT_EQ(CustomPalImport::uniqueName(CustomPalUtilities::LibraryType::kPattern, "Tools"), "Tools 3");
    EXPECT_EQ(CustomPalImport::uniqueName(CustomPalUtilities::LibraryType::kNothing, "Tools"), "Tools");
}

// A crafted package: entries that would leave the working folder, links and
// absolute paths are refused before anything is written, and the user hears.
TEST_F(PaletteExchange, PackagesWhoseEntriesLeaveTheWorkingFolderAreRefusedAndReported) {
    const std::string palette = "<card>-1,-1,Evil</card><version>15</version>\r\r";
    // Mode 0 leaves the entry an ordinary file; another value is stored as its Unix mode, and
    // 0120777 marks a symbolic link. The third name climbs two folders out of two and so ends
    // inside the folder again, yet it is refused for its ".." steps.
    struct Case {
        const char* name;
        zip_uint32_t mode;
    } cases[] = {{"../escaped.PAL", 0},
                 {"/abs/Custom Palette/x.PAL", 0},
                 {"evil.BOX/Custom Palette/../../x.PAL", 0},
                 {"evil.BOX/Custom Palette/link.PAL", 0120777}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int code = 0;
        zip_t* archive = zip_open(Path("evil.box").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(archive, nullptr);
        // A symbolic link in a zip archive keeps its target path as its contents, so the link case
        // stores a path here in place of palette text.
        const std::string bytes = k.mode ? std::string("/etc/passwd") : palette;
        // The last argument, 0, leaves the buffer with the caller. libzip reads it when the
        // archive is closed, so bytes must stay alive and unchanged until zip_close.
        zip_source_t* data = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, k.name, data, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0);
        // The upper 16 bits of the external attributes hold the Unix mode, hence the shift.
        if (k.mode) zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, k.mode << 16);
        ASSERT_EQ(zip_close(archive), 0);
        std::wstring problem;
        EXPECT_FALSE(CustomPalImport(0).importFile(Path("evil.box"), problem));
        EXPECT_NE(problem.find(L"cannot be imported"), std::wstring::npos) << w_to_utf8(problem);
        EXPECT_TRUE(model().palettes().empty());
        // The working folder is "work" inside the scratch folder, so one step up from it would put
        // escaped.PAL exactly here.
        EXPECT_FALSE(fs::exists(scratch.path() + "/escaped.PAL"));
        EXPECT_FALSE(fs::exists(CustomPalUtilities::tempPath()));
    }
    std::wstring problem;
    EXPECT_FALSE(CustomPalImport(0).importFile(Path("missing.box"), problem));
    EXPECT_FALSE(problem.empty());
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the import reads it.
    std::ofstream(Path("junk.pal")) << "not a palette";
    EXPECT_FALSE(CustomPalImport(0).importFile(Path("junk.pal"), problem));
    // The string still held the message about missing.box before this call, so finding junk.pal
    // shows that the second failure was reported too.
    EXPECT_NE(problem.find(L"junk.pal"), std::wstring::npos);
}

// The working copy is looked for where the palette count says; when it is not
// there, no package is written and no palette is deleted or changed.
TEST_F(PaletteExchange, AnExportWhoseWorkingCopyIsMissingTouchesNoPalette) {
    CustomPalette* first = MenuPalette();
    CustomPalette* second = model().Create(PaletteRect{}, -1, L"Other");
    const auto data = Pascal("MenuEdit|Redo");
    model().AddMenuCommand(second, "Redo", data.data());
    // The text of both palettes before the export. A changed button, title or order in either
    // would show in the comparison at the end.
    const std::string before = Text(*first) + Text(*second);
    std::wstring problem;
    // An exporter made when there was one palette: the copy lands at 2, not 1.
    EXPECT_FALSE(CustomPalExport(1).writeBox(0, Path("tools.box"), problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_FALSE(fs::exists(Path("tools.box")));
    // Deleting whatever stands at index 1 as if it were the working copy would remove "Other". The
    // count catches that, and it also shows that the real copy at 2 is gone.
    ASSERT_EQ(model().palettes().size(), 2u);
    EXPECT_EQ(Text(*model().palettes()[0]) + Text(*model().palettes()[1]), before);
    EXPECT_FALSE(fs::exists(CustomPalUtilities::tempPath()));
    // Titles that are no safe file name still make one folder and file.
    EXPECT_EQ(CustomPalUtilities::safeName(L"../a/b"), "_a_b");
    EXPECT_EQ(CustomPalUtilities::safeName(L".."), "Palette");
}

} // namespace
} // namespace orvella_test
