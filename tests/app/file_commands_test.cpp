// The File menu's New, Open, Save, Save As, Revert and Close on a started
// program without windows: each command's main path, its cancel, its
// refusals (a name of no format, a folder that cannot be written, a file
// that holds no picture), what it records for scripts, and the same
// operations played from a script, whose paths stay in the folders the
// user chose and never replace a file the user did not name.
#include "fileio/open_dispatch.h"
#include "app/file_commands.h"
#include "app/shell_folders.h"

#include "app/headless_documents.h"
#include "formats/foreign_files.h"
#include "rip/combine_methods.h"
#include "app/missing_services.h"
#include "app/shell.h"
#include "commands/command_table.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/strings/string_conversions.h"
#include "resources/alerts.h"
#include "layers/layer_tree.h"
#include "script/replay_paths.h"
#include "shapes/shape_walk.h"
#include "support/session_text.h"
#include "support/test_support.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>

namespace Picture = Zantiq::Orvella::Picture;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace Layers = Zantiq::Orvella::Layers;

namespace Shapes = Zantiq::Orvella::Shapes;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace app_test {
namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

// Answers the file commands' questions from queues; an empty queue cancels.
struct QueuedPanels : IFilePanels {
    bool askNewDocument(NewDocumentSettings& settings) override {
        offeredNew = settings;
        if (!newAnswer) return false;
        settings = *newAnswer;
        return true;
    }
    std::string chooseFileToOpen(const std::string& folder) override {
        openFolders.push_back(folder);
        return next(openPaths);
    }
    std::string chooseFileToSave(const std::string& suggested) override {
        suggestions.push_back(suggested);
        return next(savePaths);
    }
    bool confirmRevert(const std::string&) override { return revertAnswer; }
    LayeredSave askLayeredSave(const LayeredSaveQuestion& question) override {
        layersAsked.push_back(question.name + " as " + question.path);
        consequences.push_back(question.consequence);
        asked.push_back("layers");
        if (layersAnswers.empty()) return LayeredSave::Cancel;
        const LayeredSave answer = layersAnswers.front();
        layersAnswers.pop_front();
        return answer;
    }
    bool confirmReplace(const std::string& path) override {
        replaceAsked.push_back(path);
        return replaceAnswer;
    }
    bool askJpegQuality(const std::string&, float& quality) override {
        asked.push_back("quality");
        qualityOffered = quality;
        if (!qualityAnswer) return false;
        quality = *qualityAnswer;
        return true;
    }
    bool askImageMaps(const std::string& path, unsigned& kinds) override {
        mapsAsked.push_back(path);
        asked.push_back("maps");
        if (!mapsAnswer) return false;
        kinds = *mapsAnswer;
        return true;
    }
    void tell(const std::string& message) override { told.push_back(message); }

    static std::string next(std::deque<std::string>& queue) {
        if (queue.empty()) return {};
        std::string front = queue.front();
        queue.pop_front();
        return front;
    }
    bool toldAbout(const std::string& part) const {
        for (const std::string& line : told)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    std::optional<NewDocumentSettings> newAnswer;
    std::optional<NewDocumentSettings> offeredNew;
    std::deque<std::string> openPaths, savePaths;
    std::vector<std::string> suggestions, told, replaceAsked, layersAsked, openFolders;
    std::vector<std::string> consequences;
    // The questions in the order they came.
    std::vector<std::string> asked;
    std::optional<float> qualityAnswer = 0.75f;
    float qualityOffered = -1.0f;
    std::deque<LayeredSave> layersAnswers;
    bool revertAnswer = false;
    bool replaceAnswer = false;
    std::vector<std::string> mapsAsked;
    std::optional<unsigned> mapsAnswer = 0u;
};

const std::string kFileStrokes = orvella_test::test_data_path("script/strokes/three_strokes.txt");

class FileCommandsTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        Resources::AlertPresenterSlot::set(&alerts);
        FilePanels::set(&panels);
        shell = std::make_unique<Shell>([] {});
        ASSERT_TRUE(shell->launch({{"play", kFileStrokes}}));
        painted = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(painted, nullptr);
        Script::ReplayPaths().SetAllowedRoots({allowed});
    }
    void TearDown() override {
        Script::ReplayPaths().UseDefaultRoots();
        shell.reset();
        FilePanels::set(nullptr);
        Resources::AlertPresenterSlot::set(nullptr);
        ProgramTest::TearDown();
    }

    static std::vector<uint32_t> PixelsOf(Picture::canvas* document) {
        std::vector<uint32_t> pixels(std::size_t(document->width) * document->height);
        for (int y = 0; y < document->height; ++y)
            EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, 0, document->width,
                                            &pixels[std::size_t(y) * document->width]));
        for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
        return pixels;
    }
    // Paints one row of the document black, as a change would.
    static void Scribble(Picture::canvas* document) {
        std::vector<unsigned int> row(std::size_t(document->width), 0u);
        ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), 1, 0, document->width, row.data()));
        document->changes = true;
    }
    static bool Run(const char* key) { return execute_command(key, CMDParams(0, 0, key, "", key)); }
    // Plays the lines as a script file of the scratch folder.
    bool Play(const std::string& lines) {
        const std::string path = scratch.write("play/script.txt", "is_orvella_3\nscript_version_number version 1\n" + lines);
        return PlayScriptFile(path);
    }
    std::string Encoded(const std::string& path) const { return pathname_to_script_encoded_path(path); }

    RecordingAlerts alerts;
    QueuedPanels panels;
    std::unique_ptr<Shell> shell;
    Picture::canvas* painted = nullptr;
    std::string allowed = scratch.folder("allowed");
};

TEST_F(FileCommandsTest, NewMakesTheAnsweredDocumentAndRemembersItsSettings) {
    NewDocumentSettings answer;
    answer.width = 120;
    answer.height = 80;
    answer.resolution = 150.0;
    answer.paper = 0x00FF0000;
    answer.name = "Sketch";
    panels.newAnswer = answer;
    const std::size_t before = TrackedDocuments().size();
    orvella_test::RecordingChannel recording;
    ASSERT_TRUE(Run("MenuFile|New"));
    Picture::canvas* made = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(made, painted);
    EXPECT_EQ(TrackedDocuments().size(), before + 1);
    EXPECT_EQ(made->width, 120);
    EXPECT_EQ(made->height, 80);
    EXPECT_EQ(DocumentName(made), "Sketch");
    EXPECT_EQ(PixelsOf(made)[0], 0x00FF0000u);
    EXPECT_EQ(recording.text(),
              "new_3 \"Sketch\" width 120 height 80 resolution  150.00000 width_unit 2 height_unit 2 "
              "resolution_unit 1 paper_color red 255 green 0 blue 0 movie 0 frames 1\n");

    // The next New starts from these answers, with a name of its own.
    panels.newAnswer.reset();
    EXPECT_FALSE(TheFileCommands().newDocument(true));
    ASSERT_TRUE(panels.offeredNew.has_value());
    EXPECT_EQ(panels.offeredNew->width, 120);
    EXPECT_EQ(panels.offeredNew->height, 80);
    EXPECT_EQ(panels.offeredNew->name, "");
    // Cancelled: no document.
    EXPECT_EQ(TrackedDocuments().size(), before + 1);

    // Sizes no document can have are refused with the reason.
    for (short side : {short(0), short(-3), short(16383)}) {
        answer.width = side;
        panels.newAnswer = answer;
        EXPECT_EQ(TheFileCommands().newDocument(true), nullptr) << side;
        EXPECT_TRUE(panels.toldAbout("pixels a side")) << side;
    }
    EXPECT_EQ(TrackedDocuments().size(), before + 1);
}

TEST_F(FileCommandsTest, SaveAsSaveAndOpenInEveryFormat) {
    const std::vector<uint32_t> original = PixelsOf(painted);
    for (const char* name : {"a.rif", "a.png", "a.tif", "a.psd", "a.bmp", "a.pcx", "a.tga"}) {
        SCOPED_TRACE(name);
        Picture::canvas::SetCanvasMainBuffer(painted);
        const std::string path = allowed + "/" + name;
        panels.savePaths = {path};
        orvella_test::RecordingChannel recording;
        ASSERT_TRUE(Run("MenuFile|Save_As"));
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(DocumentFilePath(painted), path);
        EXPECT_FALSE(bool(painted->changes));
        // Save writes the document's own file again, with no panel.
        Scribble(painted);
        std::filesystem::remove(path + ".old");
        ASSERT_TRUE(Run("MenuFile|Save"));
        EXPECT_FALSE(bool(painted->changes));
        EXPECT_TRUE(panels.savePaths.empty());
        const std::string text = recording.text();
        EXPECT_NE(text.find("save_as \"" + Encoded(path) + "\" type "), std::string::npos) << text;
        EXPECT_NE(text.find("\nsave\n"), std::string::npos) << text;

        // The file is open as `painted`: Open brings that document forward
        // and reads nothing.
        const std::size_t documents = TrackedDocuments().size();
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        panels.openPaths = {path};
        ASSERT_TRUE(Run("MenuFile|Open"));
        EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), painted);
        EXPECT_EQ(TrackedDocuments().size(), documents);
        // So does the native documents' read_file.
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        EXPECT_EQ(FileIO::read_file(path, FileIO::ReadFileRequest{}).result,
                  FileIO::ReadFileOutcome::Result::AlreadyOpen);
        EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), painted);
        // A copy of it opens as a new document with the saved pixels and its file.
        const std::string copy = allowed + "/copy_" + name;
        std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
        panels.openPaths = {copy};
        ASSERT_TRUE(Run("MenuFile|Open"));
        Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(opened, painted);
        EXPECT_EQ(DocumentFilePath(opened), copy);
        EXPECT_EQ(PixelsOf(opened), PixelsOf(painted));
        CloseHeadlessDocument(opened);
        // The scribble was saved: the file is no longer the original picture.
        EXPECT_NE(PixelsOf(painted), original);
    }
}

TEST_F(FileCommandsTest, CancelledAndRefusedSavesAndOpensLoseNothing) {
    Picture::canvas::SetCanvasMainBuffer(painted);
    Scribble(painted);
    // Cancelled: nothing written, the document still changed.
    EXPECT_FALSE(TheFileCommands().saveAs(painted));
    EXPECT_TRUE(bool(painted->changes));
    // Save of a document without a file is Save As; the suggestion is its name.
    EXPECT_FALSE(TheFileCommands().save(painted));
    EXPECT_EQ(panels.suggestions.back(), DocumentName(painted) + ".rif");

    // A name of no format, then a folder that does not exist: each is said
    // and the panel comes again, until cancelled.
    const std::string noFormat = allowed + "/notes.txt";
    const std::string unwritable = allowed + "/missing/folder/a.png";
    panels.savePaths = {noFormat, unwritable};
    EXPECT_FALSE(TheFileCommands().saveAs(painted));
    EXPECT_TRUE(panels.toldAbout("must end in"));
    EXPECT_FALSE(std::filesystem::exists(noFormat));
    EXPECT_FALSE(std::filesystem::exists(unwritable));
    EXPECT_EQ(panels.suggestions.back(), unwritable);
    EXPECT_TRUE(bool(painted->changes));
    EXPECT_EQ(DocumentFilePath(painted), "");

    // Opens of what is no picture: refused, said, no document.
    const std::size_t before = TrackedDocuments().size();
    const std::string fake = scratch.write("allowed/fake.png", "not a picture at all");
    const std::string empty = scratch.write("allowed/empty.rif", "");
    for (const std::string& path : {fake, empty, allowed + "/gone.png", allowed}) {
        panels.told.clear();
        panels.openPaths = {path};
        EXPECT_FALSE(TheFileCommands().open()) << path;
        EXPECT_FALSE(panels.told.empty() && reporter.lines.empty()) << path;
    }
    EXPECT_FALSE(TheFileCommands().open()); // cancelled
    EXPECT_EQ(TrackedDocuments().size(), before);
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), painted);
}

// A layered document saved in a format that cannot hold its layers asks
// first: flattened, the picture is written and the document stays changed
// (so Close still asks); cancelled, nothing is written; kept, the save panel
// offers the native document of that name. A format that holds the layers,
// or a document without layers, is saved unasked.
TEST_F(FileCommandsTest, APictureThatWouldLoseTheLayersAsksFirst) {
    Picture::canvas::SetCanvasMainBuffer(painted);
    ASSERT_TRUE(Run("MenuLayers|New_Layer"));
    ASSERT_NE(painted->children.next, &painted->children);
    const std::string png = allowed + "/layers.png";

    // Save As a PNG, flattened.
    const std::string name = DocumentName(painted);
    panels.savePaths = {png};
    panels.layersAnswers = {LayeredSave::Flatten};
    ASSERT_TRUE(Run("MenuFile|Save_As"));
    ASSERT_EQ(panels.layersAsked.size(), 1u);
    EXPECT_EQ(panels.layersAsked[0], name + " as " + png);
    ASSERT_TRUE(std::filesystem::exists(png));
    EXPECT_EQ(DocumentFilePath(painted), png);
    EXPECT_TRUE(bool(painted->changes)) << "the layers are not saved";
    EXPECT_FALSE(TheFileCommands().close(true)) << "Close still asks; nobody answers here";
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), painted);

    // File > Save of it asks again; cancelled, the file is as it was and no
    // panel shows.
    const std::string flattened = orvella_test::ScratchFolder::read(png);
    Scribble(painted);
    const size_t panelsShown = panels.suggestions.size();
    ASSERT_TRUE(Run("MenuFile|Save"));
    EXPECT_EQ(panels.layersAsked.size(), 2u);
    EXPECT_EQ(panels.suggestions.size(), panelsShown);
    EXPECT_EQ(orvella_test::ScratchFolder::read(png), flattened);
    EXPECT_TRUE(bool(painted->changes));

    // Kept: the save panel offers the native document beside the picture,
    // which then holds the layers and is the document's file.
    const std::string rif = allowed + "/layers.rif";
    panels.layersAnswers = {LayeredSave::KeepLayers};
    panels.savePaths = {rif};
    orvella_test::RecordingChannel recording;
    ASSERT_TRUE(Run("MenuFile|Save"));
    EXPECT_EQ(panels.suggestions.back(), rif);
    ASSERT_TRUE(std::filesystem::exists(rif));
    EXPECT_EQ(DocumentFilePath(painted), rif);
    EXPECT_FALSE(bool(painted->changes));
    EXPECT_NE(recording.text().find("save_as \"" + Encoded(rif) + "\" type "), std::string::npos)
        << recording.text();
    const std::string copy = allowed + "/copy.rif";
    std::filesystem::copy_file(rif, copy);
    panels.openPaths = {copy};
    ASSERT_TRUE(Run("MenuFile|Open"));
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, painted);
    EXPECT_NE(opened->children.next, &opened->children) << "the native document holds the layer";
    CloseHeadlessDocument(opened);
    Picture::canvas::SetCanvasMainBuffer(painted);

    // A PSD keeps pixel layers: saved unasked, the document unchanged.
    const size_t asked = panels.layersAsked.size();
    Scribble(painted);
    ASSERT_TRUE(TheFileCommands().saveTo(painted, allowed + "/layers.psd"));
    EXPECT_FALSE(bool(painted->changes));
    // So is a picture of a document without layers.
    NewDocumentSettings plain;
    plain.width = 40;
    plain.height = 30;
    Picture::canvas* flat = TheFileCommands().makeNewDocument(plain);
    ASSERT_NE(flat, nullptr);
    flat->changes = true;
    ASSERT_TRUE(TheFileCommands().saveTo(flat, allowed + "/flat.png"));
    EXPECT_FALSE(bool(flat->changes));
    EXPECT_EQ(panels.layersAsked.size(), asked);
    CloseHeadlessDocument(flat);
}

// A PSD keeps layers, but a shape as its pixels and a method PSD has no mode
// for as the nearest: Save As says so first, naming them. Flatten writes the
// picture alone; writing the layers as the PSD holds them writes them all;
// the document stays changed either way.
TEST_F(FileCommandsTest, APsdThatWouldChangeLayersSaysHowAndFlattenFlattens) {
    Picture::canvas::SetCanvasMainBuffer(painted);
    ASSERT_TRUE(Run("MenuLayers|New_Layer"));
    auto* wash = dynamic_cast<Picture::layer*>(painted->selected_cruiser);
    ASSERT_NE(wash, nullptr);
    wash->composite_method = Umbral::MergeModes::alg_dye_absorption;
    wash->name.FromUTF8("Wash");
    auto* outline = new Picture::shape;
    outline->name.FromUTF8("Outline");
    outline->bounds = {5, 5, 25, 45};
    append_cruiser(&painted->children, outline);
    const std::string psd = allowed + "/layers.psd";

    panels.savePaths = {psd};
    panels.layersAnswers = {LayeredSave::Flatten};
    ASSERT_TRUE(Run("MenuFile|Save_As"));
    ASSERT_EQ(panels.consequences.size(), 1u);
    const std::string& said = panels.consequences[0];
    EXPECT_NE(said.find("\u201COutline\u201D becomes a pixel layer"), std::string::npos) << said;
    EXPECT_NE(said.find("\u201CGel\u201D"), std::string::npos) << said;
    EXPECT_NE(said.find("Gel as Multiply"), std::string::npos) << said;
    EXPECT_NE(said.find("Flatten writes the picture alone"), std::string::npos) << said;
    Formats::ReadResult read = Formats::ReadPictureFile(psd);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(read.picture.layers.empty()) << "flattened: no layers";
    EXPECT_TRUE(bool(painted->changes));

    panels.savePaths = {psd};
    panels.layersAnswers = {LayeredSave::AsFormatHolds};
    ASSERT_TRUE(Run("MenuFile|Save_As"));
    read = Formats::ReadPictureFile(psd);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.picture.layers.size(), 3u) << "the canvas, the layer and the shape";
    EXPECT_EQ(read.picture.layers[1].name, "Wash");
    EXPECT_EQ(read.picture.layers[1].compositeMethod, Umbral::MergeModes::alg_multiply);
    EXPECT_EQ(read.picture.layers[2].name, "Outline");
    EXPECT_TRUE(bool(painted->changes)) << "the shape and the method are kept only in the document";

    // Without the shape and with a method PSD has, nothing is asked.
    remqueue(&outline->link);
    dispose_cruiser(outline);
    wash->composite_method = Umbral::MergeModes::alg_multiply;
    ASSERT_TRUE(TheFileCommands().saveTo(painted, psd));
    EXPECT_EQ(panels.consequences.size(), 2u);
    EXPECT_FALSE(bool(painted->changes));
}

// A PSD saved with Flatten is recorded as flattened and plays back without
// its layers (nobody asked); one saved with its layers plays back with them.
TEST_F(FileCommandsTest, APlayedPsdSaveAsFlattensAsTheRecordedSaveDid) {
    Picture::canvas::SetCanvasMainBuffer(painted);
    ASSERT_TRUE(Run("MenuLayers|New_Layer"));
    auto* wash = dynamic_cast<Picture::layer*>(painted->selected_cruiser);
    ASSERT_NE(wash, nullptr);
    auto* outline = new Picture::shape; // a PSD holds it only as pixels: Save As asks
    outline->bounds = {5, 5, 25, 45};
    append_cruiser(&painted->children, outline);
    for (const LayeredSave answer : {LayeredSave::Flatten, LayeredSave::AsFormatHolds}) {
        const bool flattened = answer == LayeredSave::Flatten;
        SCOPED_TRACE(flattened ? "flattened" : "with layers");
        const std::string psd = allowed + (flattened ? "/flat.psd" : "/layered.psd");
        panels.savePaths = {psd};
        panels.layersAnswers = {answer};
        orvella_test::RecordingChannel recording;
        ASSERT_TRUE(Run("MenuFile|Save_As"));
        const std::string text = recording.text();
        const std::size_t line = text.find("save_as \"" + Encoded(psd) + "\"");
        ASSERT_NE(line, std::string::npos) << text;
        std::filesystem::remove(psd);

        FilePanels::set(nullptr);
        ASSERT_TRUE(Play(text.substr(line, text.find('\n', line) + 1 - line)));
        FilePanels::set(&panels);
        const Formats::ReadResult read = Formats::ReadPictureFile(psd);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.picture.layers.size(), flattened ? 0u : 3u) << text;
    }
}

// Save As a JPEG of a layered document asks whether to flatten first, then
// the quality (offered from the quality kept, which the answer becomes),
// then the image maps; a cancelled quality writes nothing.
TEST_F(FileCommandsTest, SaveAsJpegAsksLayersThenQualityThenMaps) {
    Picture::canvas::SetCanvasMainBuffer(painted);
    ASSERT_TRUE(Run("MenuLayers|New_Layer"));
    const std::string jpg = allowed + "/view.jpg";
    orvella_test::AtScopeExit keptQuality([] { JpegSettings().quality = 0.75f; });
    panels.savePaths = {jpg};
    panels.layersAnswers = {LayeredSave::Flatten};
    panels.qualityAnswer = 0.3f;
    ASSERT_TRUE(Run("MenuFile|Save_As"));
    EXPECT_EQ(panels.asked, (std::vector<std::string>{"layers", "quality", "maps"}));
    EXPECT_FLOAT_EQ(panels.qualityOffered, 0.75f) << "the stated default";
    EXPECT_FLOAT_EQ(JpegSettings().quality, 0.3f);
    ASSERT_TRUE(std::filesystem::exists(jpg));
    const std::string low = orvella_test::ScratchFolder::read(jpg);

    panels.asked.clear();
    panels.savePaths = {jpg};
    panels.layersAnswers = {LayeredSave::Flatten};
    panels.qualityAnswer = 1.0f;
    ASSERT_TRUE(Run("MenuFile|Save_As"));
    EXPECT_FLOAT_EQ(panels.qualityOffered, 0.3f) << "the quality chosen last";
    EXPECT_GT(orvella_test::ScratchFolder::read(jpg).size(), low.size()) << "the higher quality is written";

    std::filesystem::remove(jpg);
    panels.asked.clear();
    panels.savePaths = {jpg};
    panels.layersAnswers = {LayeredSave::Flatten};
    panels.qualityAnswer.reset();
    (void)Run("MenuFile|Save_As");
    EXPECT_EQ(panels.asked, (std::vector<std::string>{"layers", "quality"}));
    EXPECT_FALSE(std::filesystem::exists(jpg));
}

// Nobody is asked for a request of the socket or a played line: the
// picture the name asks for is written flattened, and the layered document
// stays changed.
TEST_F(FileCommandsTest, UnaskedSavesFlattenAndTheDocumentStaysChanged) {
    Picture::canvas::SetCanvasMainBuffer(painted);
    ASSERT_TRUE(Run("MenuLayers|New_Layer"));
    const std::string requested = allowed + "/requested.png";
    EXPECT_EQ(shell->handle({"save", requested}), "");
    EXPECT_TRUE(std::filesystem::exists(requested));
    EXPECT_TRUE(bool(painted->changes));

    FilePanels::set(nullptr);
    const std::string played = allowed + "/played.png";
    ASSERT_TRUE(Play("save_as \"" + Encoded(played) + "\" type 3 flags 1\n"));
    EXPECT_TRUE(std::filesystem::exists(played));
    EXPECT_EQ(DocumentFilePath(painted), played);
    EXPECT_TRUE(bool(painted->changes));
    EXPECT_TRUE(panels.layersAsked.empty());
    FilePanels::set(&panels);

    // Saved as a native document, it is unchanged again.
    EXPECT_EQ(shell->handle({"save", allowed + "/requested.rif"}), "");
    EXPECT_FALSE(bool(painted->changes));
}

// File > Open of a script text plays it onto the document in front, as a
// file named at start-up or over the socket does; the document keeps its own
// file (saving never writes over the script). Revert never plays one.
// Open starts where a file is likely: the folder of the document in front's
// file, else the folder the last file was opened from, else the user's
// Documents folder (never the root of the disk).
TEST_F(FileCommandsTest, OpenStartsInTheDocumentsFolderThenWhereFilesWere) {
    ASSERT_TRUE(DocumentFilePath(painted).empty()) << "a document of no file in front";
    Run("MenuFile|Open"); // and cancelled
    ASSERT_EQ(panels.openFolders.size(), 1u);
    EXPECT_EQ(panels.openFolders.back(), XdgFolder(XdgKind::Documents));
    EXPECT_NE(panels.openFolders.back(), "/");

    // A picture of another folder opened: the next Open, from a document of
    // no file, starts there; from the opened document, in its own folder.
    const std::string folder = scratch.folder("pictures");
    const std::string picture = folder + "/open_me.png";
    panels.savePaths = {picture};
    ASSERT_TRUE(Run("MenuFile|Save_As"));
    ASSERT_EQ(DocumentFilePath(painted), picture);
    const std::string copy = allowed + "/elsewhere.png";
    std::filesystem::copy_file(picture, copy, std::filesystem::copy_options::overwrite_existing);
    panels.openPaths = {copy};
    ASSERT_TRUE(Run("MenuFile|Open"));
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, painted);
    EXPECT_EQ(panels.openFolders.back(), folder) << "the folder of the document in front";
    Run("MenuFile|Open");
    EXPECT_EQ(panels.openFolders.back(), allowed) << "the opened document's folder";
    CloseHeadlessDocument(opened);
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    Run("MenuFile|Open");
    EXPECT_EQ(panels.openFolders.back(), allowed) << "where the last file was opened from";
}

TEST_F(FileCommandsTest, OpenPlaysAScriptTextOntoTheDocumentInFront) {
    // A blank document as the start-up made for the script.
    Picture::canvas* fresh = NewHeadlessDocument(painted->width, painted->height);
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(PixelsOf(fresh), PixelsOf(painted));
    const std::size_t documents = TrackedDocuments().size();

    const std::string script = allowed + "/strokes.txt";
    std::filesystem::copy_file(kFileStrokes, script);
    panels.openPaths = {script};
    ASSERT_TRUE(Run("MenuFile|Open")) << (panels.told.empty() ? "" : panels.told.back());
    EXPECT_TRUE(panels.told.empty()) << panels.told.front();
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), fresh);
    EXPECT_EQ(TrackedDocuments().size(), documents);
    EXPECT_EQ(PixelsOf(fresh), PixelsOf(painted));
    EXPECT_EQ(DocumentFilePath(fresh), "");

    // A document whose file is a script text is not reverted by playing it.
    fresh->setFullPathPOSIX(TKvoStringUTF8(script.c_str()));
    Scribble(fresh);
    const std::vector<uint32_t> scribbled = PixelsOf(fresh);
    EXPECT_FALSE(TheFileCommands().revert(fresh, true));
    EXPECT_TRUE(panels.toldAbout("neither a picture nor a document"));
    EXPECT_EQ(PixelsOf(fresh), scribbled);
}

TEST_F(FileCommandsTest, RevertAsksThenTakesTheSavedFileBack) {
    Picture::canvas::SetCanvasMainBuffer(painted);
    // A document without a file has nothing to go back to.
    EXPECT_FALSE(TheFileCommands().revert(painted, true));
    EXPECT_TRUE(panels.toldAbout("no saved file"));

    const std::string path = allowed + "/keep.rif";
    ASSERT_TRUE(TheFileCommands().saveTo(painted, path));
    const std::vector<uint32_t> saved = PixelsOf(painted);
    Scribble(painted);
    const std::vector<uint32_t> scribbled = PixelsOf(painted);
    ASSERT_NE(scribbled, saved);

    // Answered no: the changes stay.
    panels.revertAnswer = false;
    EXPECT_FALSE(Run("MenuFile|Revert") && Picture::canvas::GetCanvasMainBuffer() != painted);
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), painted);
    EXPECT_EQ(PixelsOf(painted), scribbled);

    // A saved file that cannot be read any more leaves the document as it is.
    const std::string bytes = orvella_test::ScratchFolder::read(path);
    scratch.write("allowed/keep.rif", "damaged");
    EXPECT_FALSE(TheFileCommands().revert(painted, true));
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), painted);
    EXPECT_EQ(PixelsOf(painted), scribbled);
    scratch.write("allowed/keep.rif", bytes);

    // Answered yes: the saved pixels come back in the document's place.
    const std::size_t before = TrackedDocuments().size();
    panels.revertAnswer = true;
    orvella_test::RecordingChannel recording;
    ASSERT_TRUE(Run("MenuFile|Revert"));
    Picture::canvas* reverted = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(reverted, nullptr);
    EXPECT_EQ(TrackedDocuments().size(), before);
    EXPECT_EQ(PixelsOf(reverted), saved);
    EXPECT_EQ(DocumentFilePath(reverted), path);
    EXPECT_FALSE(bool(reverted->changes));
    EXPECT_NE(recording.text().find("revert\n"), std::string::npos);
}

TEST_F(FileCommandsTest, ScriptLinesRoundTripAndDamagedOnesAreRefused) {
    const std::string lines[] = {
        "new_3 \"Night\" width 64 height 48 resolution   72.00000 width_unit 1 height_unit 1 resolution_unit 1 "
        "paper_color red 0 green 0 blue 255 movie 0 frames 1\n",
        "orvella5_open convert_paths 2 \":tmp:a b.rif\"\n",
        "save_as \":tmp:out.png\" type 3 flags 1\n",
        "save_as_eps \":tmp:out.eps\" type 10 flags 1 flags2 1 spot_type 0\n",
        "save\n",
        "revert\n",
        "close\n",
    };
    for (const std::string& line : lines) {
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(line, &ok);
        EXPECT_TRUE(ok) << line;
        EXPECT_EQ(orvella_test::session_to_text(bytes), line);
    }
    // The short form of open reads back with its answer 0.
    EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text("open \":tmp:a.rif\"\n")),
              "orvella5_open convert_paths 0 \":tmp:a.rif\"\n");
    // The old "new" line plays; its text is its own.
    const std::string old = "new width 30 height 20 resolution   72.00000 width_unit 1 height_unit 1 "
                            "resolution_unit 1 paper_color red 1 green 2 blue 3\n";
    EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(old)), old);

    // Values beyond their range are brought into it.
    EXPECT_EQ(orvella_test::session_to_text(
                  orvella_test::session_from_text("orvella5_open convert_paths 3 \":tmp:a.rif\"\n")),
              "orvella5_open convert_paths 2 \":tmp:a.rif\"\n");
    for (const char* bad : {"revert now\n", "close 1\n", "save_as \":tmp:a.rif\" type 1\n", "new_3 \"x\" width 64\n",
                            "open :tmp:a.rif\n"}) {
        // The reader reports the line and records nothing of it.
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(bad)), "") << bad;
    }

    // The save lines' tokens: the path's padded string, then the type and
    // the flags (and the EPS options); the script list shows each in place.
    struct Case {
        std::string line, hex, listed;
    };
    const Case cases[] = {
        {"save_as \":tmp:out.png\" type 3 flags 1\n", "008D00000000001A0C3A746D703A6F75742E706E670000030001",
         "15@8+14 0..0 0..0 0..0 ;4@22+2 1..10 0..0 0..0 ;4@24+2 1..0 0..0 0..0 Flags;\n"},
        {"save_as \"ab\" type -32767 flags 32767\n", "008D0000000000100261620080017FFF",
         "15@8+4 0..0 0..0 0..0 ;4@12+2 1..10 0..0 0..0 ;4@14+2 1..0 0..0 0..0 Flags;\n"},
        {"save_as \"\" type 0 flags -1\n", "008D00000000000E00000000FFFF",
         "15@8+2 0..0 0..0 0..0 ;4@10+2 1..10 0..0 0..0 ;4@12+2 1..0 0..0 0..0 Flags;\n"},
        {"save_as_eps \":tmp:o.eps\" type 10 flags 1 flags2 1 spot_type -2\n",
         "00AB00000000001C0A3A746D703A6F2E65707300000A00010001FFFE",
         "15@8+12 0..0 0..0 0..0 ;4@20+2 1..0 0..0 0..0 ;4@22+2 1..0 0..0 0..0 Flags;4@24+2 1..0 0..0 0..0 ;4@26+2 "
         "1..0 0..0 0..0 ;\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvella_test::session_line_forms(c.line), (orvella_test::LineForms{true, c.hex, c.listed})) << c.line;
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(c.line)), c.line);
    }
    // A path longer than a length byte counts, or a number beyond 16 bits, is refused.
    for (const std::string& refused : {"save_as \"" + std::string(256, 'a') + "\" type 3 flags 1\n",
                                       std::string("save_as \"\" type 40000 flags 1\n")}) {
        bool read = true;
        orvella_test::session_from_text(refused, &read);
        EXPECT_FALSE(read) << refused;
    }
    // A path that does not fill its place, or runs past it, is damaged.
    for (const std::vector<unsigned char>& damaged :
         {std::vector<unsigned char>{0, 141, 0, 0, 0, 0, 0, 18, 2, 'a', 'b', 0, 0, 3, 0, 1, 0, 0},
          std::vector<unsigned char>{0, 141, 0, 0, 0, 0, 0, 14, 4, 'a', 'b', 0, 0, 3}}) {
        ScriptWriteResult result{};
        orvella_test::session_to_text(damaged, &result);
        EXPECT_EQ(result, kWriteHandlerFailed) << orvella_test::session_hex(damaged);
        EXPECT_EQ(orvella_test::session_list_text(damaged), "refused\n") << orvella_test::session_hex(damaged);
    }

    // The new document lines' tokens: the size, the resolution as a 12-byte
    // real, the units (the width's twice: the line's height unit is read and
    // not kept) and the paper; "new_3" adds the movie, the frames and the
    // name. The list shows each control in place before it reads the token.
    const std::string fixedControls = "4@8+2 1..32767 0..0 0..0 ;4@10+2 1..32767 0..0 0..0 ;13@12+12 0..0 0..0 1..10000 ;"
                                      "4@24+2 1..6 0..0 0..0 ;4@26+2 1..6 0..0 0..0 ;4@28+2 1..2 0..0 0..0 ;"
                                      "14@30+4 90..0 0..0 0..0 ;";
    const std::string movieControls = fixedControls + "2@34+2 0..0 0..0 0..0 ;4@36+2 1..0 0..0 0..0 ;";
    struct NewCase {
        std::string line, hex, listed, written;
    };
    const NewCase newCases[] = {
        {"new width 30 height 20 resolution   72.00000 width_unit 1 height_unit 3 resolution_unit 2 "
         "paper_color red 1 green 2 blue 3\n",
         "0013000000000022001E001405400540009000000000000000010001000200010203", fixedControls + "\n",
         "new width 30 height 20 resolution   72.00000 width_unit 1 height_unit 1 resolution_unit 2 "
         "paper_color red 1 green 2 blue 3\n"},
        {"new_3 \"Night\" width 0 height 48 resolution 300 width_unit 0 height_unit 9 resolution_unit 7 "
         "paper_color red 0 green 0 blue 255 movie 1 frames 0\n",
         "008B00000000002C00000030074007400096000000000000000000000007000000FF00010000054E69676874",
         movieControls + "15@38+6 0..0 0..0 0..0 ;\n",
         "new_3 \"Night\" width 0 height 48 resolution  300.00000 width_unit 0 height_unit 0 resolution_unit 7 "
         "paper_color red 0 green 0 blue 255 movie 1 frames 0\n"},
        {"new_3 \"\" width 64 height 48 resolution 1 width_unit 2 height_unit 2 resolution_unit 1 "
         "paper_color red 255 green 128 blue 0 movie 0 frames 32767\n",
         "008B00000000002800400030FF3FFF3F008000000000000000020002000100FF800000007FFF0000",
         movieControls + "15@38+2 0..0 0..0 0..0 ;\n",
         "new_3 \"\" width 64 height 48 resolution    1.00000 width_unit 2 height_unit 2 resolution_unit 1 "
         "paper_color red 255 green 128 blue 0 movie 0 frames 32767\n"},
    };
    for (const NewCase& c : newCases) {
        EXPECT_EQ(orvella_test::session_line_forms(c.line), (orvella_test::LineForms{true, c.hex, c.listed})) << c.line;
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(c.line)), c.written) << c.line;
    }
    bool longNameRead = true;
    orvella_test::session_from_text("new_3 \"" + std::string(256, 'a') +
                                        "\" width 64 height 48 resolution 1 width_unit 2 height_unit 2 "
                                        "resolution_unit 1 paper_color red 255 green 128 blue 0 movie 0 frames 1\n",
                                    &longNameRead);
    EXPECT_FALSE(longNameRead);
    // Stored tokens of other lengths: a longer "new" writes its fields and
    // what follows them reads as damaged; a "new_3" name must fill the rest
    // exactly. The paper's top byte is not kept.
    std::vector<unsigned char> longer = orvella_test::session_from_text(newCases[0].line);
    longer[7] = 40;
    longer[30] = 0x7F;
    longer.resize(40, 0);
    std::vector<unsigned char> padded = orvella_test::session_from_text(newCases[2].line);
    padded[7] = 42;
    padded.resize(42, 0);
    const struct {
        std::vector<unsigned char> bytes;
        std::string text;
        ScriptWriteResult result;
        std::string listed;
    } stored[] = {
        {longer, newCases[0].written, kWriteDamaged, fixedControls + "\n"},
        {padded, "", kWriteHandlerFailed, movieControls + "15@38+4 0..0 0..0 0..0 ;refused\n"},
    };
    for (const auto& k : stored) {
        ScriptWriteResult result{};
        EXPECT_EQ(orvella_test::session_to_text(k.bytes, &result), k.text) << orvella_test::session_hex(k.bytes);
        EXPECT_EQ(result, k.result) << orvella_test::session_hex(k.bytes);
        EXPECT_EQ(orvella_test::session_list_text(k.bytes), k.listed) << orvella_test::session_hex(k.bytes);
    }

    // The open line's token: the convert-paths answer (when its header's
    // bit 0 says so, as every read line's does), then the path's padded
    // string, which fills the token.
    const Case openCases[] = {
        {"orvella5_open convert_paths 1 \":tmp:a.rif\"\n", "003700010000001600010A3A746D703A612E72696600",
         "3@8+2 435..3 0..0 0..0 ;15@10+12 0..0 0..0 0..0 ;\n"},
        {"open \"ab\"\n", "003700010000000E000002616200", "3@8+2 435..3 0..0 0..0 ;15@10+4 0..0 0..0 0..0 ;\n"},
    };
    for (const Case& c : openCases)
        EXPECT_EQ(orvella_test::session_line_forms(c.line), (orvella_test::LineForms{true, c.hex, c.listed})) << c.line;
    const struct {
        std::vector<unsigned char> bytes;
        std::string text, listed;
    } openTokens[] = {
        // An older token without the answer writes it as 0. A path that does
        // not fill the token, an answer beyond 2 or a token without a path is
        // damaged; the list shows the answer's control before it reads.
        {{0, 55, 0, 0, 0, 0, 0, 12, 2, 'a', 'b', 0}, "orvella5_open convert_paths 0 \"ab\"\n",
         "15@8+4 0..0 0..0 0..0 ;\n"},
        {{0, 55, 0, 0, 0, 0, 0, 14, 2, 'a', 'b', 0, 0, 0}, "", "refused\n"},
        {{0, 55, 0, 1, 0, 0, 0, 14, 0, 3, 2, 'a', 'b', 0}, "", "3@8+2 435..3 0..0 0..0 ;refused\n"},
        {{0, 55, 0, 1, 0, 0, 0, 16, 0, 1, 2, 'a', 'b', 0, 0, 0}, "", "3@8+2 435..3 0..0 0..0 ;refused\n"},
        {{0, 55, 0, 1, 0, 0, 0, 10, 0, 1}, "", "3@8+2 435..3 0..0 0..0 ;refused\n"},
    };
    for (const auto& k : openTokens) {
        EXPECT_EQ(orvella_test::session_to_text(k.bytes), k.text) << orvella_test::session_hex(k.bytes);
        EXPECT_EQ(orvella_test::session_list_text(k.bytes), k.listed) << orvella_test::session_hex(k.bytes);
    }
}

TEST_F(FileCommandsTest, PlayedFileLinesStayInTheChosenFolders) {
    const std::string inside = allowed + "/played.png";
    const std::string outside = scratch.folder("elsewhere") + "/played.png";
    // A new document, saved inside the chosen folder.
    ASSERT_TRUE(Play("new_3 \"Played\" width 40 height 30 resolution 72 width_unit 1 height_unit 1 "
                     "resolution_unit 1 paper_color red 0 green 255 blue 0 movie 0 frames 1\n"
                     "save_as \"" + Encoded(inside) + "\" type 3 flags 1\n"));
    Picture::canvas* played = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(played, painted);
    EXPECT_EQ(played->width, 40);
    EXPECT_TRUE(std::filesystem::exists(inside));
    EXPECT_EQ(DocumentFilePath(played), inside);

    // Outside it nothing is written, nor is anything opened.
    alerts.texts.clear();
    (void)(Play("save_as \"" + Encoded(outside) + "\" type 3 flags 1\n"));
    EXPECT_FALSE(alerts.texts.empty()) << "the refusal is said";
    EXPECT_FALSE(std::filesystem::exists(outside));
    ASSERT_TRUE(TheFileCommands().saveTo(painted, scratch.path() + "/elsewhere/mine.png"));
    const std::size_t before = TrackedDocuments().size();
    (void)(Play("open \"" + Encoded(scratch.path() + "/elsewhere/mine.png") + "\"\n"));
    (void)(Play("open \"" + Encoded(allowed + "/../elsewhere/mine.png") + "\"\n"));
    EXPECT_EQ(TrackedDocuments().size(), before);
    // Inside, a played open opens; a file open already is brought forward.
    const std::string copy = allowed + "/played_copy.png";
    std::filesystem::copy_file(inside, copy);
    EXPECT_TRUE(Play("open \"" + Encoded(copy) + "\"\n"));
    EXPECT_EQ(TrackedDocuments().size(), before + 1);
    EXPECT_EQ(DocumentFilePath(Picture::canvas::GetCanvasMainBuffer()), copy);
    EXPECT_TRUE(Play("open \"" + Encoded(inside) + "\"\n"));
    EXPECT_EQ(TrackedDocuments().size(), before + 1);
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), played);

    // Saved as EPS, the save records its own line and plays back.
    {
        orvella_test::RecordingChannel recording;
        ASSERT_TRUE(TheFileCommands().saveTo(Picture::canvas::GetCanvasMainBuffer(), allowed + "/played.eps"));
        EXPECT_EQ(recording.text(), "save_as_eps \"" + Encoded(allowed + "/played.eps") +
                                        "\" type 10 flags 1 flags2 1 spot_type 0\n");
    }
    EXPECT_TRUE(Play("save_as_eps \"" + Encoded(allowed + "/again.eps") + "\" type 10 flags 1 flags2 1 spot_type 0\n"));
    EXPECT_EQ(orvella_test::ScratchFolder::read(allowed + "/again.eps").rfind("%!PS-Adobe", 0), 0u);

    // A file the user never named is not replaced unasked; headless nobody
    // agrees, and the file keeps its bytes.
    const std::string theirs = scratch.write("allowed/theirs.png", "their bytes");
    (void)(Play("save_as \"" + Encoded(theirs) + "\" type 3 flags 1\n"));
    EXPECT_EQ(orvella_test::ScratchFolder::read(theirs), "their bytes");
    ASSERT_EQ(panels.replaceAsked.size(), 1u);
    // Once the user named it in the save panel, a played save may replace it.
    panels.savePaths = {theirs};
    ASSERT_TRUE(TheFileCommands().saveAs(Picture::canvas::GetCanvasMainBuffer()));
    EXPECT_TRUE(Play("save_as \"" + Encoded(theirs) + "\" type 3 flags 1\nsave\n"));
    EXPECT_EQ(panels.replaceAsked.size(), 1u);

    // A played save of a document whose file lies outside is refused too.
    Picture::canvas::SetCanvasMainBuffer(painted);
    Scribble(painted);
    (void)(Play("save\n"));
    EXPECT_TRUE(bool(painted->changes));

    // A played revert takes the file back without asking.
    Picture::canvas* reopened = nullptr;
    ASSERT_TRUE(TheFileCommands().openPath(inside));
    reopened = Picture::canvas::GetCanvasMainBuffer();
    Scribble(reopened);
    EXPECT_TRUE(Play("revert\n"));
    EXPECT_FALSE(bool(Picture::canvas::GetCanvasMainBuffer()->changes));
    EXPECT_NE(Picture::canvas::GetCanvasMainBuffer(), reopened);
}

// A save the confinement refuses (a path outside the chosen folders, a file
// the user never named, the document's own file outside) is said and
// skipped: the lines after it play, and nothing is written.
TEST_F(FileCommandsTest, ARefusedPlayedSaveIsSkippedAndTheRestOfTheScriptPlays) {
    const std::string outside = scratch.folder("elsewhere") + "/played.png";
    const std::string theirs = scratch.write("allowed/theirs.png", "their bytes");
    ASSERT_TRUE(TheFileCommands().saveTo(painted, scratch.path() + "/elsewhere/own.png"));
    struct Case {
        const char* what;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"outside the folders", "save_as \"" + Encoded(outside) + "\" type 3 flags 1\n"},
        {"as EPS outside", "save_as_eps \"" + Encoded(outside + ".eps") + "\" type 10 flags 1 flags2 1 spot_type 0\n"},
        {"a file nobody named", "save_as \"" + Encoded(theirs) + "\" type 3 flags 1\n"},
        {"the own file outside", "save\n"},
    };
    int width = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture::canvas::SetCanvasMainBuffer(painted);
        alerts.texts.clear();
        ++width;
        EXPECT_TRUE(Play(c.line + "new_3 \"After\" width " + std::to_string(width) +
                         " height 30 resolution 72 width_unit 1 height_unit 1 resolution_unit 1 "
                         "paper_color red 0 green 255 blue 0 movie 0 frames 1\n"));
        EXPECT_FALSE(alerts.texts.empty()) << "the refusal is said";
        ASSERT_NE(Picture::canvas::GetCanvasMainBuffer(), nullptr);
        EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer()->width, width) << "the line after the save played";
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists(outside + ".eps"));
    EXPECT_EQ(orvella_test::ScratchFolder::read(theirs), "their bytes");
}

} // namespace
} // namespace app_test

namespace app_test {
namespace {

// A GIF or JPEG saved with image maps asked for gets them beside it, with
// the regions of the layers that carry an address; no other format does.
TEST_F(FileCommandsTest, ImageMapsGoBesideGifAndJpegPictures) {
    // Layers of a kind without pixels of their own, which the walk needs none of.
    Picture::cruiser* link = new Picture::cruiser();
    link->kind = Picture::kCruiserText;
    link->flags = 0x400 | 0x1000;
    link->note = TKvoStringUTF8("http://x.example/?a=1&b=\"2\"");
    link->name = TKvoStringUTF8("Sun");
    link->bounds = {10, 20, 50, 60}; // top, left, bottom, right
    Picture::cruiser* plain = new Picture::cruiser();
    plain->kind = Picture::kCruiserText;
    plain->note = TKvoStringUTF8("http://x.example/unflagged");
    // An outline asked of a layer that is no shape: a polygon without points.
    Picture::cruiser* flat = new Picture::cruiser();
    flat->kind = Picture::kCruiserText;
    flat->flags = 0x400 | 0x2000;
    flat->note = TKvoStringUTF8("http://x.example/flat");
    flat->name = TKvoStringUTF8("Flat");
    append_cruiser(&painted->children, link);
    append_cruiser(&painted->children, plain);
    append_cruiser(&painted->children, flat);
    const Formats::ImageMap map = ImageMapOf(painted, "p.gif");
    for (Picture::cruiser* layer : {link, plain, flat}) {
        remqueue(&layer->link);
        dispose_cruiser(layer);
    }
    EXPECT_EQ(map.total, 3);
    EXPECT_EQ(map.withUrls, 2);
    ASSERT_EQ(map.regions.size(), 2u);
    EXPECT_EQ(map.regions[0].kind, Formats::MapRegion::Kind::Circle);
    EXPECT_EQ(map.regions[0].name, "Sun");
    EXPECT_EQ(map.regions[0].left, 20);
    EXPECT_EQ(map.regions[0].bottom, 50);
    EXPECT_EQ(map.regions[1].kind, Formats::MapRegion::Kind::Polygon);
    EXPECT_TRUE(map.regions[1].points.empty());
    // The client-side map visits the layers from the last back.
    ASSERT_EQ(map.clientSideRegions.size(), 2u);
    EXPECT_EQ(map.clientSideRegions[0].name, "Flat");
    EXPECT_EQ(map.clientSideRegions[1].name, "Sun");


    TheFileCommands().setImageMaps(Formats::kNcsaMap | Formats::kClientSideMap);
    orvella_test::AtScopeExit noMaps([] { TheFileCommands().setImageMaps(0); });
    ASSERT_TRUE(TheFileCommands().saveTo(painted, allowed + "/p.gif"));
    EXPECT_TRUE(std::filesystem::exists(allowed + "/p.gif.NCSA.map"));
    EXPECT_NE(orvella_test::ScratchFolder::read(allowed + "/p.gif.CS.htm").find("<map name=\"p.gif\">"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(allowed + "/p.gif.CERN.map"));
    ASSERT_TRUE(TheFileCommands().saveTo(painted, allowed + "/p.png"));
    EXPECT_FALSE(std::filesystem::exists(allowed + "/p.png.NCSA.map"));

    // The save panel asks which maps go beside a JPEG picture; the line it
    // records names them, and played it writes those maps only.
    panels.savePaths = {allowed + "/q.jpg"};
    panels.mapsAnswer = unsigned(Formats::kCernMap);
    {
        orvella_test::RecordingChannel recording;
        ASSERT_TRUE(TheFileCommands().saveAs(painted));
        EXPECT_EQ(panels.mapsAsked, std::vector<std::string>{allowed + "/q.jpg"});
        EXPECT_NE(recording.text().find("\" type 9 flags 9\n"), std::string::npos) << recording.text();
    }
    EXPECT_TRUE(std::filesystem::exists(allowed + "/q.jpg.CERN.map"));
    EXPECT_FALSE(std::filesystem::exists(allowed + "/q.jpg.NCSA.map"));
    TheFileCommands().setImageMaps(0);
    ASSERT_TRUE(Play("save_as \"" + Encoded(allowed + "/r.gif") + "\" type 8 flags 21\n"));
    EXPECT_TRUE(std::filesystem::exists(allowed + "/r.gif.NCSA.map"));
    EXPECT_TRUE(std::filesystem::exists(allowed + "/r.gif.CS.htm"));
    EXPECT_FALSE(std::filesystem::exists(allowed + "/r.gif.CERN.map"));
    EXPECT_EQ(TheFileCommands().imageMaps(), 0u) << "the line's maps are for its picture only";
    // Cancelled in the image-map question, nothing is saved.
    panels.savePaths = {allowed + "/s.gif"};
    panels.mapsAnswer.reset();
    EXPECT_FALSE(TheFileCommands().saveAs(painted));
    EXPECT_FALSE(std::filesystem::exists(allowed + "/s.gif"));

    // A shape layer's outline is its points, to the nearest pixel.
    ASSERT_TRUE(Play("make_shape type 101 top 10 left 20 bottom 50 right 61 flags 0\n"));
    Picture::shape* outline = nullptr;
    Layers::CruiserIterator walk(&painted->children, true, true);
    for (Picture::cruiser* layer = walk.next_item(); layer != nullptr; layer = walk.next_item())
        if (layer->kind == Picture::kCruiserShape) outline = static_cast<Picture::shape*>(layer);
    ASSERT_NE(outline, nullptr);
    outline->flags |= 0x400 | 0x2000;
    outline->note = TKvoStringUTF8("http://x.example/shape");
    int count = 0;
    const Shapes::control_point* points = Shapes::shape_points(outline, count);
    ASSERT_NE(points, nullptr);
    ASSERT_GE(count, 3);
    const Formats::ImageMap withShape = ImageMapOf(painted, "p.gif");
    ASSERT_EQ(withShape.regions.size(), 1u);
    ASSERT_EQ(withShape.regions[0].points.size(), size_t(count));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(withShape.regions[0].points[size_t(i)].first, (points[i].point.x + 0x8000) >> 16) << i;
        EXPECT_EQ(withShape.regions[0].points[size_t(i)].second, (points[i].point.y + 0x8000) >> 16) << i;
    }
}

} // namespace
} // namespace app_test

namespace app_test {
namespace {

TEST(IterativeSaveNames, NumberOneFurther) {
    const struct {
        const char* name;
        const char* next;
    } cases[] = {
        {"view.rif", "view_001.rif"},   {"view_041.rif", "view_042.rif"}, {"view_998.rif", "view_999.rif"},
        {"view_999.rif", ""},           {"a_12x.rif", "a_12x_001.rif"},   {"noending", "noending_001"},
        {"_001.png", "_001_001.png"},   {"x_010.tar.gz", "x_010.tar_001.gz"},
    };
    for (const auto& c : cases) EXPECT_EQ(NextIterationName(c.name), c.next) << c.name;
    EXPECT_EQ(NextIterationName(std::string(101, 'n') + ".rif"), "");
    EXPECT_EQ(NextIterationName(std::string(100, 'n') + ".rif"), std::string(100, 'n') + "_001.rif");
}

TEST_F(FileCommandsTest, IterativeSaveWritesTheNextNumberAndNeverReplaces) {
    ASSERT_TRUE(TheFileCommands().saveTo(painted, allowed + "/view.rif"));
    EXPECT_FALSE(TheFileCommands().iterativeSave(painted)) << "unchanged: nothing to save";
    EXPECT_FALSE(std::filesystem::exists(allowed + "/view_001.rif"));
    Scribble(painted);
    ASSERT_TRUE(Run("MenuFile|Iterative_Save"));
    EXPECT_TRUE(std::filesystem::exists(allowed + "/view_001.rif"));
    EXPECT_EQ(DocumentFilePath(painted), allowed + "/view_001.rif");
    // A file of the next name is someone's: Save As is offered instead.
    scratch.write("allowed/view_002.rif", "keep");
    Scribble(painted);
    EXPECT_FALSE(TheFileCommands().iterativeSave(painted));
    EXPECT_EQ(orvella_test::ScratchFolder::read(allowed + "/view_002.rif"), "keep");
    EXPECT_EQ(panels.suggestions.back(), allowed + "/view_001.rif");
}

// The type a document is saved in by its name's ending: the native document
// by the endings its panels show, a foreign type we write by any ending its
// name is told by, any case; nothing for any other name.
TEST(SaveNameTypes, TheEndingChoosesTheTypeSaved) {
    using Type = Zantiq::Orvella::Formats::FileType;
    const struct {
        const char* path;
        Type type;
    } cases[] = {
        {"a.rif", Type::Native},    {"a.RIF", Type::Native},      {"a.Riff", Type::Native}, {"d.v2/a.b.rif", Type::Native},
        {"a.png", Type::PNG},       {"a.JPE", Type::JPEG},        {"a.jpeg", Type::JPEG},   {"a.tiff", Type::TIFF},
        {"a.targa", Type::Targa},   {"a.eps", Type::EPS},         {"a.frm", Type::None},    {"a.rif.txt", Type::None},
        {"rif", Type::None},        {"a.rif/b", Type::None},      {"a.rifx", Type::None},   {"", Type::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Zantiq::Orvella::App::PictureFormatOf(c.path), c.type) << c.path;
        EXPECT_EQ(Zantiq::Orvella::App::SaveNameProblem(c.path).empty(), c.type != Type::None) << c.path;
    }
}

} // namespace
} // namespace app_test
