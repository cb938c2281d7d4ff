// The owner of the script library's state: the registered owner's state
// answers, a hand-over takes the earlier state's recorders out of their slots
// and keeps the lines attached to its vocabulary, and a state that ends takes
// its recorders with it.
#include "script/script_state.h"

#include "brush/engine/engine_host.h"
#include "content/types/current_gradient.h"
#include "content/types/look_items.h"
#include "content/types/nozzle_hose.h"
#include "content/types/paper.h"
#include "content/types/weave_editor.h"
#include "content/types/weave_item.h"
#include "picture/undo_neighbour.h"
#include "script/nozzle_tokens.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace Brush = Zantiq::Orvella::Brush;

namespace {

using Zantiq::Orvella::Content::INozzleRecorder;

// An owner with a state of its own.
class OwnStateOwner : public IScriptLibraryOwner {
public:
    script_library_state& state() override { return mine; }
    script_library_state mine;
};

class NozzleRecorderPart : public INozzleRecorder {};

// The slots the script library registers its recorders in, put back as they
// were when the test ends: a hand-over from the stand-in takes its recorders
// out, which the other tests of the process may have registered.
template <class... Interfaces> class KeptSlots {
public:
    KeptSlots() : kept((Registered<Interfaces>::isRegistered() ? &Registered<Interfaces>::get() : nullptr)...) {}
    ~KeptSlots() {
        std::apply([](auto*... slot) { (Registered<std::remove_pointer_t<decltype(slot)>>::set(slot), ...); }, kept);
    }

private:
    std::tuple<Interfaces*...> kept;
};

using LibrarySlots =
    KeptSlots<IUndoServices, Brush::IEngineStrokeHost, Brush::IEngineLayerHost,
              Zantiq::Orvella::Content::IPaperRecorder, INozzleRecorder,
              Zantiq::Orvella::Content::IGradientRecorder, Zantiq::Orvella::Content::IWeaveRecorder,
              Zantiq::Orvella::Content::IWeaveEditRecorder, Zantiq::Orvella::Content::ILookItems>;

class ScriptLibraryOwnership : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(ScriptLibraryOwner::isRegistered()); }
    void TearDown() override { own_script_library(nullptr); }

    LibrarySlots slots;
    OwnStateOwner owner;
};

TEST_F(ScriptLibraryOwnership, TheRegisteredOwnersStateAnswersAndTheStandInComesBack) {
    script_library_state* standin = &script_state();
    own_script_library(&owner);
    EXPECT_EQ(&script_state(), &owner.mine);
    EXPECT_EQ(&script_sessions(), &owner.mine.sessions);
    EXPECT_EQ(&script_recording(), &owner.mine.recording);
    EXPECT_EQ(&script_playback(), &owner.mine.playback);
    EXPECT_EQ(&script_vocabulary(), &owner.mine.vocabulary);
    own_script_library(nullptr);
    EXPECT_EQ(&script_state(), standin);
    EXPECT_EQ(&script_sessions(), &standin->sessions);
}

TEST_F(ScriptLibraryOwnership, AHandOverTakesTheEarlierRecordersOutAndKeepsTheAttachedLines) {
    AttachNozzleScripts();
    ASSERT_TRUE(Registered<INozzleRecorder>::isRegistered());
    INozzleRecorder* standinRecorder = &Registered<INozzleRecorder>::get();
    const std::vector<script_handler> attached = script_vocabulary().attached;

    own_script_library(&owner);
    // Nothing registered from the stand-in answers behind the owner's state.
    EXPECT_FALSE(Registered<INozzleRecorder>::isRegistered());
    // The lines attached so far stay attached.
    EXPECT_EQ(owner.mine.vocabulary.attached, attached);

    AttachNozzleScripts();
    ASSERT_TRUE(Registered<INozzleRecorder>::isRegistered());
    EXPECT_NE(&Registered<INozzleRecorder>::get(), standinRecorder);

    // A recorder another area registered since stays where it is.
    NozzleRecorderPart other;
    Registered<INozzleRecorder>::set(&other);
    own_script_library(nullptr);
    EXPECT_EQ(&Registered<INozzleRecorder>::get(), &other);
}

TEST_F(ScriptLibraryOwnership, AStateThatEndsTakesItsRecordersOutOfTheirSlots) {
    struct Case {
        const char* name;
        bool registeredAfter; // another implementation registered after the state's
    };
    for (const Case& c : {Case{"still registered", false}, Case{"registered over", true}}) {
        SCOPED_TRACE(c.name);
        Registered<INozzleRecorder>::set(nullptr);
        NozzleRecorderPart other;
        std::optional<script_library_state> state(std::in_place);
        NozzleRecorderPart& part = state->services.held<NozzleRecorderPart>();
        // Registered again (a second start-up), the part is still one slot.
        register_service<INozzleRecorder>(*state, part);
        EXPECT_EQ(register_service<INozzleRecorder>(*state, part), &part);
        EXPECT_EQ(state->registered.size(), 1u);
        if (c.registeredAfter) Registered<INozzleRecorder>::set(&other);
        state.reset();
        if (c.registeredAfter)
            EXPECT_EQ(&Registered<INozzleRecorder>::get(), &other);
        else
            EXPECT_FALSE(Registered<INozzleRecorder>::isRegistered());
    }
}

} // namespace
