// Two document questions in the started program. Canvas > Rulers > Ruler
// Options: a unit chosen shows on the rulers at once, OK keeps and remembers
// it, nothing is recorded, and OK with an empty unit list changes nothing.
// File > Open of a native document holding path selections asks what to do
// with them: No keeps the paths, Yes makes bare-outline shape layers (no
// undo steps), Cancel opens nothing; the answer is recorded with the open
// line, and a played open line applies its answer without asking.
#include "app/file_commands.h"
#include "app/headless_documents.h"
#include "app/open_paths_question.h"
#include "databinding/data_source_registry.h"
#include "document/edit_area.h"
#include "databinding/list_data_source.h"
#include "effects/ruler_options_dialog.h"
#include "masks/frisket_ops.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "platform/classic/memory.h"
#include "script/replay_paths.h"
#include "answering_dialogs.h"
#include "semi_modal_answers.h"
#include "layers/layer_tree.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Layers = Zantiq::Orvella::Layers;

namespace program_ruler_units_and_open_paths_test {

namespace Orvella = Zantiq::Orvella;
namespace Fx = Zantiq::Orvella::Effects;
using Orvella::App::FilePanels;

// The open panel answered from a queue, the paths question with `answer`.
struct PathsPanels : Orvella::App::IFilePanels {
    // Each call uses up one queued path, so a test queues exactly as many paths as it expects
    // opens. With the queue empty the panel answers with an empty string.
    std::string chooseFileToOpen(const std::string&) override {
        if (paths.empty()) return {};
        std::string front = paths.front();
        paths.pop_front();
        return front;
    }
    // The name is noted before answering, so the size of `asked` tells how often the question came
    // up, even when the answer cancels the open.
    int askConvertPaths(const std::string& name) override {
        asked.push_back(name);
        return answer;
    }
    void tell(const std::string& message) override { told.push_back(message); }
    std::deque<std::string> paths;
    int answer = Orvella::App::kKeepPaths;
    std::vector<std::string> asked, told;
};

// Builds a closed square path on the heap. Square(2, 2, 10) runs (2,2), (12,2), (12,12), (2,12)
// and back to (2,2).
frisket* Square(double left, double top, double size) {
    frisket* f = new frisket;
    f->flags = FRI_RENDERED;
    f->point_count = 4;
    // Room for five points although `point_count` is 4: the fifth repeats the first to close the
    // outline and is not counted.
    f->points = NewHandle(5 * sizeof(frisket_point));
    const double xs[5] = {left, left + size, left + size, left, left};
    const double ys[5] = {top, top, top + size, top + size, top};
    // Coordinates are stored as fixed point with 16 fraction bits, so 12 becomes 786432.
    for (int i = 0; i < 5; ++i) f->point_array()[i] = {int32_t(xs[i] * 65536), int32_t(ys[i] * 65536)};
    // The bounds are worked out from the points, so this has to follow the loop that fills them
    // in.
    frisket_bounds(f);
    return f;
}

using DataBindingList = Orvella::DataBinding::ListDataSource<Fx::RulerUnits>;

// Swaps the program-wide file panels and dialog host for answering ones during each test and puts
// the previous ones back afterwards. Both are held by pointer to members of this fixture, so they
// must be unhooked before it is destroyed.
class ProgramRulerUnitsAndOpenPaths : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        before = FilePanels::set(&panels);
        hostBefore = Fx::SemiModalHost::set(&dialogs);
        folder = scratch.folder("documents");
        // Played open lines name files by path; the documents folder, where every file of these
        // tests is written, is made the allowed root for them.
        Orvella::Script::ReplayPaths().SetAllowedRoots({folder});
    }
    void TearDown() override {
        Orvella::Script::ReplayPaths().UseDefaultRoots();
        // A failed ASSERT can leave the dialog open. It is cancelled first, while its host, the
        // edit area and the document are all still there.
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        Fx::SemiModalHost::set(hostBefore);
        // Clears the current edit area only if it is the one made here, and before the reset below
        // deletes it, so the global never points at a freed area.
        if (area != nullptr && Orvella::Document::EditArea::GetCurrent() == area.get())
            Orvella::Document::EditArea::SetCurrent(nullptr);
        area.reset();
        FilePanels::set(before);
        // The reply is global state that an open can leave changed; resetting it lets the next
        // test start from keeping paths.
        Orvella::App::ConvertPathsReply() = Orvella::App::kKeepPaths;
        DocumentProgramTest::TearDown();
    }
    // Null when the list is not registered or holds another type. The tests look it up again for
    // each opening of the dialog instead of holding on to an earlier pointer.
    static DataBindingList* Units() {
        return dynamic_cast<DataBindingList*>(
            Orvella::DataBinding::DataSourceRegistry::instance()->find(Fx::RulerOptionsDialog::kListName, false));
    }
    // A native document with two square paths, saved as `name`; its window
    // closed again.
    std::string SavedWithPaths(const std::string& name) {
        // The squares span 2 to 12 and 20 to 26, so they stay two separate, non-overlapping paths.
        append_frisket(&doc->frisket_queue, Square(2, 2, 10));
        append_frisket(&doc->frisket_queue, Square(20, 20, 6));
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(Orvella::App::SaveDocumentPicture(doc, path));
        return path;
    }
    std::string Copy(const std::string& from, const std::string& name) {
        const std::string to = folder + "/" + name;
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        return to;
    }
    static int Paths(Picture::canvas* c) { return countqueue(&c->frisket_queue); }
    // The pointers still belong to the canvas and are good only while it stays open with its
    // layers unchanged.
    static std::vector<const Picture::cruiser*> Layers(Picture::canvas* c) {
        std::vector<const Picture::cruiser*> layers;
        Layers::CruiserIterator walk(&c->children, true, true);
        for (Picture::cruiser* layer = walk.next_item(); layer != nullptr; layer = walk.next_item()) layers.push_back(layer);
        return layers;
    }

    PathsPanels panels;
    Orvella::App::IFilePanels* before = nullptr;
    app_test::SemiModalAnswers dialogs;
    Fx::ISemiModalHost* hostBefore = nullptr;
    // The document's edit area, whose rulers the dialog marks.
    std::unique_ptr<Orvella::Document::EditArea> area;
    std::string folder;
};

TEST_F(ProgramRulerUnitsAndOpenPaths, RulerOptionsShowsAtOnceRemembersOnOKAndAnEmptyListChangesNothing) {
    ASSERT_NE(doc->ruler, nullptr);
    // An edit area is made only when the program has none current; `area` stays null otherwise,
    // and TearDown then leaves the current one alone.
    if (Orvella::Document::EditArea::GetCurrent() == nullptr) {
        area = std::make_unique<Orvella::Document::EditArea>(Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        Orvella::Document::EditArea::SetCurrent(area.get());
    }
    // Starting from unit 1 with the changed mark cleared, the later checks for 3 and for `changes`
    // can only pass through the dialog.
    doc->ruler->unit = 1;
    doc->changes = false;
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuRulers|Ruler_Options"}), "");
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0], Fx::kRulerOptionsLayout);
        ASSERT_NE(Orvella::Effects::SemiModalDialog::current(), nullptr) << "the dialog stays open beside the document";
        DataBindingList* units = Units();
        ASSERT_NE(units, nullptr) << "the unit list is registered while the dialog shows";
        EXPECT_EQ(units->count(), 5u) << "read from its list file";
        // `u_cm` serves as a row index here and as a key further down, so the rows are expected in
        // the order of the enumerators.
        ASSERT_TRUE(units->setSelectedIndex(Fx::u_cm));
        EXPECT_EQ(doc->ruler->unit, 3) << "centimetres on the rulers at once";
        app_test::PressAnswer(dialogs.last->ok);
        recorded = channel.text();
    }
    EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
    EXPECT_EQ(doc->ruler->unit, 3);
    EXPECT_TRUE(doc->changes);
    EXPECT_EQ(recorded, "") << "the ruler unit is no script step";

    // A list without units (its file missing or empty): OK chooses nothing.
    doc->ruler->unit = 5;
    // The 5 set above is neither the starting unit 1 nor the remembered 3, so an OK that wrote
    // either one would show.
    doc->changes = false;
    ASSERT_EQ(shell->handle({"command", "MenuRulers|Ruler_Options"}), "");
    DataBindingList* units = Units();
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->getSelectedKey(), Fx::u_cm) << "the remembered unit is chosen at the next opening";
    // Emptied while the dialog is open, so OK finds no selected unit to apply.
    units->clear();
    app_test::PressAnswer(dialogs.last->ok);
    EXPECT_EQ(doc->ruler->unit, 5);
    EXPECT_FALSE(doc->changes);
    ASSERT_EQ(shell->handle({"command", "MenuRulers|Ruler_Options"}), "");
    ASSERT_NE(Units(), nullptr);
    EXPECT_EQ(Units()->getSelectedKey(), Fx::u_cm) << "still remembered, not pixels";
    app_test::PressAnswer(dialogs.last->cancel);
    EXPECT_EQ(doc->ruler->unit, 3) << "Cancel shows the remembered unit";
}

TEST_F(ProgramRulerUnitsAndOpenPaths, OpenAsksAboutPathsKeepsConvertsOrCancelsAndRecordsTheAnswer) {
    const std::string saved = SavedWithPaths("paths.rif");
    // The two saved paths end up either as paths or as shapes: 2 and 0 when kept, 0 and 2 when
    // converted. The counts in the cancel row are not read, since that case leaves the loop body
    // early.
    const struct {
        int answer;
        bool opened;
        int paths, shapes;
    } cases[] = {
        {Orvella::App::kKeepPaths, true, 2, 0},
        {Orvella::App::kConvertPaths, true, 0, 2},
        {Orvella::App::kCancelOpen, false, 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case opens its own copy, copy0.rif to copy2.rif. `n` is already advanced after this
        // line, hence the `n - 1` in the name check.
        const std::string path = Copy(saved, "copy" + std::to_string(n++) + ".rif");
        panels.paths = {path};
        panels.answer = c.answer;
        panels.asked.clear();
        // Earlier cases leave their documents open, so the cancel case compares against the canvas
        // the convert case opened.
        Picture::canvas* front = Picture::canvas::GetCanvasMainBuffer();
        std::string recorded;
        {
            orvella_test::RecordingChannel channel;
            ASSERT_EQ(shell->handle({"command", "MenuFile|Open"}), "");
            recorded = channel.text();
        }
        ASSERT_EQ(panels.asked.size(), 1u);
        EXPECT_EQ(panels.asked[0], "copy" + std::to_string(n - 1) + ".rif");
        // The message is evaluated only when the check fails, so `front()` is not called on an
        // empty vector.
        EXPECT_TRUE(panels.told.empty()) << panels.told.front();
        Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
        if (!c.opened) {
            EXPECT_EQ(opened, front) << "cancelled: nothing opened";
            EXPECT_EQ(recorded, "");
            continue;
        }
        ASSERT_NE(opened, front);
        EXPECT_EQ(Paths(opened), c.paths);
        const std::vector<const Picture::cruiser*> layers = Layers(opened);
        ASSERT_EQ(int(layers.size()), c.shapes);
        for (const Picture::cruiser* layer : layers) {
            EXPECT_EQ(layer->kind, Picture::kCruiserShape);
            EXPECT_EQ(layer->flags & Picture::kCruiserHasFill, 0) << "a bare outline";
        }
        EXPECT_EQ(countqueue(&opened->undo_queue), 0) << "no undo step while loading";
        // Comparing the whole text also proves that exactly one line was recorded, with the
        // numeric answer ahead of the quoted path.
        EXPECT_EQ(recorded, "orvella5_open convert_paths " + std::to_string(c.answer) + " \"" +
                                pathname_to_script_encoded_path(path) + "\"\n");
    }

    // Played lines apply their answer unasked; "open" keeps the paths.
    panels.asked.clear();
    const std::string played = Copy(saved, "played.rif");
    const std::string encoded = pathname_to_script_encoded_path(played);
    // `panels.answer` is still the cancel answer from the last case, so a question asked by
    // mistake would stop the open as well as show in `asked`.
    ASSERT_EQ(Play("orvella5_open convert_paths 1 \"" + encoded + "\"\n"), "");
    Picture::canvas* converted = Picture::canvas::GetCanvasMainBuffer();
    EXPECT_EQ(Paths(converted), 0);
    EXPECT_EQ(Layers(converted).size(), 2u);
    // The same file is played again next; closing the converted document first keeps its canvas
    // from being mistaken for the new one. `converted` must not be used after this.
    Orvella::App::CloseHeadlessDocument(converted);
    ASSERT_EQ(Play("open \"" + encoded + "\"\n"), "");
    EXPECT_EQ(Paths(Picture::canvas::GetCanvasMainBuffer()), 2);
    EXPECT_TRUE(panels.asked.empty()) << "a played open asks nothing";
}

} // namespace program_ruler_units_and_open_paths_test
