// Opening refuses what it cannot read with the reason; the recent documents
// keep their order, their limit and their file; dialog folders are
// remembered per kind of dialog.
#include "fileio_fixture.h"

#include "databinding/data_source_registry.h"
#include "fileio/riff_container.h"
#include "fileio/dialog_locations.h"
#include "fileio/open_dispatch.h"
#include "fileio/recent_documents.h"
#include "fileio/save_pipeline.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Picture = Zantiq::Orvella::Picture;

namespace FileIO = Zantiq::Orvella::FileIO;

class OpenDispatchTest : public FileIOTest {
protected:
    std::string at(const std::string& name) const { return mStore.root() + "/" + name; }
};

TEST_F(OpenDispatchTest, FilesThatCannotBeOpenedSayWhy) {
    std::ofstream(at("text.rif")) << "not a document at all";
    std::ofstream(at("notes.xyz")) << "hello";
    std::filesystem::create_directory(at("folder.rif"));
    struct Case {
        std::string path;
        const char* says;
    };
    const std::vector<Case> cases = {
        {at("missing.rif"), "does not exist"},
        {at("folder.rif"), "not a regular file"},
        {at("text.rif"), "named as a native document"},
        {at("notes.xyz"), "not a kind of file"},
    };
    for (const Case& c : cases) {
        const FileIO::OpenOutcome out = FileIO::open_and_read_buffer(c.path, {});
        EXPECT_EQ(out.document, nullptr) << c.path;
        EXPECT_NE(out.error.find(c.says), std::string::npos) << c.path << ": " << out.error;
    }
}

TEST_F(OpenDispatchTest, OtherFormatsPlugIntoTheRegistry) {
    // A foreign type registered by its area: found by its ending and content.
    FileIO::FileType foreign;
    foreign.code = FileIO::FourCharCode("TEST");
    foreign.number = 77;
    foreign.name = "test picture";
    foreign.endings = {"tst"};
    foreign.sniff = [](const unsigned char* head, size_t size) { return size >= 4 && std::memcmp(head, "TST!", 4) == 0; };
    foreign.read = [](const std::string&, std::istream&, long, const FileIO::ReadRequest&) {
        FileIO::ReadOutcome r;
        r.document = Picture::make_picture(3, 3, TKvoStringUTF8(), 0x00FF0000u, false, false);
        r.document->paper_color = 0x123456;
        return r;
    };
    FileIO::file_types().add(foreign);
    orvella_test::AtScopeExit unregister([] { FileIO::file_types().remove(77); });
    std::ofstream(at("picture.dat")) << "TST!....";
    FileIO::RecentDocuments recent(at("RecentDocuments.xml"));
    FileIO::OpenRequest request;
    request.recent = &recent;
    const FileIO::OpenOutcome out = FileIO::open_and_read_buffer(at("picture.dat"), request);
    ASSERT_NE(Keep(out.document), nullptr) << out.error;
    EXPECT_EQ(out.type, 77);
    EXPECT_EQ(out.document->paper_color, 0x00FFFFFFu); // foreign pictures start on white paper
    EXPECT_EQ(out.document->resolution, 72.0f);
    ASSERT_EQ(recent.entries().size(), 1u);
    EXPECT_EQ(recent.entries()[0].path, at("picture.dat"));
    EXPECT_EQ(recent.entries()[0].title, "picture.dat");
}

// A file's bytes in memory open as the file itself does: the same type,
// size, name, layers and pixels, and the same refusals; the path is only
// the document's name.
TEST_F(OpenDispatchTest, BytesInMemoryOpenAsTheirFileDoes) {
    Picture::canvas* made = Document(23, 37, 4);
    Layer(made, Rect{3, 5, 14, 30}, 6)->opacity = 200;
    const std::string bytes = Save(made);
    std::ofstream(at("made.rif"), std::ios::binary) << bytes;
    const FileIO::OpenOutcome read = FileIO::open_and_read_buffer(at("made.rif"), {});
    ASSERT_NE(Keep(read.document), nullptr) << read.error;
    std::filesystem::remove(at("made.rif"));
    const FileIO::OpenOutcome held = FileIO::open_bytes_as_document(at("made.rif"), bytes, {});
    ASSERT_NE(Keep(held.document), nullptr) << held.error;
    EXPECT_EQ(held.type, read.type);
    EXPECT_EQ(held.document->width, read.document->width);
    EXPECT_EQ(held.document->height, read.document->height);
    EXPECT_EQ(held.document->resolution, read.document->resolution);
    EXPECT_EQ(held.document->paper_color, read.document->paper_color);
    EXPECT_STREQ(std::string(held.document->getFullPathPOSIX()).c_str(),
                 std::string(read.document->getFullPathPOSIX()).c_str());
    EXPECT_TRUE(Pixels(held.document, Rect{0, 0, 23, 37}) == Pixels(read.document, Rect{0, 0, 23, 37}));
    ExpectSameTree(&read.document->children, &held.document->children, "held");

    struct Case {
        std::string path, bytes;
        const char* says;
    };
    const std::vector<Case> cases = {
        {at("text.rif"), "not a document at all", "named as a native document"},
        {at("notes.xyz"), "hello", "not a kind of file"},
        {at("empty.xyz"), "", "not a kind of file"},
        {at("cut.rif"), bytes.substr(0, bytes.size() / 2), "cannot be opened"},
    };
    for (const Case& c : cases) {
        const FileIO::OpenOutcome out = FileIO::open_bytes_as_document(c.path, c.bytes, {});
        EXPECT_EQ(Keep(out.document), nullptr) << c.path;
        EXPECT_NE(out.error.find(c.says), std::string::npos) << c.path << ": " << out.error;
    }
}

// The native type is found by its code, its number and both its endings in
// any case, and by nothing else.
TEST(NativeFileType, IsFoundByItsCodeNumberAndEndings) {
    const FileIO::FileType* native = FileIO::file_types().by_code(FileIO::FourCharCode("RIFF"));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->number, 1);
    EXPECT_EQ(native->endings, (std::vector<std::string>{"rif", "riff"}));
    EXPECT_EQ(FileIO::file_types().by_number(1), native);
    for (const char* name : {"a.rif", "a.RIFF", "b/c.Rif"}) EXPECT_EQ(FileIO::file_types().by_name(name), native) << name;
    for (const char* name : {"a.rifx", "a.frm", "rif"}) EXPECT_EQ(FileIO::file_types().by_name(name), nullptr) << name;
}

TEST_F(OpenDispatchTest, AFailedOpenFromTheListRemovesItsEntry) {
    FileIO::RecentDocuments recent(at("RecentDocuments.xml"));
    recent.add(at("gone.rif"), "gone.rif", "", false);
    recent.add(at("kept.rif"), "kept.rif", "", false);
    recent.set_current(1);
    FileIO::OpenRequest request;
    request.recent = &recent;
    EXPECT_EQ(FileIO::open_and_read_buffer(at("gone.rif"), request).document, nullptr);
    ASSERT_EQ(recent.entries().size(), 1u);
    EXPECT_EQ(recent.entries()[0].path, at("kept.rif"));
}

TEST(RecentDocuments, OrderLimitAndFile) {
    orvella_test::ScratchFolder scratch;
    const std::string file = scratch.path() + "/RecentDocuments.xml";
    FileIO::RecentDocuments recent(file);
    recent.set_maximum(3);
    for (const char* name : {"a", "b", "c", "d"}) recent.add(std::string("/docs/") + name, name, "1 2 3 4", false);
    ASSERT_EQ(recent.entries().size(), 3u);
    EXPECT_EQ(recent.entries()[0].path, "/docs/d"); // the newest on top, the oldest dropped
    EXPECT_EQ(recent.entries()[2].path, "/docs/b");

    // A listed document keeps its place unless brought to the top.
    recent.add("/docs/b", "b", "5 6 7 8", false);
    EXPECT_EQ(recent.entries()[2].path, "/docs/b");
    EXPECT_EQ(recent.entries()[2].frame, "5 6 7 8");
    recent.add("/docs/b", "b", "", true);
    EXPECT_EQ(recent.entries()[0].path, "/docs/b");

    // Special characters survive the file; open marks are not stored.
    recent.add("/docs/&<>'\"x", "", "", false);
    FileIO::RecentDocuments again(file);
    again.set_maximum(3);
    again.load();
    ASSERT_EQ(again.entries().size(), 3u);
    EXPECT_EQ(again.entries()[0].path, "/docs/&<>'\"x");
    EXPECT_EQ(again.entries()[0].title, "/docs/&<>'\"x"); // no title: the path
    EXPECT_FALSE(again.entries()[0].is_open);

    EXPECT_EQ(FileIO::RecentDocuments::maximum_from_text("8"), 8);
    EXPECT_EQ(FileIO::RecentDocuments::maximum_from_text("10abc"), 10);
    for (const char* bad : {"0", "99", "-3", "abc", ""}) EXPECT_EQ(FileIO::RecentDocuments::maximum_from_text(bad), 15) << bad;

    std::string title(40, 't');
    title[0] = 'A';
    recent.add("/docs/long", title, "", false);
    EXPECT_EQ(recent.menu_labels()[0], "A" + std::string(10, 't') + "..." + std::string(11, 't'));
}

TEST(RecentDocuments, ReadsAtMostTheMaximumFromAnyDepth) {
    orvella_test::ScratchFolder scratch;
    const std::string file = scratch.path() + "/RecentDocuments.xml";
    std::ofstream out(file);
    out << "<documents><x>";
    for (int i = 0; i < 20; ++i) out << "<recent-document path=\"/p" << i << "\"/>";
    out << "</x><recent-document/></documents>";
    out.close();
    FileIO::RecentDocuments recent(file);
    recent.load();
    ASSERT_EQ(recent.entries().size(), 15u);
    EXPECT_EQ(recent.entries()[14].path, "/p14");
    recent.set_maximum(4); // the list never holds more than the menu shows
    EXPECT_EQ(recent.menu_labels().size(), 4u);
}

// A path is bytes: every byte but NUL survives the file, whether XML can
// carry it (tab, line feed, carriage return, apostrophes) or not (other
// control characters, bytes that are not UTF-8), in the title and the frame
// too. What XML can carry is written readably, for older versions.
TEST(RecentDocuments, EveryByteOfAPathSurvivesTheFile) {
    orvella_test::ScratchFolder scratch;
    const std::string file = scratch.path() + "/RecentDocuments.xml";
    std::string everyByte = "/all/";
    for (int b = 1; b < 256; ++b)
        if (b != '/') everyByte += char(b);
    struct Case {
        const char* what;
        std::string path, title, frame;
    };
    const std::vector<Case> cases = {
        {"tab, line feed, carriage return", "/home/u/a\tb\nc\rd\r\n.rif", "", "1 2 3 4"},
        {"blanks at the ends and doubled", "/home/u/  two  .rif ", " t ", ""},
        {"control characters", std::string("/x/\x01\x1F\x7F.rif", 9), "t\x02", "\x1B"},
        {"bytes that are not UTF-8",
         "/x/\xFF\xC3(\xC0\x80\xED\xA0\x80\xEF\xBF\xBE\xF4\x90\x80\x80\xE2\x82.rif", "", ""},
        {"a percent sign and something that looks encoded", "/x/100%25 done%.rif", "%41", "%"},
        {"every byte", everyByte, everyByte, ""},
        {"UTF-8 text", "/Bilder/Gem\xC3\xA4lde \xE2\x82\xAC \xF0\x9F\x8E\xA8.rif", "\xC3\xA9t\xC3\xA9", ""},
    };
    for (const Case& c : cases) {
        {
            FileIO::RecentDocuments recent(file);
            recent.add(c.path, c.title, c.frame, false);
        }
        FileIO::RecentDocuments again(file);
        again.load();
        ASSERT_EQ(again.entries().size(), 1u) << c.what;
        EXPECT_EQ(again.entries()[0].path, c.path) << c.what;
        EXPECT_EQ(again.entries()[0].title, c.title.empty() ? c.path : c.title) << c.what;
        EXPECT_EQ(again.entries()[0].frame, c.frame) << c.what;
        std::filesystem::remove(file);
    }

    // Text XML carries is written as it is, with no second form.
    {
        FileIO::RecentDocuments recent(file);
        recent.add("/home/u/a\tb.rif", "T", "1 2 3 4", false);
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("path=\"/home/u/a&#9;b.rif\""), std::string::npos) << text;
    EXPECT_EQ(text.find("-bytes"), std::string::npos) << text;
}

// Lists written before the exact form existed read as they always did; an
// exact form that does not decode leaves the readable one.
TEST(RecentDocuments, OlderListsAndDamagedExactFormsRead) {
    orvella_test::ScratchFolder scratch;
    const std::string file = scratch.path() + "/RecentDocuments.xml";
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<documents>\n"
                           "<recent-document path=\"/old/a&amp;b%41.rif\" title=\"A\" frame=\"1 2 3 4\" />\n"
                           "<recent-document path=\"/new/x.rif\" path-bytes=\"/new/%0Ax.rif\" />\n"
                           "<recent-document path=\"/bad/y.rif\" path-bytes=\"/bad/%G0\" title-bytes=\"%4\" />\n"
                           "</documents>\n";
    FileIO::RecentDocuments recent(file);
    recent.load();
    ASSERT_EQ(recent.entries().size(), 3u);
    EXPECT_EQ(recent.entries()[0].path, "/old/a&b%41.rif");
    EXPECT_EQ(recent.entries()[0].title, "A");
    EXPECT_EQ(recent.entries()[0].frame, "1 2 3 4");
    EXPECT_EQ(recent.entries()[1].path, "/new/\nx.rif");
    EXPECT_EQ(recent.entries()[2].path, "/bad/y.rif");
    EXPECT_EQ(recent.entries()[2].title, "");
}

TEST(DialogLocations, EachKindRemembersItsOwnFolder) {
    orvella_test::ScratchFolder scratch;
    orvella_test::ScopedEnv home("HOME", scratch.path());
    orvella_test::ScopedEnv config("XDG_CONFIG_HOME", scratch.path() + "/config");
    auto* registry = Zantiq::Orvella::DataBinding::DataSourceRegistry::instance();
    if (!registry->isInitialized()) registry->initialize();
    auto* shared = FileIO::FileLocation(FileIO::DialogLocation::FileOpen);
    EXPECT_EQ(shared->dataSource(), "Orvella/FileIO/IOLocations/FileOpen");
    EXPECT_EQ(FileIO::FileLocation(FileIO::DialogLocation::FileOpen), shared); // one object per kind
    // Fresh records (names no earlier test of the process made) start in the
    // user's Pictures and Documents folders.
    using Start = FileIO::FileDialogLocation::Start;
    FileIO::FileDialogLocation open("FreshPictures", "101", Start::Pictures);
    FileIO::FileDialogLocation movies("FreshDocuments", "102", Start::Documents);
    const std::wstring homeFolder(scratch.path().begin(), scratch.path().end());
    EXPECT_EQ(open.get(), homeFolder + L"/Pictures");
    EXPECT_EQ(movies.get(), homeFolder + L"/Documents");
    open.set(L"/chosen/folder");
    movies.set(L"/movies/folder");
    EXPECT_EQ(open.get(), L"/chosen/folder");
    EXPECT_EQ(movies.get(), L"/movies/folder");
    auto* colors = FileIO::FileLocation(FileIO::DialogLocation::ColorSets);
    const std::wstring fixed = colors->get();
    colors->set(L"/elsewhere");
    EXPECT_EQ(colors->get(), fixed); // the support folder never changes through a dialog
}
