// The vocabulary table, its registration and the stand-in handlers of
// operations whose subsystem has not attached an implementation.
#include "script/builtin_vocabulary.h"

#include "brushdef/brush_settings_table.h"
#include "platform/core/registered.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/auto_playback.h"
#include "script/meta_tokens.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/simple_params.h"
#include "script/stroke_tokens.h"
#include "script/undo_tokens.h"
#include "script/vocabulary_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <array>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

using Zantiq::Orvella::Script::kOwnHandlers;

constexpr size_t kOwnHandlerCount = sizeof kOwnHandlers / sizeof kOwnHandlers[0];

// Every row holds a token type or a parameter number of its own, so the table
// never holds more rows than there are of both: each handler needs a stand-in
// of its own, made at compile time.
constexpr size_t kHandlerRoom = size_t(kTokenTableSize) + size_t(kParameterTableSize);
static_assert(kHandlerRoom >= kOwnHandlerCount + BrushDef::kBrushScriptControlCount);

// The handler of a brush setting's slider or pop-up, from its script face: a
// parameter handler, a slider's value 32-bit. It has no name: its
// implementation is attached to the row (attach_brush_setting_handler).
builtin_handler_entry setting_handler(const BrushDef::BrushSetting& s) {
    const BrushDef::BrushScriptFace& f = s.control.script;
    return {nullptr, f.subsystem, f.keyword, -1, nullptr, -1, -1, 0x0000, 0, f.token,
            s.control.kind == BrushDef::BrushControlKind::kSlider, nullptr};
}

bool sameText(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

// Whether two rows register the same handler alike.
bool HandlerRowsMatch(const builtin_handler_entry& a, const builtin_handler_entry& b) {
    return sameText(a.name, b.name) && a.subsystem == b.subsystem && sameText(a.keyword, b.keyword) &&
           a.alternate == b.alternate && sameText(a.keyword2, b.keyword2) && a.alternate2 == b.alternate2 &&
           a.token == b.token && a.requirements == b.requirements && a.token_flags == b.token_flags &&
           a.parameter == b.parameter && a.long_value == b.long_value && a.builtin == b.builtin;
}

// The table's own rows with each brush setting's face after the last of its
// subsystem's own rows (or those of the subsystems before it), then the rows
// the build gathered from the libraries the program links, library by
// library, then the rows their makers make. A made row alike to a gathered
// row of its name is that row (a declaration's line whose row a library
// below declares, so that it reads without the declaring library); any
// other made row is checked as the gathered ones are. What a maker could
// not make is added to `faults`.
std::vector<builtin_handler_entry> writtenRows(const ScriptLineMaker* const* const* makers,
                                               std::vector<std::string>& faults) {
    std::vector<builtin_handler_entry> v(std::begin(kOwnHandlers), std::end(kOwnHandlers));
    for (const BrushDef::BrushSetting* s : BrushDef::brush_script_controls()) {
        const builtin_handler_entry e = setting_handler(*s);
        auto at = v.end();
        while (at != v.begin() && std::prev(at)->subsystem > e.subsystem)
            --at;
        v.insert(at, e);
    }
    for (const ScriptLineRow* const* const* list = gathered_script_line_lists(); *list; ++list)
        for (const ScriptLineRow* const* row = *list; *row; ++row) v.push_back(**row);
    const size_t gathered = v.size();
    std::vector<ScriptLineRow> made;
    for (const ScriptLineMaker* const* const* list = makers; *list; ++list)
        for (const ScriptLineMaker* const* maker = *list; *maker; ++maker) (*maker)->make(made, faults);
    for (const ScriptLineRow& row : made) {
        const auto alike = std::find_if(v.begin(), v.begin() + std::ptrdiff_t(gathered),
                                        [&row](const builtin_handler_entry& e) { return HandlerRowsMatch(e, row); });
        if (alike == v.begin() + std::ptrdiff_t(gathered)) v.push_back(row);
    }
    return v;
}

// The simple parameters that set no brush definition field of their own; the
// others come from the brush settings table's rows.
constexpr builtin_simple_param_entry kOwnSimpleParams[] = {
    {269, "flowmap_rotation", 'F', 0, 360},
    {213, "flowmap_scale", 'F', 0.25, 4},
    {214, "flowmap_brightness", 'F', 0, 1},
    {215, "flowmap_contrast", 'F', 0, 4},
    {216, "flowmap_invert", 'B', 0, 1},
    {270, "ds_speckle_count", 'F', 0, 1},
};

// Every simple parameter, in number order: those above and each brush
// setting's that has one.
std::vector<builtin_simple_param_entry> writtenSimpleParams() {
    std::vector<builtin_simple_param_entry> v(std::begin(kOwnSimpleParams),
                                              std::end(kOwnSimpleParams));
    for (const BrushDef::BrushSetting& s : BrushDef::brush_settings()) {
        const BrushDef::BrushSettingParameter& p = s.parameter;
        if (p.number >= 0)
            v.push_back(
                {p.number, p.keyword, brush_setting_parameter_kind(s), p.minimum, p.maximum});
    }
    std::stable_sort(v.begin(), v.end(),
                     [](const builtin_simple_param_entry& a, const builtin_simple_param_entry& b) {
                         return a.number < b.number;
                     });
    return v;
}

const std::vector<builtin_handler_entry>& handlers() {
    return Zantiq::Orvella::Script::VocabularyTable::instance().rows();
}

// The vocabulary keeps an implementation for each place of the table.
std::vector<script_handler>& implementations() {
    std::vector<script_handler>& attached = script_vocabulary().attached;
    if (attached.size() < kHandlerRoom) attached.resize(kHandlerRoom, nullptr);
    return attached;
}

TKvoStringUTF8 alertText(const char* s) {
    TKvoStringUTF8 t;
    t.FromUTF8(s ? s : "");
    return t;
}

// What the user sees as the operation's name: its keyword, or for tokens that
// have none the handler's name without its prefix.
const char* displayName(const builtin_handler_entry& e) {
    if (e.keyword) return e.keyword;
    return std::strncmp(e.name, "proc_", 5) == 0 ? e.name + 5 : e.name;
}

void tellUnavailable(const builtin_handler_entry& e) { tell_command_unavailable(displayName(e)); }

bool standIn(size_t index, short request, session_channel* channel, token_header* header, char** text,
             bool alternate) {
    const builtin_handler_entry& e = handlers()[index];
    if (request == kRequestRegister) return true;
    if (script_handler implementation = implementations()[index])
        return implementation(request, channel, header, text, alternate);
    switch (request) {
    case kRequestParse:
        // The reader reports the failure with the line number.
        return script_parse_fail(kErrNotAvailable);
    case kRequestWrite:
        // The body's layout belongs to the missing implementation: the
        // writer reports the command as one it cannot write.
        return false;
    case kRequestReplay:
        // Skipped unread; the script stops, since what follows may rely on
        // the operation's effect.
        skip_token(channel, header);
        tellUnavailable(e);
        aborted = true;
        return false;
    default:
        // Listing: nothing of the body is shown; the list walker moves past it.
        return true;
    }
}

template <size_t I>
bool standInAt(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return standIn(I, request, channel, header, text, alternate);
}

template <size_t... I>
constexpr std::array<script_handler, sizeof...(I)> makeStandIns(std::index_sequence<I...>) {
    return {&standInAt<I>...};
}

constexpr std::array<script_handler, kHandlerRoom> kStandIns = makeStandIns(std::make_index_sequence<kHandlerRoom>{});

// Registers the program's table's row at `index` under the stand-in of its
// place (or its own registering handler).
void registerEntry(size_t index) {
    const builtin_handler_entry& e = handlers()[index];
    if (e.builtin) {
        e.builtin(kRequestRegister, nullptr, nullptr, nullptr, false);
        return;
    }
    const script_handler h = kStandIns[index];
    if (e.keyword) {
        if (e.alternate < 0)
            register_keyword(e.keyword, h);
        else
            register_keyword_alternate(e.keyword, h, e.alternate != 0);
    }
    if (e.keyword2) register_keyword_alternate(e.keyword2, h, e.alternate2 != 0);
    if (e.token >= 0) {
        register_token(e.token, h, short(e.requirements));
        if (e.token_flags) register_token_flags(e.token, e.token_flags);
    } else {
        register_parameter_number(e.parameter, h, e.long_value);
    }
}

// Whether a vocabulary made already holds the row's token or parameter number
// (a handler added for a token outside the table may hold it).
bool slotTaken(const builtin_handler_entry& row) {
    const script_vocabulary_tables& tables = script_vocabulary();
    if (!tables.to_table) return false;
    if (row.token >= 0) {
        const token_table_entry& e = tables.to_table[row.token];
        return e.handler != nullptr || e.requirements != 0;
    }
    return row.parameter >= kParameterTableSize || tables.pn_table[row.parameter].handler != nullptr;
}

} // namespace

namespace Zantiq::Orvella::Script {

VocabularyTable::VocabularyTable() : VocabularyTable(gathered_script_line_makers()) {}

VocabularyTable::VocabularyTable(const ScriptLineMaker* const* const* makers) : mSimpleParams(writtenSimpleParams()) {
    // Rows that cannot all be made or registered stop the program before any
    // script reads one: a clash would give a recorded line to another
    // handler, a row not made would leave its line unread.
    std::vector<std::string> faults;
    mRows = writtenRows(makers, faults);
    const std::vector<std::string> clashes =
        script_line_faults(std::span<const builtin_handler_entry>(mRows).subspan(kOwnHandlerCount + BrushDef::kBrushScriptControlCount),
                           std::span<const builtin_handler_entry>(mRows).first(kOwnHandlerCount + BrushDef::kBrushScriptControlCount));
    faults.insert(faults.end(), clashes.begin(), clashes.end());
    if (!faults.empty()) {
        for (const std::string& fault : faults) std::fprintf(stderr, "script vocabulary: %s\n", fault.c_str());
        std::abort();
    }
    // The entered rows never move the rows builtin_handlers hands out.
    mRows.reserve(kHandlerRoom);
    // Each handler name's first place, made once: the program attaches
    // hundreds of handlers by name at every start.
    for (size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].name) mPlaces.emplace(mRows[i].name, i);
    // Each brush setting's face: the parameter handler without a name under
    // the face's keyword.
    const auto faces = BrushDef::brush_script_controls();
    mFacePlaces.assign(faces.size(), kNoPlace);
    for (size_t f = 0; f < faces.size(); ++f) {
        const BrushDef::BrushScriptFace& face = faces[f]->control.script;
        for (size_t i = 0; i < mRows.size(); ++i)
            if (!mRows[i].name && mRows[i].token < 0 && mRows[i].parameter == face.token &&
                mRows[i].keyword == face.keyword) {
                mFacePlaces[f] = i;
                break;
            }
    }
}

VocabularyTable& VocabularyTable::instance() {
    static VocabularyTable* const table = new VocabularyTable;
    return *table;
}

size_t VocabularyTable::place(const char* name) const {
    if (!name) return kNoPlace;
    const auto named = mPlaces.find(name);
    return named == mPlaces.end() ? kNoPlace : named->second;
}

bool VocabularyTable::holds(const builtin_handler_entry& row) const {
    const size_t named = place(row.name);
    return named != kNoPlace && HandlerRowsMatch(mRows[named], row);
}

size_t VocabularyTable::facePlace(const BrushDef::BrushSetting& row) const {
    const int face = brush_script_control_place(row);
    return face < 0 ? kNoPlace : mFacePlaces[size_t(face)];
}

bool VocabularyTable::addRow(const builtin_handler_entry& row) {
    if (!row.name || row.builtin || (row.token < 0) == (row.parameter < 0)) return false;
    const size_t named = place(row.name);
    if (named != kNoPlace) return HandlerRowsMatch(mRows[named], row);
    if (row.token >= 0 && !token_number_allowed(row.token)) return false;
    if (mRows.size() >= kHandlerRoom) return false;
    if (row.parameter >= kParameterTableSize || slotTaken(row)) return false;
    for (const builtin_handler_entry& e : mRows) {
        if (row.token >= 0 ? e.token == row.token : e.token < 0 && e.parameter == row.parameter)
            return false;
        for (const char* word : {row.keyword, row.keyword2})
            if (word && (sameText(word, e.keyword) || sameText(word, e.keyword2))) return false;
    }
    mRows.push_back(row);
    mPlaces.emplace(mRows.back().name, mRows.size() - 1);
    return true;
}

const char* VocabularyTable::tokenName(short token, bool alternate) const {
    const signed char wanted = alternate ? 1 : 0;
    for (const builtin_handler_entry& e : mRows) {
        if (e.token != token) continue;
        if (e.keyword2 && e.alternate2 == wanted && e.alternate != wanted) return e.keyword2;
        return displayName(e);
    }
    return nullptr;
}

const char* VocabularyTable::parameterName(short parameter) const {
    for (const builtin_simple_param_entry& p : mSimpleParams)
        if (p.number == parameter) return p.keyword;
    for (const builtin_handler_entry& e : mRows)
        if (e.token < 0 && e.parameter == parameter) return displayName(e);
    return nullptr;
}

} // namespace Zantiq::Orvella::Script

using Zantiq::Orvella::Script::VocabularyTable;

// Where nothing was gathered (a program of the lower libraries alone), the
// script library's own rows are the vocabulary; a program's gathered lists
// take the place of these.
__attribute__((weak)) const ScriptLineRow* const* const* gathered_script_line_lists() {
    static const ScriptLineRow* const* const none[] = {nullptr};
    return none;
}
__attribute__((weak)) const ScriptLineMaker* const* const* gathered_script_line_makers() {
    static const ScriptLineMaker* const* const none[] = {nullptr};
    return none;
}

std::vector<std::string> script_line_faults(std::span<const builtin_handler_entry> rows,
                                            std::span<const builtin_handler_entry> before) {
    std::vector<std::string> faults;
    std::unordered_map<std::string_view, std::string> names, keywords;
    std::unordered_map<int, std::string> tokens, parameters;
    auto rowName = [](const builtin_handler_entry& e) {
        return std::string(e.name ? e.name : e.keyword ? e.keyword : "a row without a name");
    };
    auto take = [&faults](auto& taken, auto key, const std::string& user, const std::string& what) {
        const auto [at, fresh] = taken.emplace(key, user);
        if (!fresh) faults.push_back(user + ": " + what + " is taken by " + at->second);
        return fresh;
    };
    for (const reserved_number& r : reserved_numbers())
        (r.parameter ? parameters : tokens).emplace(r.number, std::string("reserved (") + r.holder + ")");
    auto enter = [&](const builtin_handler_entry& e, bool check) {
        const std::string user = rowName(e);
        const size_t known = faults.size();
        if (e.name) take(names, std::string_view(e.name), user, std::string("the name"));
        if (e.token >= 0) {
            if (!token_number_allowed(e.token))
                faults.push_back(user + ": token " + std::to_string(e.token) + " is not one a line may take");
            take(tokens, int(e.token), user, "token " + std::to_string(e.token));
        } else if (e.parameter < 0 || e.parameter >= kParameterTableSize) {
            faults.push_back(user + ": parameter " + std::to_string(e.parameter) + " is outside the table");
        } else {
            take(parameters, int(e.parameter), user, "parameter " + std::to_string(e.parameter));
        }
        for (const char* word : {e.keyword, e.keyword2})
            if (word) take(keywords, std::string_view(word), user, std::string("the keyword \"") + word + "\"");
        if (!check) faults.resize(known);
    };
    // The rows before are known to register together (the script library's
    // own share a keyword on purpose): they only take their numbers.
    for (const builtin_handler_entry& e : before) enter(e, false);
    for (const builtin_handler_entry& e : rows) enter(e, true);
    return faults;
}

const builtin_handler_entry* builtin_handlers(size_t* count) {
    const std::vector<builtin_handler_entry>& all = handlers();
    if (count) *count = all.size();
    return all.data();
}

const builtin_simple_param_entry* builtin_simple_params(size_t* count) {
    const std::vector<builtin_simple_param_entry>& params =
        VocabularyTable::instance().simpleParams();
    if (count) *count = params.size();
    return params.data();
}

bool add_vocabulary_row(const builtin_handler_entry& row) {
    VocabularyTable& table = VocabularyTable::instance();
    const size_t place = table.rows().size();
    if (!table.addRow(row)) return false;
    // A vocabulary made already takes an entered row now; every one made
    // later takes it with the table's own.
    if (table.rows().size() > place && script_vocabulary().to_table) registerEntry(place);
    return true;
}

void register_builtin_script_handlers() {
    for (size_t i = 0; i < handlers().size(); ++i) registerEntry(i);
}

void register_builtin_simple_params() {
    using Zantiq::Orvella::Script::IBuiltinSettings;
    for (const builtin_simple_param_entry& p : VocabularyTable::instance().simpleParams()) {
        const short n = p.number;
        switch (p.kind) {
        case 'F':
            RegisterSimpleParam(new SimpleFloatParam(n, p.keyword, p.minimum, p.maximum, [n](float v) {
                Registered<IBuiltinSettings>::get().SetFloat(n, v);
            }));
            break;
        case 'S':
            RegisterSimpleParam(new SimpleShortParam(n, p.keyword, short(p.minimum), short(p.maximum), [n](short v) {
                Registered<IBuiltinSettings>::get().SetShort(n, v);
            }));
            break;
        default:
            RegisterSimpleParam(
                new SimpleBoolParam(n, p.keyword, [n](bool v) { Registered<IBuiltinSettings>::get().SetBool(n, v); }));
            break;
        }
    }
}

void tell_command_unavailable(const char* keyword) {
    const TKvoStringUTF8 unset = alertText(CParamText::kPlaceholder);
    _ParamText(alertText(keyword), unset, unset, unset);
    stop_alert(464);
}

bool attach_script_handler(const char* name, script_handler implementation) {
    const size_t place = VocabularyTable::instance().place(name);
    if (place == VocabularyTable::kNoPlace || handlers()[place].builtin) return false;
    implementations()[place] = implementation;
    return true;
}

const char* script_token_name(short token, bool alternate) {
    return VocabularyTable::instance().tokenName(token, alternate);
}

const char* script_parameter_name(short parameter) {
    return VocabularyTable::instance().parameterName(parameter);
}

bool script_operation_available(const char* name) {
    const size_t place = VocabularyTable::instance().place(name);
    if (place == VocabularyTable::kNoPlace) return false;
    return handlers()[place].builtin || implementations()[place];
}

bool attach_brush_setting_handler(const BrushDef::BrushSetting& row, script_handler implementation) {
    const size_t place = VocabularyTable::instance().facePlace(row);
    if (place >= handlers().size()) return false;
    implementations()[place] = implementation;
    return true;
}

bool brush_setting_handler_attached(const BrushDef::BrushSetting& row) {
    const size_t place = VocabularyTable::instance().facePlace(row);
    return place < handlers().size() && implementations()[place] != nullptr;
}
