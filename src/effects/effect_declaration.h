// An image effect declared once: its name in the effects framework, its
// script line (token, keyword, fields with their ranges and formats, the
// script list's control of each), the ranges the effect takes, its menu item
// and dialog entry, and its dialog's controls in order. The effect's
// registration, its script handler, its validity check, its recorder, its
// dialog entry, its dialog's sliders and check boxes and, where it says so,
// its dialog's layout, its dialog class and its texts are all made from the
// declaration; the effect itself supplies only its run (`execute`).
//
// A declaration file defines the one declaration of its effect's argument
// record, `declaration<Args>()`, and declares its row in the list of declared
// effects (DeclaredEffectRow), which the build gathers.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/command_table.h"
#include "commands/menu_update_manager.h"
#include "effects/effects_manager.h"
#include "effects/float_slider_family.h"
#include "effects/scripted_effect_run.h"
#include "effects/show_dialogs.h"
#include "script/builtin_vocabulary.h"
#include "script/script_out.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

// The kind of one dialog control.
enum class DeclaredControlKind : unsigned char { kSlider, kCheckBox };

// How a control shows in a dialog laid out from its declaration: the key of
// its text within the dialog's string category (a slider's label above it and
// the slider share it), that text, and for a slider the ends it shows, its
// steps per unit and the decimals of its number field. A slider's ends (where
// its least lies below its most) are also those of a layout file's slider
// over its source that gives none of its own.
struct DeclaredControlLook {
    const char* key = nullptr;
    const char* text = nullptr;
    double least = 0;
    double most = 0;
    int scale = 1;
    int decimals = 0;
    // An angle whose field holds radians, shown and set in whole degrees
    // (the ends are then in degrees).
    bool degrees = false;

    bool hasEnds() const { return least < most && std::isfinite(least) && std::isfinite(most); }
};

// One control of an effect's dialog, in the dialog's order: the data source
// the layout binds it to (kept from one session to the next), the field of the
// script line it sets (by its keyword), its default and, for a slider, the
// range a kept value must lie in. A check box sets its field to 1 or 0.
struct DeclaredControl {
    DeclaredControlKind kind;
    const char* source;
    const char* field;
    float initial;
    SliderRange kept = kAnyKeptValue;
    // A slider's value as its field holds it, where that is not the value
    // itself (pixels as a 16.16 radius); null: the value as it is.
    double (*toField)(float) = nullptr;
    // How it shows where the dialog is laid out from the declaration.
    DeclaredControlLook look = {};
};

inline DeclaredControl DeclaredSlider(const char* source, const char* field, float initial,
                                      SliderRange kept = kAnyKeptValue) {
    return {DeclaredControlKind::kSlider, source, field, initial, kept};
}
inline DeclaredControl DeclaredCheckBox(const char* source, const char* field, bool initial) {
    return {DeclaredControlKind::kCheckBox, source, field, initial ? 1.0f : 0.0f, kAnyKeptValue};
}

// A field's range the effect takes (ends included, not a number fails): a
// record with a value outside it is neither run nor recorded.
struct TakenRange {
    const char* field;
    Script::FieldRange range;
};

// The command of an effect's menu item where its row comes from the
// declaration: its number, the rule that enables the item, the shared rule
// the number is filed under for the menus' updates, and the name palettes
// and custom items reach it by (null: none).
struct DeclaredCommand {
    uint32_t number = kNoCommandNumber;
    CMDUpdate update = nullptr;
    Commands::Rule filed = Commands::Rule::None;
    const char* itemName = nullptr;
    // Where the number has records of its own for the menus' updates (beyond
    // its shared rule's): the records and the category its items report
    // under; none files it under its shared rule alone.
    std::vector<Commands::RecordGroup> records = {};
    short primary = -1;
};

// An effect's menu item: the Effects submenu it sits in (its title's key in
// the menu bar layout), its command (the item's key: its group before the
// bar, the key of its label in the item strings after it), the label the
// user sees, and the dialog it opens, or for an effect without a dialog what
// the item runs.
struct EffectMenuEntry {
    const char* submenu = nullptr;
    const char* command = nullptr;
    const char* label = nullptr;
    const char* dialogClass = nullptr;
    const wchar_t* layout = nullptr;
    EffectDialogForm form = EffectDialogForm::modal;
    bool checkLayer = false;
    void (*modal)(const std::wstring& layout, Brush::IChosenBrush* brush) = nullptr;
    void (*semiModal)(const std::wstring& layout, bool checkLayer, Brush::IChosenBrush* brush) = nullptr;
    // The effect run at once on the current document (no dialog).
    bool (*run)() = nullptr;
    // Where the item and its command row come from the declaration: the
    // item it follows in its submenu (null: it comes first) and its command.
    const char* after = nullptr;
    DeclaredCommand row = {};
    // The same entry with its item and command row made from it.
    EffectMenuEntry placed(const char* follows, DeclaredCommand declared) const {
        EffectMenuEntry e = *this;
        e.after = follows;
        e.row = declared;
        return e;
    }
};

// A menu entry that runs the effect at once, without a dialog.
inline EffectMenuEntry RunMenuEntry(const char* submenu, const char* command, const char* label, bool (*run)()) {
    return {submenu, command, label, nullptr, nullptr, EffectDialogForm::modal, false, nullptr, nullptr, run};
}

// A menu entry opening dialog `T` in either form.
template <class T>
EffectMenuEntry DialogMenuEntry(const char* submenu, const char* command, const char* label, const char* dialogClass,
                                const wchar_t* layout, EffectDialogForm form, bool checkLayer) {
    return {submenu, command, label, dialogClass, layout, form, checkLayer, &showEffectDialog<T>,
            &showHandedEffectDialogModeless<T>};
}

// How an effect's line enters the script vocabulary: the group its row
// registers in (the vocabulary's subsystem number), what a played line needs
// (a document open) and its token's flags.
struct DeclaredVocabulary {
    short subsystem = 39;
    uint16_t requirements = 0x0002;
    short tokenFlags = 0;
};

// A dialog laid out from the declaration rather than from a layout file (see
// declared_layouts.h): the menu item's title, the sliders (each a label, the
// slider and its number field) and then the check boxes in the declared
// order, the preview check box kept in `preview`, and Reset.
// A change of a control of a declared effect's dialog (declared_effect_dialog.h)
// previews once the program's loop turns, or at once where `previewsAtOnce`.
struct DeclaredDialogLayout {
    bool made = false;
    const char* preview = "preview";
    bool previewsAtOnce = false;
};

// What every declaration answers, whatever its record.
class DeclaredEffect {
public:
    virtual ~DeclaredEffect() = default;

    // The effect's name in the framework's registry.
    const char* name = nullptr;
    // The name of the script vocabulary's handler of its line.
    const char* handler = nullptr;
    EffectMenuEntry menu;
    // The dialog's controls in order.
    std::vector<DeclaredControl> dialog;
    // The fields' ranges the effect takes.
    std::vector<TakenRange> taken;
    DeclaredVocabulary vocabulary;
    DeclaredDialogLayout layout;

    virtual short token() const = 0;
    virtual const char* keyword() const = 0;
    // The effect entered in `manager`'s registry under its name.
    virtual void registerWith(EffectsManager& manager) const = 0;
    // The line's row of the script vocabulary, under its handler's name.
    virtual builtin_handler_entry vocabularyRow() const = 0;
    // Whether it has a script line: an effect its owner runs, or a setting
    // that is no script step, declares none (its line has no keyword).
    bool hasLine() const { return keyword() != nullptr; }
    // Whether the program's vocabulary holds its line's row as it declares
    // it (false when it has no line). The row is gathered with every
    // library's lines (declared_effect_lines.h): a row that clashes with
    // another stops the program as the vocabulary is made.
    bool inVocabulary() const;
    // The line's handler attached to its row.
    virtual void attachScript() const = 0;
    // The code its undo step is named by.
    virtual short undoNumber() const = 0;
    // The name of a run's undo step (and of its scripted run), where the
    // declaration gives it.
    const char* undoName = nullptr;
    // How the effect takes a layer's pixels (Effect::layerPixels).
    LayerPixels onLayer = LayerPixels::kWeighted;
    // The texts the declaration gives entered in the item strings where the
    // loaded strings have none of their keys: the menu item's label, the
    // undo step's name and a laid-out dialog's texts.
    void enterTexts() const;
    // Whether its menu item opens a dialog (else it runs the effect at once).
    bool opensDialog() const { return menu.modal != nullptr || menu.semiModal != nullptr; }
    // The item that runs the effect at once attached to its command.
    virtual void attachMenu() const = 0;
    // Whether its menu item and command row come from the declaration.
    bool addsMenuItem() const {
        return menu.row.update != nullptr && menu.submenu != nullptr && menu.command != nullptr;
    }
    // Its menu item and command row added to the command table, its number
    // filed for the menus' updates and its name entered (false when it adds
    // none or the table refused them).
    bool addMenuItem() const;
    // The dialog entry of its menu item.
    EffectDialogEntry dialogEntry() const {
        return {menu.command, menu.dialogClass, menu.layout, menu.form, menu.checkLayer, menu.modal, menu.semiModal};
    }
    // The line's field of that keyword, or -1.
    virtual int fieldIndex(const char* keyword) const = 0;
    // Whether a record holding the line's defaults, each field with a taken
    // range at its least, and field `index` set to `value` is taken by the
    // effect (run and recorded); and the line recorded from it, empty when
    // it is refused.
    virtual bool takes(int index, double value) const = 0;
    virtual std::string recordedText(int index, double value) const = 0;
    // `value` as field `index` holds it (a whole number cut and held to its
    // type's range).
    virtual double heldAs(int index, double value) const = 0;
    // The line recordedText(-1, 0) writes, field `index` written as the text
    // `value` instead, whatever that is; empty for a field whose text is no
    // number written through its format (a slider's, a colour, a word).
    virtual std::string lineGiving(int index, const char* value) const = 0;
    // The values field `index` of a line may give, in the line's units.
    virtual Script::FieldRange lineRange(int index) const = 0;
    // The number of the line's fields.
    virtual int fieldCount() const = 0;
    // The label number (of the script list's string list) field `index`'s
    // listing shows, or -1 where it shows none or takes its label by key.
    virtual short listedLabel(int index) const = 0;
    // The text after a line's keyword read as the script reader reads it:
    // whether it reads, and if so whether the effect takes what it gives and
    // field `index`'s value in the line's units.
    virtual bool readsLine(const std::string& rest, int index, bool& taken, double& value) const = 0;
    // The values field `index` of a stored token may hold for it to play, in
    // the member's units (any, where the effect takes every value).
    virtual Script::FieldRange playedRange(int index) const = 0;
    // The token of the record heldAs(index, value) describes written into
    // every running recording as it stands, unchecked.
    virtual void putTokenGiving(int index, double value) const = 0;
    // A stored token's values read as the player reads them (after its
    // header): whether they read, and if so whether each lies in what its
    // field takes.
    virtual bool readsToken(session_channel* channel, const token_header* header, bool& taken) const = 0;
};

// The line a record declares: `Args::DeclaredLine` where the line is written
// over a base of the record, the member `Args::kDeclaredLine` points to where
// it is written over a member, else the record itself.
namespace declaration_detail {
template <class Args, class = void> struct NamesLineType : std::false_type {};
template <class Args> struct NamesLineType<Args, std::void_t<typename Args::DeclaredLine>> : std::true_type {};
template <class Args, class = void> struct NamesLineMember : std::false_type {};
template <class Args> struct NamesLineMember<Args, std::void_t<decltype(Args::kDeclaredLine)>> : std::true_type {};
// 2 a member, 1 a base, 0 the record itself.
template <class Args>
inline constexpr int kLineForm = NamesLineMember<Args>::value ? 2 : NamesLineType<Args>::value ? 1 : 0;
} // namespace declaration_detail

template <class Args, int = declaration_detail::kLineForm<Args>> struct DeclaredLineOf {
    using type = Args;
    static type& in(Args& a) { return a; }
};
template <class Args> struct DeclaredLineOf<Args, 1> {
    using type = typename Args::DeclaredLine;
    static type& in(Args& a) { return a; }
};
template <class Args> struct DeclaredLineOf<Args, 2> {
    using type = std::remove_reference_t<decltype(std::declval<Args&>().*Args::kDeclaredLine)>;
    static type& in(Args& a) { return a.*Args::kDeclaredLine; }
};

namespace declaration_detail {
// A slider's label followed by its ends, "Label (least to most unit):", each
// end written in the shortest form (%g); the text is kept for the program's
// life.
const char* label_with_ends(const char* label, double least, double most, const char* unit);
} // namespace declaration_detail

// One parameter of a declared effect, in one row: its line field (name,
// member, the range a line may give and a stored token hold, format, the
// script list's control), whether the effect checks it and against which
// range, and its dialog control. The line's field, the range check and the
// dialog's slider or check box are all made from the row.
// What a line's number outside its field's range does: as its declaration
// says for every field of its line (see EffectDeclaration::Parts'
// `valuesHeld`), refused, or held at the nearer end and told.
enum class OutsideRange : unsigned char { kAsDeclared, kRefused, kHeld };

template <class Line> struct DeclaredParameter {
    Script::TokenField<Line> field;
    bool checked = false;
    Script::FieldRange takenRange = Script::kAnyValue;
    bool hasControl = false;
    DeclaredControl control{};
    OutsideRange outside = OutsideRange::kAsDeclared;

    // A field a line may give and a stored token hold in `range`.
    DeclaredParameter(const char* name, typename Script::TokenField<Line>::Member member, Script::FieldRange range,
                      const char* format, Script::FieldListing list = {})
        : field(name, member, range, range, format, list) {}
    // A field built beyond those properties.
    explicit DeclaredParameter(Script::TokenField<Line> f) : field(std::move(f)) {}

    // A stored token holds values in `range`, not only the line's.
    DeclaredParameter stored(Script::FieldRange range) const {
        DeclaredParameter p = *this;
        p.field.stored = range;
        return p;
    }
    // The effect takes the range the line gives.
    DeclaredParameter taken() const { return takes(field.text); }
    // The effect takes `range`, where it is not the line's.
    DeclaredParameter takes(Script::FieldRange range) const {
        DeclaredParameter p = *this;
        p.checked = true;
        p.takenRange = range;
        return p;
    }
    // A stored token holds what the effect takes.
    DeclaredParameter storedAsTaken() const { return stored(takenRange); }
    // A line's value outside the field's range is refused, where the line's
    // other values are held at their ends: the effect's own reader takes
    // this one as written.
    DeclaredParameter refusedOutside() const {
        DeclaredParameter p = *this;
        p.outside = OutsideRange::kRefused;
        return p;
    }
    // A line's value outside the field's range is held at the nearer end and
    // told, where the line's other values are refused.
    DeclaredParameter heldOutside() const {
        DeclaredParameter p = *this;
        p.outside = OutsideRange::kHeld;
        return p;
    }
    // The dialog's slider of it, its value kept in `source` within what the
    // effect takes.
    DeclaredParameter sliderKeepingTaken(const char* source, float initial) const {
        return slider(source, initial, {float(takenRange.least), float(takenRange.most)});
    }
    // The effect takes `kept`, and the dialog's slider keeps a value within it.
    DeclaredParameter takenAndKept(const char* source, float initial, SliderRange kept) const {
        return takes({double(kept.least), double(kept.most)}).slider(source, initial, kept);
    }
    // The dialog's slider of it, its value kept in `source`.
    DeclaredParameter slider(const char* source, float initial, SliderRange kept = kAnyKeptValue) const {
        DeclaredParameter p = *this;
        p.hasControl = true;
        p.control = DeclaredSlider(source, field.name, initial, kept);
        return p;
    }
    // The dialog's slider gives its field `toField` of its value.
    DeclaredParameter convertedBy(double (*toField)(float)) const {
        DeclaredParameter p = *this;
        p.control.toField = toField;
        return p;
    }
    // The dialog's check box of it.
    DeclaredParameter checkBox(const char* source, bool initial) const {
        DeclaredParameter p = *this;
        p.hasControl = true;
        p.control = DeclaredCheckBox(source, field.name, initial);
        return p;
    }
    // The slider as a dialog laid out from the declaration shows it: its
    // text (keyed `key` in the dialog's category), the ends it shows, its
    // steps per unit and the decimals of its number field.
    DeclaredParameter shown(const char* key, const char* text, double least, double most, int scale,
                            int decimals) const {
        DeclaredParameter p = *this;
        p.control.look = {key, text, least, most, scale, decimals};
        return p;
    }
    // The script list's slider of the field over the range the line gives:
    // its form (Script::SliderFloat or Script::SliderDouble), its label,
    // its step and its digits.
    DeclaredParameter listedAsSlider(Script::FieldListing (*form)(short, double, double, double, short), short label,
                                     double step, short digits) const {
        DeclaredParameter p = *this;
        p.field.list = form(label, field.text.least, field.text.most, step, digits);
        return p;
    }
    // The script list's whole-number field over the range the line gives.
    DeclaredParameter listedAsShort(short label) const {
        DeclaredParameter p = *this;
        p.field.list = Script::ShortValue(label, short(field.text.least), short(field.text.most));
        return p;
    }
    // The script list's whole-number slider over the range the line gives.
    DeclaredParameter listedAsShortSlider(short label, short digits) const {
        DeclaredParameter p = *this;
        p.field.list = Script::SliderShort(label, short(field.text.least), short(field.text.most), digits);
        return p;
    }
    // The slider as a dialog laid out from the declaration shows it, over the
    // ends of the script list's control where it has one, else over the range
    // the line gives: its text (keyed `key`) the label followed by those ends
    // ("Levels (2 to 128):", with `unit` after the most where given), its
    // steps per unit and the decimals of its number field.
    DeclaredParameter shownWithEnds(const char* key, const char* label, int scale, int decimals,
                                    const char* unit = nullptr) const {
        const bool listed = field.list.control != Script::ListControl::kNone && field.list.least < field.list.most;
        const double least = listed ? field.list.least : field.text.least;
        const double most = listed ? field.list.most : field.text.most;
        return shown(key, declaration_detail::label_with_ends(label, least, most, unit), least, most, scale, decimals);
    }
    // The slider of an angle in radians as a dialog laid out from the
    // declaration shows it: in whole degrees from `least` to `most`.
    DeclaredParameter shownInDegrees(const char* key, const char* text, double least, double most) const {
        DeclaredParameter p = *this;
        p.control.look = {key, text, least, most, 1, 0, true};
        return p;
    }
    // The ends the slider shows in its dialog's layout file, its steps per
    // unit and the decimals of its number field, where the dialog is not
    // laid out from the declaration.
    DeclaredParameter showsEnds(double least, double most, int scale, int decimals) const {
        DeclaredParameter p = *this;
        p.control.look.least = least;
        p.control.look.most = most;
        p.control.look.scale = scale;
        p.control.look.decimals = decimals;
        return p;
    }
    // The slider shows the range a kept value lies in.
    DeclaredParameter showsKept(int scale, int decimals) const {
        return showsEnds(double(control.kept.least), double(control.kept.most), scale, decimals);
    }
    // The slider shows the range the effect takes.
    DeclaredParameter showsTaken(int scale, int decimals) const {
        return showsEnds(takenRange.least, takenRange.most, scale, decimals);
    }
    // The check box's text, keyed `key` in the dialog's category.
    DeclaredParameter shown(const char* key, const char* text) const {
        DeclaredParameter p = *this;
        p.control.look = {key, text};
        return p;
    }
};

template <class Args> class EffectDeclaration;

// The one declaration of the effect whose argument record is `Args`: its
// specialisation is declared in the effect's header and defined in its
// declaration file. The header also declares the class's instantiation
// extern (`extern template class EffectDeclaration<Args>;`) and the
// declaration file makes it, so the files that use a declaration do not
// compile its members again.
template <class Args> const EffectDeclaration<Args>& declaration();

namespace declaration_detail {

// A field's value as a number, and a number into it: a whole-number field
// takes it cut toward zero and held to its type's range (not a number gives 0).
double value_of(Script::ConstFieldValue v);
void set_value(Script::FieldValue v, double value);

// The text of a line of several lines held for the script reader: its first
// line to be read from `first()`, the lines after it as the reader's
// continuation lines while this lives.
class LineBeingRead {
public:
    explicit LineBeingRead(const std::string& lines);
    ~LineBeingRead();
    LineBeingRead(const LineBeingRead&) = delete;
    LineBeingRead& operator=(const LineBeingRead&) = delete;
    char* first() { return mFirst.data(); }

private:
    std::vector<char> mFirst;
    std::FILE* mRest = nullptr;
    std::FILE* mReaderWas = nullptr;
};

// Whether a line's field is a number the generic refusal checks against its
// range (words, texts, fractions of 65536 and tables keep their own forms).
inline bool RefusableNumber(const Script::FieldProps& f, Script::FieldType type) {
    return type != Script::FieldType::kText && !f.flag_word && !f.check_word && !f.unwritten && !f.unit_fraction &&
           !f.header_bits && !f.line_only && !f.read_by_line;
}
template <class Field> bool RefusableNumber(const Field& f) { return RefusableNumber(f, f.type()); }
// Whether a field's text is its number written through its format.
template <class Field> bool WrittenThroughFormat(const Field& f) {
    return RefusableNumber(f) && f.type() != Script::FieldType::kColour && !f.slider && !f.written_as_truth &&
           f.written_from < 0 && f.when_field < 0 && !f.held.to_stored;
}

template <class Whole> Whole whole_held(double value) {
    if (!(value == value)) return 0;
    if (value <= double(std::numeric_limits<Whole>::min())) return std::numeric_limits<Whole>::min();
    if (value >= double(std::numeric_limits<Whole>::max())) return std::numeric_limits<Whole>::max();
    return Whole(value);
}

} // namespace declaration_detail

template <class Args> class EffectDeclaration final : public DeclaredEffect {
public:
    using Line = typename DeclaredLineOf<Args>::type;

    struct Parts {
        const char* name;
        const char* handler;
        // The line's token, keyword and how it is read; its fields come
        // from the parameters. Left empty (no keyword), the effect has no
        // line: no vocabulary row and no handler.
        Script::TokenDescriptor<Line> line = {};
        // The parameters in the line's order; the dialog's controls come in
        // the same order.
        std::vector<DeclaredParameter<Line>> parameters = {};
        EffectMenuEntry menu = {};
        // The code of a run's undo step and of its scripted run, where it is
        // not the token.
        short undoCode = -1;
        // The name of that undo step (the item strings' "ScriptExtName|<code>").
        const char* undoName = nullptr;
        // What the effect refuses beyond its ranges (a target it cannot run on);
        // a recording does not check it, unless recordChecksAlsoTakes.
        bool (*alsoTakes)(const Args&) = nullptr;
        // A recording refuses what alsoTakes refuses too (where that is a
        // value the effect cannot run with, not its target).
        bool recordChecksAlsoTakes = false;
        // The effect object, made once for the registry.
        std::unique_ptr<Effect> (*make)() = nullptr;
        // The door a played line goes through to its effect, where it does
        // not go straight to the manager: its answer says whether the line
        // is recorded again and the script goes on.
        ScriptedEffectRun (*door)(const Line&) = nullptr;
        // What a recording writes of a record's line, where it is not its
        // values as they stand (a switch of any value but 0 as 1).
        void (*recordedAs)(Line&) = nullptr;
        // What a played line runs and is recorded again with, where it is
        // not its values as read (a stored switch of any value but 0 as 1).
        void (*playedAs)(Line&) = nullptr;
        // How its line's row enters the script vocabulary.
        DeclaredVocabulary vocabulary = {};
        // What a played line runs where that run records itself, as the
        // menu's run does (the line is not recorded again here): its answer
        // says whether the script goes on.
        bool (*runsRecorded)(const Line&) = nullptr;
        // The shorter forms a stored token may have besides the line's own
        // (an older recording's), each the names of the fields it holds in
        // the line's order; a token of another length is refused. A token of
        // such a form is read into the fields it holds, the others keeping
        // their defaults, and written as text in the line's own form.
        std::vector<std::vector<const char*>> olderForms = {};
        // The line's own handler, where the line is more than one
        // descriptor's fields (bytes or lines of a count it gives after
        // them): it reads, writes, lists and plays the line in place of the
        // declared one's, which gives only its token and keyword.
        script_handler handledBy = nullptr;
        // What a recording writes of a record whose line has its own handler
        // (a record that cannot be copied has one).
        void (*writtenBy)(const Line&) = nullptr;
        // Whether its dialog is laid out from the declaration.
        DeclaredDialogLayout layout = {};
        // A line's number outside its field's range is held at the nearer
        // end, as the effect's own line reader holds it, and the reading
        // tells that it held it; without it such a number is refused, the
        // line and the field named. A parameter may say otherwise for itself
        // (refusedOutside, heldOutside).
        bool valuesHeld = false;
        // How the effect takes a layer's pixels, where it does not average,
        // resample, move or lay them (Effect::layerPixels).
        LayerPixels onLayer = LayerPixels::kWeighted;
    };

    explicit EffectDeclaration(Parts parts)
        : line(LineOf(parts)), undoCode(parts.undoCode < 0 ? line.token : parts.undoCode),
          mAlsoTakes(parts.alsoTakes), mRecordChecksAlsoTakes(parts.recordChecksAlsoTakes), mMake(parts.make),
          mDoor(parts.door), mRecordedAs(parts.recordedAs), mPlayedAs(parts.playedAs),
          mRunsRecorded(parts.runsRecorded), mOlderForms(OlderFormsOf(line, parts)), mHandledBy(parts.handledBy),
          mWrittenBy(parts.writtenBy) {
        name = parts.name;
        handler = parts.handler;
        menu = parts.menu;
        vocabulary = parts.vocabulary;
        layout = parts.layout;
        undoName = parts.undoName;
        onLayer = parts.onLayer;
        for (const DeclaredParameter<Line>& p : parts.parameters) {
            if (p.checked) taken.push_back({p.field.name, p.takenRange});
            if (p.hasControl) dialog.push_back(p.control);
        }
        for (const TakenRange& t : taken) mTaken.push_back({fieldIndex(t.field), t.range});
    }

    const Script::TokenDescriptor<Line> line;
    const short undoCode;

    // The stored form of a token by its length: the line's own (also without
    // a token), an older one, or null for a length of none.
    const Script::TokenDescriptor<Line>* storedFormOf(const token_header* header) const {
        if (header == nullptr || header->length == Script::TokenLength(line)) return &line;
        for (const Script::TokenDescriptor<Line>& form : mOlderForms)
            if (header->length == Script::TokenLength(form)) return &form;
        return nullptr;
    }
    // The older stored forms, in their declared order (a line's own handler
    // writes in them).
    const std::vector<Script::TokenDescriptor<Line>>& olderForms() const { return mOlderForms; }

    short token() const override { return line.token; }
    short undoNumber() const override { return undoCode; }
    const char* keyword() const override { return line.keyword; }

    // Every taken field inside its range.
    bool inRange(const Line& values) const {
        for (const Taken& t : mTaken)
            if (t.field < 0 || !t.range.holds(declaration_detail::value_of(line.fields[size_t(t.field)].in(values))))
                return false;
        return true;
    }
    bool accepts(const Args& args) const { return inRange(LineIn(args)) && (mAlsoTakes == nullptr || mAlsoTakes(args)); }
    // The line written into every running recording.
    void record(const Line& values) const {
        if (mWrittenBy != nullptr) {
            mWrittenBy(values);
            return;
        }
        if (mRecordedAs == nullptr) {
            Script::PutToken(line, nullptr, values);
            return;
        }
        // A record that cannot be copied is written as it stands.
        if constexpr (std::is_copy_assignable_v<Line>) {
            Line recorded;
            recorded = values;
            mRecordedAs(recorded);
            Script::PutToken(line, nullptr, recorded);
        } else {
            Script::PutToken(line, nullptr, values);
        }
    }
    // The framework's record: refused outside the ranges (and what the
    // effect also refuses, where the recording checks that), else written.
    bool recordInRange(const Args& args) const {
        if (!inRange(LineIn(args))) return false;
        if (mRecordChecksAlsoTakes && mAlsoTakes != nullptr && !mAlsoTakes(args)) return false;
        record(LineIn(args));
        return true;
    }

    void registerWith(EffectsManager& manager) const override { (void)manager.registerEffect(name, mMake()); }
    builtin_handler_entry vocabularyRow() const override {
        const bool two = line.alternate_keyword != nullptr;
        const signed char first = two ? 0 : -1, second = two ? 1 : -1;
        return {handler, vocabulary.subsystem, line.keyword, first, line.alternate_keyword, second, line.token,
                vocabulary.requirements, vocabulary.tokenFlags, -1, false, nullptr};
    }
    void attachScript() const override {
        if (!hasLine()) return;
        // A record that cannot be copied is the record of a line with its
        // own handler: the declared line's cannot play it.
        if constexpr (std::is_copy_assignable_v<Line>)
            attach_script_handler(handler, mHandledBy != nullptr ? mHandledBy : &Handle);
        else
            attach_script_handler(handler, mHandledBy);
    }
    void attachMenu() const override {
        if (menu.run != nullptr && menu.command != nullptr) (void)attach_command(menu.command, &RunFromMenu, nullptr);
    }

    int fieldIndex(const char* keyword) const override {
        for (size_t k = 0; k < line.fields.size(); ++k)
            if (std::string(line.fields[k].name) == keyword) return int(k);
        return -1;
    }
    bool takes(int index, double value) const override {
        Args args;
        set(args, index, value);
        return accepts(args);
    }
    double heldAs(int index, double value) const override {
        if (index < 0 || size_t(index) >= line.fields.size()) return std::numeric_limits<double>::quiet_NaN();
        Args args;
        set(args, index, value);
        return declaration_detail::value_of(line.fields[size_t(index)].in(LineIn(args)));
    }
    std::string recordedText(int index, double value) const override {
        Args args;
        set(args, index, value);
        if (!accepts(args)) return {};
        return Script::TextLine(line, LineIn(args));
    }
    std::string lineGiving(int index, const char* value) const override {
        if (index < 0 || size_t(index) >= line.fields.size()) return {};
        const Script::TokenField<Line>& f = line.fields[size_t(index)];
        if (!declaration_detail::WrittenThroughFormat(f)) return {};
        // The value's text stands in the field's format (no conversion in it).
        Script::TokenDescriptor<Line> giving = line;
        std::string literal;
        for (const char* c = value; *c; ++c) literal += *c == '%' ? std::string("%%") : std::string(1, *c);
        giving.fields[size_t(index)].format = literal.c_str();
        Args args;
        set(args, -1, 0);
        return Script::TextLine(giving, LineIn(args));
    }
    int fieldCount() const override { return int(line.fields.size()); }
    short listedLabel(int index) const override {
        if (index < 0 || size_t(index) >= line.fields.size()) return -1;
        const Script::FieldListing& list = line.fields[size_t(index)].list;
        return list.control == Script::ListControl::kNone || list.key ? short(-1) : list.label;
    }
    Script::FieldRange lineRange(int index) const override {
        if (index < 0 || size_t(index) >= line.fields.size()) return Script::kAnyValue;
        return line.fields[size_t(index)].text;
    }
    bool readsLine(const std::string& rest, int index, bool& taken, double& value) const override {
        declaration_detail::LineBeingRead text(rest);
        char* cursor = text.first();
        Args args;
        if (!Script::ParseLine(line, &cursor, LineIn(args))) return false;
        taken = accepts(args);
        value = std::numeric_limits<double>::quiet_NaN();
        if (index >= 0 && size_t(index) < line.fields.size()) {
            const Script::TokenField<Line>& f = line.fields[size_t(index)];
            value = declaration_detail::value_of(f.in(LineIn(args))) / (f.fixed_point ? 65536.0 : 1.0);
        }
        return true;
    }

    Script::FieldRange playedRange(int index) const override {
        if (index < 0 || size_t(index) >= line.fields.size()) return Script::kAnyValue;
        return line.fields[size_t(index)].played_within;
    }
    void putTokenGiving(int index, double value) const override {
        Args args;
        set(args, index, value);
        Script::PutToken(line, nullptr, LineIn(args));
    }
    bool readsToken(session_channel* channel, const token_header* header, bool& taken) const override {
        const Script::TokenDescriptor<Line>* form = storedFormOf(header);
        Args args;
        if (form == nullptr || !Script::ReadToken(*form, channel, header, LineIn(args))) return false;
        taken = inRange(LineIn(args));
        return true;
    }

    // The line's handler: read, written and listed from the line; a played
    // line runs the effect on the current document (through its door, when
    // it has one) and, when it ran, is recorded again; or it runs as its
    // declaration's own recorded run says. Without a document
    // nothing changes and the playback goes on.
    static bool Handle(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
        const EffectDeclaration& d = declaration<Args>();
        if (request == kRequestFields) return Script::DescribeLines(text, d.line);
        if (d.mOlderForms.empty() || request == kRequestParse)
            return Script::HandleToken(d.line, &Play, request, channel, header, text, alternate);
        const Script::TokenDescriptor<Line>* form = d.storedFormOf(header);
        if (form == nullptr) return request != kRequestWrite && request != kRequestReplay && request != kRequestList;
        if (form != &d.line && request == kRequestWrite) {
            Line r{};
            if (!Script::ReadToken(*form, channel, header, r)) return false;
            if (d.line.before_text && !d.line.before_text(r)) return false;
            script_output(Script::TextLine(d.line, r).c_str());
            return true;
        }
        return Script::HandleToken(*form, &Play, request, channel, header, text, alternate);
    }
    static bool Play([[maybe_unused]] const Line& read) {
        // A record that cannot be copied plays through its line's own
        // handler, never through here (attachScript).
        if constexpr (!std::is_copy_assignable_v<Line>) {
            return false;
        } else {
            const EffectDeclaration& d = declaration<Args>();
            // A line held apart only when it plays otherwise than it was read.
            std::unique_ptr<Line> taken;
            if (d.mPlayedAs != nullptr) {
                taken = std::make_unique<Line>();
                *taken = read;
                d.mPlayedAs(*taken);
            }
            const Line& played = taken ? *taken : read;
            if (d.mRunsRecorded != nullptr) return d.mRunsRecorded(played);
            if (d.mDoor != nullptr) {
                const ScriptedEffectRun run = d.mDoor(played);
                if (run == ScriptedEffectRun::applied) d.record(played);
                return played_line_goes_on(run, d.keyword());
            }
            // A declaration made over its line alone, where the effect's record
            // does not hold the line, plays through its door.
            if constexpr (std::is_base_of_v<IEffectArguments, Args>) {
                Args args;
                LineIn(args) = played;
                if (EffectsManager::getInstance()->scriptEffect(d.name, &args, d.undoCode)) d.record(LineIn(args));
            }
            return true;
        }
    }

private:
    static void RunFromMenu(const CMDParams&) { (void)declaration<Args>().menu.run(); }

    struct Taken {
        int field;
        Script::FieldRange range;
    };

    // The part of a record its line is written over.
    static Line& LineIn(Args& args) { return DeclaredLineOf<Args>::in(args); }
    static const Line& LineIn(const Args& args) { return DeclaredLineOf<Args>::in(const_cast<Args&>(args)); }

    // Each older form: the line with the fields it names, its text order
    // kept over them.
    static std::vector<Script::TokenDescriptor<Line>> OlderFormsOf(const Script::TokenDescriptor<Line>& whole,
                                                                   const Parts& parts) {
        std::vector<Script::TokenDescriptor<Line>> forms;
        for (const std::vector<const char*>& names : parts.olderForms) {
            Script::TokenDescriptor<Line> form = whole;
            form.fields.clear();
            std::vector<int> at(whole.fields.size(), -1);
            for (size_t k = 0; k < whole.fields.size(); ++k)
                for (const char* name : names)
                    if (std::string(whole.fields[k].name) == name) {
                        at[k] = int(form.fields.size());
                        form.fields.push_back(whole.fields[k]);
                    }
            form.text_order.clear();
            for (const uint8_t k : whole.text_order)
                if (k < at.size() && at[k] >= 0) form.text_order.push_back(uint8_t(at[k]));
            forms.push_back(std::move(form));
        }
        return forms;
    }

    static Script::TokenDescriptor<Line> LineOf(const Parts& parts) {
        Script::TokenDescriptor<Line> d = parts.line;
        for (const DeclaredParameter<Line>& p : parts.parameters)
            d.fields.push_back(RefusingOutside(HeldOrRefused(p, parts.valuesHeld)));
        return d;
    }

    // A line's number outside its field's range never plays without a word:
    // it is held and told where the declaration holds it, else refused. A
    // number of its own form (a word, a fraction of 65536, a line real made
    // stored) and one of no range keep their own reading.
    static DeclaredParameter<Line> HeldOrRefused(DeclaredParameter<Line> p, bool valuesHeld) {
        Script::TokenField<Line>& f = p.field;
        if (!declaration_detail::RefusableNumber(f) || f.refuses_outside || f.to_line != nullptr ||
            f.from_line != nullptr)
            return p;
        const bool colour = f.type() == Script::FieldType::kColour;
        if (!colour && (f.text.any() || !(f.text.least <= f.text.most))) return p;
        const bool held = p.outside == OutsideRange::kHeld || (p.outside == OutsideRange::kAsDeclared && valuesHeld);
        f.tells_held = held;
        f.refuses_outside = !held;
        return p;
    }

    // A line's number is never played into a run the effect refuses without
    // a word: one the effect would not take, as the line gives it or as the
    // line holds it to its range (as the keyword readers hold a value), is
    // refused as the line is read, the reader's alert naming the line and
    // the field.
    static Script::TokenField<Line> RefusingOutside(const DeclaredParameter<Line>& p) {
        Script::TokenField<Line> f = p.field;
        if (!p.checked || p.takenRange.any() || !declaration_detail::RefusableNumber(f) || f.to_line != nullptr ||
            f.held.to_stored)
            return f;
        // A stored token's value is refused as it is played, in the member's
        // units, whatever a line would be held to.
        f.played_within = p.takenRange;
        // The effect's range is the member's: 16.16 for a fixed-point field.
        const double scale = f.fixed_point && !f.slider ? 65536.0 : 1.0;
        const Script::FieldRange taken{p.takenRange.least / scale, p.takenRange.most / scale,
                                       p.takenRange.above_least};
        const Script::FieldRange& line = f.text;
        if (!line.any() && line.least <= line.most && taken.holds(line.least) && line.most <= taken.most) return f;
        f.within = taken;
        return f;
    }

    void set(Args& args, int index, double value) const {
        for (const Taken& t : mTaken)
            if (t.field >= 0) {
                // The least the field takes as its type holds it: above an
                // open least, the next value its type holds.
                const Script::FieldValue v = line.fields[size_t(t.field)].in(LineIn(args));
                declaration_detail::set_value(v, t.range.least_held());
                if (!t.range.holds(declaration_detail::value_of(v)))
                    declaration_detail::set_value(
                        v, double(std::nextafter(float(t.range.least), float(t.range.most))));
                if (!t.range.holds(declaration_detail::value_of(v)))
                    declaration_detail::set_value(v, std::floor(t.range.least) + 1);
            }
        if (index >= 0 && size_t(index) < line.fields.size())
            declaration_detail::set_value(line.fields[size_t(index)].in(LineIn(args)), value);
    }

    std::vector<Taken> mTaken;
    bool (*mAlsoTakes)(const Args&);
    bool mRecordChecksAlsoTakes;
    std::unique_ptr<Effect> (*mMake)();
    ScriptedEffectRun (*mDoor)(const Line&);
    void (*mRecordedAs)(Line&);
    void (*mPlayedAs)(Line&);
    bool (*mRunsRecorded)(const Line&);
    std::vector<Script::TokenDescriptor<Line>> mOlderForms;
    script_handler mHandledBy;
    void (*mWrittenBy)(const Line&);
};

// The framework's face of a declared effect: its range check and its
// recorder come from the declaration; the effect adds its run.
template <class Args> class DeclaredEffectKind : public Effect {
public:
    bool acceptsArguments(const IEffectArguments* args) override {
        const Args* a = Args::of(args);
        return a != nullptr && declaration<Args>().accepts(*a);
    }
    bool record(IEffectArguments* args) override {
        const Args* a = Args::of(args);
        return a != nullptr && declaration<Args>().recordInRange(*a);
    }
    LayerPixels layerPixels() const override { return declaration<Args>().onLayer; }
};

// The effect object of a declaration: one of kind `E`.
template <class E> std::unique_ptr<Effect> MakeEffect() { return std::make_unique<E>(); }

// The row of a declared effect in the list of declared effects, which the
// build makes from the rows the declaration files declare
// (cmake/OrvellaEffectRows.cmake): its declaration. A declaration file
// declares its row on one line that opens
// `extern const DeclaredEffectRow k...Row{&declared<Args>`. The list holds
// the effects in the order of their names: nothing the user sees follows
// it, since each menu item is placed after the item it names, no two lines,
// items, dialog layouts or registrations share a name, number or key, and a
// line that would clash stops the program (a test holds each).
struct DeclaredEffectRow {
    const DeclaredEffect& (*effect)();
};

// The declaration of `Args` as every declaration answers, for its row.
template <class Args> const DeclaredEffect& declared() { return declaration<Args>(); }

// Every declared effect, in the order of their names; their
// menu items and command rows enter the command table, and their texts the
// item strings, as the list is made, so a declared item and text are there
// wherever its declaration is reached (their lines' rows are the script
// vocabulary's from its making, declared_effect_lines.h).
const std::vector<const DeclaredEffect*>& declared_effects();
// Every declared effect entered in `manager`'s registry.
void register_declared_effects(EffectsManager& manager);
// Every declared effect's script handler attached, and the menu items that
// run an effect at once.
void attach_declared_effects();

} // namespace Zantiq::Orvella::Effects
