// Path selections combined and saved in the started program: the Select
// menu's Merge and Subtract Selected Path with the selection line they
// record, and Save Selection into the current selection library (its name,
// the replace question, the stored bytes and thumbnail).
#include "content/content_services.h"
#include "content/db_library_item.h"
#include "content/types/stored_libraries.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_orient.h"
#include "masks/frisket_pack.h"
#include "picture/canvas.h"
#include "platform/classic/memory.h"
#include "platform/strings/string_conversions.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>

namespace Utility = Zantiq::Orvella::Utility;

namespace program_path_library_test {

namespace Content = Zantiq::Orvella::Content;
namespace Resources = Zantiq::Orvella::Resources;

// Builds a closed square outline in 16.16 fixed point. point_count is 4 but five points are
// stored, the last repeating the first, so the handle must hold point_count + 1. The caller
// appends the result to a queue, and free_frisket_queue later releases it.
frisket* Square(double left, double top, double size, uint16_t flags) {
    frisket* f = new frisket;
    f->flags = flags;
    f->point_count = 4;
    f->points = NewHandle(5 * sizeof(frisket_point));
    const double xs[5] = {left, left + size, left + size, left, left};
    const double ys[5] = {top, top, top + size, top + size, top};
    for (int i = 0; i < 5; ++i)
        f->point_array()[i] = {int32_t(xs[i] * 65536), int32_t(ys[i] * 65536)};
    frisket_bounds(f);
    return f;
}

// Area in square pixels of the outlines in a queue, less what their subpaths cover. Each
// frisket_area_sum is halved and its sign dropped, so the direction an outline runs does not
// matter. The recursion alternates: a hole takes area away and a path inside that hole gives it
// back. A square of 20 with a hole of 10 counts 400 - 100 = 300.
double Covered(Utility::queue* q) {
    double area = 0;
    for_each_frisket(q, [&](frisket* f) {
        area += std::fabs(frisket_area_sum(f)) / 2;
        area -= Covered(&f->subpaths);
    });
    return area;
}

// The name dialog answered with a typed name (an empty one is a cancel).
class NameDialogs : public Content::ILibraryDialogs {
public:
    // Answers 0 when nothing is typed or the name source cannot be found, and 1 once the typed
    // name is in the source. The layout is kept in every case, the offered name only when the
    // source exists.
    int runDialog(const std::wstring& layout) override {
        layouts.push_back(layout);
        if (typed.empty()) return 0;
        auto* field = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<std::wstring>*>(
            Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("save-frisket-name", false));
        if (field == nullptr) return 0;
        offered.push_back(field->getValue());
        field->setValue(typed, nullptr);
        return 1;
    }
    std::wstring typed;
    std::vector<std::wstring> layouts, offered;
};

// Texts and keys go into one list, so an empty list means no question of either kind was put.
class Questions : public Resources::IAlertPresenter {
public:
    signed char showMessage(const std::wstring& text, int) override {
        asked.push_back(w_to_utf8(text));
        return answer;
    }
    signed char showKeyedMessage(const std::string& key, int, const std::string&, const std::string&,
                                 const std::string&) override {
        asked.push_back(key);
        return answer;
    }
    // The tests use 1 to agree and 2 to refuse or give up.
    signed char answer = 1;
    std::vector<std::string> asked;
};

class ProgramPathLibrary : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        Resources::AlertPresenterSlot::set(&questions);
        before = Registered<Content::ILibraryDialogs>::set(&dialogs);
    }
    void TearDown() override {
        // The dialogs registered before are put back because this fixture's own are destroyed with
        // it.
        Registered<Content::ILibraryDialogs>::set(before);
        DocumentProgramTest::TearDown();
    }
    std::string Run(const std::string& item) { return shell->handle({"command", item}); }
    // Two rendered squares crossing, the second selected.
    void TwoSquares() {
        // The squares span 0 to 20 and 10 to 30, each covering 400, and share the 10 by 10 corner
        // between 10 and 20.
        append_frisket(&doc->frisket_queue, Square(0, 0, 20, FRI_RENDERED));
        append_frisket(&doc->frisket_queue, Square(10, 10, 20, FRI_RENDERED | FRI_SELECTED));
        doc->has_path_selection = true;
    }
    Content::ILibraryDialogs* before = nullptr;
    NameDialogs dialogs;
    Questions questions;
};

TEST_F(ProgramPathLibrary, TheSelectMenuMergesAndSubtractsTheSelectedPathAndRecordsTheResult) {
    TwoSquares();
    ASSERT_EQ(Run("MenuSelect|Merge_Paths"), "");
    EXPECT_EQ(countqueue(&doc->frisket_queue), 1);
    // 400 + 400 less the shared 100, which a merged outline counts once.
    EXPECT_DOUBLE_EQ(Covered(&doc->frisket_queue), 700);
    EXPECT_TRUE(doc->has_path_selection);
    // Undo brings both squares back.
    ASSERT_EQ(Run("MenuEdit|Undo"), "");
    EXPECT_EQ(countqueue(&doc->frisket_queue), 2);

    free_frisket_queue(&doc->frisket_queue);
    TwoSquares();
    ASSERT_EQ(Run("MenuSelect|Subtract_Paths"), "");
    EXPECT_DOUBLE_EQ(Covered(&doc->frisket_queue), 300) << "the selected square taken from the other";

    // Merging records the result as a selection line, which plays back to it.
    free_frisket_queue(&doc->frisket_queue);
    TwoSquares();
    std::string recorded;
    {
        // The channel lives only in this block, so the text is taken before it goes and the later
        // Play runs without it.
        orvella_test::RecordingChannel recording;
        ASSERT_EQ(Run("MenuSelect|Merge_Paths"), "");
        recorded = recording.text();
    }
    // rfind from position 0 can match only at the start, so this is a starts-with test.
    EXPECT_EQ(recorded.rfind("frisket_selection create_undo", 0), 0u) << recorded;
    free_frisket_queue(&doc->frisket_queue);
    ASSERT_EQ(Play(recorded), "");
    EXPECT_EQ(countqueue(&doc->frisket_queue), 1);
    EXPECT_DOUBLE_EQ(Covered(&doc->frisket_queue), 700);
    EXPECT_TRUE(questions.asked.empty()) << questions.asked.front();
}

// The steps build on each other: they share one library, one chosen path and dialogs.typed, which
// stays the same name through all three captures.
TEST_F(ProgramPathLibrary, SavingKeepsTheSelectedPathsUnderTheirNameAndARefusedReplaceRenamesNothing) {
    using Content::PortfolioSelectionLibrary;
    PortfolioSelectionLibrary* library =
        PortfolioSelectionLibrary::Open(PortfolioSelectionLibrary().GetDefaultWritePath(), L"Path Tests", true, true);
    ASSERT_NE(library, nullptr);
    if (library->ItemCount() == 0) library->AddNewItem(L"Seed", L"Seed")->Save();
    // Capture writes to the current library, so this one must be current before the command runs.
    ASSERT_TRUE(library->MakeCurrentWithoutSelect());
    TwoSquares();
    // The queue is circular, so prev of its head is the last one appended: the selected square at
    // 10, 10.
    frisket* chosen = frisket::of(doc->frisket_queue.prev);
    chosen->name = TKvoStringUTF8("Fenster");
    const std::wstring key = L"Fenster \u00fc\u6728";
    dialogs.typed = key;
    ASSERT_EQ(Run("MenuSelectionsPal|Capture"), "");
    ASSERT_FALSE(dialogs.offered.empty());
    EXPECT_EQ(dialogs.offered.back(), L"Fenster") << "the selected path's name is offered";
    EXPECT_EQ(std::wstring(chosen->name), key) << "and the path takes the name given";
    auto* item = dynamic_cast<Content::DBLibraryItem*>(library->LookUp(key));
    ASSERT_NE(item, nullptr);
    unsigned long size = 0;
    const unsigned char* data = item->GetData(size);
    ASSERT_NE(data, nullptr);
    Utility::queue read;
    initqueue(&read);
    // The queue must be initialised before it is unpacked into, and the paths read are the test's
    // to free.
    ASSERT_TRUE(unpack_frisket_queue(&read, data, size, false, nullptr));
    EXPECT_EQ(countqueue(&read), 1) << "only the selected path selection is kept";
    EXPECT_DOUBLE_EQ(Covered(&read), 400);
    free_frisket_queue(&read);
    // The library read again from its store gives the item back exactly.
    const std::vector<unsigned char> kept(data, data + size);
    // The bytes were copied first and the item is looked up again after this, so nothing depends
    // on pointers from before the reload.
    library->Reload();
    item = dynamic_cast<Content::DBLibraryItem*>(library->LookUp(key));
    ASSERT_NE(item, nullptr) << "the name with its non-ASCII letters is kept";
    data = item->GetData(size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(data, data + size), kept);
    unsigned long icon = 0;
    EXPECT_NE(item->GetIcon(icon), nullptr);
    EXPECT_GT(icon, 0u) << "the thumbnail is its icon";

    // Saving again under that name, the replacement refused: nothing changes.
    const std::size_t count = library->ItemCount();
    // A different name shows whether the path was renamed: the dialog still types the old key, so
    // a refusal must leave "Other" here.
    chosen->name = TKvoStringUTF8("Other");
    questions.answer = 2;
    ASSERT_EQ(Run("MenuSelectionsPal|Capture"), "");
    EXPECT_EQ(library->ItemCount(), count);
    EXPECT_EQ(std::wstring(chosen->name), L"Other");
    // Agreed, the item keeps its place and takes the new bytes.
    questions.answer = 1;
    ASSERT_EQ(Run("MenuSelectionsPal|Capture"), "");
    EXPECT_EQ(library->ItemCount(), count);
    EXPECT_EQ(std::wstring(chosen->name), key);

    // "place_path" loads the item moved by its point, the old path
    // selections kept but no longer rendered.
    free_frisket_queue(&doc->frisket_queue);
    append_frisket(&doc->frisket_queue, Square(50, 50, 4, FRI_RENDERED));
    const std::string line = "place_path \"" + w_to_utf8(key) + "\" x    5.000 y   -2.000\n";
    ASSERT_EQ(Play(line), "");
    ASSERT_EQ(countqueue(&doc->frisket_queue), 2);
    const frisket* old = frisket::of(doc->frisket_queue.next);
    // The placed path goes to the end of the queue, so next is the old square and prev the new
    // one.
    const frisket* placed = frisket::of(doc->frisket_queue.prev);
    EXPECT_EQ(old->flags & FRI_RENDERED, 0);
    EXPECT_NE(placed->flags & FRI_RENDERED, 0);
    // The stored first corner is 10, 10; moved by 5 and -2 it comes to 15, 8, held in 16.16 fixed
    // point.
    EXPECT_EQ(placed->point_array()[0].x, 15 * 65536);
    EXPECT_EQ(placed->point_array()[0].y, 8 * 65536);
    EXPECT_TRUE(doc->has_path_selection);
    // One undo step takes it back.
    ASSERT_EQ(Run("MenuEdit|Undo"), "");
    EXPECT_EQ(countqueue(&doc->frisket_queue), 1);
    // An item no library has asks; giving up aborts the script and changes nothing.
    questions.answer = 2;
    EXPECT_NE(Play("missing.txt", "place_path \"Nowhere\" x 0 y 0\n"), "");
    EXPECT_EQ(countqueue(&doc->frisket_queue), 1);
}

} // namespace program_path_library_test
