// Paper items and the grain libraries: the header of a paper, installing a
// paper (grain, installed item, recording), setting changes of installed and
// other papers, the preview, and opening, switching and shutting down the
// paper libraries from the program's and the user's folders.
#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/content_services.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "content/types/typed_library_collection.h"
#include "databinding/data_source_registry.h"
#include "platform/image/image_buffer.h"
#include "platform/prefvalues/qzv_pref.h"
#include "prefs/sqlite_wrapper.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace paper_library_test {
namespace {

using namespace Zantiq::Orvella::Content;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;

std::wstring Wide(const std::string& text) {
    // Widens byte by byte, which is right for ASCII text only: a multi-byte UTF-8 character would
    // come out as several wrong ones.
    return std::wstring(text.begin(), text.end());
}

// What the papers record, in order.
struct Recorded : IPaperRecorder {
    void recordPaperChange(const std::wstring& library, const std::wstring& paper) override {
        // The keys are narrowed character by character, which is enough for the ASCII keys used in
        // these tests.
        lines.push_back("texture " + std::string(library.begin(), library.end()) + "/" +
                        std::string(paper.begin(), paper.end()));
    }
    void recordFlowMapChange(const std::wstring& library, const std::wstring& flowMap) override {
        lines.push_back("flowmap " + std::string(library.begin(), library.end()) + "/" +
                        std::string(flowMap.begin(), flowMap.end()));
    }
    // Long and short values are written in the same form, "parameter=value", so a line does not
    // tell which of the two calls made it.
    void recordLong(int16_t parameter, int32_t value) override {
        lines.push_back(std::to_string(parameter) + "=" + std::to_string(value));
    }
    void recordShort(int16_t parameter, int16_t value) override {
        lines.push_back(std::to_string(parameter) + "=" + std::to_string(value));
    }
    std::vector<std::string> lines;
};

struct Reports : IContentReporter {
    void report(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

// A program folder and a user workspace with paper libraries in them; the
// paper collection is shut down when the test ends.
class PaperLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        // The three roots are the program folder, its resources and the user's data. They are
        // passed with a trailing slash, as are the library folders built below.
        ContentRoots roots{Wide(scratch.folder("app") + "/"), Wide(scratch.folder("app/Resources") + "/"),
                           Wide(scratch.folder("data") + "/")};
        ASSERT_EQ(manager.Initialize(roots, kResetNone), 0);
    }
    void TearDown() override {
        // The collections are shared by the whole program, so libraries left open here would be
        // seen by the next test. TearDown runs before the fixture's members are destroyed, so the
        // manager and the recorder are still in place while the libraries close.
        PaperLibrary::Finalize();
        FlowMapLibrary::Finalize();
    }

    // Writes papers (each a 4 x 4 grain of one value) into a library folder's store.
    static void WritePapers(const std::wstring& folder, std::initializer_list<std::pair<const wchar_t*, int>> papers,
                            const std::wstring& store = L"Default.paper") {
        for (auto [key, value] : papers) {
            Paper paper(key);
            // 16 values are the 4 x 4 grain. A flat grain makes body[0] enough to tell which paper
            // is installed.
            const std::vector<unsigned char> grain(16, (unsigned char)value);
            ASSERT_TRUE(paper.AssignGrain(grain.data(), 4, 4));
            // Papers saved with the same folder and store name end up in one store file. A failed
            // assertion above leaves just this helper, not the test that called it.
            paper.Save(folder, store);
        }
    }
    std::wstring ProgramFolder(const std::string& library) {
        return Wide(scratch.folder("app/Resources/Papers/" + library) + "/");
    }
    std::wstring UserFolder(const std::string& library) {
        // The user's libraries lie below the workspace "Default" inside the data folder, while the
        // program's lie directly under the resources.
        return Wide(scratch.folder("data/Orvella/Content/Default/Papers/" + library) + "/");
    }

    // Members are destroyed in reverse order, so the folder declared first outlasts the manager
    // and the slots. Each slot likewise comes after the object it points to.
    ScratchFolder scratch{"orvella-papers-"};
    ContentsManager manager;
    // The libraries find their folders through this program-wide part, so the test's manager has
    // to be lent to it before a library is opened.
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    Recorded recorded;
    ScopedSlot<Registered<IPaperRecorder>> recorderSlot{&recorded};
    Reports reports;
    ScopedSlot<Registered<IContentReporter>> reporterSlot{&reports};
};

TEST_F(PaperLibraries, ProgramAndUserFoldersOfOneNameAreOneLibrary) {
    // A exists only in the program's folder, C only in the user's, and B in both.
    WritePapers(ProgramFolder("A"), {{L"a1", 10}});
    WritePapers(ProgramFolder("B"), {{L"b1", 20}});
    // (A user store of the program store's name would override it row by row.)
    WritePapers(UserFolder("B"), {{L"b2", 30}}, L"Mine.paper");
    WritePapers(UserFolder("C"), {{L"c1", 40}});
    scratch.write("app/Resources/Papers/not-a-library.txt", "plain files are ignored");

    EXPECT_EQ(PaperLibrary::Current(), nullptr);
    // The result counts the libraries added: A and B. The text file beside them is not counted.
    EXPECT_EQ(PaperLibrary::OpenAllInFolder(PaperLibrary().GetDefaultReadPath(), true), 2);
    // Only C is new here. B is already open, so its user folder joins the existing library and is
    // not counted again.
    EXPECT_EQ(PaperLibrary::OpenAllInFolder(PaperLibrary().GetDefaultWritePath(), false), 1);
    LibraryCollection& collection = PaperLibrary::Collection();
    ASSERT_EQ(collection.GetAllKeys(), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    Library* b = collection.GetLibraryByKey(L"B");
    // B keeps the mark of a program library although it also has a user folder, while C, found in
    // the user's folder alone, does not have it.
    EXPECT_TRUE(b->IsDefault());
    EXPECT_FALSE(collection.GetLibraryByKey(L"C")->IsDefault());
    // B reads the program's folder and writes the user's: both papers are in it.
    EXPECT_NE(b->GetItem(L"b1"), nullptr);
    EXPECT_NE(b->GetItem(L"b2"), nullptr);
    // Opening a key that would leave the papers folder opens nothing.
    EXPECT_EQ(PaperLibrary::Open(L".."), nullptr);
    // This key starts with the name of a real library and then climbs out, so checking its
    // beginning would not be enough.
    EXPECT_EQ(PaperLibrary::Open(L"A/../../x"), nullptr);
}

TEST_F(PaperLibraries, OpenAllMakesTheDefaultLibraryCurrentOnlyOnce) {
    WritePapers(ProgramFolder("Main"), {{L"p1", 10}, {L"p2", 200}});
    // The result is true when libraries were added. The second call finds Main already open and
    // returns false, while the current library stays as it is.
    EXPECT_TRUE(PaperLibrary::OpenAll(L"Main"));
    EXPECT_FALSE(PaperLibrary::OpenAll(L"Main")) << "a second OpenAll adds no library";
    ASSERT_NE(PaperLibrary::Current(), nullptr);
    EXPECT_EQ(PaperLibrary::Current()->GetKey(), L"Main");
    // Closing also clears the current library, which the rest of the test depends on: a library
    // still current would hide what OpenAll does with an unknown default key.
    PaperLibrary::Finalize();
    EXPECT_EQ(PaperLibrary::Current(), nullptr);
    // A default key that names no library, with no current library restored.
    ScratchFolder empty{"orvella-no-papers-"};
    ContentsManager other;
    ContentRoots roots{Wide(empty.folder("app") + "/"), Wide(empty.folder("app/Resources") + "/"),
                       Wide(empty.folder("data") + "/")};
    ASSERT_EQ(other.Initialize(roots, kResetNone), 0);
    // Lends out a second manager whose folders hold no papers. It is declared after that manager
    // and so goes before it, ahead of the fixture's TearDown.
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> otherSlot{
        ContentOfProgram().folders, &other};
    EXPECT_FALSE(PaperLibrary::OpenAll(L"Main"));
}

TEST_F(PaperLibraries, AnEmptyLibraryIsNotMadeCurrent) {
    WritePapers(ProgramFolder("Full"), {{L"p1", 10}});
    // Creates the folder without a store, which is enough for OpenAll to list it as a library.
    scratch.folder("app/Resources/Papers/Empty");
    ASSERT_TRUE(PaperLibrary::OpenAll(L"Full"));
    auto* empty = dynamic_cast<PaperLibrary*>(PaperLibrary::Collection().GetLibraryByKey(L"Empty"));
    ASSERT_NE(empty, nullptr);
    // The call refuses an empty library and returns false, so callers have to check the result
    // before they use Current().
    EXPECT_FALSE(empty->MakeCurrentWithoutSelect());
    // Exactly one message: opening the empty folder earlier was no error, and just the attempt to
    // make it current is reported.
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_NE(reports.messages[0].find("Empty"), std::string::npos) << reports.messages[0];
    // A refused switch must leave the library that was current in place.
    EXPECT_EQ(PaperLibrary::Current()->GetKey(), L"Full");
}

TEST_F(PaperLibraries, SelectingAPaperInstallsItsGrainAndRecordsTheChoice) {
    WritePapers(ProgramFolder("Main"), {{L"dark", 10}, {L"light", 200}});
    ASSERT_TRUE(PaperLibrary::OpenAll(L"Main"));
    PaperLibrary* library = PaperLibrary::Current();
    ASSERT_NE(library, nullptr);
    auto* light = dynamic_cast<Paper*>(library->GetItem(L"light"));
    ASSERT_NE(light, nullptr);
    // Opening the libraries may already have chosen and recorded a paper, so the lines start
    // afresh here.
    recorded.lines.clear();
    ASSERT_EQ(library->Select(light, false), light);
    // A reference to the program-wide storage, not a copy: the checks further down see the grain
    // as rebuilt after each setting.
    const GrainStorage& grain = Grains().paper;
    EXPECT_EQ(grain.cols, 4);
    EXPECT_EQ(grain.body[0], 200);
    EXPECT_EQ(library->InstalledItemId(), light->GetUniqueId());
    EXPECT_EQ(recorded.lines, std::vector<std::string>{"texture Main/light"});
    unsigned char sample[3] = {};
    // Starts at row 2, column 3 of a grain four columns wide, so the second and third samples wrap
    // to columns 0 and 1.
    Paper::GetGrain(2, 3, 3, sample, true);
    EXPECT_EQ(sample[2], 200);

    // A setting of the installed paper rebuilds the grain and is recorded in 16.16.
    recorded.lines.clear();
    light->mBrightness.set(0.75f);
    // 0.75 * 65536 = 49152, the 16.16 form of the new brightness.
    EXPECT_EQ(recorded.lines, std::vector<std::string>{"125=49152"});
    // Brightness 0.75 adds (0.75 - 0.5) * 256 = 64, and 200 + 64 = 264 is clamped to 255.
    EXPECT_EQ(grain.body[0], 255);
    light->mInvert.set(true);
    // A flag is recorded as a plain 1, not in 16.16. Inverting a flat grain does not change it, so
    // the recorded line is the visible effect.
    EXPECT_EQ(recorded.lines.back(), "4=1");

    // A paper whose grain is not loaded neither rebuilds nor records.
    auto* dark = dynamic_cast<Paper*>(library->GetItem(L"dark"));
    recorded.lines.clear();
    // dark belongs to the same library but is not the installed paper. Rebuilding from it would
    // replace the grain in use with one the user did not choose.
    dark->mContrast.set(2.0f);
    EXPECT_TRUE(recorded.lines.empty());
    EXPECT_EQ(grain.body[0], 255);
    // The static call answers for the installed paper, so it turns true as soon as the flag of
    // light is set.
    EXPECT_FALSE(Paper::GetDirectionalGrain());
    light->mDirection.set(true);
    EXPECT_TRUE(Paper::GetDirectionalGrain());
}

TEST_F(PaperLibraries, APaperOutsideALibraryInstallsItsGrainButRecordsNothing) {
    Paper loose(L"loose");
    const std::vector<unsigned char> grain(9, 33);
    ASSERT_TRUE(loose.AssignGrain(grain.data(), 3, 3));
    // Selecting works without a library. The grain is installed, but a recorded line names a
    // library and a paper, and here there is no library to name.
    loose.Select();
    EXPECT_EQ(Grains().paper.body[0], 33);
    EXPECT_TRUE(recorded.lines.empty());
}

TEST_F(PaperLibraries, TheSharedSelectedItemIdSelectsAndTypesTheItem) {
    WritePapers(ProgramFolder("Main"), {{L"dark", 10}, {L"light", 200}});
    ASSERT_TRUE(PaperLibrary::OpenAll(L"Main"));
    PaperLibrary* library = PaperLibrary::Current();
    auto* light = dynamic_cast<Paper*>(library->GetItem(L"light"));
    ASSERT_NE(light, nullptr);
    // A second collection object beside the program's own. Its id source takes its name from the
    // list name followed by "-selected-item-id".
    TypedLibraryCollection<Paper, PaperLibrary> shared("typed-paper-test-list",
                                                      Zantiq::Orvella::DataBinding::LibraryDisplayMode::kMedium);
    auto& helper = shared.SelectorHelper();
    EXPECT_EQ(helper.Source().getName(), "typed-paper-test-list-selected-item-id");
    EXPECT_EQ(helper.SelectedTyped(), nullptr);
    EXPECT_EQ(shared.GetStartupLibraryItem(), L"");

    // Setting the id is all that is done here: the helper looks up the item, selects it in the
    // library that holds it, and so installs its grain.
    helper.Source().setValue(light->GetUniqueId(), nullptr);
    EXPECT_EQ(helper.SelectedItem(), light);
    EXPECT_EQ(helper.SelectedTyped(), light);
    EXPECT_EQ(library->GetSelected(true), light) << "the id selects the item in its own library";
    EXPECT_EQ(Grains().paper.body[0], 200);

    // An empty id clears the shared item and leaves the library's selection.
    helper.Source().setValue(L"", nullptr);
    EXPECT_EQ(helper.SelectedItem(), nullptr);
    EXPECT_EQ(helper.SelectedTyped(), nullptr);
    // The shared item and the library's own selection are separate: clearing the first does not
    // touch the second.
    EXPECT_EQ(library->GetSelected(true), light);
    // An id of an item of another class is kept untyped.
    TypedLibraryCollection<FlowMap, FlowMapLibrary> flows("typed-flow-test-list",
                                                         Zantiq::Orvella::DataBinding::LibraryDisplayMode::kMedium);
    flows.SelectorHelper().Source().setValue(light->GetUniqueId(), nullptr);
    // SelectedItem accepts an item of another class, while SelectedTyped returns null for it. Code
    // that needs a FlowMap must use the typed form and check for null.
    EXPECT_EQ(flows.SelectorHelper().SelectedItem(), light);
    EXPECT_EQ(flows.SelectorHelper().SelectedTyped(), nullptr);
    // An id no library holds names nothing.
    helper.Source().setValue(L"paper|Nowhere|Default.paper|3", nullptr);
    // The id has the right form but names a library that is not open, so the earlier item must not
    // linger as the selected one.
    EXPECT_EQ(helper.SelectedItem(), nullptr);
}

// A flow map of a width x height grain whose values are column + 3 x row.
std::unique_ptr<FlowMap> GradedFlowMap(int width, int height, std::vector<unsigned char>& bytes) {
    // The values go into the caller's buffer, which therefore outlives this function along with
    // the flow map returned.
    bytes.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bytes[std::size_t(y) * std::size_t(width) + std::size_t(x)] = (unsigned char)((x + 3 * y) & 0xFF);
    auto flowMap = std::make_unique<FlowMap>(L"graded");
    // EXPECT is used because a fatal assertion needs a function that returns void, and this one
    // returns the flow map.
    EXPECT_TRUE(flowMap->AssignGrain(bytes.data(), width, height));
    return flowMap;
}

TEST_F(PaperLibraries, FlowMapsInstallTheirOwnGrainAndRecordTheirOwnParameters) {
    scratch.folder("app/Resources/Flow Maps/Flows");
    std::vector<unsigned char> bytes;
    {
        // The inner scope destroys the original once it is saved, so the item tested below is the
        // one read from the store.
        auto made = GradedFlowMap(8, 8, bytes);
        made->Save(Wide(scratch.folder("app/Resources/Flow Maps/Flows") + "/"), L"Default.flowmap");
    }
    ASSERT_TRUE(FlowMapLibrary::OpenAll(L"Flows"));
    FlowMapLibrary* library = FlowMapLibrary::Current();
    ASSERT_NE(library, nullptr);
    auto* flow = dynamic_cast<FlowMap*>(library->GetItem(L"graded"));
    ASSERT_NE(flow, nullptr);
    // The address is remembered to show that the paper's grain was not rebuilt: a flow map has its
    // own storage beside it.
    const unsigned char* paperBody = Grains().paper.body;
    recorded.lines.clear();
    library->Select(flow, false);
    EXPECT_EQ(recorded.lines, std::vector<std::string>{"flowmap Flows/graded"});
    EXPECT_EQ(Grains().flowMap.cols, 8);
    EXPECT_EQ(Grains().paper.body, paperBody) << "the paper grain stays";
    unsigned char sample[2] = {};
    FlowMap::GetGrain(1, 2, 2, sample, false);
    // Row 1, column 2 holds 2 + 3 * 1 = 5.
    EXPECT_EQ(sample[0], 5);

    recorded.lines.clear();
    flow->mDirection.set(true);
    EXPECT_TRUE(recorded.lines.empty()) << "direction has no effect on a flow map";
    flow->mContrast.set(2.0f);
    // 2.0 * 65536 = 131072. The parameter differs from the paper's, which keeps the two kinds
    // apart in a recording.
    EXPECT_EQ(recorded.lines, std::vector<std::string>{"215=131072"});
    flow->mInvert.set(true);
    EXPECT_EQ(recorded.lines.back(), "216=1");
}

// Each setting of an installed paper and flow map records the line of its
// own kind: a value in 16.16, a flag as 0 or 1; the direction of a flow map
// records nothing.
TEST_F(PaperLibraries, EachSettingRecordsUnderItsKindsParameter) {
    WritePapers(ProgramFolder("Main"), {{L"light", 200}});
    ASSERT_TRUE(PaperLibrary::OpenAll(L"Main"));
    auto* paper = dynamic_cast<Paper*>(PaperLibrary::Current()->GetItem(L"light"));
    ASSERT_NE(paper, nullptr);
    // Both items are installed at the same time, each in its own grain, because a setting is
    // recorded only for the installed item.
    PaperLibrary::Current()->Select(paper, false);
    std::vector<unsigned char> bytes;
    {
        auto made = GradedFlowMap(8, 8, bytes);
        made->Save(Wide(scratch.folder("app/Resources/Flow Maps/Flows") + "/"), L"Default.flowmap");
    }
    ASSERT_TRUE(FlowMapLibrary::OpenAll(L"Flows"));
    auto* flow = dynamic_cast<FlowMap*>(FlowMapLibrary::Current()->GetItem(L"graded"));
    ASSERT_NE(flow, nullptr);
    FlowMapLibrary::Current()->Select(flow, false);

    struct Case {
        const char* setting;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        // Taking a BasePaper lets one entry change both kinds.
        void (*change)(BasePaper&);
        const char* paperLine;
        const char* flowLine; // null: nothing recorded
    };
    // The rows run in order on the same two items, so "invert off" has something to switch off
    // after "invert". The values in 16.16 are 0.5 = 32768, 2 = 131072, 0.25 = 16384 and 1.5 =
    // 98304.
    const Case cases[] = {
        {"rotation", [](BasePaper& p) { p.mRotation.set(0.5f); }, "268=32768", "269=32768"},
        {"scale", [](BasePaper& p) { p.mScale.set(2.0f); }, "7=131072", "213=131072"},
        {"invert", [](BasePaper& p) { p.mInvert.set(true); }, "4=1", "216=1"},
        {"invert off", [](BasePaper& p) { p.mInvert.set(false); }, "4=0", "216=0"},
        {"direction", [](BasePaper& p) { p.mDirection.set(true); }, "151=1", nullptr},
        {"brightness", [](BasePaper& p) { p.mBrightness.set(0.25f); }, "125=16384", "214=16384"},
        {"contrast", [](BasePaper& p) { p.mContrast.set(1.5f); }, "124=98304", "215=98304"},
    };
    for (const Case& c : cases) {
        recorded.lines.clear();
        c.change(*paper);
        // The whole list is compared, so a change that recorded two lines or a line of the other
        // kind would fail too.
        EXPECT_EQ(recorded.lines, std::vector<std::string>{c.paperLine}) << "paper " << c.setting;
        recorded.lines.clear();
        c.change(*flow);
        // For a null flowLine the expected list is empty. The null must not be used to build a
        // string.
        EXPECT_EQ(recorded.lines, c.flowLine ? std::vector<std::string>{c.flowLine} : std::vector<std::string>{})
            << "flow map " << c.setting;
    }
}

TEST(FlowMapItem, PreviewAndIconShowTheWholeGrainReduced) {
    std::vector<unsigned char> bytes;
    auto flow = GradedFlowMap(400, 300, bytes);
    Zantiq::Orvella::Platform::ImageBuffer image;
    // The grain is 400 wide and the picture 200, which gives the step of 2.
    image.makeBlankPicture(200, 100);
    ASSERT_TRUE(flow->CreatePreviewPicture(image));
    // Every 2nd value: pixel (5, 0) shows grain (10, 0), shown over white.
    const unsigned g = 10;
    // Multiplying by 65793 and shifting right by 24 divides by 255, so the pixel is g * (510 - g)
    // / 255, cut to a whole number. For g = 10 that is 5000 / 255, or 19. The ends stay fixed: 0
    // gives 0 and 255 gives 255.
    EXPECT_EQ(image.getSinglePixel(5, 0) & 0xFF, ((g * (510 - g)) * 65793u + 2048u) >> 24);
    const unsigned g2 = (2 * 7 + 3 * 2 * 3) & 0xFF; // pixel (7, 3): grain (14, 6)
    // Here g2 is 14 + 18 = 32, and 32 * 478 / 255 gives 59.
    EXPECT_EQ(image.getSinglePixel(7, 3) & 0xFF, ((g2 * (510 - g2)) * 65793u + 2048u) >> 24);

    flow->CreateIcon();
    unsigned long size = 0;
    EXPECT_NE(flow->GetIcon(size), nullptr);
    EXPECT_GT(size, 0u);

    // Icon steps: the longer side over 64 from 128 on, else 1.
    struct Case {
        int width, height, step;
    };
    // 512 / 64 = 8 and 128 / 64 = 2, while 100 is below 128 and keeps step 1.
    for (const Case& c : {Case{512, 256, 8}, Case{100, 80, 1}, Case{128, 100, 2}}) {
        GrainStorage grain;
        grain.cols = c.width;
        grain.rows = c.height;
        // A local subclass is used to call IconStep from inside the class.
        struct Probe : FlowMap {
            int step(const GrainStorage& g) const { return IconStep(g); }
        } probe;
        EXPECT_EQ(probe.step(grain), c.step) << c.width << "x" << c.height;
    }
}

TEST_F(PaperLibraries, AFlowMapMadeFromThePaperCarriesItsGrainAndSettings) {
    WritePapers(ProgramFolder("Main"), {{L"light", 200}});
    // Gives the Flows library a user folder as well, so that it has a place the user may write to
    // when the new flow map joins it.
    scratch.folder("data/Orvella/Content/Default/Flow Maps/Flows");
    std::vector<unsigned char> bytes;
    {
        auto made = GradedFlowMap(8, 8, bytes);
        made->Save(Wide(scratch.folder("app/Resources/Flow Maps/Flows") + "/"), L"Default.flowmap");
    }
    ASSERT_TRUE(PaperLibrary::OpenAll(L"Main"));
    ASSERT_TRUE(FlowMapLibrary::OpenAll(L"Flows"));
    auto* paper = dynamic_cast<Paper*>(PaperLibrary::Current()->GetItem(L"light"));
    ASSERT_NE(paper, nullptr);
    // A null paper is refused with a null result, and this is tried before the real call so that
    // it cannot profit from it.
    EXPECT_EQ(FlowMap::CreateFromCurrentPaper(nullptr), nullptr);
    paper->mScale.set(2.0f);
    FlowMap* made = FlowMap::CreateFromCurrentPaper(paper);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLibrary(), FlowMapLibrary::Current());
    EXPECT_EQ(made->mScale.value(), 2.0f);
    ASSERT_NE(made->GrainData(), nullptr);
    // The new item holds the grain as stored, 4 x 4 and unscaled. The scale is carried over as a
    // setting.
    EXPECT_EQ(made->GrainData()[0], 200);
    // The installed grain is resampled from the item: 4 columns * scale 2 = 8.
    EXPECT_EQ(Grains().flowMap.cols, 8) << "installed at its scale";
}

TEST_F(PaperLibraries, DisplayModeCommandsCheckTheModeInUse) {
    // The mode belongs to the class, not to a library, so no library has to be open for these
    // calls.
    PaperLibrary::SetDisplayMode(3);
    const bool checked[] = {PaperLibrary::DisplayModeChecked(1), PaperLibrary::DisplayModeChecked(2),
                            PaperLibrary::DisplayModeChecked(3), PaperLibrary::DisplayModeChecked(4)};
    // Exactly one of the four commands is checked, the one for the mode in use.
    EXPECT_EQ(std::vector<bool>(std::begin(checked), std::end(checked)), (std::vector<bool>{false, false, true, false}));
    PaperLibrary::SetDisplayMode(9); // no such mode: unchanged
    EXPECT_TRUE(PaperLibrary::DisplayModeChecked(3));
    // The mode is shared by the program and outlasts this test, so it is put back to a fixed value
    // for the tests that follow.
    PaperLibrary::SetDisplayMode(2);
}

TEST(PaperItem, HeaderDefaultsAndBadValues) {
    Paper paper(L"fresh");
    LibraryItem::Attributes header;
    paper.SaveAttributes(header);
    EXPECT_EQ(header["width"], "0");
    EXPECT_EQ(header["height"], "0");
    EXPECT_EQ(header["inverted"], "0");
    EXPECT_EQ(header["direction"], "0");
    // The settings are parsed before they are compared, so the test fixes their values and not how
    // the text is written, such as "1" or "1.0".
    EXPECT_EQ(QzvPref::FromString<float>(Wide(header["rotation"])), 0.0f);
    EXPECT_EQ(QzvPref::FromString<float>(Wide(header["scale"])), 1.0f);
    EXPECT_EQ(QzvPref::FromString<float>(Wide(header["brightness"])), 0.5f);
    EXPECT_EQ(QzvPref::FromString<float>(Wide(header["contrast"])), 1.0f);

    // A header from before rotation existed keeps the rotation.
    paper.mRotation.set(0.5f);
    // The copy comes from the header saved before the rotation was changed, so with the key erased
    // nothing in it mentions 0.5.
    LibraryItem::Attributes old = header;
    old.erase("rotation");
    old["scale"] = "2";
    // A missing "rotation" is accepted and leaves the setting alone, unlike a missing key of a
    // lighting, which throws. The scale beside it is still read.
    paper.LoadAttributes(old);
    EXPECT_EQ(paper.mRotation.value(), 0.5f);
    EXPECT_EQ(paper.mScale.value(), 2.0f);

    LibraryItem::Attributes bad = header;
    bad["inverted"] = "maybe";
    // A key that is present but unreadable is an error; tolerance is for the missing rotation
    // alone.
    EXPECT_THROW(paper.LoadAttributes(bad), QzvPref::Detail::BadConversion);
}

TEST(PaperItem, SettingsFollowTheProgramSourceTheirHeaderNames) {
    Paper paper(L"linked");
    const std::vector<unsigned char> grain(4, 100);
    ASSERT_TRUE(paper.AssignGrain(grain.data(), 2, 2));
    // The paper has to be installed, otherwise a change of its brightness would not rebuild the
    // grain that is checked below.
    paper.Select();
    ASSERT_EQ(Grains().paper.body[0], 100);
    LibraryItem::Attributes header;
    paper.SaveAttributes(header);
    {
        // The source lives in an inner scope, so it is destroyed while the paper linked to it
        // still exists.
        Zantiq::Orvella::DataBinding::DataSource<float> shared("paper-test-shared-brightness", 0.5f, false);
        // The name is found after the prefix: leading spaces are skipped and the text from the
        // semicolon on is dropped.
        header["brightness"] = "data-source:  paper-test-shared-brightness;ignored";
        header["contrast"] = "data-source:no-such-source-anywhere";
        header["scale"] = "proxy-dispatcher:whatever";
        paper.LoadAttributes(header);
        EXPECT_EQ(paper.mBrightness.getDataSource(), &shared);
        EXPECT_EQ(paper.mContrast.getDataSource(), nullptr);
        EXPECT_EQ(paper.mContrast.value(), 0.0f) << "a missing source reads as 0";
        // Without a source there is nowhere to store the value, so the call must be harmless and
        // the setting goes on reading 0.
        paper.mContrast.set(2.0f); // nothing to set
        EXPECT_EQ(paper.mScale.value(), 1.0f) << "a proxy dispatcher changes nothing";
        // The program's source now drives the installed paper's grain.
        paper.mContrast.fromString("1");
        // Plain text does not bring a setting back once it has been linked to a missing source: it
        // still reads 0 after fromString("1").
        EXPECT_EQ(paper.mContrast.value(), 0.0f) << "unlinked for good";
        shared.setValue(0.75f, nullptr);
        EXPECT_EQ(paper.mBrightness.value(), 0.75f);
        // Contrast 0 flattens each value to 128, and brightness 0.75 adds 64, so the grain of 100
        // becomes 192. Nobody called the paper: the change came through the shared source.
        EXPECT_EQ(Grains().paper.body[0], 192) << "contrast 0, brightness 0.75";
    }
    // The source went before the paper: the setting reads as 0, safely.
    EXPECT_EQ(paper.mBrightness.getDataSource(), nullptr);
    // The source's end must clear the link in the setting. A pointer kept here would refer to a
    // destroyed object.
    EXPECT_EQ(paper.mBrightness.value(), 0.0f);
    // No result is checked; the call just has to survive without a source.
    paper.mBrightness.set(0.3f);
}

TEST(PaperItem, PreviewShowsTheGrainOverWhite) {
    Paper paper(L"preview");
    const std::vector<unsigned char> grain = {0, 128, 255, 0};
    // A single row of four values in a picture of 16 x 16, so the preview has to repeat it both
    // ways.
    ASSERT_TRUE(paper.AssignGrain(grain.data(), 4, 1));
    Zantiq::Orvella::Platform::ImageBuffer image;
    image.makeBlankPicture(16, 16);
    ASSERT_TRUE(paper.CreatePreviewPicture(image));
    EXPECT_EQ(image.getSinglePixel(0, 0) & 0xFFFFFF, 0u);
    // Column 1, row 5 wraps to the value 128, and 128 * 382 / 255 = 191 over white.
    EXPECT_EQ(image.getSinglePixel(1, 5) & 0xFF, 191u);
    // Column 6 wraps to column 2, whose 255 shows as pure white. The mask leaves out the top byte,
    // which the next check reads.
    EXPECT_EQ(image.getSinglePixel(6, 9) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.getSinglePixel(6, 9) >> 24, 0xFFu);
    Zantiq::Orvella::Platform::ImageBuffer none;
    // An image that was given no size has no pixels to draw into, so the preview is refused.
    EXPECT_FALSE(paper.CreatePreviewPicture(none));
}

// Both kinds' previews: white and opaque without a grain of their own; an
// image with no pixels or wider than a grain row can be is refused.
TEST(PaperItem, BothKindsPreviewWhiteWithoutAGrainAndRefuseUnusableImages) {
    Paper paper(L"bare paper");
    FlowMap flow(L"bare flow map");
    // Wrapping the calls in functions lets the same checks run on two classes.
    const std::function<bool(Zantiq::Orvella::Platform::ImageBuffer&)> previews[] = {
        [&](Zantiq::Orvella::Platform::ImageBuffer& image) { return paper.CreatePreviewPicture(image); },
        [&](Zantiq::Orvella::Platform::ImageBuffer& image) { return flow.CreatePreviewPicture(image); }};
    for (std::size_t kind = 0; kind < 2; ++kind) {
        Zantiq::Orvella::Platform::ImageBuffer image;
        image.makeBlankPicture(5, 3);
        // Having no grain is not a failure: the call returns true and paints the picture white.
        ASSERT_TRUE(previews[kind](image)) << kind;
        for (unsigned long y = 0; y < 3; ++y)
            for (unsigned long x = 0; x < 5; ++x) EXPECT_EQ(image.getSinglePixel(x, y), 0xFFFFFFFFu) << kind;
        Zantiq::Orvella::Platform::ImageBuffer none, tooWide;
        EXPECT_FALSE(previews[kind](none)) << kind;
        // 32768 is one more than the largest signed 16-bit number, and grain runs take their count
        // as a short.
        tooWide.makeBlankPicture(32768, 1);
        EXPECT_FALSE(previews[kind](tooWide)) << kind;
    }
}

TEST(PaperItem, CopiesCarryGrainAndSettings) {
    Paper original(L"original");
    const std::vector<unsigned char> grain(4, 99);
    ASSERT_TRUE(original.AssignGrain(grain.data(), 2, 2));
    original.mScale.set(1.5f);
    // The copy is owned by the caller.
    std::unique_ptr<LibraryItem> copy(original.Clone());
    auto* paper = dynamic_cast<Paper*>(copy.get());
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->mScale.value(), 1.5f);
    EXPECT_EQ(paper->Width(), 2);
    ASSERT_NE(paper->GrainData(), nullptr);
    // The last of the four bytes is checked, so a copy cut short would be noticed.
    EXPECT_EQ(paper->GrainData()[3], 99);
}

// A listener that counts the notices of its source.
struct Notices : Zantiq::Orvella::DataBinding::IDataListener {
    // The count goes up once per notice, whatever the source reports.
    void onSourceChanged(const Zantiq::Orvella::DataBinding::IDataSource*) override { ++count; }
    int count = 0;
};

TEST(DisplayMode, TextFormIsTheModeWordAlone) {
    using Zantiq::Orvella::DataBinding::LibraryDisplayMode::DisplayParams;
    DisplayParams sized;
    sized.mode = 2;
    // A size changed by hand must not appear in the text, which has room for the mode word and
    // nothing else.
    sized.large = 99;
    EXPECT_EQ(QzvPref::ToString(sized), L"medium");
    struct Case {
        const wchar_t* text;
        short mode;
    };
    // The words must match exactly: a capital letter, a leading space or an empty text is not
    // corrected and gives mode 5, the value for no known word.
    const Case cases[] = {{L"small", 1}, {L"medium", 2}, {L"large", 3}, {L"list", 4},
                          {L"Small", 5}, {L" small", 5}, {L"", 5}};
    for (const Case& c : cases) {
        const DisplayParams read = QzvPref::FromString<DisplayParams>(c.text);
        EXPECT_EQ(read.mode, c.mode) << std::string(c.text, c.text + std::wcslen(c.text));
        // The sizes are not in the text, so reading fills in their defaults, even when the word is
        // unknown.
        EXPECT_EQ(read.small, 16);
        EXPECT_EQ(read.list, 20);
    }
    DisplayParams none;
    none.mode = 5;
    // Mode 5 has no word and is written as an empty text, which reads back as mode 5 again.
    EXPECT_EQ(QzvPref::ToString(none), L"");

    // The collection's source tells its listeners of a change in any field only.
    LibraryCollection collection("display-mode-test-list", Zantiq::Orvella::DataBinding::LibraryDisplayMode::kLarge);
    auto& source = collection.DisplayModeSource();
    EXPECT_EQ(source.getName(), "display-mode-test-list-display-mode");
    EXPECT_EQ(source.getValue().mode, 3);
    Notices notices;
    source.registerForChangeNotifications(&notices, false);
    source.setValue(source.getValue(), nullptr);
    // Neither registering nor setting an equal value sends a notice.
    EXPECT_EQ(notices.count, 0);
    DisplayParams wider = source.getValue();
    // Only the list size differs, which the text form cannot show. The comparison therefore has to
    // look at the fields and not at the text.
    wider.list = 24;
    source.setValue(wider, nullptr);
    EXPECT_EQ(notices.count, 1);
    std::wstring text;
    source.toString(text);
    EXPECT_EQ(text, L"large");
    // Reading from text changes the source's own value, just as setValue does.
    source.fromString(L"list");
    EXPECT_EQ(source.getValue().mode, 4);
    // The listener is declared after the collection and destroyed before it, so it must be
    // unregistered while both exist.
    source.unregisterForChangeNotifications(&notices);
}


// Captured grain: the cross-fade shrinks the image by the overlap (at most
// half of a side), and the kept grain continues across its own edges.
TEST(PaperMaking, CapturedGrainIsCrossFadedAndCutToTile) {
    struct Case {
        int width, height;
        float crossfade;
        int keptWidth, keptHeight;
    };
    // One overlap serves both sides: the cross-fade, but at most half of the shorter side in whole
    // pixels. For 20 x 100 that is 10, leaving 10 x 90; for 5 x 3 it is 1, leaving 4 x 2. With no
    // cross-fade the image keeps its size.
    const Case cases[] = {{100, 80, 16, 84, 64}, {20, 100, 16, 10, 90}, {30, 30, 0, 30, 30}, {5, 3, 16, 4, 2}};
    for (const Case& c : cases) {
        std::vector<unsigned char> grey(std::size_t(c.width * c.height));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) grey[std::size_t(y * c.width + x)] = (unsigned char)((x * 7 + y * 3) & 0xFF);
        Paper paper(L"captured");
        ASSERT_TRUE(paper.CreateFromGrey(grey.data(), c.width, c.height, c.crossfade)) << c.width;
        EXPECT_EQ(paper.Width(), c.keptWidth) << c.width;
        EXPECT_EQ(paper.Height(), c.keptHeight) << c.width;
        unsigned long size = 0;
        const unsigned char* data = paper.GetData(size);
        // The size is asserted first, as the checks below index into the data by the kept width
        // and height.
        ASSERT_EQ(size, std::size_t(c.keptWidth * c.keptHeight));
        // The overlap is worked out from the width that was kept. The height loses the same
        // amount.
        const int o = c.width - c.keptWidth;
        // Without an overlap no pixel is mixed and the data is the image itself, so the checks on
        // the seam do not apply.
        if (o == 0) {
            EXPECT_EQ(data[5], grey[5]);
            continue;
        }
        // Column 0 took the value of column W - o, the one after the last kept column.
        for (int y = o; y < c.keptHeight; ++y)
            EXPECT_EQ(data[std::size_t(y * c.keptWidth)], grey[std::size_t(y * c.width + c.keptWidth)]) << y;
        // Past the fade, the image is unchanged.
        if (c.keptWidth > o && c.keptHeight > o)
            EXPECT_EQ(data[std::size_t(o * c.keptWidth + o)], grey[std::size_t(o * c.width + o)]);
    }
    Paper paper(L"none");
    const unsigned char one = 1;
    EXPECT_FALSE(paper.CreateFromGrey(&one, 0, 5, 16));
    EXPECT_FALSE(paper.CreateFromGrey(nullptr, 5, 5, 16));
    // The buffer holds a single byte, so the width has to be refused before the image is read.
    EXPECT_FALSE(paper.CreateFromGrey(&one, 40000, 1, 16));
    // A refused image leaves the paper without a grain.
    EXPECT_EQ(paper.Width(), 0);
}

// A halftone screen is a square of whole cells; other spot types and
// periods or angles that are no numbers are refused.
TEST(PaperMaking, HalftoneScreensAreSquaresOfWholeCells) {
    struct Case {
        float period, angle;
        short spot;
        int side;
    };
    // Angles are in radians: 0.7853982 is an eighth of a turn and 1.5707964 a quarter. At 0 and at
    // a quarter turn the side equals the period. At an eighth, cells of 8 repeat after 8 * 1.414 =
    // 11.3, and the square is 12 wide.
    const Case cases[] = {{8, 0, 1, 8}, {8, 0.7853982f, 4, 12}, {10, 0, 3, 10}, {6, 1.5707964f, 5, 6}};
    for (const Case& c : cases) {
        Paper paper(L"screen");
        ASSERT_TRUE(paper.MakeFromPattern(c.period, c.angle, c.spot)) << c.spot;
        EXPECT_EQ(paper.Width(), c.side);
        EXPECT_EQ(paper.Height(), c.side);
        unsigned long size = 0;
        const unsigned char* data = paper.GetData(size);
        ASSERT_EQ(size, std::size_t(c.side * c.side));
        // The smallest and largest values must differ: a flat grain would have the right size but
        // no screen in it.
        EXPECT_NE(*std::min_element(data, data + size), *std::max_element(data, data + size)) << c.spot;
    }
    // Every spot type makes a screen; a line screen at angle 0 repeats every period rows.
    for (short spot = 1; spot <= 8; ++spot) {
        Paper paper(L"spot");
        // Types 1 to 8 are accepted; the two calls below try the numbers just outside that range.
        EXPECT_TRUE(paper.MakeFromPattern(8, 0, spot)) << spot;
    }
    Paper paper(L"bad");
    EXPECT_FALSE(paper.MakeFromPattern(8, 0, 9));
    EXPECT_FALSE(paper.MakeFromPattern(8, 0, 0));
    // An infinite angle or a period that is not a number has to be caught before a size is
    // computed from it, since converting such a result to an integer is undefined in C++.
    EXPECT_FALSE(paper.MakeFromPattern(8, INFINITY, 1));
    EXPECT_FALSE(paper.MakeFromPattern(std::nanf(""), 0, 1));
    EXPECT_EQ(paper.Width(), 0);
}

// The kept command of a paper makes its library current and installs it,
// later and whatever is current then; one naming a missing paper does nothing.
TEST_F(PaperLibraries, APapersCommandInstallsItLater) {
    WritePapers(ProgramFolder("Main"), {{L"dark", 10}, {L"light", 200}});
    WritePapers(ProgramFolder("Other"), {{L"grey", 120}});
    ASSERT_TRUE(PaperLibrary::OpenAll(L"Main"));
    // The command finds its item again by library and key, so an item without a library cannot
    // have one.
    EXPECT_EQ(Paper(L"loose").GetCommand(), nullptr) << "no library: no command";
    LibraryItem* light = PaperLibrary::Collection().GetLibraryByKey(L"Main")->GetItem(L"light");
    std::unique_ptr<IContentCommand> command = light->GetCommand();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->Text(), L"paper|Main|light");
    // Moves away from Main and installs another paper, so that Run has both a library and a grain
    // to bring back.
    ASSERT_TRUE(PaperLibrary::SwitchTo(L"Other"));
    PaperLibrary::Current()->SelectByKey(L"grey");
    EXPECT_EQ(Grains().paper.body[0], 120);
    EXPECT_TRUE(command->Run());
    // Run changes the library as well as the paper, then selects the item, which installs its
    // grain.
    EXPECT_EQ(PaperLibrary::Current()->GetKey(), L"Main");
    EXPECT_EQ(PaperLibrary::Current()->GetSelected(true), light);
    EXPECT_EQ(Grains().paper.body[0], 200);
    // Kept as text and made again from it, the command does the same.
    std::unique_ptr<IContentCommand> again = ContentCommandFromText(command->Text());
    ASSERT_NE(again, nullptr);
    // Text and command convert both ways without loss, which is what allows a command to be kept
    // as text.
    EXPECT_EQ(again->Text(), L"paper|Main|light");
    ASSERT_TRUE(PaperLibrary::SwitchTo(L"Other"));
    EXPECT_TRUE(again->Run());
    EXPECT_EQ(PaperLibrary::Current()->GetSelected(true), light);
    // A valid text has exactly three parts, none of them empty, and begins with a known kind. Each
    // entry here breaks one of these rules.
    for (const wchar_t* text : {L"", L"paper", L"paper|Main", L"paper||light", L"paper|Main|", L"brush|Main|light",
                                L"paper|Main|light|extra"})
        EXPECT_EQ(ContentCommandFromText(text), nullptr) << std::wstring(text).size();
    // Making a command checks only the form of the text: no library W is open here, yet the
    // command exists. Whether its item can be found is decided in Run.
    ASSERT_NE(ContentCommandFromText(L"weave|W|x"), nullptr);
    EXPECT_EQ(ContentCommandFromText(L"weave|W|x")->Text(), L"weave|W|x");
    // The first command names a missing item in an open library, the second a library that is not
    // open. Both return false and leave the selection alone.
    EXPECT_FALSE((SelectItemCommand<PaperLibraryTraits>(L"Main", L"gone").Run()));
    EXPECT_FALSE((SelectItemCommand<PaperLibraryTraits>(L"Nowhere", L"light").Run()));
    EXPECT_EQ(PaperLibrary::Current()->GetSelected(true), light);
    // The panels' list-view choice is one program-wide source.
    EXPECT_NE(Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("library-list-view", false), nullptr);
}

TEST_F(PaperLibraries, CapturedAndMadePapersJoinTheCurrentLibraryInTheirOwnFile) {
    const std::vector<unsigned char> grey(40 * 40, 90);
    // A captured paper joins the current library, so without one the call returns null.
    EXPECT_EQ(Paper::Capture(grey.data(), 40, 40, L"Mine", 16), nullptr) << "no current library";
    WritePapers(ProgramFolder("Main"), {{L"p1", 10}});
    ASSERT_TRUE(PaperLibrary::OpenAll(L"Main"));
    PaperLibrary* library = PaperLibrary::Current();
    Paper* captured = Paper::Capture(grey.data(), 40, 40, L"Mine", 16);
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(library->GetSelected(true), captured);
    // The captured image is flat, so mixing its edges leaves the value 90.
    EXPECT_EQ(Grains().paper.body[0], 90) << "the captured paper is installed";
    // Main was opened from the program's folder, yet the new paper is written to the user's folder
    // of the same name, in a store named after the paper.
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch.path() + "/data/Orvella/Content/Default/Papers/Main/Mine.paper"));
    Paper* screen = Paper::Make(L"Screen", 8, 0, 1);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(library->GetSelected(true), screen);
    // A name that would leave the library folder makes no paper.
    for (const wchar_t* name : {L"../Outside", L"a/b", L"..", L""})
        EXPECT_EQ(Paper::Make(name, 8, 0, 1), nullptr);
    // p1, Mine and Screen. The refused names left no half-made item behind.
    EXPECT_EQ(library->ItemCount(), 3u);
    // Reloaded, both are there.
    library->Reload();
    // The papers are looked up again by key; the pointers from before the reload are not used any
    // more.
    EXPECT_NE(library->GetItem(L"Mine"), nullptr);
    EXPECT_NE(library->GetItem(L"Screen"), nullptr);
}

// Rows the program cannot use (a header that is not XML, a row of NULLs, no
// header at all) are skipped with a message, and neither starting nor
// closing the program writes to the user's store.
TEST_F(PaperLibraries, StartingAndClosingLeaveADamagedUserStoreAsItWas) {
    const std::wstring folder = UserFolder("Mine");
    WritePapers(folder, {{L"good", 50}});
    const std::string path = scratch.path() + "/data/Orvella/Content/Default/Papers/Mine/Default.paper";
    {
        // The inner scope closes the database before the file's time and bytes are taken below.
        CppSQLite3DB db;
        db.open(path.c_str());
        // The row is complete apart from its header, which cannot be parsed. Together with the row
        // of NULLs and the one without a header it gives three rows to skip.
        db.execDML("INSERT INTO items VALUES(2, 0, 'PAPER', X'6e6f7420786d6c', X'0102', NULL);");
        db.execDML("INSERT INTO items VALUES(NULL, NULL, NULL, NULL, NULL, NULL);");
        db.execDML("INSERT INTO items VALUES(4, 0, 'PAPER', NULL, X'0304', NULL);");
    }
    // Moving the time back an hour makes a later write visible even on a file system with coarse
    // time stamps.
    const std::filesystem::file_time_type earlier =
        std::filesystem::last_write_time(path) - std::chrono::hours(1);
    std::filesystem::last_write_time(path, earlier);
    // Taken after the damage was added and before the libraries open, so it is the state that must
    // survive.
    const std::string bytes = ScratchFolder::read(path);

    OpenGrainLibraries();
    ASSERT_TRUE(PaperLibrary::SwitchTo(L"Mine"));
    PaperLibrary* mine = PaperLibrary::Current();
    ASSERT_NE(mine, nullptr);
    // Just the good paper is left: a damaged row must neither become an item nor stop the reading
    // of the others.
    EXPECT_EQ(mine->ItemCount(), 1u);
    EXPECT_NE(mine->GetItem(L"good"), nullptr);
    // The body is tested for null first, because a failed installation would leave nothing to
    // read.
    EXPECT_TRUE(Grains().paper.body && Grains().paper.body[0] == 50);
    const bool reported = std::any_of(reports.messages.begin(), reports.messages.end(), [](const std::string& m) {
        // The message has to name the library and its store, so that the user can tell which file
        // is damaged.
        return m.find("Mine/Default.paper") != std::string::npos;
    });
    EXPECT_TRUE(reported) << reports.messages.size();
    // Committing and then closing are the two steps that could write. With no change made, both
    // must leave the file alone.
    PaperLibrary::CommitChanges();
    PaperLibrary::Finalize();

    // Written as a comparison inside EXPECT_TRUE, so a failure does not print the whole binary
    // file.
    EXPECT_TRUE(ScratchFolder::read(path) == bytes) << "the store was written";
    EXPECT_EQ(std::filesystem::last_write_time(path), earlier);
}

} // namespace
} // namespace paper_library_test

namespace stored_libraries_test {
namespace {

using namespace Zantiq::Orvella::Content;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;

std::wstring WideText(const std::string& text) {
    // Widens byte by byte, so it is meant for ASCII text such as the paths and names used here.
    return std::wstring(text.begin(), text.end());
}

// Answers every removal confirmation with yes.
struct Yes : ILibraryDialogs {
    // Without an answer of yes, the removal of a user library would not go ahead.
    int ask(const std::string&, int) override { return 1; }
};

// Writes stored items (data: their key's bytes) into a library folder.
template <class Traits> void WriteStored(const std::wstring& folder, std::initializer_list<const wchar_t*> keys) {
    for (const wchar_t* key : keys) {
        typename Traits::Item item(key);
        const std::wstring text(key);
        // The data is the key in narrow form without a closing zero, so "two" is stored as three
        // bytes.
        const std::string bytes(text.begin(), text.end());
        item.SetData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        // The file type comes from the traits, so one helper can write the store of each library
        // type.
        item.Save(folder, std::wstring(L"Default.") + Traits::kExtension);
    }
}

// Each stored-item type opens its program and user libraries from its own
// type folder, switches between them, and removes only user libraries.
template <class Traits> void OpenSwitchAndRemove(const char* folderName) {
    using Library = TypedLibrary<Traits>;
    // The folder and the manager belong to one call of this template, so each library type starts
    // from empty folders.
    ScratchFolder scratch{"orvella-stored-"};
    ContentsManager manager;
    ASSERT_EQ(manager.Initialize({WideText(scratch.folder("app") + "/"), WideText(scratch.folder("app/Resources") + "/"),
                                  WideText(scratch.folder("data") + "/")},
                                 kResetNone),
              0);
    // Has to be in place before OpenAll, which finds the type's folders through it.
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    Yes yes;
    ScopedSlot<Registered<ILibraryDialogs>> dialogSlot{&yes};
    const std::string type(folderName);
    // Shipped lies in the program's resources and Mine in the user's workspace. That difference
    // decides below which of them may be removed.
    WriteStored<Traits>(WideText(scratch.folder("app/Resources/" + type + "/Shipped") + "/"), {L"one", L"two"});
    WriteStored<Traits>(WideText(scratch.folder("data/Orvella/Content/Default/" + type + "/Mine") + "/"), {L"mine"});
    const std::wstring defaultKey = L"Shipped";
    ASSERT_TRUE(Library::OpenAll(defaultKey)) << type;
    ASSERT_NE(Library::Current(), nullptr);
    EXPECT_EQ(Library::Current()->GetKey(), L"Shipped");
    EXPECT_TRUE(Library::Collection().GetLibraryByKey(L"Shipped")->IsDefault());
    auto* two = dynamic_cast<typename Traits::Item*>(Library::Current()->GetItem(L"two"));
    ASSERT_NE(two, nullptr) << type;
    EXPECT_EQ(two->GetType(), Traits::kItemType);
    unsigned long size = 0;
    const unsigned char* data = two->GetData(size);
    // The size is asserted before the bytes are made into a string of that length.
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "two");
    Library::Current()->Select(two, false);
    // Selecting records the item as installed for each of these types.
    EXPECT_EQ(Library::Current()->InstalledItemId(), two->GetUniqueId());

    EXPECT_TRUE(Library::SwitchTo(L"Mine"));
    EXPECT_EQ(Library::Current()->GetKey(), L"Mine");
    // An unknown key gives false, and Mine is still the current library afterwards.
    EXPECT_FALSE(Library::SwitchTo(L"Nowhere"));
    EXPECT_FALSE(Library::RemoveLibrary(L"Shipped")) << "a program library is not removed";
    // Mine is the current library at this point, so removal also has to choose a new current one,
    // which turns out to be Shipped.
    EXPECT_TRUE(Library::RemoveLibrary(L"Mine"));
    EXPECT_EQ(Library::Collection().GetLibraryByKey(L"Mine"), nullptr);
    EXPECT_EQ(Library::Current()->GetKey(), L"Shipped");
    // Removal deletes the folder on disk too; otherwise the library would be back the next time
    // the program opens its folders.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/data/Orvella/Content/Default/" + type + "/Mine"));
    // The libraries live in a program-wide collection and must be closed while the local manager
    // still exists.
    Library::Finalize();
    EXPECT_EQ(Library::Current(), nullptr);
}

TEST(StoredLibraries, EachTypeOpensSwitchesAndRemovesInItsOwnFolder) {
    // Each traits class is paired with its folder name. If a type looked in another folder, its
    // OpenAll would find nothing here and the test would stop there.
    OpenSwitchAndRemove<NozzleLibraryTraits>("Nozzles");
    OpenSwitchAndRemove<WeaveLibraryTraits>("Weaves");
    OpenSwitchAndRemove<GradientLibraryTraits>("Gradients");
    OpenSwitchAndRemove<PatternLibraryTraits>("Patterns");
    OpenSwitchAndRemove<LookLibraryTraits>("Looks");
    OpenSwitchAndRemove<LightingLibraryTraits>("Lightings");
    OpenSwitchAndRemove<PortfolioImageLibraryTraits>("Portfolio Images");
    OpenSwitchAndRemove<PortfolioSelectionLibraryTraits>("Portfolio Selections");
}

// Refusing to make an empty library current: a portfolio type clears the
// current library's selection first, the other types leave it selected.
template <class Traits> void EmptyLibraryRefused(const char* folderName, bool selectionCleared) {
    using Library = TypedLibrary<Traits>;
    ScratchFolder scratch{"orvella-empty-"};
    ContentsManager manager;
    ASSERT_EQ(manager.Initialize({WideText(scratch.folder("app") + "/"), WideText(scratch.folder("app/Resources") + "/"),
                                  WideText(scratch.folder("data") + "/")},
                                 kResetNone),
              0);
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    const std::string type(folderName);
    WriteStored<Traits>(WideText(scratch.folder("app/Resources/" + type + "/Shipped") + "/"), {L"one", L"two"});
    // A folder without a store: a library that can be opened but has no items.
    scratch.folder("data/Orvella/Content/Default/" + type + "/Empty");
    ASSERT_TRUE(Library::OpenAll(L"Shipped")) << type;
    Library* shipped = Library::Current();
    ASSERT_NE(shipped, nullptr);
    // Makes a selection first, so that there is one to lose or to keep.
    shipped->SelectByKey(L"two");
    Library* empty = Library::Open(L"Empty");
    ASSERT_NE(empty, nullptr) << type;
    // The switch is refused for each type. The types differ just in what has happened to the old
    // selection by then.
    EXPECT_FALSE(empty->MakeCurrentWithoutSelect()) << type;
    EXPECT_EQ(Library::Current(), shipped) << type;
    // The current library stays the same in both cases, so a cleared selection is seen by asking
    // it for the selected item.
    EXPECT_EQ(shipped->GetSelected(true) == nullptr, selectionCleared) << type;
    Library::Finalize();
}

TEST(StoredLibraries, OnlyPortfoliosLoseTheirSelectionToARefusedEmptyLibrary) {
    // The last argument says whether the selection is expected to be cleared.
    EmptyLibraryRefused<PortfolioImageLibraryTraits>("Portfolio Images", true);
    EmptyLibraryRefused<PortfolioSelectionLibraryTraits>("Portfolio Selections", true);
    EmptyLibraryRefused<LookLibraryTraits>("Looks", false);
    EmptyLibraryRefused<LightingLibraryTraits>("Lightings", false);
}

// The stored types' names, folders and file types, and the command text of
// their items.
TEST(StoredLibraries, EachTypeKeepsItsOwnNamesAndCommands) {
    EXPECT_EQ(LookLibrary().getExportedLibraryExt(), 0x4C424C4Bu);
    EXPECT_EQ(LightingLibrary().getExportedLibraryExt(), 0x4C424C54u);
    EXPECT_EQ(PortfolioImageLibrary().getExportedLibraryExt(), 0x4C424950u);
    EXPECT_EQ(PortfolioSelectionLibrary().getExportedLibraryExt(), 0x4C425350u);
    EXPECT_EQ(LookLibrary::Collection().Name(), "look-library-list");
    EXPECT_EQ(PortfolioSelectionLibrary::Collection().Name(), "portfolio-selection-library-list");
    // The collections come from one template, so each type must get an object of its own; a shared
    // one would mix their libraries.
    EXPECT_NE(&LookLibrary::Collection(), &LightingLibrary::Collection());
    EXPECT_EQ(PortfolioImageLibrary().getDefaultExt(), L"portfolioimage");
    auto command = ContentCommandFromText(L"portfolioselection|Mine|circle");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->Text(), L"portfolioselection|Mine|circle");
    // The kind must match exactly: the plural "lightings" is not accepted for a lighting.
    EXPECT_EQ(ContentCommandFromText(L"lightings|Mine|sun"), nullptr);
}

// A pattern's wrap type and offset are written to its header, read back,
// copied with it; a damaged header loads the item with no wrap, and the
// reader throws for each damaged field.
TEST(StoredLibraries, APatternsWrapOutlivesSavingLoadingAndCopying) {
    ScratchFolder scratch{"orvella-fields-"};
    ContentsManager manager;
    ASSERT_EQ(manager.Initialize({WideText(scratch.folder("app") + "/"), WideText(scratch.folder("app/Resources") + "/"),
                                  WideText(scratch.folder("data") + "/")},
                                 kResetNone),
              0);
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    {
        Pattern item(L"bricks");
        // The first number is the wrap type, the second the offset.
        item.SetWrap(2, 32);
        item.Save(WideText(scratch.folder("app/Resources/Patterns/Shipped") + "/"), L"Default.pattern");
    }
    ASSERT_TRUE(PatternLibrary::OpenAll(L"Shipped"));
    auto* read = dynamic_cast<Pattern*>(PatternLibrary::Current()->GetItem(L"bricks"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetType(), "PATTERN");
    EXPECT_EQ(read->wrapType, 2);
    EXPECT_EQ(read->offset, 32);
    LibraryItem::Attributes header;
    read->SaveAttributes(header);
    EXPECT_EQ(header["WrapType"], "2");
    EXPECT_EQ(header["Offset"], "32");
    EXPECT_EQ(header.count("key"), 1u) << "the base's keys come too";
    // 7 in 16.16 form, set by hand so that the copy has a value other than the default to carry.
    read->scaledWidth = 7 << 16;
    std::unique_ptr<LibraryItem> copy(read->Clone());
    auto* copied = dynamic_cast<Pattern*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->offset, 32);
    EXPECT_EQ(copied->wrapType, 2);
    EXPECT_EQ(copied->scaledWidth, 7 << 16);
    // Changed and saved into the user's store, the wrap reads back changed.
    read->SetWrap(3, -7);
    // Save without arguments writes to the item's own library. The pattern came from the program's
    // folder, but the change goes to the user's store.
    read->Save();
    // Closing the library ends its items, so read must not be used again until it is looked up
    // anew below.
    PatternLibrary::Finalize();
    ASSERT_TRUE(PatternLibrary::OpenAll(L"Shipped"));
    read = dynamic_cast<Pattern*>(PatternLibrary::Current()->GetItem(L"bricks"));
    ASSERT_NE(read, nullptr);
    // The row in the user's store wins over the program's row for the same pattern. The negative
    // offset shows that the sign is kept as well.
    EXPECT_EQ(read->offset, -7);
    EXPECT_EQ(read->wrapType, 3);
    PatternLibrary::Finalize();

    // Hostile headers: each bad field throws and leaves the wrap as it was.
    const struct {
        const char* wrap;
        const char* offset;
    } bad[] = {{"", "3"}, {"2", ""}, {"x2", "3"}, {"2", "40000"}, {"-40000", "1"}, {"2", "3 "}};
    for (const auto& c : bad) {
        Pattern item(L"p");
        // Known values that differ from those in the damaged headers, so a partial read would be
        // seen.
        item.SetWrap(1, 5);
        LibraryItem::Attributes attributes;
        item.SaveAttributes(attributes);
        attributes["WrapType"] = c.wrap;
        attributes["Offset"] = c.offset;
        EXPECT_THROW(item.LoadAttributes(attributes), QzvPref::Detail::BadConversion) << c.wrap << "/" << c.offset;
        // In the pair "2" and "40000" the wrap type is valid and only the offset fails, yet the
        // type must stay 1. Both fields therefore have to be read before either is stored, unlike
        // a lighting, which keeps the fields read before the error.
        EXPECT_EQ(item.wrapType, 1);
        EXPECT_EQ(item.offset, 5);
    }
}

// A pattern's sides and offsets at a 16.16 scale: rounded, each side kept
// within 1..8191.
TEST(StoredLibraries, PatternSidesAndOffsetsFollowTheScale) {
    const struct {
        int32_t scale;
        int pixels, side, measure;
    } cases[] = {
        {0x8000, 101, 51, 51}, {0x8000, 100, 50, 50}, {0x8000, 33, 17, 17}, {0x40000, 3000, 8191, 12000},
        {0x10000, 640, 640, 640}, {1, 3, 1, 0}, {0x4000, 2, 1, 1},
    };
    // 0x8000 is 0.5, so 101 gives 50.5, rounded up to 51. 0x40000 is 4, so 3000 gives 12000: the
    // side stops at 8191 but the measure does not. At scale 1, which is 1 / 65536, 3 pixels round
    // to 0, and the side is raised to 1 while the measure stays 0.
    for (const auto& c : cases) {
        EXPECT_EQ(ScaledPatternSide(c.scale, c.pixels), c.side) << c.scale << " x " << c.pixels;
        EXPECT_EQ(ScaledPatternMeasure(c.scale, c.pixels), c.measure) << c.scale << " x " << c.pixels;
    }
}

// A nozzle's eleven layout numbers and its scale are written to its header
// and read back, copied with it; every damaged number throws and keeps the
// layout as it was.
TEST(StoredLibraries, ANozzlesLayoutOutlivesItsHeaderAndDamagedNumbersChangeNothing) {
    Nozzle item(L"leaves");
    // The eleven numbers are passed by position, and the item size stands between the second and
    // third rank counts. The shift binds tighter than the bar, so it is (40 << 16) | 50 = 2621490.
    item.SetAttributes(0x18, 2, 3, 240, 250, 4, 3, 40 << 16 | 50, 2, 7, 3);
    LibraryItem::Attributes header;
    item.SaveAttributes(header);
    EXPECT_EQ(header["Rows"], "240");
    EXPECT_EQ(header["Cols"], "250");
    // The item size is stored under the key "Opacity" and the rank count under "CloneIndexRank".
    // These names are part of the header format, so they must stay even though they do not match
    // the fields.
    EXPECT_EQ(header["Opacity"], std::to_string(40 << 16 | 50));
    EXPECT_EQ(header["CloneIndexRank"], "3");
    EXPECT_EQ(header.count("scale"), 1u);
    Nozzle read(L"leaves");
    // Reads into a second nozzle with a fresh layout, so the numbers checked below can have come
    // only from the header.
    read.LoadAttributes(header);
    const NozzleLayout& layout = read.Layout();
    EXPECT_EQ(layout.flags, 0x18);
    EXPECT_EQ(layout.tileRows, 2);
    EXPECT_EQ(layout.tileCols, 3);
    EXPECT_EQ(layout.rows, 240);
    EXPECT_EQ(layout.cols, 250);
    EXPECT_EQ(layout.rank1Items, 4);
    EXPECT_EQ(layout.rank2Items, 3);
    EXPECT_EQ(layout.itemSize, 40 << 16 | 50);
    EXPECT_EQ(layout.rank3Items, 2);
    EXPECT_EQ(layout.featherRadius, 7);
    EXPECT_EQ(layout.rankCount, 3);
    std::unique_ptr<LibraryItem> copy(read.Clone());
    auto* copied = dynamic_cast<Nozzle*>(copy.get());
    ASSERT_NE(copied, nullptr);
    // The two fields picked here come from the middle and the end of the list of numbers, so a
    // copy that stopped early would show.
    EXPECT_EQ(copied->Layout().cols, 250);
    EXPECT_EQ(copied->Layout().rankCount, 3);

    const struct {
        const char* key;
        const char* text;
    } bad[] = {{"Rows", ""}, {"Cols", "40000"}, {"Flags", "x"}, {"Opacity", "99999999999"}, {"scale", "big"},
               {"CloneIndexRank", "1.5"}};
    // Each case damages one key of an otherwise good header. "99999999999" is too large for 32
    // bits, "40000" is too large for a signed 16-bit number, and "1.5" is not a whole number.
    for (const auto& c : bad) {
        LibraryItem::Attributes damaged = header;
        damaged[c.key] = c.text;
        Nozzle target(L"leaves");
        // Rows and columns start at 9, while the header says 240 and 250.
        target.SetAttributes(1, 1, 1, 9, 9, 1, 1, 1, 1, 1, 1);
        EXPECT_THROW(target.LoadAttributes(damaged), QzvPref::Detail::BadConversion) << c.key << "=" << c.text;
        // Even when a late key such as "CloneIndexRank" is the bad one, the rows read before it
        // must not have been stored. The numbers are therefore read completely first and taken
        // over together.
        EXPECT_EQ(target.Layout().rows, 9) << c.key;
        EXPECT_EQ(target.Layout().cols, 9) << c.key;
    }
}

// The gradients share their selected item through the collection's id
// source: an id selects (installs) the gradient in its library.
TEST(StoredLibraries, TheGradientIdSourceSelectsTheGradient) {
    ScratchFolder scratch{"orvella-gradients-"};
    ContentsManager manager;
    ASSERT_EQ(manager.Initialize({WideText(scratch.folder("app") + "/"), WideText(scratch.folder("app/Resources") + "/"),
                                  WideText(scratch.folder("data") + "/")},
                                 kResetNone),
              0);
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    WriteStored<GradientLibraryTraits>(WideText(scratch.folder("app/Resources/Gradients/Shipped") + "/"),
                                       {L"dawn", L"dusk"});
    ASSERT_TRUE(GradientLibrary::OpenAll(L"Shipped"));
    // The second gradient is used, so that the result cannot come from a default choice of the
    // first.
    auto* dusk = dynamic_cast<Gradient*>(GradientLibrary::Current()->GetItem(L"dusk"));
    ASSERT_NE(dusk, nullptr);
    // This is the program's own gradient collection, the one GradientLibrary works with, so its id
    // source outlives the test.
    auto& helper = Collections().gradients.SelectorHelper();
    EXPECT_EQ(helper.Source().getName(), "gradient-library-list-selected-item-id");
    helper.Source().setValue(dusk->GetUniqueId(), nullptr);
    EXPECT_EQ(helper.SelectedTyped(), dusk);
    // Setting the id is enough to select and install the item in its library; Select is not called
    // here.
    EXPECT_EQ(GradientLibrary::Current()->GetSelected(true), dusk);
    EXPECT_EQ(GradientLibrary::Current()->InstalledItemId(), dusk->GetUniqueId());
    // Clears the shared id before the libraries close, so the program-wide source does not go on
    // naming an item that is gone.
    helper.Source().setValue(L"", nullptr);
    GradientLibrary::Finalize();
}

} // namespace
} // namespace stored_libraries_test
