// The three vocabulary tables and their registration rules.
#include "script/vocabulary.h"
#include "script/script_state.h"

#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/script_in.h"
#include "script/session.h"
#include "script/simple_params.h"
#include "script/undo_tokens.h"

#include <cstring>
#include <memory>
#include <new>

// The constructor and destructor are defined here because the header only forward-declares
// SimpleParam, and destroying the map of unique_ptr needs the complete type.
script_vocabulary_tables::script_vocabulary_tables() = default;
script_vocabulary_tables::~script_vocabulary_tables() = default;

script_vocabulary_tables& script_vocabulary() { return script_state().vocabulary; }

namespace {

// Carries kReservedSlot, so register_token refuses any later handler for these three numbers.
constexpr uint16_t kParameterTokenSlot = kReservedSlot | 0x0001;
constexpr const char* kClassicLine = "a classic line no handler plays";

// Each row is registered with a null handler. The requirements column is read for token rows
// alone; a parameter row leaves it 0 because register_parameter_number sets the reserved bit
// itself. Numbers in the two kinds are separate: token 5 and parameter 5 are different slots.
constexpr reserved_number kReserved[] = {
    {false, kLongParameterToken, kParameterTokenSlot, "the 32-bit parameter change"},
    {false, kShortParameterToken, kParameterTokenSlot, "the 16-bit parameter change"},
    {false, kTextParameterToken, kParameterTokenSlot, "the text parameter change"},
    {false, 82, kReservedSlot, kClassicLine},
    {false, 83, kReservedSlot, kClassicLine},
    {false, 84, kReservedSlot, kClassicLine},
    {false, 85, kReservedSlot, kClassicLine},
    {false, 137, kReservedSlot, kClassicLine},
    {false, 138, kReservedSlot, kClassicLine},
    {false, 151, kReservedSlot, kClassicLine},
    {false, 152, kReservedSlot, kClassicLine},
    {false, 155, kReservedSlot, kClassicLine},
    {false, 180, kReservedSlot, kClassicLine},
    {false, 181, kReservedSlot, kClassicLine},
    {false, 182, kReservedSlot, kClassicLine},
    {false, 186, kReservedSlot, kClassicLine},
    {false, 190, kReservedSlot, kClassicLine},
    {false, 211, kReservedSlot, kClassicLine},
    {false, 212, kReservedSlot, kClassicLine},
    {false, 215, kReservedSlot, kClassicLine},
    {false, 216, kReservedSlot, kClassicLine},
    {false, 231, kReservedSlot, kClassicLine},
    {false, 232, kReservedSlot, kClassicLine},
    {false, 234, kReservedSlot, kClassicLine},
    {false, 235, kReservedSlot, kClassicLine},
    {false, 239, kReservedSlot, kClassicLine},
    {false, 240, kReservedSlot, kClassicLine},
    {false, 241, kReservedSlot, kClassicLine},
    {false, 242, kReservedSlot, kClassicLine},
    {false, 243, kReservedSlot, kClassicLine},
    {false, 244, kReservedSlot, kClassicLine},
    {false, 245, kReservedSlot, kClassicLine},
    {false, 246, kReservedSlot, kClassicLine},
    {false, 247, kReservedSlot, kClassicLine},
    {false, 248, kReservedSlot, kClassicLine},
    {false, 249, kReservedSlot, kClassicLine},
    {false, 250, kReservedSlot, kClassicLine},
    {false, 251, kReservedSlot, kClassicLine},
    {false, 252, kReservedSlot, kClassicLine},
    {false, 262, kReservedSlot, kClassicLine},
    {false, 264, kReservedSlot, kClassicLine},
    {false, 280, kReservedSlot, kClassicLine},
    {false, 281, kReservedSlot, kClassicLine},
    {false, 340, kReservedSlot, kClassicLine},
    {false, 341, kReservedSlot, kClassicLine},
    {false, 342, kReservedSlot, kClassicLine},
    {false, 344, kReservedSlot, kClassicLine},
    {false, 345, kReservedSlot, kClassicLine},
    {false, 64, kReservedSlot, kClassicLine},
    {false, 300, kReservedSlot, kClassicLine},
    {false, 131, kReservedSlot, kClassicLine},
    {false, 147, kReservedSlot, kClassicLine},
    {false, 283, kReservedSlot, "the layer a plug-in makes"},
    {true, 5, 0, "a classic parameter no handler plays"},
    {true, 6, 0, "a classic parameter no handler plays"},
    {true, 40, 0, "a classic parameter no handler plays"},
};

} // namespace

std::span<const reserved_number> reserved_numbers() { return kReserved; }

// The pointer leads into the keyword pool, so it holds only until the next setKeyword, which may
// move the strings. An entry that was never given a text has index 0 and would answer with the
// pool's first text, so read only entries below n_kw_table.
const char* kw_table_entry::getKeyword() const {
    const std::vector<std::string>& texts = script_vocabulary().keyword_texts;
    if (keyword_index < texts.size()) return texts[keyword_index].c_str();
    return "";
}

void kw_table_entry::setKeyword(const char* keyword) {
    std::vector<std::string>& texts = script_vocabulary().keyword_texts;
    // The index is taken before the append, so it names the new text. Rebuilding the tables does
    // not empty the pool: if it holds 500 texts, the next keyword gets index 500.
    keyword_index = texts.size();
    texts.emplace_back(keyword ? keyword : "");
}

// Only stores the handler; its registration happens in the next initialize_scripts. Nulls are
// dropped here because that loop calls each handler unchecked. The list outlives
// terminate_script_tables, so handlers register again after a rebuild.
void add_script_handler(script_handler handler) {
    if (handler) script_vocabulary().extra_handlers.push_back(handler);
}

void ISimpleParamSet::register_simple_params() { register_builtin_simple_params(); }

void terminate_script_tables() {
    script_vocabulary_tables& tables = script_vocabulary();
    // The reader's keyword table is built from these keywords.
    term_scriptin_hash_table();
    // Deleting null is harmless, so this also works before the tables were first made and when
    // called twice.
    delete[] tables.to_table;
    delete[] tables.pn_table;
    delete[] tables.kw_table;
    tables.to_table = nullptr;
    tables.pn_table = nullptr;
    tables.kw_table = nullptr;
    tables.n_kw_table = 0;
}

// May be called again: it frees the old tables and starts over. It returns false when an
// allocation fails, leaving the tables made so far for the next terminate_script_tables to free.
bool initialize_scripts() {
    script_vocabulary_tables& tables = script_vocabulary();
    terminate_script_tables();
    tables.to_table = new (std::nothrow) token_table_entry[kTokenTableSize]();
    if (!tables.to_table) return false;
    tables.pn_table = new (std::nothrow) parameter_table_entry[kParameterTableSize]();
    if (!tables.pn_table) return false;
    tables.kw_table = new (std::nothrow) kw_table_entry[kKeywordTableSize]();
    if (!tables.kw_table) return false;
    reset_session_channels();
    tables.n_kw_table = 0;
    // Reservations go in first, so that a handler later claiming one of these numbers is refused.
    for (const reserved_number& r : kReserved) {
        if (r.parameter) register_parameter_number(r.number, nullptr, false);
        else register_token(r.number, nullptr, short(r.requirements));
    }
    register_builtin_script_handlers();
    attach_undo_recorder();
    // Runs after the builtin handlers, so on a clash of token numbers the earlier registration
    // stays. A handler must not call add_script_handler from here, since growing the vector would
    // invalidate this loop.
    for (script_handler h : tables.extra_handlers) h(kRequestRegister, nullptr, nullptr, nullptr, false);
    SimpleParamSet::get().register_simple_params();
    return true;
}

bool token_type_in_table(int token) {
    // The end token needs its own test because token_number_allowed refuses 0.
    if (token == kSessionEndToken) return true;
    if (!token_number_allowed(token)) return false;
    // Classic numbers pass even with an empty slot. Past them, 355 has already been refused above,
    // while 362 passes only if its slot is held.
    if (token < 354) return true;
    const script_vocabulary_tables& tables = script_vocabulary();
    if (!tables.to_table) return true;
    const token_table_entry& e = tables.to_table[token];
    return e.handler != nullptr || (e.requirements & kReservedSlot) != 0;
}

// The first registration wins: a bad number raises alert 460, a held slot 461, and neither changes
// the table. Without tables the call does nothing. A null handler without kReservedSlot leaves the
// slot free for a later call.
void register_token(short token, script_handler handler, short requirements) {
    script_vocabulary_tables& tables = script_vocabulary();
    if (!tables.to_table) return;
    if (!token_number_allowed(token)) {
        stop_alert(460);
        return;
    }
    token_table_entry& e = tables.to_table[token];
    if (e.handler || (e.requirements & kReservedSlot)) {
        stop_alert(461);
        return;
    }
    e.handler = handler;
    e.requirements = uint16_t(requirements);
}

void register_token_flags(short token, short flags) {
    script_vocabulary_tables& tables = script_vocabulary();
    if (!tables.to_table) return;
    if (!token_number_allowed(token)) {
        stop_alert(460);
        return;
    }
    // Bits accumulate over calls and none is cleared. The slot need not have a handler yet.
    tables.to_table[token].flags |= uint16_t(flags);
}

void register_parameter_number(short number, script_handler handler, bool long_value) {
    script_vocabulary_tables& tables = script_vocabulary();
    if (!tables.pn_table) return;
    // The unsigned cast catches negatives too: -1 becomes 65535 and is refused, leaving 0 to 304.
    if (uint16_t(number) >= kParameterTableSize) {
        stop_alert(462);
        return;
    }
    parameter_table_entry& e = tables.pn_table[number];
    if (e.handler || e.flags) {
        stop_alert(463);
        return;
    }
    e.handler = handler;
    // A null handler always sets 0x4000, so the number counts as taken by the test above. With a
    // handler, a long value gives 0x0001 and a short one 0.
    e.flags = uint16_t((long_value ? 0x0001 : 0) | (handler ? 0 : 0x4000));
}

namespace {
// Checks neither the table nor its room; both callers do so first.
void appendKeyword(const char* keyword, script_handler handler, int16_t alternate) {
    script_vocabulary_tables& tables = script_vocabulary();
    kw_table_entry& e = tables.kw_table[tables.n_kw_table++];
    e.handler = handler;
    e.setKeyword(keyword);
    e.alternate = alternate;
}
} // namespace

// Accepts a keyword already present, which "stroke_playback" relies on, having two handlers.
void register_keyword(const char* keyword, script_handler handler) {
    script_vocabulary_tables& tables = script_vocabulary();
    if (!tables.kw_table) return;
    if (tables.n_kw_table >= kKeywordTableSize) {
        stop_alert(458);
        return;
    }
    appendKeyword(keyword, handler, 0);
}

void register_keyword_alternate(const char* keyword, script_handler handler, bool alternate) {
    script_vocabulary_tables& tables = script_vocabulary();
    if (!tables.kw_table) return;
    if (tables.n_kw_table >= kKeywordTableSize) {
        stop_alert(458);
        return;
    }
    const char* k = keyword ? keyword : "";
    // Unlike register_keyword, a repeated text is refused here, by exact, case-sensitive
    // comparison. Null counts as the empty text, so a second null is refused as well.
    for (short i = 0; i < tables.n_kw_table; ++i) {
        if (std::strcmp(tables.kw_table[i].getKeyword(), k) == 0) {
            stop_alert(459);
            return;
        }
    }
    appendKeyword(k, handler, alternate ? 1 : 0);
}
