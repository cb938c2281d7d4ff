// The semi-modal dialog base with a framework dialog and a host of the test's
// own: opening, the one-at-a-time rule, OK, Cancel and keys through the named
// handlers, closing, destruction while open, the document's events and keys
// reaching the open dialog, library and drawing hooks, and waiting for the
// dialog to end.
#include "content/content_services.h"
#include "databinding/events.h"
#include "document/doc_event.h"
#include "document/key_entry.h"
#include "document/pointer_entry.h"
#include "effects/effects_services.h"
#include "effects/semi_modal_dialog.h"
#include "platform/services/user_experience_facets.h"
#include "platform/ui/keyboard_event_arguments.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;

struct Log {
    int opened = 0, closed = 0, released = 0, resets = 0;
    std::vector<bool> enables; // every enableOtherDocumentWindows call
};

class TestDialog final : public Framework::IDialog {
public:
    TestDialog(Log& log, bool showable) : log(log), showable(showable) {}
    int run() override { return 0; }
    void release() override {
        ++log.released;
        delete this;
    }
    bool openSemiModal(DB::IEventResponder* okResponder, DB::IEventResponder* cancelResponder) override {
        if (!showable) return false;
        ++log.opened;
        ok = okResponder;
        cancel = cancelResponder;
        return true;
    }
    void closeSemiModal() override { ++log.closed; }
    void resetControls() override { ++log.resets; }
    bool isReady() override { return true; }

    Log& log;
    bool showable;
    DB::IEventResponder* ok = nullptr;
    DB::IEventResponder* cancel = nullptr;
};

class TestHost final : public Effects::ISemiModalHost {
public:
    Framework::IDialog* loadDialog(const std::wstring& name) override {
        if (name == L"Missing") return nullptr;
        last = new TestDialog(log, showable);
        return last;
    }
    void enableOtherDocumentWindows(bool enable, Document::EditArea*) override { log.enables.push_back(enable); }
    // One queued piece of work per turn of the loop.
    bool processEvents() override {
        if (queue.empty()) return false;
        auto work = queue.front();
        queue.erase(queue.begin());
        work();
        return true;
    }

    Log log;
    bool showable = true;
    TestDialog* last = nullptr;
    std::vector<std::function<void()>> queue;
};

// Fires a click at a responder as the framework's buttons do.
void Click(DB::IEventResponder* responder) {
    DB::EventClick click;
    click.registerForEvent(responder);
    click.fireEvent(nullptr);
}

// A dialog that counts what reaches its hooks and whether it was deleted.
struct Counts {
    int okWork = 0, cancelWork = 0, deleted = 0, mouseDowns = 0, keysOnDocument = 0, library = 0;
    std::vector<int> dialogKeys;
    std::vector<unsigned> libraryCodes;
};

class ProbeDialog : public Effects::SemiModalDialog {
public:
    ProbeDialog(Counts& counts, const std::wstring& name = L"EffectsManager/Probe", bool setup = true,
                bool takesClicks = true)
        : SemiModalDialog(name, false), counts(counts), setup(setup), takesClicks(takesClicks) {}
    ~ProbeDialog() override { ++counts.deleted; }
    bool needsDocument() override { return false; }
    bool setupDialog() override { return setup; }
    void onOK() override {
        ++counts.okWork;
        SemiModalDialog::onOK();
    }
    void onCancel() override {
        ++counts.cancelWork;
        SemiModalDialog::onCancel();
    }
    bool onSemiModalMouseDown(const Document::DocEvent&) override {
        ++counts.mouseDowns;
        return takesClicks;
    }
    bool onSemiModalKeyDownOnDocument(const Document::DocEvent& event, int code) override {
        ++counts.keysOnDocument;
        return SemiModalDialog::onSemiModalKeyDownOnDocument(event, code);
    }
    void onSemiModalKeyDownOnDialog(int code) override { counts.dialogKeys.push_back(code); }
    void onLibraryItemChanged(unsigned code) override { counts.libraryCodes.push_back(code); }

    Counts& counts;
    bool setup;
    bool takesClicks;
};

class SemiModal : public ::testing::Test {
protected:
    void SetUp() override {
        before = Effects::SemiModalHost::set(&host);
        Effects::install_semi_modal_dialogs(Effects::effects_services());
    }
    void TearDown() override {
        EXPECT_EQ(Effects::SemiModalDialog::current(), nullptr);
        Document::SemiModalPointer::set(nullptr);
        Effects::SemiModalHost::set(before);
        Registered<Content::IContentHost>::set(nullptr);
    }
    TestHost host;
    Effects::ISemiModalHost* before = nullptr;
};

TEST_F(SemiModal, OpenShowsTheDialogAndOkClosesDisablesNothingAfterAndDeletes) {
    Counts counts;
    auto* dialog = new ProbeDialog(counts);
    ASSERT_TRUE(dialog->open());
    EXPECT_EQ(Effects::SemiModalDialog::current(), dialog);
    EXPECT_TRUE(Effects::SemiModalDialog::anyOpen());
    EXPECT_EQ(host.log.opened, 1);
    EXPECT_EQ(host.log.enables, std::vector<bool>{false});
    ASSERT_NE(host.last, nullptr);
    EXPECT_EQ(host.last->ok->getName(), "semiModalOkHandler");
    EXPECT_EQ(host.last->cancel->getName(), "semiModalCancelHandler");

    dialog->reset();
    EXPECT_EQ(host.log.resets, 1);
    Click(host.last->ok);
    EXPECT_EQ(counts.okWork, 1);
    EXPECT_EQ(counts.deleted, 1);
    EXPECT_EQ(host.log.closed, 1);
    EXPECT_EQ(host.log.released, 1);
    EXPECT_EQ(host.log.enables, (std::vector<bool>{false, true}));
    EXPECT_EQ(Effects::SemiModalDialog::current(), nullptr);
    EXPECT_FALSE(Document::SemiModalPointer::isRegistered());
}

TEST_F(SemiModal, CancelClosesAndDeletesAndASecondCloseIsHarmless) {
    Counts counts;
    auto* dialog = new ProbeDialog(counts);
    ASSERT_TRUE(dialog->open());
    dialog->close();
    EXPECT_EQ(Effects::SemiModalDialog::current(), nullptr);
    dialog->close(); // no framework dialog any more: nothing
    EXPECT_EQ(host.log.closed, 1);
    EXPECT_EQ(host.log.released, 1);
    EXPECT_EQ(host.log.enables, (std::vector<bool>{false, true}));
    dialog->onCancel();
    EXPECT_EQ(counts.cancelWork, 1);
    EXPECT_EQ(counts.deleted, 1);

    // Cancel from the framework's button.
    auto* second = new ProbeDialog(counts);
    ASSERT_TRUE(second->open());
    Click(host.last->cancel);
    EXPECT_EQ(counts.cancelWork, 2);
    EXPECT_EQ(counts.deleted, 2);
    EXPECT_EQ(Effects::SemiModalDialog::current(), nullptr);
}

// A refused second dialog changes nothing of the first, also once deleted:
// the first keeps its document hooks and its key handler's name.
TEST_F(SemiModal, ASecondOpenIsRefusedAndLeavesTheFirstOpen) {
    Counts first, second;
    auto* open = new ProbeDialog(first);
    ASSERT_TRUE(open->open());
    TestDialog* shown = host.last;
    auto* refused = new ProbeDialog(second);
    EXPECT_FALSE(refused->open());
    EXPECT_EQ(Effects::SemiModalDialog::current(), open);
    refused->onCancel();
    EXPECT_EQ(second.deleted, 1);
    EXPECT_EQ(Effects::SemiModalDialog::current(), open);
    EXPECT_EQ(host.log.enables, std::vector<bool>{false});
    EXPECT_EQ(host.log.opened, 1);

    DB::Event key;
    ASSERT_TRUE(DB::EventResponderRegistry::instance()->bind("semiModalKeyboardHandler", &key));
    const Framework::KeyboardEventArguments arguments(0x24);
    key.fireEvent(nullptr, &arguments);
    EXPECT_EQ(first.dialogKeys, std::vector<int>{0x24});
    EXPECT_TRUE(second.dialogKeys.empty());

    Click(shown->ok);
    EXPECT_EQ(first.deleted, 1);
    EXPECT_EQ(Effects::SemiModalDialog::current(), nullptr);
}

// Another window that takes the document's events (Colour Select) counts as
// the open one.
TEST_F(SemiModal, AnotherDocumentWindowKeepsItFromOpening) {
    Document::ISemiModalPointer other;
    Document::SemiModalPointer::set(&other);
    Counts counts;
    auto* dialog = new ProbeDialog(counts);
    EXPECT_FALSE(dialog->open());
    EXPECT_EQ(&Document::SemiModalPointer::get(), &other);
    EXPECT_EQ(Effects::SemiModalDialog::current(), nullptr);
    delete dialog;
    Document::SemiModalPointer::set(nullptr);
}

TEST_F(SemiModal, DestroyedWhileOpenGivesTheDocumentsBack) {
    Counts counts;
    auto* dialog = new ProbeDialog(counts);
    ASSERT_TRUE(dialog->open());
    delete dialog;
    EXPECT_EQ(Effects::SemiModalDialog::current(), nullptr);
    EXPECT_FALSE(Document::SemiModalPointer::isRegistered());
    EXPECT_EQ(host.log.closed, 1);
    EXPECT_EQ(host.log.released, 1);
    EXPECT_EQ(host.log.enables, (std::vector<bool>{false, true}));
    EXPECT_EQ(DB::EventResponderRegistry::instance()->find("semiModalOkHandler"), nullptr);
}

// Each failure leaves no dialog open and nothing disabled.
TEST_F(SemiModal, FailedOpensLeaveNothingOpen) {
    struct Case {
        const char* what;
        std::wstring name;
        bool setup;
        bool showable;
        int released;
    };
    const Case cases[] = {
        {"no dialog of the layout", L"Missing", true, true, 0},
        {"set-up refused", L"EffectsManager/Probe", false, true, 0},
        {"cannot be shown", L"EffectsManager/Probe", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.log = Log{};
        host.showable = c.showable;
        Counts counts;
        auto* dialog = new ProbeDialog(counts, c.name, c.setup);
        EXPECT_FALSE(dialog->open());
        EXPECT_EQ(Effects::SemiModalDialog::current(), nullptr);
        EXPECT_FALSE(Document::SemiModalPointer::isRegistered());
        EXPECT_TRUE(host.log.enables.empty() || host.log.enables.back());
        dialog->onCancel();
        EXPECT_EQ(counts.deleted, 1);
        EXPECT_EQ(host.log.released, c.released);
    }
}

TEST_F(SemiModal, WithoutADocumentADialogThatNeedsOneDoesNotOpen) {
    class NeedsDocument : public Effects::SemiModalDialog {
    public:
        NeedsDocument() : SemiModalDialog(L"EffectsManager/Probe", true) {}
    };
    NeedsDocument dialog;
    EXPECT_FALSE(dialog.initialize());
    EXPECT_FALSE(dialog.open());
    EXPECT_EQ(host.last, nullptr);
}

// The document's entry offers its clicks to the open dialog first: taken,
// they reach no tool; a hook that declines lets the tool have them.
TEST_F(SemiModal, DocumentEventsReachTheOpenDialogFirst) {
    for (const bool takes : {true, false}) {
        SCOPED_TRACE(takes);
        Counts counts;
        auto* dialog = new ProbeDialog(counts, L"EffectsManager/Probe", true, takes);
        ASSERT_TRUE(dialog->open());
        const Document::DocEvent event;
        EXPECT_EQ(Document::SemiModalPointer::get().mouseDown(event), takes);
        EXPECT_EQ(counts.mouseDowns, 1);
        // The base takes moves and releases, and draws no usual overlay.
        EXPECT_TRUE(Document::SemiModalPointer::get().mouseMove(event));
        EXPECT_TRUE(Document::SemiModalPointer::get().mouseUp(event));
        dialog->close();
        EXPECT_FALSE(Document::SemiModalPointer::get().mouseDown(event)); // closed: the tool's again
        delete dialog;
    }
}

// A key on the document: the open dialog takes it and the tool never sees it.
TEST_F(SemiModal, KeysOnTheDocumentGoToTheOpenDialog) {
    struct Keys : Document::IKeyEntryHost {
        bool hasCurrentDocument() override { return true; }
        void toolKeyDown(const Document::KeyEvent&) override { ++toolKeys; }
        void toolKeyUp(const Document::KeyEvent&) override { ++toolKeys; }
        int toolKeys = 0;
    } keys;
    Document::IKeyEntryHost* keysBefore = Document::KeyEntryHost::set(&keys);
    EventRecord down{};
    down.what = 3; // key down
    down.message = 'a' | (0x00u << 8);
    EventRecord up = down;
    up.what = 4; // key up

    Counts counts;
    auto* dialog = new ProbeDialog(counts);
    ASSERT_TRUE(dialog->open());
    Document::handleKeyDownEvent(down);
    Document::handleKeyUpEvent(up);
    EXPECT_EQ(counts.keysOnDocument, 1);
    EXPECT_EQ(keys.toolKeys, 0);
    dialog->close();
    Document::handleKeyDownEvent(down);
    EXPECT_EQ(keys.toolKeys, 1);
    delete dialog;
    Document::KeyEntryHost::set(keysBefore);
}

TEST_F(SemiModal, InstalledLibraryItemsReachTheOpenDialog) {
    Content::ContentHost().libraryItemChanged(0x4C425052u); // no dialog: nothing
    Counts counts;
    auto* dialog = new ProbeDialog(counts);
    ASSERT_TRUE(dialog->open());
    Content::ContentHost().libraryItemChanged(0x4C425052u);
    EXPECT_EQ(counts.libraryCodes, std::vector<unsigned>{0x4C425052u});
    dialog->close();
    delete dialog;
}

// Key events from the dialog's layout carry their code; other arguments are ignored.
TEST_F(SemiModal, KeyboardHandlerPassesOnlyKeyArguments) {
    Counts counts;
    ProbeDialog dialog(counts);
    const Framework::KeyboardEventArguments key(53);
    const DB::PropertyChangedEventArgs other("selection");
    dialog.onKeyboardEvent(nullptr, &key);
    dialog.onKeyboardEvent(nullptr, &other);
    dialog.onKeyboardEvent(nullptr, nullptr);
    EXPECT_EQ(counts.dialogKeys, std::vector<int>{53});
}

// Waiting returns once the dialog is gone, whoever closed it; with no event
// loop left it gives up instead of spinning.
TEST_F(SemiModal, ProcessMessagesWaitsUntilNoDialogIsOpen) {
    EXPECT_TRUE(Effects::SemiModalDialog::processMessages()); // none open
    Counts counts;
    auto* dialog = new ProbeDialog(counts);
    ASSERT_TRUE(dialog->open());
    int turns = 0;
    host.queue.push_back([&] { ++turns; });
    host.queue.push_back([&] { ++turns; });
    host.queue.push_back([&] { dialog->close(); }); // another object closes it
    host.queue.push_back([&] { ++turns; });
    EXPECT_TRUE(Effects::SemiModalDialog::processMessages());
    EXPECT_EQ(turns, 2);
    EXPECT_EQ(host.queue.size(), 1u);
    delete dialog;

    auto* stuck = new ProbeDialog(counts);
    ASSERT_TRUE(stuck->open());
    host.queue.clear();
    EXPECT_FALSE(Effects::SemiModalDialog::processMessages());
    EXPECT_EQ(Effects::SemiModalDialog::current(), stuck);
    stuck->onCancel();
}

} // namespace
