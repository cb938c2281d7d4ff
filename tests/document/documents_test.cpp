/*
 * Runs documents through their whole life: opening with a fitted window, switching, asking about
 * changes, and closing alone or all together. A scripted host answers the questions and logs what
 * it is told, so the tests can compare the open documents, the current canvas and edit area, and
 * the order of notifications. Documents opened by new_file belong to the document code and not to
 * the fixture's lists, so they have to be closed before the fixture shuts the tile store down.
 */
#include <algorithm>

#include "document/documents.h"
#include "picture/clone_sources.h"
#include "script/playback.h"
#include "document/zoom.h"
#include "document_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace doc_test {
namespace {

// The host as the document switching tests watch it.
class SwitchingHost : public RecordingHost {
public:
    // A false answer stands for a tool that is busy: the document code must then leave the current
    // document as it is and refuse to close one.
    bool acceptStateChange(int code) override {
        codes.push_back(code);
        return accept;
    }
    void recordDocumentSwitch(const std::string& name) override { recorded.push_back(name); }
    // The answers used here are 1 for save, 2 for don't save and 3 for cancel. The names are kept,
    // so an empty list proves that no question was asked.
    int askSaveChanges(const std::wstring& name) override {
        asked.push_back(name);
        return answer;
    }
    // The canvas is not written anywhere and its changes flag is left alone; the returned value
    // alone tells the caller whether the save worked.
    bool saveDocument(Picture::canvas*) override {
        ++saves;
        return saveWorks;
    }
    Rect maxEditWindowRect() override { return working; }
    void stopAlert(int n) override { alerts.push_back(n); }
    // This and the following notifications share one list, so a test can check their order
    // relative to each other and not just that they came.
    void applyUnderpainting() override { events.push_back("underpainting"); }
    void saveCurrentFrame(Picture::canvas*) override { events.push_back("save frame"); }
    void endFrameAccess(Picture::canvas*) override { events.push_back("end frames"); }
    void addToRecentDocuments(Picture::canvas*) override { events.push_back("recent"); }
    void storeFrameInRecentDocuments(const std::string&, const std::string&) override { events.push_back("frame"); }
    void noDocumentLeft() override { events.push_back("none left"); }
    void recordClose(bool notCurrent, const std::string& name) override {
        events.push_back(std::string(notCurrent ? "close other " : "close ") + name);
    }
    std::vector<std::string> events;
    bool accept = true;
    int answer = 2;
    bool saveWorks = true;
    int saves = 0;
    // Top, left, bottom, right. One pixel comes off each side before use, which leaves 1000 rows
    // and 1500 columns.
    Rect working{-1, -1, 1001, 1501};
    std::vector<int> codes;
    std::vector<std::string> recorded;
    std::vector<std::wstring> asked;
    std::vector<int> alerts;
};

class DocumentsTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // Has to follow the base SetUp, which installs the plain host and would otherwise replace
        // this one.
        DocumentHost::set(&switching);
        saved = window_structure();
        window_structure() = WindowStructure{0, 0, 0, 0, 15, 15};
        // The counter is global and would carry on from the test before, so numbering starts
        // afresh here.
        untitled_index = 1;
    }
    void TearDown() override {
        // A test may have left the host refusing or cancelling, and either would keep documents
        // open. They have to go now, while the tile store and this host are still there; the base
        // TearDown removes both.
        switching.accept = true;
        switching.answer = 2;
        close_all_documents(false);
        window_structure() = saved;
        DocumentTest::TearDown();
    }
    SwitchingHost switching;
    WindowStructure saved;
};

TEST_F(DocumentsTest, UntitledDocumentsAreNumberedFromOne) {
    const std::string first = get_untitled_name();
    const std::string second = get_untitled_name();
    EXPECT_NE(first.find('1'), std::string::npos);
    EXPECT_NE(second.find('2'), std::string::npos);
    EXPECT_EQ(first.find('2'), std::string::npos);
    // The counter holds the next number to hand out, so after 1 and 2 it stands at 3.
    EXPECT_EQ(untitled_index, 3);
}

TEST_F(DocumentsTest, DefaultWindowIsTheLargestTrialScaleThatFits) {
    const WindowStructure s{0, 0, 0, 0, 15, 15};
    struct Case {
        int width, height;
        Rect expected;
    };
    const Case cases[] = {
        {4000, 3000, Rect{0, 0, 765, 1015}},  // 1/3 would need 1015 rows
        {800, 600, Rect{0, 0, 615, 815}},     // full size
        {30, 20, Rect{0, 0, 100, 100}},       // at least 100 x 100
        {32000, 32000, Rect{0, 0, 1000, 1500}}, // no level fits: the whole area
    };
    // Each scale is tried with the 15-pixel bars added. For 4000 x 3000, one third needs 3000 / 3
    // + 15 = 1015 rows, more than 1000, so one quarter is taken: 750 + 15 = 765 rows and 1000 + 15
    // = 1015 columns. A 30 x 20 picture would give 45 x 35 and is raised to the minimum.
    for (const Case& c : cases) {
        const Rect r = default_window_rect_in(Rect{-1, -1, 1001, 1501}, s, c.width, c.height);
        EXPECT_EQ(r.top, c.expected.top) << c.width;
        EXPECT_EQ(r.left, c.expected.left) << c.width;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.width;
        EXPECT_EQ(r.right, c.expected.right) << c.width;
    }
}

TEST_F(DocumentsTest, NewFileOpensAFittedCurrentDocument) {
    ASSERT_TRUE(new_file(600, 400, 300.0, 2, 3, 0x00ffeedd, nullptr));
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->width, 600);
    EXPECT_EQ(c->height, 400);
    EXPECT_FLOAT_EQ(c->resolution, 300.0f);
    EXPECT_EQ(c->paper_color, 0x00ffeeddu);
    DocWindow* w = window_of(c);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(EditArea::GetCurrent(), w->GetEditArea());
    ASSERT_EQ(windows_on_menu().size(), 1u);
    EXPECT_EQ(windows_on_menu()[0], w->GetEditArea());
    // The window was sized for the picture at 100 %; fitting does not enlarge.
    EXPECT_EQ(w->getFrame().width, 615);
    EXPECT_EQ(c->zoom, 0x10000);
    // Opening the first document already counts as one switch, although there was none to switch
    // from.
    ASSERT_EQ(switching.recorded.size(), 1u);
}

TEST_F(DocumentsTest, TooSmallStoredFramesAreReplacedByTheDefault) {
    struct Case {
        std::string frame;
        int width, height;
    };
    const Case cases[] = {
        {"10 20 310 220", 300, 200},
        {"10 20 59 220", 415, 315}, // 49 wide
        {"10 20 310 69", 415, 315}, // 49 high
        {"garbage", 415, 315},
    };
    // The text holds left, top, right and bottom: "10 20 310 220" is 310 - 10 = 300 wide and 220 -
    // 20 = 200 high. A side of 49 or text that does not parse gives the default, 400 + 15 by 300 +
    // 15. The earlier windows stay open meanwhile, and TearDown closes them.
    for (const Case& k : cases) {
        Picture::canvas* c = new_canvas(400, 300, 72.0, 0, 0, 0xffffff, "framed", false, false);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(make_edit_window(c, &k.frame, true));
        EXPECT_EQ(window_of(c)->getFrame().width, k.width) << k.frame;
        EXPECT_EQ(window_of(c)->getFrame().height, k.height) << k.frame;
    }
}

TEST_F(DocumentsTest, SwitchingDocumentsRecordsOnlyRealChangesTheToolAccepts) {
    ASSERT_TRUE(new_file(100, 100, 72.0, 0, 0, 0xffffff, nullptr));
    Picture::canvas* first = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_TRUE(new_file(100, 100, 72.0, 0, 0, 0xffffff, nullptr));
    Picture::canvas* second = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(first, second);
    // Opening the two documents has recorded switches of its own, so the checks below count from
    // here.
    const size_t recorded = switching.recorded.size();
    // It is current already, so nothing is recorded.
    make_buffer_active(second);
    EXPECT_EQ(switching.recorded.size(), recorded);
    switching.accept = false;
    // The refused switch has to leave everything as it was. The final count of one more shows that
    // it was not recorded either.
    make_buffer_active(first);
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), second);
    switching.accept = true;
    make_buffer_active(first);
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), first);
    EXPECT_EQ(EditArea::GetCurrent(), window_of(first)->GetEditArea());
    EXPECT_EQ(switching.recorded.size(), recorded + 1);
}

TEST_F(DocumentsTest, ClosingAsksForChangedDocumentsAndStopsAtCancel) {
    ASSERT_TRUE(new_file(50, 50, 72.0, 0, 0, 0xffffff, nullptr));
    Picture::canvas* a = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_TRUE(new_file(50, 50, 72.0, 0, 0, 0xffffff, nullptr));
    Picture::canvas* b = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_TRUE(new_file(50, 50, 72.0, 0, 0, 0xffffff, nullptr));
    // The third document stays unchanged and can close without a question, so the number of
    // questions depends on a and b alone.
    a->changes = true;
    b->changes = true;
    make_buffer_active(a);
    switching.answer = 3; // cancel
    // The current document goes first: a is changed, and its close is cancelled.
    EXPECT_FALSE(close_all_documents(true));
    EXPECT_EQ(open_documents().size(), 3u);
    EXPECT_EQ(switching.asked.size(), 1u);
    // Save that fails keeps the document open; save that works closes it.
    switching.answer = 1;
    switching.saveWorks = false;
    // The failed save counts like a cancel: a is still open and current, so the next call tries
    // the same document again.
    EXPECT_FALSE(close_file(true));
    switching.saveWorks = true;
    EXPECT_TRUE(close_file(true));
    EXPECT_EQ(open_documents().size(), 2u);
    // Another document became current.
    EXPECT_NE(Picture::canvas::GetCanvasMainBuffer(), nullptr);
    EXPECT_NE(Picture::canvas::GetCanvasMainBuffer(), a);
    switching.answer = 2; // don't save
    EXPECT_TRUE(close_all_documents(true));
    EXPECT_TRUE(open_documents().empty());
    EXPECT_TRUE(windows_on_menu().empty());
    EXPECT_EQ(EditArea::GetCurrent(), nullptr);
    // With no document left there is nothing to close, and the call reports false instead of
    // failing.
    EXPECT_FALSE(close_file(true));
}

TEST_F(DocumentsTest, ClosingTheCurrentDocumentActivatesTheWindowLeftMostRecently) {
    Picture::canvas* docs[4];
    for (Picture::canvas*& d : docs) {
        ASSERT_TRUE(new_file(40, 40, 72.0, 0, 0, 0xffffff, nullptr));
        d = Picture::canvas::GetCanvasMainBuffer();
    }
    EXPECT_EQ(DocWindow::CountOpenWindows(), 4);
    // docs[3] is current; among the others docs[1] and docs[2] were left last,
    // at the same time: the first met wins.
    window_of(docs[0])->lastDeactivation = 10;
    window_of(docs[1])->lastDeactivation = 30;
    window_of(docs[2])->lastDeactivation = 30;
    window_of(docs[3])->lastDeactivation = 99;
    EXPECT_EQ(window_of(docs[3])->NextDocumentWindow(), window_of(docs[1]));
    EXPECT_EQ(window_of(docs[1])->NextDocumentWindow(), window_of(docs[3]));
    ASSERT_TRUE(close_file(false));
    // The close has to follow the same choice as NextDocumentWindow, and both the current canvas
    // and the current edit area move to it.
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), docs[1]);
    EXPECT_EQ(EditArea::GetCurrent(), window_of(docs[1])->GetEditArea());
    EXPECT_EQ(DocWindow::CountOpenWindows(), 3);
    // Closing a document that is not current leaves the current one alone.
    ASSERT_TRUE(close_document(docs[0], false));
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), docs[1]);
    // A busy tool keeps the document open.
    switching.accept = false;
    EXPECT_FALSE(close_file(false));
    EXPECT_EQ(DocWindow::CountOpenWindows(), 2);
}

TEST_F(DocumentsTest, APictureThatCannotBeMadeRaisesTheAlert) {
    // A width of 0 makes the picture fail. The caller gets false, the user one alert, and no
    // half-made document is left in the list.
    EXPECT_FALSE(new_file(0, 100, 72.0, 0, 0, 0xffffff, nullptr));
    ASSERT_EQ(switching.alerts.size(), 1u);
    EXPECT_EQ(switching.alerts[0], 73);
    EXPECT_TRUE(open_documents().empty());
}

TEST_F(DocumentsTest, ClosingKeepsTheFrameAndRecordsTheClose) {
    const std::string a = "first", b = "second";
    ASSERT_TRUE(new_file(40, 40, 72.0, 0, 0, 0xffffff, &a));
    Picture::canvas* first = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_TRUE(new_file(40, 40, 72.0, 0, 0, 0xffffff, &b));
    Picture::canvas* second = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(first, second);
    ASSERT_TRUE(close_document(first, true)); // not the current one
    // The last entry holds the name, so it is still known when the close is recorded. "close
    // other" tells that the document was not the current one, and no "none left" appears because
    // second is still open.
    EXPECT_EQ(switching.events, (std::vector<std::string>{"underpainting", "frame", "close other first"}));
    switching.events.clear();
    second->changes = true;
    switching.answer = 1; // save
    ASSERT_TRUE(close_file(true));
    // The saved document also goes to the recent list, before its frame is stored. As it was the
    // last one, "none left" follows, and the close itself is recorded at the very end.
    EXPECT_EQ(switching.events,
              (std::vector<std::string>{"underpainting", "recent", "frame", "none left", "close second"}));
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), nullptr);
    EXPECT_EQ(EditArea::GetCurrent(), nullptr);
}

TEST_F(DocumentsTest, AFrameStackOrAFullPlaybackClosesWithoutAsking) {
    int frames = 0; // stands in for the frame-stack file
    for (const bool framestack : {true, false}) {
        SCOPED_TRACE(framestack);
        ASSERT_TRUE(new_file(40, 40, 72.0, 0, 0, 0xffffff, nullptr));
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        c->changes = true;
        if (framestack)
            c->frame_stack = reinterpret_cast<multiframe_file*>(&frames);
        else
            setFullPlayback(true);
        // With cancel as the answer, any question would make close_file return false, so its
        // success is a second proof that none was asked.
        switching.answer = 3; // a question would be cancelled
        switching.events.clear();
        EXPECT_TRUE(close_file(true));
        // Playback is global state. It is cleared before the checks, so that neither the next
        // round nor a later test closes documents under it.
        setFullPlayback(false);
        EXPECT_TRUE(switching.asked.empty());
        EXPECT_EQ(switching.events.front(), "underpainting");
        const bool savedFrame =
            std::find(switching.events.begin(), switching.events.end(), "save frame") != switching.events.end();
        const bool endedFrames =
            std::find(switching.events.begin(), switching.events.end(), "end frames") != switching.events.end();
        // Saving the current frame and ending frame access belong to the frame stack alone; in the
        // playback round neither may appear, though both rounds skip the question.
        EXPECT_EQ(savedFrame, framestack);
        EXPECT_EQ(endedFrames, framestack);
        EXPECT_TRUE(open_documents().empty());
    }
}

TEST_F(DocumentsTest, AnOwnersReferenceClosesFirstAndStaysClosedWhenTheOwnerIsKept) {
    ASSERT_TRUE(new_file(40, 40, 72.0, 0, 0, 0xffffff, nullptr));
    Picture::canvas* owner = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_TRUE(new_file(30, 30, 72.0, 0, 0, 0xffffff, nullptr));
    Picture::canvas* reference = Picture::canvas::GetCanvasMainBuffer();
    // The link runs both ways: the owner finds its reference to close, and the reference finds the
    // owner whose pointer has to be cleared when it goes.
    owner->clone_reference = reference;
    reference->clone_reference_owner = owner;
    owner->changes = true;
    switching.answer = 3;
    // The reference is closed before the owner's question comes up, so a cancel cannot bring it
    // back. The owner is current again afterwards, and its link is null instead of pointing at a
    // disposed canvas.
    EXPECT_FALSE(close_document(owner, true));
    // The reference went unasked; the owner was asked about and stays.
    EXPECT_EQ(window_of(reference), nullptr);
    ASSERT_NE(window_of(owner), nullptr);
    EXPECT_EQ(switching.asked.size(), 1u);
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), owner);
    EXPECT_EQ(owner->clone_reference, nullptr);
}

TEST_F(DocumentsTest, AReferenceClosedByItselfNeverAsksToSave) {
    ASSERT_TRUE(new_file(40, 40, 72.0, 0, 0, 0xffffff, nullptr));
    Picture::canvas* owner = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_TRUE(new_file(30, 30, 72.0, 0, 0, 0xffffff, nullptr));
    Picture::canvas* reference = Picture::canvas::GetCanvasMainBuffer();
    owner->clone_reference = reference;
    reference->clone_reference_owner = owner;
    // Even unsaved changes in a reference raise no question. The cancel set below would keep the
    // document open if one were asked.
    reference->changes = true;
    switching.answer = 3;
    EXPECT_TRUE(close_document(reference, true));
    EXPECT_TRUE(switching.asked.empty());
    EXPECT_EQ(window_of(reference), nullptr);
    EXPECT_NE(window_of(owner), nullptr);
    EXPECT_EQ(owner->clone_reference, nullptr);
    // Closed without asking, an owner takes its reference with it.
    ASSERT_TRUE(new_file(30, 30, 72.0, 0, 0, 0xffffff, nullptr));
    Picture::canvas* again = Picture::canvas::GetCanvasMainBuffer();
    owner->clone_reference = again;
    again->clone_reference_owner = owner;
    // The single call has to empty the list, which shows that the reference goes too and not just
    // the owner.
    EXPECT_TRUE(close_document(owner, false));
    EXPECT_TRUE(open_documents().empty());
}

TEST_F(DocumentsTest, CloneSourceImagesNeverComeForwardAfterAClose) {
    Picture::canvas* docs[3];
    for (Picture::canvas*& d : docs) {
        ASSERT_TRUE(new_file(40, 40, 72.0, 0, 0, 0xffffff, nullptr));
        d = Picture::canvas::GetCanvasMainBuffer();
    }
    window_of(docs[0])->lastDeactivation = 10;
    window_of(docs[1])->lastDeactivation = 50; // left last, but a clone-source image
    // The flag outweighs the time: docs[1] with 50 is passed over and docs[0] with 10 comes
    // forward. If the time alone decided, docs[1] would become current.
    docs[1]->flags |= Picture::kClonePictureFlag;
    ASSERT_TRUE(close_file(false));
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), docs[0]);
}

TEST_F(DocumentsTest, DisposingAWindowTheDocumentsDontHoldLeavesItsDocument) {
    Picture::canvas* c = MakeCanvas(30, 30);
    ASSERT_NE(c, nullptr);
    TestWindow* w = OpenWindow(*c, 30, 30);
    EditArea::SetCurrent(w->GetEditArea());
    // The fixture owns this window, so Dispose marks it and takes its area out of use but does not
    // delete it. That is why w can still be read here, and why TearDown can free the window and
    // canvas afterwards.
    w->Dispose();
    EXPECT_TRUE(w->disposing);
    EXPECT_EQ(EditArea::GetCurrent(), nullptr);
    EXPECT_EQ(c->window, w); // the document stays with its maker
}

} // namespace
} // namespace doc_test
