// The program's own vocabulary: what start-up registers, the keyword order
// rules, the simple parameters, and how an operation without an
// implementation answers.
#include "script/script_text_fixture.h"
#include "script/handler_rows.h"

#include "brushdef/brush_settings_table.h"
#include "platform/core/registered.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "script/vocabulary_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "support/test_support.h"
#include "canvasedit/flip_operations.h"
#include "document/edit_commands.h"

namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Picture = Zantiq::Orvella::Picture;

namespace script_test {
namespace {

using Zantiq::Orvella::Script::IBuiltinSettings;
using Zantiq::Orvella::Script::IPlaybackHost;
using Zantiq::Orvella::Script::PlaybackHostSlot;

class OpenDocumentHost : public IPlaybackHost {
public:
    Picture::canvas* ActiveDocument() override { return reinterpret_cast<Picture::canvas*>(this); }
};

class BuiltinVocabulary : public ScriptText {
protected:
    const script_vocabulary_tables& vocab = script_vocabulary();
    void SetUp() override {
        ScriptTest::SetUp();
        SimpleParamSet::set(nullptr); // the program's own
        ASSERT_TRUE(initialize_scripts());
        alerts.shown.clear();
        PlaybackHostSlot::set(&host);
    }
    void TearDown() override {
        while (script_playback().global_pbs) playback_stop(true);
        PlaybackHostSlot::set(nullptr);
        ScriptText::TearDown();
    }
    static std::vector<builtin_handler_entry> table() {
        size_t n = 0;
        const builtin_handler_entry* t = builtin_handlers(&n);
        return {t, t + n};
    }
    static const builtin_handler_entry& entry(const char* name) {
        size_t n = 0;
        const builtin_handler_entry* t = builtin_handlers(&n);
        for (size_t i = 0; i < n; ++i)
            if (t[i].name && std::strcmp(t[i].name, name) == 0) return t[i];
        throw std::runtime_error(name);
    }
    // Index of the first keyword entry with this text, or -1.
    int keywordIndex(const char* keyword) const {
        for (short i = 0; i < vocab.n_kw_table; ++i)
            if (std::strcmp(vocab.kw_table[i].getKeyword(), keyword) == 0) return i;
        return -1;
    }
    OpenDocumentHost host;
};

// What the handler list tests/data/script/builtin_handlers.tsv counts.
struct Counts {
    size_t rows = 0, tokens = 0, parameters = 0, keywords = 0;
};
Counts RecordedCounts() {
    Counts c;
    std::ifstream in(orvella_test::test_data_path("script/builtin_handlers.tsv"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
        if (f.size() < 10) continue;
        ++c.rows;
        (std::stoi(f[6]) >= 0 ? c.tokens : c.parameters) += 1;
        c.keywords += (f[2] != "-" ? 1 : 0) + (f[4] != "-" ? 1 : 0);
    }
    return c;
}

TEST_F(BuiltinVocabulary, EveryTokenAndParameterIsRegisteredOnceWithItsRequirements) {
    const auto handlers = table();
    std::set<int> tokens, parameters;
    int keywords = 0;
    for (const auto& e : handlers) {
        keywords += (e.keyword ? 1 : 0) + (e.keyword2 ? 1 : 0);
        if (e.token >= 0) {
            EXPECT_TRUE(tokens.insert(e.token).second) << e.name;
            const token_table_entry& slot = vocab.to_table[e.token];
            EXPECT_NE(slot.handler, nullptr) << e.name;
            EXPECT_EQ(slot.requirements, e.requirements) << e.name;
            EXPECT_EQ(slot.flags, uint16_t(e.token_flags)) << e.name;
        } else {
            EXPECT_TRUE(parameters.insert(e.parameter).second) << e.name;
            EXPECT_NE(vocab.pn_table[e.parameter].handler, nullptr) << e.name;
            EXPECT_EQ(vocab.pn_table[e.parameter].flags, e.long_value ? 0x0001 : 0) << e.name;
        }
    }
    // The rows the build gathers from every library, the effects' declared
    // lines among them: as many rows, tokens, parameter numbers and keywords
    // as the handler list written from the table holds.
    const Counts recorded = RecordedCounts();
    ASSERT_GT(recorded.rows, 0u);
    EXPECT_EQ(handlers.size(), recorded.rows);
    EXPECT_EQ(tokens.size(), recorded.tokens);
    EXPECT_EQ(parameters.size(), recorded.parameters);
    EXPECT_EQ(size_t(keywords), recorded.keywords);
    EXPECT_EQ(size_t(vocab.n_kw_table), recorded.keywords);
    EXPECT_TRUE(alerts.shown.empty()) << alerts.shown[0];

    // The slots nothing fills: free token types and parameter numbers.
    for (short t : {0, 10, 87, 165, 347, 351}) {
        EXPECT_EQ(vocab.to_table[t].handler, nullptr) << t;
        EXPECT_EQ(vocab.to_table[t].requirements, 0) << t;
    }
    // The text parameter change's token is reserved as the other two are.
    for (short t : {5, 6, 349}) {
        EXPECT_EQ(vocab.to_table[t].handler, nullptr) << t;
        EXPECT_EQ(vocab.to_table[t].requirements, kReservedSlot | 0x0001) << t;
    }
    for (short p : {0, 77, 217}) EXPECT_EQ(vocab.pn_table[p].handler, nullptr) << p;
    // 342 stays reserved; 343 is "copy_merged".
    EXPECT_EQ(vocab.to_table[342].handler, nullptr);
    EXPECT_EQ(vocab.to_table[342].requirements, kReservedSlot);
    EXPECT_NE(vocab.to_table[343].handler, nullptr);
    size_t filledTokens = 0;
    for (int t = 0; t < kTokenTableSize; ++t) filledTokens += vocab.to_table[t].handler ? 1 : 0;
    EXPECT_EQ(filledTokens, recorded.tokens);
}

// tests/data/script/builtin_handlers.tsv holds the handler table as it was
// when the brush settings' sliders and pop-ups were written out in it: the
// rows made from the settings table must be exactly those, except that their
// handlers have no names now (they are attached to their rows), so they are
// matched by keyword. The rows the effects library makes from its
// declarations are among them (tests/data/effects/declared_effect_handlers.tsv
// holds those alone).
TEST_F(BuiltinVocabulary, TheTableIsTheRecordedOneWithTheBrushSettingsFromTheirRows) {
    std::set<std::string> faceKeywords;
    for (const BrushDef::BrushSetting* s : BrushDef::brush_script_controls()) faceKeywords.insert(s->control.script.keyword);
    const std::map<std::string, std::string> recorded = RecordedHandlerLines("script/builtin_handlers.tsv", faceKeywords);
    ASSERT_FALSE(recorded.empty());
    std::set<std::string> twice;
    EXPECT_EQ(BuiltHandlerLines(&twice), recorded);
    EXPECT_TRUE(twice.empty()) << *twice.begin();

    // Each setting's slider or pop-up is reached by its face's keyword and
    // records under its face's parameter, a slider's value 32-bit; its
    // implementation is attached to its row, and a face's handler can be
    // reached by no name.
    ASSERT_FALSE(BrushDef::brush_script_controls().empty());
    for (const BrushDef::BrushSetting* s : BrushDef::brush_script_controls()) {
        const BrushDef::BrushScriptFace& f = s->control.script;
        const int i = keywordIndex(f.keyword);
        ASSERT_GE(i, 0) << f.keyword;
        EXPECT_EQ(vocab.kw_table[i].handler, vocab.pn_table[f.token].handler) << f.keyword;
        EXPECT_EQ(vocab.pn_table[f.token].flags & 1, s->control.kind == BrushDef::BrushControlKind::kSlider ? 1 : 0)
            << f.keyword;
        EXPECT_FALSE(brush_setting_handler_attached(*s)) << f.keyword;
    }
    const BrushDef::BrushSetting& row = *BrushDef::brush_script_controls()[3];
    auto answer = [](short, session_channel*, token_header*, char**, bool) { return true; };
    ASSERT_TRUE(attach_brush_setting_handler(row, answer));
    EXPECT_TRUE(brush_setting_handler_attached(row));
    EXPECT_FALSE(brush_setting_handler_attached(*BrushDef::brush_script_controls()[4]));
    EXPECT_TRUE(attach_brush_setting_handler(row, nullptr));
    EXPECT_FALSE(brush_setting_handler_attached(row));
    // A row without a face has no handler to attach.
    const BrushDef::BrushSetting& faceless = BrushDef::brush_settings()[0];
    ASSERT_EQ(faceless.control.script.keyword, nullptr);
    EXPECT_FALSE(attach_brush_setting_handler(faceless, answer));
}

// The handler list in tests/data/script/builtin_handlers.tsv is written from
// the table, not by hand: its lines are the table's rows in registration
// order (a brush setting's face, which has no name, named "-").
// ORVELLA_UPDATE_GOLDEN=1 writes the list anew from the table.
TEST_F(BuiltinVocabulary, TheHandlerListIsTheTableInRegistrationOrder) {
    const std::string path = orvella_test::test_data_path("script/builtin_handlers.tsv");
    const std::string list = HandlerList();
    if (const char* update = std::getenv("ORVELLA_UPDATE_GOLDEN"); update && std::strcmp(update, "1") == 0) {
        std::ofstream(path, std::ios::binary) << list;
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Line by line, so that a difference names its row.
    std::istringstream want(recorded), got(list);
    std::string wanted, made;
    for (int line = 1; want || got; ++line) {
        wanted.clear();
        made.clear();
        std::getline(want, wanted);
        std::getline(got, made);
        ASSERT_EQ(made, wanted) << path << ":" << line << " (ORVELLA_UPDATE_GOLDEN=1 writes the list anew)";
    }
}

// The areas take their numbers from the table's rows by handler name, when
// compiling: each name has one row, and the look-up answers that row's token
// or parameter (a name without one does not compile).
static_assert(kFlipCanvasHorizontalScriptLine.token == 337);
static_assert(vocabulary_token("proc_stroke_playback") == 69 && vocabulary_token("proc_a_stroke_playback") == 71);
static_assert(kDelayScriptLine.parameter == 51);
static_assert(vocabulary_row("proc_no_such_line") == nullptr);
TEST_F(BuiltinVocabulary, EachOwnRowIsFoundByItsOneName) {
    std::set<std::string> names;
    for (const builtin_handler_entry& e : Zantiq::Orvella::Script::kOwnHandlers) {
        ASSERT_NE(e.name, nullptr);
        EXPECT_TRUE(names.insert(e.name).second) << e.name << " names two rows";
        EXPECT_EQ(vocabulary_row(e.name), &e) << e.name;
    }
}

TEST_F(BuiltinVocabulary, KeywordsReachTheirHandlersWithTheirAlternates) {
    for (const auto& e : table()) {
        const script_handler h = e.token >= 0 ? vocab.to_table[e.token].handler : vocab.pn_table[e.parameter].handler;
        const std::pair<const char*, signed char> words[] = {{e.keyword, e.alternate}, {e.keyword2, e.alternate2}};
        for (const auto& [word, alternate] : words) {
            if (!word) continue;
            EXPECT_NE(word[0], '[') << word;
            EXPECT_NE(word[0], '(') << word;
            bool found = false;
            for (short i = 0; i < vocab.n_kw_table && !found; ++i)
                found = vocab.kw_table[i].handler == h && std::strcmp(vocab.kw_table[i].getKeyword(), word) == 0 &&
                        vocab.kw_table[i].alternate == (alternate > 0 ? 1 : 0);
            EXPECT_TRUE(found) << e.name << " " << word;
        }
    }
    // "stroke_playback" belongs to the brush tool's handler first.
    const int first = keywordIndex("stroke_playback");
    ASSERT_GE(first, 0);
    EXPECT_EQ(vocab.kw_table[first].handler, vocab.to_table[71].handler);
    bool later = false;
    for (short i = short(first + 1); i < vocab.n_kw_table; ++i)
        later |= std::strcmp(vocab.kw_table[i].getKeyword(), "stroke_playback") == 0 &&
                 vocab.kw_table[i].handler == vocab.to_table[69].handler;
    EXPECT_TRUE(later);
    // Alternates of a few pairs.
    struct Pair {
        const char* keyword;
        short token;
        int16_t alternate;
    };
    const Pair pairs[] = {{"delete", 49, 0},    {"delete_btn", 49, 1}, {"orvella5_open", 55, 1}, {"open", 55, 0},
                          {"color", 7, 1},      {"background_color", 7, 0}, {"show_marquee", 29, 0},
                          {"hide_marquee", 29, 1}, {"create_water_color", 288, 1}};
    for (const auto& p : pairs) {
        const int i = keywordIndex(p.keyword);
        ASSERT_GE(i, 0) << p.keyword;
        EXPECT_EQ(vocab.kw_table[i].handler, vocab.to_table[p.token].handler) << p.keyword;
        EXPECT_EQ(vocab.kw_table[i].alternate, p.alternate) << p.keyword;
    }
    EXPECT_GE(keywordIndex("copy_merged"), 0);
}

TEST_F(BuiltinVocabulary, DocumentFlagsOfTheCommandsThatOpenCreateOrClose) {
    const std::map<std::string, uint16_t> flagged = {
        {"new", 9},   {"new_3", 9},        {"make_fractal_texture", 9}, {"open", 1},
        {"close", 1}, {"change_file", 1},  {"clone_open", 1},           {"clone", 1},
        {"quick_clone", 1}, {"paste_into_new_picture", 1}, {"create_floater", 2}, {"image_processor", 2},
        {"transform", 2},   {"symmetry", 2}};
    for (const auto& [keyword, flags] : flagged) {
        const int i = keywordIndex(keyword.c_str());
        ASSERT_GE(i, 0) << keyword;
        int token = -1;
        for (int t = 0; t < kTokenTableSize; ++t)
            if (vocab.to_table[t].handler == vocab.kw_table[i].handler) token = t;
        ASSERT_GE(token, 0) << keyword;
        EXPECT_EQ(vocab.to_table[token].flags, flags) << keyword;
    }
    int withFlags = 0;
    for (int t = 0; t < kTokenTableSize; ++t) withFlags += vocab.to_table[t].flags ? 1 : 0;
    EXPECT_EQ(withFlags, int(flagged.size()));
}

bool spare(short, session_channel*, token_header*, char**, bool) { return true; }

TEST_F(BuiltinVocabulary, RoomLeftAfterStartUp) {
    const int room = kKeywordTableSize - vocab.n_kw_table;
    EXPECT_GE(room, 4);
    for (int i = 0; i < room; ++i) register_keyword(("spare_" + std::to_string(i)).c_str(), spare);
    EXPECT_TRUE(alerts.shown.empty());
    register_keyword("one_too_many", spare);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("vocabulary is full"), std::string::npos);
    alerts.shown.clear();
    for (short t : {10, 87, 165, 347, 351}) register_token(t, spare, 0x0002);
    EXPECT_TRUE(alerts.shown.empty());
    register_token(342, spare, 0x0002);
    register_token(35, spare, 0x0002);
    EXPECT_EQ(alerts.shown.size(), 2u);
}

// A token number outside the table (past 353, but for the program's own
// lines 360 to 365 and 410 to 419) is refused with alert 460 and stores
// nothing, whatever the highest number in use; a session header naming a
// type the table has no entry for reads as a bad token type.
TEST_F(BuiltinVocabulary, TokenNumbersOutsideTheTableAreRefused) {
    const struct {
        int token;
        bool takes;
    } cases[] = {{351, true}, {354, false}, {359, false}, {366, false}, {409, false}, {420, false}, {-1, false}};
    for (const auto& c : cases) {
        alerts.shown.clear();
        register_token(short(c.token), spare, 0x0002);
        register_token_flags(short(c.token), 2);
        EXPECT_EQ(alerts.shown.size(), c.takes ? 0u : 2u) << c.token;
        EXPECT_EQ(token_type_in_table(c.token), c.takes) << c.token;
    }
    // 360 to 365 are the program's lines' (363 an effect's), each in the
    // table and registered.
    for (int t = 360; t <= 365; ++t) {
        EXPECT_TRUE(token_type_in_table(t)) << t;
        EXPECT_NE(vocab.to_table[t].handler, nullptr) << t;
    }
    // Token 0 ends a session: no line may take it (one would never play),
    // while a header naming it still reads as the end.
    alerts.shown.clear();
    register_token(0, spare, 0x0002);
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(vocab.to_table[0].handler, nullptr);
    EXPECT_FALSE(token_number_allowed(0));
    EXPECT_TRUE(token_type_in_table(0));
    EXPECT_FALSE(add_vocabulary_row({"proc_on_token_0", 30, "on_token_0", -1, nullptr, -1, 0, 0x0002, 0, -1, false, nullptr}));
    // The program's own lines are in the table; a classic number is too,
    // registered or not.
    for (int t : {410, 419, 1, 352}) EXPECT_TRUE(token_type_in_table(t)) << t;
    for (int t : {355, 400}) {
        const unsigned char bytes[] = {uint8_t(t >> 8), uint8_t(t), 0, 0, 0, 0, 0, 8};
        alerts.shown.clear();
        session_channel* r = session_init(1, bytes, sizeof bytes);
        token_header h;
        EXPECT_EQ(session_get_header(r, &h), -1) << t;
        ASSERT_EQ(alerts.shown.size(), 1u) << t;
        EXPECT_EQ(alerts.shown[0], "session_get_bytes: bad token type") << t;
        session_dispose(r);
    }
}

TEST_F(BuiltinVocabulary, SimpleParametersAreCreatedAndReachTheSettings) {
    size_t n = 0;
    const builtin_simple_param_entry* params = builtin_simple_params(&n);
    ASSERT_EQ(n, 109u);
    std::set<int> numbers;
    for (size_t i = 0; i < n; ++i) {
        numbers.insert(params[i].number);
        SimpleParam* p = GetSimpleParam(params[i].number);
        ASSERT_NE(p, nullptr) << params[i].keyword;
        EXPECT_EQ(p->keyword(), params[i].keyword);
        EXPECT_EQ(GetSimpleParamByKeyword(params[i].keyword), p);
        EXPECT_EQ(vocab.pn_table[params[i].number].handler, nullptr) << params[i].number;
    }
    EXPECT_EQ(numbers.size(), 109u);
    EXPECT_EQ(numbers.count(217), 0u);
    EXPECT_EQ(numbers.count(268), 0u);

    struct Settings : IBuiltinSettings {
        void SetFloat(short number, float v) override { floats[number] = v; }
        void SetShort(short number, short v) override { shorts[number] = v; }
        void SetBool(short number, bool v) override { bools[number] = v; }
        std::map<short, float> floats;
        std::map<short, short> shorts;
        std::map<short, bool> bools;
    } settings;
    std::optional<orvella_test::ScopedSlot<Registered<IBuiltinSettings>>> registered(std::in_place, &settings);
    const std::string text = "flowmap_scale 2.5\nmerge_mode 26\nflowmap_invert checked\nhardness 0.75\n";
    bool ok = false;
    const auto bytes = fromText(text, &ok);
    ASSERT_TRUE(ok) << (alerts.shown.empty() ? "" : alerts.shown[0]);
    EXPECT_EQ(fromText(toText(bytes)), bytes);
    session_channel* r = session_init(1, bytes.data(), bytes.size());
    token_header h;
    while (session_get_header(r, &h) == 0)
        ASSERT_TRUE(GetSimpleParam(decode_parameter_number(h.flags))->Playback(r, nullptr, &h));
    session_dispose(r);
    registered.reset();
    EXPECT_EQ(settings.floats[213], 2.5f);
    EXPECT_EQ(settings.floats[211], 0.75f);
    EXPECT_EQ(settings.shorts[208], 26);
    EXPECT_TRUE(settings.bools[216]);
}

TEST_F(BuiltinVocabulary, CommandsOfTheRecorderRoundTripThroughText) {
    const std::string text = "start_random 5 7\n"
                             "stroke_start\n"
                             "pnt x 10 y 20 time 5 prs 0.5\n"
                             "stroke_end\n"
                             "stroke_opacity 0.5\n";
    bool ok = false;
    const auto first = fromText(text, &ok);
    ASSERT_TRUE(ok) << (alerts.shown.empty() ? "" : alerts.shown[0]);
    ScriptWriteResult r;
    const std::string written = toText(first, &r);
    EXPECT_EQ(r, kWriteComplete);
    const auto second = fromText(written, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(first, second);
    EXPECT_NE(written.find("stroke_start\n"), std::string::npos) << written;
    EXPECT_NE(written.find("stroke_opacity    0.50000\n"), std::string::npos) << written;
}

TEST_F(BuiltinVocabulary, AnOperationWithoutItsImplementationSaysSo) {
    ASSERT_FALSE(script_operation_available("proc_new_mode"));
    ASSERT_TRUE(script_operation_available("proc_stroke_start"));
    EXPECT_FALSE(script_operation_available("proc_copy_merged"));

    // Reading: the line is refused with its number.
    bool ok = true;
    fromText("stroke_start\nnew_tool 3\n", &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("not available"), std::string::npos) << alerts.shown[0];
    EXPECT_NE(alerts.shown[0].find("(line 2)"), std::string::npos) << alerts.shown[0];

    // Writing: the command cannot be written.
    ScriptWriteResult r;
    toText(hex({0, 1, 0, 0, 0, 0, 0, 8, 0, 42, 0, 0, 0, 0, 0, 10, 0, 3, 0, 0, 0, 0, 0, 0, 0, 8}), &r);
    EXPECT_EQ(r, kWriteHandlerFailed);

    // Playing: the user is told which command, and the script stops there.
    alerts.shown.clear();
    const auto session = hex({0, 42, 0, 0, 0, 0, 0, 10, 0, 3, 0, 1, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 8});
    EXPECT_FALSE(playback_session(session.data(), session.size(), "s", false));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("new_tool"), std::string::npos) << alerts.shown[0];
    EXPECT_NE(alerts.shown[0].find("not available"), std::string::npos) << alerts.shown[0];
    EXPECT_EQ(script_playback().global_pbs, nullptr);

    // A parameter handler answers the same way.
    alerts.shown.clear();
    const auto slider = hex({0, 5, 0, 25, 0, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 8});
    EXPECT_FALSE(playback_session(slider.data(), slider.size(), "s", false));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("size_slider"), std::string::npos) << alerts.shown[0];
}

// A row a library above enters: refused, entering nothing, where its name is
// missing, it registers itself, another row holds its token, parameter number
// or keyword, or its number is one the vocabulary cannot hold.
TEST_F(BuiltinVocabulary, AnEnteredRowIsRefusedWhereItsPlaceIsTaken) {
    const builtin_handler_entry fresh{"proc_fresh_line", 40, "fresh_line", -1, nullptr, -1, 347, 0x0002, 0, -1,
                                      false, nullptr};
    auto with = [&](auto change) {
        builtin_handler_entry row = fresh;
        change(row);
        return row;
    };
    auto own = [](short, session_channel*, token_header*, char**, bool) { return true; };
    const struct {
        const char* what;
        builtin_handler_entry row;
    } cases[] = {
        {"no name", with([](auto& r) { r.name = nullptr; })},
        {"its own registering handler", with([&](auto& r) { r.builtin = own; })},
        {"a table row's token", with([](auto& r) { r.token = 35; })},
        {"a reserved token", with([](auto& r) { r.token = 342; })},
        {"a token past the table", with([](auto& r) { r.token = 400; })},
        {"a table row's keyword", with([](auto& r) { r.keyword = "undo"; })},
        {"a table row's second keyword", with([](auto& r) { r.keyword = "x_fresh"; r.keyword2 = "delete_btn"; })},
        {"a table row's name", with([](auto& r) { r.name = "proc_new_mode"; })},
        {"neither token nor parameter", with([](auto& r) { r.token = -1; })},
        {"a table row's parameter", with([](auto& r) { r.token = -1; r.parameter = 25; })},
        {"a parameter past the table", with([](auto& r) { r.token = -1; r.parameter = 400; })},
    };
    const size_t before = table().size();
    const short keywords = vocab.n_kw_table;
    for (const auto& c : cases) {
        EXPECT_FALSE(add_vocabulary_row(c.row)) << c.what;
        EXPECT_EQ(table().size(), before) << c.what;
    }
    EXPECT_EQ(vocab.to_table[347].handler, nullptr);
    EXPECT_EQ(vocab.n_kw_table, keywords);
    EXPECT_TRUE(alerts.shown.empty()) << alerts.shown[0];
    // A table row given again as it is, is there already.
    EXPECT_TRUE(add_vocabulary_row(entry("proc_new_mode")));
    EXPECT_EQ(table().size(), before);
}

// A row of a token that needs a document.
builtin_handler_entry tokenRow(const char* name, const char* keyword, short token) {
    return {name, 40, keyword, -1, nullptr, -1, token, 0x0002, 0, -1, false, nullptr};
}

// A table made anew holds the written rows; rows entered in it are refused
// where a row entered before holds their token, parameter number, keyword or
// name, are found by name at their places and named by their keywords, and
// stay its own: neither the program's table nor its vocabulary nor another
// new table holds them.
TEST_F(BuiltinVocabulary, ATableMadeAnewKeepsTheRowsEnteredInItToItself) {
    using Zantiq::Orvella::Script::VocabularyTable;
    builtin_handler_entry line = tokenRow("proc_fresh_line", "fresh_line", 347);
    line.alternate = 0;
    line.keyword2 = "fresh_line_alt";
    line.alternate2 = 1;
    builtin_handler_entry slider = tokenRow("proc_fresh_slider", "fresh_slider", -1);
    slider.requirements = 0;
    slider.parameter = 217;
    slider.long_value = true;

    VocabularyTable table;
    const size_t written = table.rows().size();
    ASSERT_TRUE(table.addRow(line));
    ASSERT_TRUE(table.addRow(slider));
    ASSERT_EQ(table.rows().size(), written + 2);
    EXPECT_EQ(table.place("proc_fresh_line"), written);
    EXPECT_EQ(table.place("proc_fresh_slider"), written + 1);
    EXPECT_STREQ(table.tokenName(347, false), "fresh_line");
    EXPECT_STREQ(table.tokenName(347, true), "fresh_line_alt");
    EXPECT_STREQ(table.parameterName(217), "fresh_slider");

    auto other = [](auto change) {
        builtin_handler_entry row = tokenRow("proc_other_line", "other_line", 349);
        change(row);
        return row;
    };
    const struct {
        const char* what;
        builtin_handler_entry row;
    } cases[] = {
        {"an entered row's token", other([](auto& r) { r.token = 347; })},
        {"an entered row's keyword", other([](auto& r) { r.keyword = "fresh_slider"; })},
        {"an entered row's second keyword", other([](auto& r) { r.keyword = "fresh_line_alt"; })},
        {"an entered row's keyword as its second", other([](auto& r) {
             r.alternate = 0;
             r.keyword2 = "fresh_line";
             r.alternate2 = 1;
         })},
        {"an entered row's parameter", other([](auto& r) {
             r.token = -1;
             r.parameter = 217;
         })},
        {"an entered row's name, unlike it", other([](auto& r) { r.name = "proc_fresh_slider"; })},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(table.addRow(c.row)) << c.what;
        EXPECT_EQ(table.rows().size(), written + 2) << c.what;
        EXPECT_EQ(table.place("proc_other_line"), VocabularyTable::kNoPlace) << c.what;
    }
    // The same row again is there already.
    EXPECT_TRUE(table.addRow(slider));
    EXPECT_EQ(table.rows().size(), written + 2);

    EXPECT_EQ(VocabularyTable::instance().place("proc_fresh_line"), VocabularyTable::kNoPlace);
    EXPECT_EQ(script_token_name(347, false), nullptr);
    EXPECT_FALSE(attach_script_handler("proc_fresh_line", spare));
    EXPECT_EQ(vocab.to_table[347].handler, nullptr);
    EXPECT_EQ(vocab.pn_table[217].handler, nullptr);
    EXPECT_LT(keywordIndex("fresh_line"), 0);
    const VocabularyTable again;
    EXPECT_EQ(again.rows().size(), written);
    EXPECT_EQ(again.place("proc_fresh_slider"), VocabularyTable::kNoPlace);
}

int g_freshCalls = 0;
bool freshLine(short request, session_channel*, token_header*, char**, bool) {
    if (request != kRequestRegister) ++g_freshCalls;
    return request != kRequestParse;
}

// What the child process found wrong, one line each (the vocabulary it
// changes stays the child's).
std::string g_wrong;
void Expect(bool holds, const std::string& what) {
    if (!holds) g_wrong += what + "\n";
}

// An entered row joins the vocabulary made already and every one made after
// it: its keyword and token reach a stand-in that says the operation is not
// available until its implementation is attached by name.
TEST_F(BuiltinVocabulary, AnEnteredRowJoinsTheVocabularyAndTakesItsImplementationByName) {
    const builtin_handler_entry fresh{"proc_fresh_line", 40, "fresh_line", -1, nullptr, -1, 347, 0x0002, 0, -1,
                                      false, nullptr};
    EXPECT_EXIT(
        {
            const size_t before = table().size();
            Expect(add_vocabulary_row(fresh), "entered");
            Expect(table().size() == before + 1, "one row more");
            Expect(vocab.to_table[347].handler != nullptr, "its token registered at once");
            Expect(vocab.to_table[347].requirements == 0x0002, "its requirements");
            const int k = keywordIndex("fresh_line");
            Expect(k >= 0 && vocab.kw_table[k].handler == vocab.to_table[347].handler, "its keyword");
            Expect(script_token_name(347, false) && std::strcmp(script_token_name(347, false), "fresh_line") == 0,
                   "its name");
            Expect(!script_operation_available("proc_fresh_line"), "no implementation yet");
            bool ok = true;
            fromText("fresh_line\n", &ok);
            Expect(!ok && alerts.shown.size() == 1 && alerts.shown[0].find("not available") != std::string::npos,
                   "a line of it is not available");
            Expect(add_vocabulary_row(fresh), "the same row again");
            Expect(!add_vocabulary_row([&] { auto r = fresh; r.requirements = 0; return r; }()), "another row");
            Expect(table().size() == before + 1, "still one row more");
            Expect(attach_script_handler("proc_fresh_line", freshLine), "attached");
            Expect(script_operation_available("proc_fresh_line"), "available");
            // A vocabulary made again holds it, with its implementation.
            Expect(initialize_scripts(), "made again");
            Expect(vocab.to_table[347].handler != nullptr, "registered again");
            g_freshCalls = 0;
            vocab.to_table[347].handler(kRequestList, nullptr, nullptr, nullptr, false);
            Expect(g_freshCalls == 1, "its implementation answers");
            Expect(keywordIndex("fresh_line") >= 0, "its keyword again");
            std::fputs(g_wrong.c_str(), stderr);
            std::fflush(stderr);
            // The forked child leaves without the exit handlers: the leak
            // check would count the thread pools the parent started.
            std::_Exit(g_wrong.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The vocabulary here never had it.
    EXPECT_EQ(vocab.to_table[347].handler, nullptr);
}

int g_toolCalls = 0;
bool newTool(short request, session_channel* c, token_header* h, char** text, bool) {
    ++g_toolCalls;
    switch (request) {
    case kRequestParse: {
        int tool = 0;
        if (!kw_long(text, nullptr, &tool, 0, 100) || !assure_eol(text)) return false;
        const token_header header{42, 0, 12};
        token_put_inner(c, reinterpret_cast<const char*>(&header), 8, 6);
        token_put_inner(c, reinterpret_cast<const char*>(&tool), 4, 3);
        return true;
    }
    case kRequestReplay:
        skip_token(c, h);
        return true;
    default:
        return true;
    }
}

TEST_F(BuiltinVocabulary, AnAttachedImplementationAnswersInsteadOfTheStandIn) {
    EXPECT_FALSE(attach_script_handler("proc_no_such_handler", newTool));
    EXPECT_FALSE(attach_script_handler("proc_stroke_start", newTool)); // the recorder's own stays
    ASSERT_TRUE(attach_script_handler("proc_new_mode", newTool));
    EXPECT_TRUE(script_operation_available("proc_new_mode"));
    g_toolCalls = 0;
    bool ok = false;
    const auto bytes = fromText("new_tool 3\n", &ok);
    EXPECT_TRUE(ok) << (alerts.shown.empty() ? "" : alerts.shown[0]);
    EXPECT_TRUE(playback_session(bytes.data(), bytes.size(), "s", false));
    EXPECT_EQ(g_toolCalls, 2);
    EXPECT_TRUE(alerts.shown.empty());
    // Registration stays with the table: the slot keeps its stand-in.
    EXPECT_NE(vocab.to_table[42].handler, newTool);
    EXPECT_TRUE(attach_script_handler("proc_new_mode", nullptr));
    EXPECT_FALSE(script_operation_available("proc_new_mode"));
}

} // namespace
} // namespace script_test

namespace script_test {
namespace {

// The gathered rows are checked where they are put together: a row that
// shares a name, token type, parameter number or keyword (first or second)
// with a row before it, or takes a number no line may take, is named with
// what it clashes with; rows that can all register pass. Each case is one row
// after the program's table and a line row of another library.
TEST(ScriptLineFaults, ARowThatCannotRegisterIsNamedWithWhatHoldsItsPlace) {
    const builtin_handler_entry other{"proc_other_line", 30, "other_line", -1, nullptr, -1, 10, 0x0002, 0, -1, false, nullptr};
    size_t n = 0;
    const builtin_handler_entry* all = builtin_handlers(&n);
    const std::vector<builtin_handler_entry> before(all, all + n);
    const struct {
        builtin_handler_entry row;
        const char* fault; // null: none
    } cases[] = {
        {{"proc_new_line", 30, "new_line", -1, nullptr, -1, 87, 0x0002, 0, -1, false, nullptr}, nullptr},
        {{"proc_new_line", 30, "new_line", -1, nullptr, -1, -1, 0, 0, 77, false, nullptr}, nullptr},
        {{"proc_new_line", 30, "new_line", -1, nullptr, -1, 10, 0x0002, 0, -1, false, nullptr},
         "proc_new_line: token 10 is taken by proc_other_line"},
        {{"proc_new_line", 30, "new_line", -1, nullptr, -1, 69, 0x0002, 0, -1, false, nullptr},
         "proc_new_line: token 69 is taken by proc_stroke_playback"},
        {{"proc_new_line", 30, "other_line", -1, nullptr, -1, 87, 0x0002, 0, -1, false, nullptr},
         "proc_new_line: the keyword \"other_line\" is taken by proc_other_line"},
        {{"proc_new_line", 30, "new_line", 1, "undo", 0, 87, 0x0002, 0, -1, false, nullptr},
         "proc_new_line: the keyword \"undo\" is taken by proc_undo"},
        {{"proc_other_line", 30, "new_line", -1, nullptr, -1, 87, 0x0002, 0, -1, false, nullptr},
         "proc_other_line: the name is taken by proc_other_line"},
        {{"proc_new_line", 30, "new_line", -1, nullptr, -1, -1, 0, 0, 51, false, nullptr},
         "proc_new_line: parameter 51 is taken by proc_delay"},
        {{"proc_new_line", 30, "new_line", -1, nullptr, -1, -1, 0, 0, kParameterTableSize, false, nullptr},
         "proc_new_line: parameter 305 is outside the table"},
        // Token 0 ends a session: a line on it would never play.
        {{"proc_new_line", 30, "new_line", -1, nullptr, -1, 0, 0x0002, 0, -1, false, nullptr},
         "proc_new_line: token 0 is not one a line may take"},
        {{"proc_new_line", 30, "new_line", -1, nullptr, -1, 354, 0x0002, 0, -1, false, nullptr},
         "proc_new_line: token 354 is not one a line may take"},
        // A number the vocabulary reserves.
        {{"proc_new_line", 30, "new_line", -1, nullptr, -1, 342, 0x0002, 0, -1, false, nullptr},
         "proc_new_line: token 342 is taken by reserved"},
    };
    for (const auto& c : cases) {
        const builtin_handler_entry rows[] = {other, c.row};
        const std::vector<std::string> faults = script_line_faults(rows, before);
        if (!c.fault) {
            EXPECT_TRUE(faults.empty()) << c.row.token << " " << c.row.parameter << ": " << faults[0];
            continue;
        }
        ASSERT_EQ(faults.size(), 1u) << c.fault;
        EXPECT_EQ(faults[0].substr(0, std::strlen(c.fault)), c.fault);
    }
    // The gathered rows have no fault, and the table's own rows share one
    // keyword on purpose (the brush tool's stroke playback first).
    const size_t own = std::size(Zantiq::Orvella::Script::kOwnHandlers) + BrushDef::kBrushScriptControlCount;
    EXPECT_TRUE(script_line_faults(std::span(all, n).subspan(own), std::span(all, n).first(own)).empty());
    EXPECT_FALSE(script_line_faults(std::span(all, n).first(own)).empty());
}

} // namespace
} // namespace script_test

namespace script_test {
namespace {

// The rows a test's maker makes, and the fault it tells.
std::vector<builtin_handler_entry> gMadeRows;
const char* gMakerFault = nullptr;
void MakeTestRows(std::vector<ScriptLineRow>& rows, std::vector<std::string>& faults) {
    rows.insert(rows.end(), gMadeRows.begin(), gMadeRows.end());
    if (gMakerFault != nullptr) faults.push_back(gMakerFault);
}
constexpr ScriptLineMaker kTestMaker{&MakeTestRows};
const ScriptLineMaker* const kTestMakers[] = {&kTestMaker, nullptr};
const ScriptLineMaker* const* const kTestMakerLists[] = {kTestMakers, nullptr};

// A maker's rows join the gathered rows as the table is made, and are
// checked with them: a free row is the table's, one alike to a gathered row
// is that row, and one that clashes, or a row the maker could not make,
// stops the program with a text naming it before any script reads a line.
TEST(MadeScriptLines, AMadeRowJoinsTheTableAndOneThatCannotStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    namespace Script = Zantiq::Orvella::Script;
    const builtin_handler_entry fresh{"proc_made_line", 30, "made_line", -1, nullptr, -1, 87, 0x0002, 0, -1, false, nullptr};
    const builtin_handler_entry undo = *std::find_if(
        std::begin(Script::kOwnHandlers), std::end(Script::kOwnHandlers),
        [](const builtin_handler_entry& e) { return std::strcmp(e.name, "proc_undo") == 0; });
    const builtin_handler_entry onUndo{"proc_made_line", 30, "made_line", -1, nullptr, -1, 35, 0x0002, 0, -1, false, nullptr};
    builtin_handler_entry changedUndo = undo;
    changedUndo.requirements = 0;
    const struct {
        std::vector<builtin_handler_entry> rows;
        const char* fault; // the maker's own
        int added;         // -1: the program stops
        const char* stops; // what it says
    } cases[] = {
        {{fresh}, nullptr, 1, nullptr},
        {{undo}, nullptr, 0, nullptr},
        {{undo, fresh}, nullptr, 1, nullptr},
        {{onUndo}, nullptr, -1, "proc_made_line: token 35 is taken by proc_undo"},
        {{changedUndo}, nullptr, -1, "proc_undo: the name is taken by proc_undo"},
        {{fresh, fresh}, nullptr, -1, "proc_made_line: the name is taken by proc_made_line"},
        {{fresh}, "a line the maker could not make", -1, "a line the maker could not make"},
    };
    // The gathered rows alone, without the program's makers'.
    const ScriptLineMaker* const* const none[] = {nullptr};
    const size_t gathered = Script::VocabularyTable(none).rows().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows.front().name + std::string(" x") + std::to_string(c.rows.size()));
        gMadeRows = c.rows;
        gMakerFault = c.fault;
        if (c.added < 0) {
            EXPECT_DEATH({ const Script::VocabularyTable table(kTestMakerLists); }, c.stops);
            continue;
        }
        const Script::VocabularyTable table(kTestMakerLists);
        EXPECT_EQ(table.rows().size(), gathered + size_t(c.added));
        for (const builtin_handler_entry& row : c.rows) EXPECT_TRUE(table.holds(row)) << row.name;
    }
    gMadeRows.clear();
    gMakerFault = nullptr;
}

} // namespace
} // namespace script_test
