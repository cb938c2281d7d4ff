// The whole program's script vocabulary: every handler that initialize_scripts
// calls, with the keywords, token type, requirements, token flags and
// parameter number it registers, and the simple parameters created after
// them. Token types and parameter numbers are stored in recorded sessions, so
// this table is part of the session format: new tokens take free numbers.
//
// Handlers whose subsystem supplies no implementation are registered all the
// same, with a stand-in that answers that the operation is not available; a
// subsystem attaches its implementation by the handler's name.
#pragma once

#include "brushdef/brushdef_forward.h"
#include "script/script_line_row.h"
#include "script/vocabulary.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

const builtin_handler_entry* builtin_handlers(size_t* count);

struct builtin_simple_param_entry {
    short number;
    const char* keyword;
    char kind; // 'F' float, 'S' 16-bit, 'B' bool
    float minimum;
    float maximum;
};

const builtin_simple_param_entry* builtin_simple_params(size_t* count);

namespace Zantiq::Orvella::Script {

// The vocabulary's handler table in one object: the rows written here (the
// table's own and each brush setting's face), the rows the build gathered
// and those their makers made (script_line_row.h), the rows entered from
// above in the order they came, the look-up of a row by its handler's name
// and of a face by its brush setting (kept current as rows are entered), and
// the simple parameters. The free functions of the table answer from the
// program's one table, whose rows alone are registered in the vocabulary; a
// table made anew holds only the written, gathered and made rows.
class VocabularyTable {
public:
    VocabularyTable();
    // A table of the rows `makers` make (lists as gathered_script_line_makers
    // gives them) in place of the program's makers'.
    explicit VocabularyTable(const ScriptLineMaker* const* const* makers);
    VocabularyTable(const VocabularyTable&) = delete;
    VocabularyTable& operator=(const VocabularyTable&) = delete;

    // The program's table, made on first use and never destroyed: the
    // vocabulary's stand-in handlers answer from its rows until process end.
    static VocabularyTable& instance();

    // Every row in registration order: the table's own, each brush setting's
    // face after the last of its subsystem's own rows (or those of the
    // subsystems before it), then the entered rows.
    const std::vector<builtin_handler_entry>& rows() const { return mRows; }
    // Every simple parameter, in number order.
    const std::vector<builtin_simple_param_entry>& simpleParams() const { return mSimpleParams; }

    static constexpr size_t kNoPlace = SIZE_MAX;
    // The place of the first row of the handler's name; kNoPlace for none.
    size_t place(const char* name) const;
    // Whether the table holds the row, alike, under its handler's name.
    bool holds(const builtin_handler_entry& row) const;
    // The place of a brush setting's face; kNoPlace for a row without one.
    size_t facePlace(const Zantiq::Orvella::BrushDef::BrushSetting& row) const;

    // Enters a row at the end under add_vocabulary_row's rules (true, and
    // nothing entered, for a row of a name entered already alike); its
    // registration in a vocabulary made already is add_vocabulary_row's.
    bool addRow(const builtin_handler_entry& row);

    // As script_token_name and script_parameter_name.
    const char* tokenName(short token, bool alternate) const;
    const char* parameterName(short parameter) const;

private:
    std::vector<builtin_handler_entry> mRows;
    std::unordered_map<std::string_view, size_t> mPlaces;
    std::vector<size_t> mFacePlaces; // in the order of brush_script_controls()
    std::vector<builtin_simple_param_entry> mSimpleParams;
};

} // namespace Zantiq::Orvella::Script

// What keeps `rows` from registering after the rows `before` (and the numbers
// the vocabulary reserves), one text a fault naming both rows: a name,
// token type, parameter number or keyword another row holds, a token type no
// line may take, a parameter number outside the table. Empty when they all
// can. The program's table is checked so when it is made, and a fault stops
// the program with these texts.
std::vector<std::string> script_line_faults(std::span<const builtin_handler_entry> rows,
                                            std::span<const builtin_handler_entry> before = {});

// Registers every handler of the table in order (called by initialize_scripts).
void register_builtin_script_handlers();
// Creates the simple parameters of the table (the default simple-parameter
// initializer of initialize_scripts).
void register_builtin_simple_params();

// Enters a row made while the program runs (a library's lines are declared
// as ScriptLineRow, or made by its ScriptLineMaker, and gathered by the
// build: none of the program's enters here), a token or parameter handler
// with a name, after the table's rows: a vocabulary made already
// registers it at once, every one made later with the table's own. Its
// implementation is attached by its name as theirs are; until then it answers
// that the operation is not available. A row of a name entered already is
// kept as it was (true when the two are alike). False, and nothing entered,
// for a row without a name or with its own registering handler, one whose
// token, parameter number or keyword another row holds, or one past the room
// kept for such rows.
bool add_vocabulary_row(const builtin_handler_entry& row);

// Tells the user that the script's command `keyword` is not available in
// this program and that the script stops.
void tell_command_unavailable(const char* keyword);

// Attaches the implementation of a handler of the table by its name; parse,
// write, replay and list requests then go to it (registration stays with the
// table). Null detaches it. False when no handler of the table has the name.
bool attach_script_handler(const char* name, script_handler implementation);
// Attaches the implementation of a brush setting's script face (a row of
// the brush settings table with a slider or pop-up face), or detaches it with
// null. False for a row without a face.
bool attach_brush_setting_handler(const Zantiq::Orvella::BrushDef::BrushSetting& row, script_handler implementation);
// True when a brush setting's face has its implementation attached.
bool brush_setting_handler_attached(const Zantiq::Orvella::BrushDef::BrushSetting& row);
// The text keyword of a token (with its flag bit 0 as `alternate`, for the
// tokens whose two keywords it tells apart) or of a parameter number, or the
// handler's name without "proc_" for a token that has none; null when the
// vocabulary does not know it.
const char* script_token_name(short token, bool alternate);
const char* script_parameter_name(short parameter);
// True when the named handler answers requests: the recorder's own handlers
// and those with an implementation attached.
bool script_operation_available(const char* name);

namespace Zantiq::Orvella::Script {
// Receives the replayed values of the simple parameters; the subsystems that
// own the settings register the real one. The default keeps nothing.
class IBuiltinSettings {
public:
    virtual ~IBuiltinSettings() = default;
    virtual void SetFloat(short /*number*/, float /*value*/) {}
    virtual void SetShort(short /*number*/, short /*value*/) {}
    virtual void SetBool(short /*number*/, bool /*value*/) {}
};

// A receiver of some settings that hands the others on to the receiver
// registered before it (`next`), or to none.
class ChainedBuiltinSettings : public IBuiltinSettings {
public:
    IBuiltinSettings* next = nullptr;
};
} // namespace Zantiq::Orvella::Script
