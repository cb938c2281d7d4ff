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
static_assert(TableTakes<undo_kind_table, undo_op>::value);
static_assert(!TableTakes<undo_kind_table, int>::value &&
              !TableTakes<undo_kind_table, int16_t>::value);
static_assert(!TableTakes<undo_kind_table, undo_change_type>::value);
static_assert(TableTakes<undo_record_table, undo_change_type>::value);
static_assert(!TableTakes<undo_record_table, int>::value &&
              !TableTakes<undo_record_table, undo_op>::value);
static_assert(std::is_same_v<decltype(undo_stack_entry::op), undo_op>);
static_assert(std::is_same_v<decltype(undo_change::type), undo_change_type>);
static_assert(!std::is_invocable_v<decltype(&init_other_undo), canvas*, int, short, bool>);
static_assert(sizeof(undo_op) == sizeof(int16_t) && sizeof(undo_change_type) == sizeof(int16_t));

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
using KindGuard = HandlerGuard<undo_kind_table, undo_kind_handler, undo_op>;
using RecordGuard = HandlerGuard<undo_record_table, undo_record_handler, undo_change_type>;

class CountingLayers : public RecordingLayers {
public:
    void layers_changed(canvas*) override { ++changed; }
    int changed = 0;
};

class UndoHandlersTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        Registered<ILayersModel>::set(&layers);
        Calls().clear();
    }
    void TearDown() override {
        Registered<ILayersModel>::set(nullptr);
        UndoTest::TearDown();
    }
    CountingLayers layers;
};

// A kind of a test area: 43 and 44 (codes no operation uses) are each
// other's other side, and an entry owns something only while its code is 44.
constexpr undo_op kTestKind = undo_op(43), kTestKindUndone = undo_op(44);
// A record type of a test area, and one nobody registers.
constexpr undo_change_type kTestRecord = undo_change_type(20),
                           kUnregisteredRecord = undo_change_type(21);

void ExchangeTestKind(undo_stack_entry& e, const undo_step& step) {
    Calls().push_back(std::to_string(undo_op_code(e.op)) + (step.undoing ? " undo" : " redo") +
                      (step.swap_queue ? " in group" : ""));
    e.op = e.op == kTestKind ? kTestKindUndone : kTestKind;
}
void DisposeTestKind(undo_stack_entry& e) {
    Calls().push_back("dispose " + std::to_string(undo_op_code(e.op)));
}

TEST_F(UndoHandlersTest, EveryKindThatExchangesHasItsHandlerAndRefreshClass) {
    const undo_kind_table& kinds = undo_kinds();
    for (int code = 0; code < undo_kind_table::kSize; ++code) {
        SCOPED_TRACE(code);
        const bool pixels = code == 1 || code == 21 || code == 22 || (code >= 24 && code <= 28) ||
                            code == 32;
        // The kinds of the layer operations (3 to 20) are the layers model's
        // and the selection kind (2) the selection area's: they register them
        // at start-up.
        const bool layers_kind = code == 30 || code == 31 || (code >= 36 && code <= 42);
        const bool quiet = (code >= 33 && code <= 35);
        const undo_kind_handler* h = kinds.find(undo_op(code));
        ASSERT_EQ(h != nullptr, pixels || layers_kind || quiet);
        if (h == nullptr) {
            EXPECT_STREQ(undo_kind_name(undo_op(code)), "unknown");
            EXPECT_EQ(undo_kind_refresh(undo_op(code)), undo_refresh::none);
            continue;
        }
        EXPECT_NE(h->exchange, nullptr);
        EXPECT_STRNE(h->name, "");
        EXPECT_EQ(h->area, pixels        ? undo_refresh::canvas_pixels
                           : layers_kind ? undo_refresh::layers
                                         : undo_refresh::none);
        // Only the codes that hold a layer or a channel out of the document
        // keep their entry's freeing on the main thread.
        EXPECT_EQ(h->owns_objects, code == 34);
    }
    // Codes outside the table have no handler and take none.
    for (int code : {-1, 64, 1000}) {
        EXPECT_EQ(kinds.find(undo_op(code)), nullptr) << code;
        EXPECT_EQ(undo_kinds()
                      .set(undo_op(code), {"outside", undo_refresh::layers, ExchangeTestKind})
                      .name,
                  nullptr);
        EXPECT_EQ(kinds.find(undo_op(code)), nullptr) << code;
    }
    // The record types of shapes, plug-in layers and text have their
    // handlers; those of layer structure and reference layers come with the
    // layers model.
    for (int type = 0; type < undo_record_table::kSize; ++type)
        EXPECT_EQ(undo_record_kinds().find(undo_change_type(type)) != nullptr,
                  type == undo_change_code(undo_change_type::shape_translated) ||
                      (type >= undo_change_code(undo_change_type::plugin_pictures) &&
                       type <= undo_change_code(undo_change_type::text_curve_parameters)))
            << type;
}

TEST_F(UndoHandlersTest, CodesWithoutAHandlerAreSteppedAndFreedWithoutHarm) {
    canvas* c = Document(300, 300);
    Paint(c, Rect{0, 0, 300, 300}, 3);
    const auto rows = Rows(c);
    for (int16_t code : {0, 11, 23, 43, 63, 64, 300, -7}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(init_other_undo(c, undo_op(code), 98, false));
        done_with_undo();
        const int thumbnails = services.thumbnails;
        undo(false);
        EXPECT_EQ(last_undo_result(), 0);
        ASSERT_EQ(Count(&c->redo_queue), 1);
        EXPECT_EQ(c->get_latest_commited_redo()->op, undo_op(code));
        redo();
        EXPECT_EQ(Count(&c->undo_queue), 1);
        EXPECT_EQ(c->get_latest_commited_undo()->op, undo_op(code));
        // Nothing changed, so nothing is refreshed.
        EXPECT_EQ(Rows(c), rows);
        EXPECT_EQ(services.thumbnails, thumbnails);
        EXPECT_EQ(layers.changed, 0);
        undo(true); // undone and freed at once
        EXPECT_EQ(Count(&c->undo_queue), 0);
        EXPECT_EQ(Count(&c->redo_queue), 0);
    }
}

TEST_F(UndoHandlersTest, AnAreasKindIsExchangedRefreshedAndFreedThroughItsHandler) {
    KindGuard laid(undo_kinds(), kTestKind, {"test kind", undo_refresh::layers, ExchangeTestKind});
    KindGuard undone(
        undo_kinds(), kTestKindUndone,
        {"test kind, undone", undo_refresh::layers, ExchangeTestKind, DisposeTestKind});
    canvas* c = Document(100, 100);
    ASSERT_TRUE(init_other_undo(c, kTestKind, 98, false));
    done_with_undo();
    undo(false);
    EXPECT_EQ(c->get_latest_commited_redo()->op, kTestKindUndone);
    EXPECT_EQ(layers.changed, 1);
    redo();
    EXPECT_EQ(c->get_latest_commited_undo()->op, kTestKind);
    EXPECT_EQ(layers.changed, 2);
    // A member of a group is exchanged with the group's member list.
    c->startMetaUndo(0, 5);
    ASSERT_TRUE(init_other_undo(c, kTestKind, 98, false));
    c->finalizeMetaUndo(true);
    undo(false);
    undo(false);
    // Freed while 44: the kind frees what it owns; freed while 43: nothing.
    dispose_undo_queue(&c->redo_queue, true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"43 undo", "44 redo", "43 undo in group",
                                                 "43 undo", "dispose 44", "dispose 44"}));
    ASSERT_TRUE(init_other_undo(c, kTestKind, 98, false));
    dispose_undo_queue(&c->undo_queue, false);
    EXPECT_EQ(Calls().size(), 6u);
}

void ExchangeOpacityElsewhere(undo_stack_entry& e, const undo_step&) {
    Calls().push_back("opacity " + std::to_string(e.saved_value));
}

TEST_F(UndoHandlersTest, AnAreasHandlerRunsForItsKindOnlyWhileRegistered) {
    canvas* c = Document(100, 100);
    layer* l = make_picture_scrap(10, 10, 0, false);
    append_cruiser(&c->children, l);
    l->opacity = 40;
    auto step = [&] {
        ASSERT_TRUE(init_other_undo(c, undo_op::layer_opacity, 98, false));
        undo_stack_entry* e = c->get_latest_active_undo();
        e->predecessor = l;
        e->saved_value = 70;
        done_with_undo();
        undo(false);
    };
    {
        KindGuard own(undo_kinds(), undo_op::layer_opacity,
                      {"opacity of the layers area", undo_refresh::none, ExchangeOpacityElsewhere});
        step();
        EXPECT_EQ(l->opacity, 40);
        EXPECT_EQ(Calls(), std::vector<std::string>{"opacity 70"});
    }
    // Without the layers model's handler the step changes nothing.
    step();
    EXPECT_EQ(l->opacity, 40);
    EXPECT_EQ(Calls().size(), 1u);
}

void ReplayTestRecord(undo_change& r, undo_replay& replay) {
    Calls().push_back(std::to_string(undo_change_code(r.type)) +
                      (replay.backwards ? " backwards" : " forwards"));
}
void FreeTestRecord(undo_change* r) {
    Calls().push_back("free " + std::to_string(undo_change_code(r->type)));
    delete r;
}
void CloseTestRecord(undo_change& r) {
    Calls().push_back("close " + std::to_string(undo_change_code(r.type)));
}

TEST_F(UndoHandlersTest, AnAreasRecordTypeIsReplayedClosedAndFreedThroughItsHandler) {
    RecordGuard own(undo_record_kinds(), kTestRecord,
                    {"test record", ReplayTestRecord, FreeTestRecord, CloseTestRecord});
    canvas* c = Document(100, 100);
    ASSERT_TRUE(init_operations_undo(7, c));
    ASSERT_NE(append_new_undo_change<undo_change>(kTestRecord, nullptr), nullptr);
    // A type nobody registered is left alone and freed as a bare record.
    ASSERT_NE(append_new_undo_change<undo_change>(kUnregisteredRecord, nullptr), nullptr);
    ASSERT_NE(append_new_undo_change<undo_change>(kTestRecord, nullptr), nullptr);
    c->get_latest_active_undo()->temp_file_open = true; // as when its tiles were aliased
    done_with_undo();
    undo(false);
    redo();
    dispose_undo_queue(&c->undo_queue, false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"close 20", "close 20", "20 backwards",
                                                 "20 backwards", "20 forwards", "20 forwards",
                                                 "free 20", "free 20"}));
}

} // namespace
