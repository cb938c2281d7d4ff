// What a brush library test starts from: scratch content folders (the
// application's resources and the user's data home) with the content
// folders set up on them, a fresh brush library state, a host that keeps
// what it is told, and the current brush and dab put back afterwards.
#pragma once

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/variant_files.h"
#include "brushparams/brush_parameters.h"
#include "content/content_folders.h"
#include "content/content_library.h"
#include "picture/picture_fixture.h"
#include "prefs/user_prefs.h"
#include "platform/strings/string_conversions.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace brushlib_test {

using namespace Zantiq::Orvella::BrushLib;
using Zantiq::Orvella::Content::ContentRoots;
using Zantiq::Orvella::Content::ContentOfProgram;
using Zantiq::Orvella::Content::ContentPart;
using Zantiq::Orvella::Content::ContentsManager;

inline std::wstring W(const std::string& text) { return utf8_to_w(text); }
inline std::string U(const std::wstring& text) { return w_to_utf8(text); }

// The text of a variant file of the starting brush with that radius.
inline std::string VariantText(float radius, void (*change)(Zantiq::Orvella::BrushDef::BrushDefinition&) = nullptr) {
    Zantiq::Orvella::BrushDef::BrushDefinition b = Zantiq::Orvella::Brush::engine_start_brush();
    b.radius = radius;
    if (change) change(b);
    return variant_file_text(b, true);
}

// Keeps the reports; answers questions with `answer`; loads the plug-ins named.
class RecordingHost : public IBrushLibraryHost {
public:
    void report(const std::string& message) override { reports.push_back(message); }
    bool confirm(const std::string&) override {
        ++questions;
        return answer;
    }
    bool currentColors(uint32_t& fg, uint32_t& bg) override {
        fg = foreground;
        bg = background;
        return true;
    }
    void setColors(uint32_t fg, uint32_t bg) override {
        foreground = fg;
        background = bg;
        ++colourChanges;
    }
    bool pluginBrushIsLoaded(const std::string& identifier) override { return plugins.count(identifier) > 0; }
    void enableWetControls(bool enabled) override { wetControls = enabled; }
    void enableCloneControls(bool enabled) override { cloneControls = enabled; }
    void showWelcomeScreenTab(int tab) override { welcomeTabs.push_back(tab); }

    std::vector<std::string> reports;
    bool answer = true;
    int questions = 0;
    uint32_t foreground = 0x112233, background = 0xFFFFFF;
    int colourChanges = 0;
    std::set<std::string> plugins;
    bool wetControls = false, cloneControls = false;
    std::vector<int> welcomeTabs;
};

class BrushLibraryTest : public PictureTest {
protected:
    // resourcesFolder: the application's resources ("" for a scratch one).
    void StartContents(const std::string& resourcesFolder = "") {
        appResources = resourcesFolder.empty() ? scratch.folder("app/Resources") : resourcesFolder;
        ContentRoots roots{W(scratch.folder("app") + "/"), W(appResources + "/"), W(scratch.folder("data") + "/")};
        ASSERT_EQ(manager.Initialize(roots, Zantiq::Orvella::Content::kResetNone), 0);
        userBrushes = U(manager.GetPath(Zantiq::Orvella::Content::ContentDomain::Workspace)) + "Brushes/";
    }
    void SetUp() override {
        PictureTest::SetUp();
        orvella_test::ResetEngineAndBrush();
        update_brush_globals();
        // The library the preferences name is the program's, not a test's.
        Zantiq::Orvella::Prefs::UserPreferences::brush_file().set(TKvoStringUTF8());
    }
    void TearDown() override {
        state.Finalize();
        Zantiq::Orvella::Brush::dispose_brush(engine().pens);
        Zantiq::Orvella::Brush::deallocate_brush_buffers(engine());
        orvella_test::ResetEngineAndBrush();
        PictureTest::TearDown();
    }
    // A file of the scratch application tree's brushes folder.
    std::string AppFile(const std::string& relative, const std::string& bytes) {
        return scratch.write("app/Resources/Brushes/" + relative, bytes);
    }
    std::string UserFile(const std::string& relative, const std::string& bytes) {
        return scratch.write(userBrushes.substr(scratch.path().size() + 1) + relative, bytes);
    }
    static std::string Read(const std::string& path) { return orvella_test::ScratchFolder::read(path); }

    orvella_test::ScratchFolder scratch{"orvella-brushlib-"};
    orvella_test::ScopedEnv configHome{"XDG_CONFIG_HOME", scratch.folder("config")};
    ContentsManager manager;
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    BrushLibraryState state;
    orvella_test::ScopedLoan<OwnedPart<BrushLibraryState>> stateSlot{BrushLibrariesOfProgram().state, &state};
    RecordingHost host;
    orvella_test::ScopedSlot<Registered<IBrushLibraryHost>> hostSlot{&host};
    std::string appResources;
    std::string userBrushes;
};

} // namespace brushlib_test
