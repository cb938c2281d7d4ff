// The plug-in layer dialog base: renders batched by the guard, reset with one
// render, OK and Cancel on the working copy, a missing layout, and a dialog
// asked for while another semi-modal window is open (shown modally, the other
// left open, current and answering its events).
#include "databinding/events.h"
#include "document/pointer_entry.h"
#include "effects/floater_dialog.h"
#include "platform/services/app_services.h"
#include "platform/services/user_experience_facets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
namespace Fx = Zantiq::Orvella::Effects;

// A framework dialog answered by the test: the modal run gives `answer`,
// the semi-modal form keeps its buttons; a reset puts the test's control
// back to its default through `onReset`.
class AnswerDialog final : public Framework::IDialog {
public:
    explicit AnswerDialog(int answer) : answer(answer) {}
    int run() override {
        if (during) during();
        return answer;
    }
    void release() override { delete this; }
    bool openSemiModal(DB::IEventResponder* okButton, DB::IEventResponder* cancelButton) override {
        ok = okButton;
        cancel = cancelButton;
        return true;
    }
    void resetControls() override {
        if (onReset) onReset();
    }
    bool isReady() override { return true; }
    int answer;
    std::function<void()> during, onReset;
    DB::IEventResponder* ok = nullptr;
    DB::IEventResponder* cancel = nullptr;
};

void Press(DB::IEventResponder* responder) {
    DB::EventClick click;
    click.registerForEvent(responder);
    click.fireEvent(nullptr);
}

void FireByName(const char* name) {
    DB::IEventResponder* responder = _AppServices()->findEvent(name);
    ASSERT_NE(responder, nullptr) << name;
    Press(responder);
}

class Host final : public Fx::ISemiModalHost {
public:
    Framework::IDialog* loadDialog(const std::wstring& name) override {
        if (name == L"Missing") return nullptr;
        last = new AnswerDialog(modalAnswer);
        last->during = during;
        return last;
    }
    void enableOtherDocumentWindows(bool enable, Document::EditArea*) override { enables.push_back(enable); }
    // One queued step per turn of the loop.
    bool processEvents() override {
        if (queue.empty()) return false;
        auto step = queue.front();
        queue.erase(queue.begin());
        step();
        return true;
    }
    AnswerDialog* last = nullptr;
    int modalAnswer = 1;
    std::function<void()> during;
    std::vector<bool> enables;
    std::vector<std::function<void()>> queue;
};

// What a plug-in dialog did to its layer.
struct Layer {
    explicit Layer(std::vector<uint8_t> stored) : block(std::move(stored)) {}
    std::vector<uint8_t> block;        // the layer's stored block
    std::vector<std::vector<uint8_t>> renders;
    int oks = 0, cancels = 0;
};

// A one-control dialog: byte 0 of the block is its value, 5 by default.
class LevelDialog final : public Fx::FloaterBasedDialog {
public:
    void setupDialog(const std::vector<uint8_t>& block) override { value = block.at(0); }
    void setValue(uint8_t v) {
        value = v;
        working[0] = v;
        executeEffect();
    }
    void executeEffect() override {
        if (executeEnabled) layer->renders.push_back(working);
    }
    void onReset() override { working[0] = value; }
    void onOK() override {
        ++layer->oks;
        layer->block = working;
        executeEnabled = false;
    }
    void onCancel() override {
        ++layer->cancels;
        working = original;
        executeEffect();
        executeEnabled = false;
    }
    Layer* layer = nullptr;
    uint8_t value = 0;
};

class FloaterDialog : public ::testing::Test {
protected:
    void SetUp() override { before = Fx::SemiModalHost::set(&host); }
    void TearDown() override {
        EXPECT_EQ(Effects::SemiModalDialog::current(), nullptr);
        Document::SemiModalPointer::set(nullptr);
        Fx::SemiModalHost::set(before);
    }
    int32_t show(Layer& layer, const std::wstring& layout = L"Plugins/Level") {
        return Fx::createAndShowSemiModal<LevelDialog>(layout, layer.block, [&](LevelDialog& d) {
            d.layer = &layer;
            dialog = &d;
        });
    }
    Host host;
    Fx::ISemiModalHost* before = nullptr;
    LevelDialog* dialog = nullptr;
};

TEST_F(FloaterDialog, NestedGuardsRenderOnceAndAChangeWhileHeldBackIsNotOwed) {
    Layer layer{{3, 0}};
    LevelDialog d;
    d.layer = &layer;
    d.setFloater(layer.block);
    {
        Fx::FloaterBasedDialog::EffectExecuteGuard outer(d);
        d.setValue(7);
        {
            Fx::FloaterBasedDialog::EffectExecuteGuard inner(d);
            d.setValue(8);
        }
        EXPECT_TRUE(layer.renders.empty());
    }
    ASSERT_EQ(layer.renders.size(), 1u);
    EXPECT_EQ(layer.renders[0][0], 8);

    d.executeEnabled = false;
    { Fx::FloaterBasedDialog::EffectExecuteGuard held(d); d.setValue(9); }
    EXPECT_EQ(layer.renders.size(), 1u);
    EXPECT_EQ(layer.block, (std::vector<uint8_t>{3, 0})); // the layer keeps its block
}

TEST_F(FloaterDialog, OkHandsTheCopyOverCancelKeepsTheBlockAndResetRendersOnce) {
    Layer layer{{3, 0}};
    // OK after two changes and a reset: the reset control goes back to 5.
    host.queue = {[&] { dialog->setValue(40); }, [&] { dialog->setValue(41); },
                  [&] {
                      host.last->onReset = [&] {
                          EXPECT_FALSE(dialog->executeEnabled);
                          dialog->setValue(5);
                      };
                      FireByName(Fx::kResetPluginDialogName);
                  },
                  [&] {
                      EXPECT_EQ(layer.block, (std::vector<uint8_t>{3, 0}));
                      Press(host.last->ok);
                  }};
    EXPECT_EQ(show(layer), 0);
    EXPECT_EQ(layer.block, (std::vector<uint8_t>{5, 0}));
    ASSERT_EQ(layer.renders.size(), 3u); // 40, 41, and one for the reset
    EXPECT_EQ(layer.renders[2][0], 5);
    EXPECT_EQ(host.enables, (std::vector<bool>{false, true}));

    // Cancel after a change: the layer's own block rendered again, unchanged.
    layer.renders.clear();
    host.queue = {[&] { dialog->setValue(90); }, [&] { Press(host.last->cancel); }};
    EXPECT_EQ(show(layer), Fx::kFloaterDialogCancelled);
    EXPECT_EQ(layer.block, (std::vector<uint8_t>{5, 0}));
    ASSERT_EQ(layer.renders.size(), 2u);
    EXPECT_EQ(layer.renders[1], layer.block);
    EXPECT_EQ(layer.cancels, 1);
}

TEST_F(FloaterDialog, AMissingLayoutIsCancelledWithoutShowingAndADialogLeftOpenEndsItself) {
    Layer layer{{3, 0}};
    EXPECT_EQ(show(layer, L"Missing"), Fx::kFloaterDialogCancelled);
    EXPECT_EQ(layer.cancels, 1);
    EXPECT_TRUE(host.enables.empty());
    EXPECT_EQ(layer.block, (std::vector<uint8_t>{3, 0}));

    // No event loop to wait in: the call returns with the window open, and
    // its OK later still stores the copy and ends it.
    EXPECT_EQ(show(layer), Fx::kFloaterDialogOpen);
    ASSERT_NE(Effects::SemiModalDialog::current(), nullptr);
    dialog->setValue(12);
    Press(host.last->ok);
    EXPECT_EQ(Effects::SemiModalDialog::current(), nullptr);
    EXPECT_EQ(layer.block, (std::vector<uint8_t>{12, 0}));
}

// A plug-in dialog asked for while another one is open beside the document
// is shown modally: it answers by its own buttons, and the open one stays
// current with its block, its buttons and its reset event.
TEST_F(FloaterDialog, ADialogAskedForOverAnOpenOneIsModalAndLeavesTheOpenOneUntouched) {
    Layer first{{3, 0}}, second{{20, 0}};
    ASSERT_EQ(show(first), Fx::kFloaterDialogOpen);
    LevelDialog* open = dialog;
    AnswerDialog* openWindow = host.last;
    Effects::SemiModalDialog* current = Effects::SemiModalDialog::current();
    open->setValue(4);
    const size_t firstRenders = first.renders.size();

    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        host.modalAnswer = answer;
        host.during = [&] { dialog->setValue(uint8_t(30 + answer)); };
        EXPECT_EQ(show(second), answer == 1 ? 0 : Fx::kFloaterDialogCancelled);
        EXPECT_EQ(Effects::SemiModalDialog::current(), current);
        EXPECT_EQ(host.enables, std::vector<bool>{false}); // nothing enabled or disabled again
    }
    EXPECT_EQ(second.block, (std::vector<uint8_t>{31, 0}));
    EXPECT_EQ(second.oks, 1);
    EXPECT_EQ(second.cancels, 1);
    EXPECT_EQ(first.renders.size(), firstRenders);
    EXPECT_EQ(first.oks + first.cancels, 0);

    // The open dialog still answers its reset and its OK.
    openWindow->onReset = [&] { open->setValue(5); };
    FireByName(Fx::kResetPluginDialogName);
    EXPECT_EQ(first.renders.back()[0], 5);
    Press(openWindow->ok);
    EXPECT_EQ(first.block, (std::vector<uint8_t>{5, 0}));
    EXPECT_EQ(Effects::SemiModalDialog::current(), nullptr);
}

} // namespace
