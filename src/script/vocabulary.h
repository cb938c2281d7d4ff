// The script vocabulary: token types, parameter numbers and text keywords,
// each mapped to the handler that registers, parses, writes, replays and
// describes it. Filled once at start-up by initialize_scripts.
#pragma once

#include "platform/core/registered.h"
#include "script/script_line_row.h"
#include "script/session_channel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class SimpleParam;

enum : short {
    kRequestRegister = 0,
    kRequestParse = 1,
    kRequestWrite = 2,
    kRequestReplay = 3,
    kRequestList = 4,
    kRequestFields = 5
};

// Requirement bits of a token slot.
enum : uint16_t {
    kNeedsDocument = 0x0002,
    kNeedsFloater = 0x0004,
    kNeedsSelectionOrFloater = 0x0008,
    kNeedsNonMarqueeSelection = 0x0010,
    kNeedsClipboard = 0x0020,
    kNeedsUndo = 0x0040,
    kNeedsWatercolorLayer = 0x0080,
    kNoSingleStepStop = 0x0100,
    kReservedSlot = 0x4000,
};

struct token_table_entry {
    script_handler handler = nullptr;
    uint16_t flags = 0;
    uint16_t requirements = 0;
};

struct parameter_table_entry {
    script_handler handler = nullptr;
    uint16_t flags = 0; // 0x0001 long (token 5); 0x4000 reserved
};

struct kw_table_entry {
    script_handler handler = nullptr;
    int16_t alternate = 0;
    size_t keyword_index = 0;

    // The text in the program's vocabulary's keyword pool.
    const char* getKeyword() const;
    void setKeyword(const char* keyword);
};

constexpr int kTokenTableSize = 420;
// The token type that ends a session: a header naming it is read as the end,
// so no line may take it.
constexpr int kSessionEndToken = 0;
// The numbers a line may be registered under: the classic ones (1 to 353)
// and the program's own lines past them (360 to 365, 410 to 419).
constexpr bool token_number_allowed(int token) {
    return (token > kSessionEndToken && token < 354) || (token >= 360 && token <= 365) || (token >= 410 && token <= 419);
}
// Whether a session's token header may name this type: the end, a classic
// number, or past them a line the vocabulary holds (any number it may hold,
// while it is not made yet).
bool token_type_in_table(int token);
constexpr int kParameterTableSize = 305;
constexpr int kKeywordTableSize = 600;

// The three parameter-change tokens: a value of 32 bits, of 16 bits and a
// text. Playback, the writer and the script list dispatch them by the
// parameter number their header carries, never through their token slots.
constexpr short kLongParameterToken = 5;
constexpr short kShortParameterToken = 6;
constexpr short kTextParameterToken = 349;
constexpr bool is_parameter_change_token(int token) {
    return token == kLongParameterToken || token == kShortParameterToken || token == kTextParameterToken;
}

// A token type or parameter number the vocabulary holds without a handler,
// so no line may be registered under it, and what holds it.
struct reserved_number {
    bool parameter; // a parameter number, else a token type
    short number;
    uint16_t requirements; // a token's slot requirements (kReservedSlot and its own bits)
    const char* holder;
};
// Every number initialize_scripts reserves, tokens first, in the order it
// registers them.
std::span<const reserved_number> reserved_numbers();

// The vocabulary tables (null until initialize_scripts makes them), the
// handlers added for tokens outside the program's own vocabulary, the
// keyword texts, the simple parameters and the implementations attached to
// the program's own handlers.
struct script_vocabulary_tables {
    script_vocabulary_tables();
    ~script_vocabulary_tables();
    script_vocabulary_tables(const script_vocabulary_tables&) = delete;
    script_vocabulary_tables& operator=(const script_vocabulary_tables&) = delete;

    token_table_entry* to_table = nullptr;
    parameter_table_entry* pn_table = nullptr;
    kw_table_entry* kw_table = nullptr;
    short n_kw_table = 0;
    std::vector<script_handler> extra_handlers;
    // The pool of keyword texts the keyword entries index; it only grows.
    std::vector<std::string> keyword_texts;
    // The simple parameters by number, and their numbers by keyword.
    std::map<int, std::unique_ptr<SimpleParam>> simple_params;
    std::map<std::string, int> simple_param_numbers;
    // The implementation each of the program's own handlers runs, by its
    // place in the builtin handler table (null: its stand-in answers).
    std::vector<script_handler> attached;
};

// The program's vocabulary.
script_vocabulary_tables& script_vocabulary();

bool initialize_scripts();
void register_token(short token, script_handler handler, short requirements);
void register_token_flags(short token, short flags);
void register_parameter_number(short number, script_handler handler, bool long_value);
void register_keyword(const char* keyword, script_handler handler);
void register_keyword_alternate(const char* keyword, script_handler handler, bool alternate);

// Handlers that initialize_scripts calls with request 0 after the program's
// own vocabulary (builtin_vocabulary.h), for tokens outside it. A subsystem
// that implements a token of that vocabulary attaches its handler there by
// name instead; registering the token again would be refused.
void add_script_handler(script_handler handler);
// Registers the simple parameters; initialize_scripts calls it after the
// handlers. The default creates the program's own.
class ISimpleParamSet {
public:
    virtual ~ISimpleParamSet() = default;
    virtual void register_simple_params();
};
using SimpleParamSet = Registered<ISimpleParamSet>;
// Frees the tables (process end and tests).
void terminate_script_tables();
