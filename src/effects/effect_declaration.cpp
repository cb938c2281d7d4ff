// The list of declared effects, gathered by the build from the rows their
// declaration files declare, and what is made from each: its line's row of
// the script vocabulary, its registration, its script handler and, where it
// declares them, its menu item and command.
#include "effects/effect_declaration.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "commands/item_names.h"
#include "commands/ui_item_strings.h"
#include "effects/declared_effect_lines.h"
#include "effects/effects.h"
#include "platform/strings/string_conversions.h"
#include "script/script_in.h"

// The rows the build gathered.
#include "effects/declared_effect_rows.inc"

namespace Zantiq::Orvella::Effects {

namespace declaration_detail {

LineBeingRead::LineBeingRead(const std::string& lines) {
    const size_t end = std::min(lines.find('\n'), lines.size());
    mFirst.assign(lines.begin(), lines.begin() + std::ptrdiff_t(end));
    mFirst.push_back('\r');
    mFirst.push_back('\0');
    if (end + 1 >= lines.size()) return;
    mRest = std::tmpfile();
    if (mRest == nullptr) return;
    std::fwrite(lines.data() + end + 1, 1, lines.size() - end - 1, mRest);
    std::rewind(mRest);
    mReaderWas = script_reader().parm;
    script_reader().parm = mRest;
}

LineBeingRead::~LineBeingRead() {
    if (mRest == nullptr) return;
    script_reader().parm = mReaderWas;
    std::fclose(mRest);
}

double value_of(Script::ConstFieldValue v) {
    switch (v.type) {
    case Script::FieldType::kShort: return *static_cast<const int16_t*>(v.at);
    case Script::FieldType::kLong: return *static_cast<const int32_t*>(v.at);
    case Script::FieldType::kFloat: return *static_cast<const float*>(v.at);
    case Script::FieldType::kDouble: return *static_cast<const double*>(v.at);
    case Script::FieldType::kColour: return *static_cast<const uint32_t*>(v.at);
    case Script::FieldType::kByte: return *static_cast<const uint8_t*>(v.at);
    default: return 0.0;
    }
}

void set_value(Script::FieldValue v, double value) {
    switch (v.type) {
    case Script::FieldType::kShort: *static_cast<int16_t*>(v.at) = whole_held<int16_t>(value); break;
    case Script::FieldType::kLong: *static_cast<int32_t*>(v.at) = whole_held<int32_t>(value); break;
    case Script::FieldType::kFloat: *static_cast<float*>(v.at) = float(value); break;
    case Script::FieldType::kDouble: *static_cast<double*>(v.at) = value; break;
    case Script::FieldType::kColour: *static_cast<uint32_t*>(v.at) = whole_held<uint32_t>(value); break;
    case Script::FieldType::kByte: *static_cast<uint8_t*>(v.at) = whole_held<uint8_t>(value); break;
    default: break;
    }
}

const char* label_with_ends(const char* label, double least, double most, const char* unit) {
    char ends[64];
    std::snprintf(ends, sizeof ends, " (%g to %g%s%s):", least, most, unit != nullptr ? " " : "",
                  unit != nullptr ? unit : "");
    // A set's texts stay where they are as others come.
    static std::set<std::string> texts;
    return texts.insert(std::string(label) + ends).first->c_str();
}

} // namespace declaration_detail

bool DeclaredEffect::addMenuItem() const {
    if (!addsMenuItem()) return false;
    const DeclaredCommand& row = menu.row;
    if (!Commands::add_menu_item({menu.command, row.number, &CMDNotAvailable, row.update},
                                 {menu.submenu, menu.command, menu.after != nullptr ? menu.after : ""}))
        return false;
    if (!row.records.empty())
        (void)Commands::add_command_registration({{short(row.number)}, row.filed, row.records, row.primary});
    else if (row.filed != Commands::Rule::None)
        (void)Commands::add_command_registration(short(row.number), row.filed);
    if (row.itemName != nullptr) {
        const Commands::ItemNames::NameNumber name[] = {{row.itemName, short(row.number)}};
        (void)Commands::ItemNames::AddCommandNames(name);
    }
    return true;
}

void DeclaredEffect::enterTexts() const {
    const auto enter = [](const std::string& key, const char* text) {
        if (text != nullptr) AddUIItemStringDefault(key, utf8_to_w(text));
    };
    if (menu.command != nullptr) enter(menu.command, menu.label);
    if (undoName != nullptr) enter("ScriptExtName|" + std::to_string(undoNumber()), undoName);
    if (!layout.made || menu.dialogClass == nullptr) return;
    const std::string category = std::string(menu.dialogClass) + "|";
    for (const DeclaredControl& c : dialog)
        if (c.look.key != nullptr) enter(category + c.look.key, c.look.text);
    enter(category + "Preview", "Preview");
    enter(category + "Reset", "Reset");
}

namespace {

// The declarations of the rows the build gathered, in the order of their
// effects' names (a declaration not made yet, without one, first).
std::vector<const DeclaredEffect*> declaredList() {
    static const DeclaredEffectRow* const rows[] = {ORVELLA_DECLARED_EFFECT_ROWS};
    std::vector<const DeclaredEffect*> list;
    for (const DeclaredEffectRow* row : rows) list.push_back(&row->effect());
    std::sort(list.begin(), list.end(), [](const DeclaredEffect* a, const DeclaredEffect* b) {
        return b->name != nullptr && (a->name == nullptr || std::strcmp(a->name, b->name) < 0);
    });
    return list;
}

} // namespace

bool DeclaredEffect::inVocabulary() const {
    return hasLine() && Script::VocabularyTable::instance().holds(vocabularyRow());
}

void make_declared_effect_lines(std::vector<ScriptLineRow>& rows, std::vector<std::string>& faults) {
    for (const DeclaredEffect* d : declaredList()) {
        // Every declaration names its effect: one without a name is not made
        // yet (the table asked for while static objects are made).
        if (d->name == nullptr) {
            faults.push_back("a declared effect's line was asked for before its declaration was made");
            continue;
        }
        if (d->hasLine()) rows.push_back(d->vocabularyRow());
    }
}

const std::vector<const DeclaredEffect*>& declared_effects() {
    static const std::vector<const DeclaredEffect*> all = [] {
        std::vector<const DeclaredEffect*> list = declaredList();
        for (const DeclaredEffect* d : list) {
            (void)d->addMenuItem();
            d->enterTexts();
        }
        return list;
    }();
    return all;
}

void register_declared_effects(EffectsManager& manager) {
    for (const DeclaredEffect* d : declared_effects()) d->registerWith(manager);
}

void attach_declared_effects() {
    for (const DeclaredEffect* d : declared_effects()) {
        d->attachScript();
        d->attachMenu();
    }
}

// The declared effects' handlers and menu items are attached before the
// other start-ups (their lines' rows are the vocabulary's from its making).
extern const EffectStartUpRow kDeclaredEffectsStartUp{
    "declared-effects", {}, &without_services<&attach_declared_effects>};

} // namespace Zantiq::Orvella::Effects
