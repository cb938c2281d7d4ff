// The three vocabulary tables and their registration rules.
#include "script/vocabulary.h"

#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/undo_tokens.h"

#include <cstring>
#include <memory>
#include <new>

token_table_entry* to_table = nullptr;
parameter_table_entry* pn_table = nullptr;
kw_table_entry* kw_table = nullptr;
short n_kw_table = 0;
std::vector<std::string> kw_table_entry::script_keywords_table;

namespace {

std::vector<script_handler>& extraHandlers() {
    static std::vector<script_handler> handlers;
    return handlers;
}
void (*g_simple_params)() = nullptr;

// Reserved token types without a handler (requirements 0x4000).
constexpr short kReservedTokens[] = {82,  83,  84,  85,  137, 138, 151, 152, 155, 180, 181, 182, 186,
                                     190, 211, 212, 215, 216, 231, 232, 234, 235, 239, 240, 241, 242,
                                     243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 262, 264, 280,
                                     281, 340, 341, 342, 343, 344, 345, 64,  300, 131, 147, 283};

} // namespace


const char* kw_table_entry::getKeyword() const {
    if (keyword_index < script_keywords_table.size()) return script_keywords_table[keyword_index].c_str();
    return "";
}

void kw_table_entry::setKeyword(const char* keyword) {
    keyword_index = script_keywords_table.size();
    script_keywords_table.emplace_back(keyword ? keyword : "");
}

void add_script_handler(script_handler handler) {
    if (handler) extraHandlers().push_back(handler);
}

void set_simple_param_initializer(void (*initializer)()) { g_simple_params = initializer; }

void terminate_script_tables() {
    delete[] to_table;
    delete[] pn_table;
    delete[] kw_table;
    to_table = nullptr;
    pn_table = nullptr;
    kw_table = nullptr;
    n_kw_table = 0;
}

bool initialize_scripts() {
    terminate_script_tables();
    to_table = new (std::nothrow) token_table_entry[kTokenTableSize]();
    if (!to_table) return false;
    pn_table = new (std::nothrow) parameter_table_entry[kParameterTableSize]();
    if (!pn_table) return false;
    kw_table = new (std::nothrow) kw_table_entry[kKeywordTableSize]();
    if (!kw_table) return false;
    reset_session_channels();
    n_kw_table = 0;
    register_token(5, nullptr, 0x4001);
    register_token(6, nullptr, 0x4001);
    for (short t : kReservedTokens) register_token(t, nullptr, kReservedSlot);
    for (short p : {5, 6, 40}) register_parameter_number(p, nullptr, false);
    register_builtin_script_handlers();
    attach_undo_recorder();
    for (script_handler h : extraHandlers()) h(kRequestRegister, nullptr, nullptr, nullptr, false);
    if (g_simple_params)
        g_simple_params();
    else
        register_builtin_simple_params();
    return true;
}

void register_token(short token, script_handler handler, short requirements) {
    if (!to_table) return;
    if (uint16_t(token) >= kTokenTableSize) {
        stop_alert(460);
        return;
    }
    token_table_entry& e = to_table[token];
    if (e.handler || (e.requirements & kReservedSlot)) {
        stop_alert(461);
        return;
    }
    e.handler = handler;
    e.requirements = uint16_t(requirements);
}

void register_token_flags(short token, short flags) {
    if (!to_table) return;
    if (uint16_t(token) >= kTokenTableSize) {
        stop_alert(460);
        return;
    }
    to_table[token].flags |= uint16_t(flags);
}

void register_parameter_number(short number, script_handler handler, bool long_value) {
    if (!pn_table) return;
    if (uint16_t(number) >= kParameterTableSize) {
        stop_alert(462);
        return;
    }
    parameter_table_entry& e = pn_table[number];
    if (e.handler || e.flags) {
        stop_alert(463);
        return;
    }
    e.handler = handler;
    e.flags = uint16_t((long_value ? 0x0001 : 0) | (handler ? 0 : 0x4000));
}

namespace {
void appendKeyword(const char* keyword, script_handler handler, int16_t alternate) {
    kw_table_entry& e = kw_table[n_kw_table++];
    e.handler = handler;
    e.setKeyword(keyword);
    e.alternate = alternate;
}
} // namespace

void register_keyword(const char* keyword, script_handler handler) {
    if (!kw_table) return;
    if (n_kw_table >= kKeywordTableSize) {
        stop_alert(458);
        return;
    }
    appendKeyword(keyword, handler, 0);
}

void register_keyword_alternate(const char* keyword, script_handler handler, bool alternate) {
    if (!kw_table) return;
    if (n_kw_table >= kKeywordTableSize) {
        stop_alert(458);
        return;
    }
    const char* k = keyword ? keyword : "";
    for (short i = 0; i < n_kw_table; ++i) {
        if (std::strcmp(kw_table[i].getKeyword(), k) == 0) {
            stop_alert(459);
            return;
        }
    }
    appendKeyword(k, handler, alternate ? 1 : 0);
}
