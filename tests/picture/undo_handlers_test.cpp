// The undo tables: every kind and change-record type that exchanges
// something has its handler and refresh class, codes without a handler are
// stepped and freed without harm, and an area's own handlers (a new kind, a
// replaced stand-in, a new record type) are called with the step they serve.
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "picture/undo_kinds.h"
#include "picture/layers_neighbour.h"
#include "picture/undo_records.h"
#include "undo_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

// Codes are taken only as their enum: an entry's kind, the tables and the
// opener refuse a bare number when compiling, and the codes keep the width
// entries store them in.
template <class Table, class Code, class = void> struct TableTakes : std::false_type {};
template <class Table, class Code>
struct TableTakes<
    Table, Code,
    std::void_t<decltype(std::declval<Table&>().find(std::declval<Code>())),
                decltype(std::declval<Table&>().set(
                    std::declval<Code>(), std::declval<const typename Table::handler_type&>()))>>
    : std::true_type {};
static_assert(TableTakes<Picture::undo_kind_table, Picture::undo_op>::value);
static_assert(!TableTakes<Picture::undo_kind_table, int>::value &&
              !TableTakes<Picture::undo_kind_table, int16_t>::value);
static_assert(!TableTakes<Picture::undo_kind_table, Picture::undo_change_type>::value);
static_assert(TableTakes<Picture::undo_record_table, Picture::undo_change_type>::value);
static_assert(!TableTakes<Picture::undo_record_table, int>::value &&
              !TableTakes<Picture::undo_record_table, Picture::undo_op>::value);
static_assert(std::is_same_v<decltype(Picture::undo_stack_entry::op), Picture::undo_op>);
static_assert(std::is_same_v<decltype(Picture::undo_change::type), Picture::undo_change_type>);
static_assert(!std::is_invocable_v<decltype(&Picture::init_other_undo), Picture::canvas*, int, short, bool>);
static_assert(sizeof(Picture::undo_op) == sizeof(int16_t) && sizeof(Picture::undo_change_type) == sizeof(int16_t));

// What the handlers below were asked, in order.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Registers a handler for the length of a scope and puts back the one
// before, also when an assertion ends the test early.
template <class Table, class Handler, class Code> class HandlerGuard {
public:
    HandlerGuard(Table& table, Code code, const Handler& handler)
        : mTable(table), mCode(code), mBefore(table.set(code, handler)) {}
    ~HandlerGuard() { mTable.set(mCode, mBefore); }
    HandlerGuard(const HandlerGuard&) = delete;
    HandlerGuard& operator=(const HandlerGuard&) = delete;

private:
    Table& mTable;
    Code mCode;
    Handler mBefore;
};
using KindGuard = HandlerGuard<Picture::undo_kind_table, Picture::undo_kind_handler, Picture::undo_op>;
using RecordGuard = HandlerGuard<Picture::undo_record_table, Picture::undo_record_handler, Picture::undo_change_type>;

class CountingLayers : public RecordingLayers {
public:
    void layers_changed(Picture::canvas*) override { ++changed; }
    int changed = 0;
};

class UndoHandlersTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        Registered<Picture::ILayersModel>::set(&layers);
        Calls().clear();
    }
    void TearDown() override {
        Registered<Picture::ILayersModel>::set(nullptr);
        UndoTest::TearDown();
    }
    CountingLayers layers;
};

// A kind of a test area: 43 and 44 (codes no operation uses) are each
// other's other side, and an entry owns something only while its code is 44.
constexpr Picture::undo_op kTestKind = Picture::undo_op(43), kTestKindUndone = Picture::undo_op(44);
// A record type of a test area, and one nobody registers.
constexpr Picture::undo_change_type kTestRecord = Picture::undo_change_type(20),
                           kUnregisteredRecord = Picture::undo_change_type(21);

void ExchangeTestKind(Picture::undo_stack_entry& e, const Picture::undo_step& step) {
    Calls().push_back(std::to_string(undo_op_code(e.op)) + (step.undoing ? " undo" : " redo") +
                      (step.swap_queue ? " in group" : ""));
    e.op = e.op == kTestKind ? kTestKindUndone : kTestKind;
}
void DisposeTestKind(Picture::undo_stack_entry& e) {
    Calls().push_back("dispose " + std::to_string(undo_op_code(e.op)));
}

TEST_F(UndoHandlersTest, EveryKindThatExchangesHasItsHandlerAndRefreshClass) {
    const Picture::undo_kind_table& kinds = Picture::undo_kinds();
    for (int code = 0; code < Picture::undo_kind_table::kSize; ++code) {
        SCOPED_TRACE(code);
        const bool pixels = code == 1 || code == 21 || code == 22 || (code >= 24 && code <= 28) ||
                            code == 32;
        // The kinds of the layer operations (3 to 20) are the layers model's
        // and the selection kind (2) the selection area's: they register them
        // at start-up.
        const bool layers_kind = code == 30 || code == 31 || (code >= 36 && code <= 42);
        const bool quiet = (code >= 33 && code <= 35);
        const Picture::undo_kind_handler* h = kinds.find(Picture::undo_op(code));
        ASSERT_EQ(h != nullptr, pixels || layers_kind || quiet);
        if (h == nullptr) {
            EXPECT_STREQ(undo_kind_name(Picture::undo_op(code)), "unknown");
            EXPECT_EQ(undo_kind_refresh(Picture::undo_op(code)), Picture::undo_refresh::none);
            continue;
        }
        EXPECT_NE(h->exchange, nullptr);
        EXPECT_STRNE(h->name, "");
        EXPECT_EQ(h->area, pixels        ? Picture::undo_refresh::canvas_pixels
                           : layers_kind ? Picture::undo_refresh::layers
                                         : Picture::undo_refresh::none);
        // Only the codes that hold a layer or a channel out of the document
        // keep their entry's freeing on the main thread.
        EXPECT_EQ(h->owns_objects, code == 34);
    }
    // Codes outside the table have no handler and take none.
    for (int code : {-1, 64, 1000}) {
        EXPECT_EQ(kinds.find(Picture::undo_op(code)), nullptr) << code;
        EXPECT_EQ(Picture::undo_kinds()
                      .set(Picture::undo_op(code), {"outside", Picture::undo_refresh::layers, ExchangeTestKind})
                      .name,
                  nullptr);
        EXPECT_EQ(kinds.find(Picture::undo_op(code)), nullptr) << code;
    }
    // The record types of shapes, plug-in layers and text have their
    // handlers; those of layer structure and reference layers come with the
    // layers model.
    for (int type = 0; type < Picture::undo_record_table::kSize; ++type)
        EXPECT_EQ(Picture::undo_record_kinds().find(Picture::undo_change_type(type)) != nullptr,
                  type == undo_change_code(Picture::undo_change_type::shape_translated) ||
                      (type >= undo_change_code(Picture::undo_change_type::plugin_pictures) &&
                       type <= undo_change_code(Picture::undo_change_type::text_curve_parameters)))
            << type;
}

TEST_F(UndoHandlersTest, CodesWithoutAHandlerAreSteppedAndFreedWithoutHarm) {
    Picture::canvas* c = Document(300, 300);
    Paint(c, Rect{0, 0, 300, 300}, 3);
    const auto rows = Rows(c);
    for (int16_t code : {0, 11, 23, 43, 63, 64, 300, -7}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(init_other_undo(c, Picture::undo_op(code), 98, false));
        Picture::done_with_undo();
        const int thumbnails = services.thumbnails;
        Picture::undo(false);
        EXPECT_EQ(Picture::last_undo_result(), 0);
        ASSERT_EQ(Count(&c->redo_queue), 1);
        EXPECT_EQ(c->get_latest_commited_redo()->op, Picture::undo_op(code));
        Picture::redo();
        EXPECT_EQ(Count(&c->undo_queue), 1);
        EXPECT_EQ(c->get_latest_commited_undo()->op, Picture::undo_op(code));
        // Nothing changed, so nothing is refreshed.
        EXPECT_EQ(Rows(c), rows);
        EXPECT_EQ(services.thumbnails, thumbnails);
        EXPECT_EQ(layers.changed, 0);
        Picture::undo(true); // undone and freed at once
        EXPECT_EQ(Count(&c->undo_queue), 0);
        EXPECT_EQ(Count(&c->redo_queue), 0);
    }
}

TEST_F(UndoHandlersTest, AnAreasKindIsExchangedRefreshedAndFreedThroughItsHandler) {
    KindGuard laid(Picture::undo_kinds(), kTestKind, {"test kind", Picture::undo_refresh::layers, ExchangeTestKind});
    KindGuard undone(
        Picture::undo_kinds(), kTestKindUndone,
        {"test kind, undone", Picture::undo_refresh::layers, ExchangeTestKind, DisposeTestKind});
    Picture::canvas* c = Document(100, 100);
    ASSERT_TRUE(init_other_undo(c, kTestKind, 98, false));
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(c->get_latest_commited_redo()->op, kTestKindUndone);
    EXPECT_EQ(layers.changed, 1);
    Picture::redo();
    EXPECT_EQ(c->get_latest_commited_undo()->op, kTestKind);
    EXPECT_EQ(layers.changed, 2);
    // A member of a group is exchanged with the group's member list.
    c->startMetaUndo(0, 5);
    ASSERT_TRUE(init_other_undo(c, kTestKind, 98, false));
    c->finalizeMetaUndo(true);
    Picture::undo(false);
    Picture::undo(false);
    // Freed while 44: the kind frees what it owns; freed while 43: nothing.
    Picture::dispose_undo_queue(&c->redo_queue, true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"43 undo", "44 redo", "43 undo in group",
                                                 "43 undo", "dispose 44", "dispose 44"}));
    ASSERT_TRUE(init_other_undo(c, kTestKind, 98, false));
    Picture::dispose_undo_queue(&c->undo_queue, false);
    EXPECT_EQ(Calls().size(), 6u);
}

void ExchangeOpacityElsewhere(Picture::undo_stack_entry& e, const Picture::undo_step&) {
    Calls().push_back("opacity " + std::to_string(e.saved_value));
}

TEST_F(UndoHandlersTest, AnAreasHandlerRunsForItsKindOnlyWhileRegistered) {
    Picture::canvas* c = Document(100, 100);
    Picture::layer* l = Picture::make_picture_scrap(10, 10, 0, false);
    append_cruiser(&c->children, l);
    l->opacity = 40;
    auto step = [&] {
        ASSERT_TRUE(init_other_undo(c, Picture::undo_op::layer_opacity, 98, false));
        Picture::undo_stack_entry* e = c->get_latest_active_undo();
        e->predecessor = l;
        e->saved_value = 70;
        Picture::done_with_undo();
        Picture::undo(false);
    };
    {
        KindGuard own(Picture::undo_kinds(), Picture::undo_op::layer_opacity,
                      {"opacity of the layers area", Picture::undo_refresh::none, ExchangeOpacityElsewhere});
        step();
        EXPECT_EQ(l->opacity, 40);
        EXPECT_EQ(Calls(), std::vector<std::string>{"opacity 70"});
    }
    // Without the layers model's handler the step changes nothing.
    step();
    EXPECT_EQ(l->opacity, 40);
    EXPECT_EQ(Calls().size(), 1u);
}

void ReplayTestRecord(Picture::undo_change& r, Picture::undo_replay& replay) {
    Calls().push_back(std::to_string(undo_change_code(r.type)) +
                      (replay.backwards ? " backwards" : " forwards"));
}
void FreeTestRecord(Picture::undo_change* r) {
    Calls().push_back("free " + std::to_string(undo_change_code(r->type)));
    delete r;
}
void CloseTestRecord(Picture::undo_change& r) {
    Calls().push_back("close " + std::to_string(undo_change_code(r.type)));
}

TEST_F(UndoHandlersTest, AnAreasRecordTypeIsReplayedClosedAndFreedThroughItsHandler) {
    RecordGuard own(Picture::undo_record_kinds(), kTestRecord,
                    {"test record", ReplayTestRecord, FreeTestRecord, CloseTestRecord});
    Picture::canvas* c = Document(100, 100);
    ASSERT_TRUE(init_operations_undo(7, c));
    ASSERT_NE(append_new_undo_change<Picture::undo_change>(kTestRecord, nullptr), nullptr);
    // A type nobody registered is left alone and freed as a bare record.
    ASSERT_NE(append_new_undo_change<Picture::undo_change>(kUnregisteredRecord, nullptr), nullptr);
    ASSERT_NE(append_new_undo_change<Picture::undo_change>(kTestRecord, nullptr), nullptr);
    c->get_latest_active_undo()->temp_file_open = true; // as when its tiles were aliased
    Picture::done_with_undo();
    Picture::undo(false);
    Picture::redo();
    Picture::dispose_undo_queue(&c->undo_queue, false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"close 20", "close 20", "20 backwards",
                                                 "20 backwards", "20 forwards", "20 forwards",
                                                 "free 20", "free 20"}));
}

} // namespace
