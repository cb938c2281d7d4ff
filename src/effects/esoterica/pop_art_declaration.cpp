// Pop Art Fill declared: the effect "PopArtFill", its line "pop_art" (token
// 275) with the source, the scale, the two colours, the inversion switch and
// the contrast, played through the effect's door, and Effects > Esoterica >
// Pop Art Fill opening its dialog beside the document (its controls are its
// own).
#include "commands/menu_commands.h"
#include "effects/effect_declaration.h"
#include "effects/effects.h"
#include "effects/effects_manager.h"
#include "effects/effects_services.h"
#include "effects/esoterica/pop_art_fill_dialog.h"
#include "effects/esoterica/pop_art_fill_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

using PopArtArgs = EsotericaPopArtFillArguments;
using PopArtParameter = DeclaredParameter<PopArtValues>;
using Script::SliderFloat;

// A stored colour is a 24-bit word; a line gives its three components.
constexpr Script::FieldRange kPopArtColourWord{0, 0xFFFFFF};

PopArtParameter PopArtColour(const char* name, uint32_t PopArtValues::*member, short label) {
    return PopArtParameter(name, member, Script::kAnyValue, "%d", Script::Pixel(label))
        .stored(kPopArtColourWord);
}

// Only the colours' low 24 bits are recorded.
void PopArtRecorded(PopArtValues& v) {
    v.first_colour &= 0x00FFFFFFu;
    v.second_colour &= 0x00FFFFFFu;
}

// A stored token's switch of any value but 0 plays, and records again, as 1.
void PopArtPlayed(PopArtValues& v) {
    v.inverted = v.inverted != 0 ? 1 : 0;
}

ScriptedEffectRun PopArtDoor(const PopArtValues& played) {
    return PopArtScript::get().play(played);
}

// The registered door builds the effect's record from the line's values; the
// manager checks the record before any work: values the effect does not take,
// or no document, change nothing.
class PopArtLineDoor : public IPopArtScript {
public:
    ScriptedEffectRun play(const PopArtValues& line) override {
        EsotericaPopArtFillArguments args;
        static_cast<PopArtValues&>(args) = line;
        return EffectsManager::getInstance()->scriptEffect(kPopArtFillName, &args, kPopArtFillToken)
                   ? ScriptedEffectRun::applied
                   : ScriptedEffectRun::refused;
    }
};

// The effect takes a scale of 0.25 to 2 and a contrast of 0 to 4, the ranges
// a line gives.
const EffectDeclaration<EsotericaPopArtFillArguments> kPopArt{{
    .name = kPopArtFillName,
    .handler = "proc_pop_art",
    .line = {kPopArtFillToken, "pop_art", {}, false, nullptr, Script::LengthCheck::kExact},
    .parameters = {PopArtParameter("using", &PopArtValues::using_, {0, 3}, "%d").listedAsShort(519),
                   PopArtParameter("scale", &PopArtValues::scale,
                                   {PopArtArgs::kLeastScale, PopArtArgs::kMostScale}, "%4.1f")
                       .listedAsSlider(&SliderFloat, 231, double(0.01f), 0)
                       .taken(),
                   PopArtColour("red1 green1 blue1", &PopArtValues::first_colour, 410),
                   PopArtColour("red2 green2 blue2", &PopArtValues::second_colour, 178),
                   PopArtParameter("inverted", &PopArtValues::inverted, {0, 1}, "%d")
                       .listedAsShort(319)
                       .stored(Script::kAnyValue),
                   PopArtParameter("contrast", &PopArtValues::contrast,
                                   {PopArtArgs::kLeastContrast, PopArtArgs::kMostContrast}, "%4.1f")
                       .listedAsSlider(&SliderFloat, 182, double(0.01f), 0)
                       .taken()},
    .menu = DialogMenuEntry<EsotericaPopArtFillDlg>(
                "MenuEffects|Esoterica", "MenuEsoterica|Pop_Art_Fill", "Pop Art Fill",
                "EsotericaPopArtFillDlg", kPopArtFillLayout, EffectDialogForm::semiModal, false)
                .placed("MenuEsoterica|Place_Elements", {253,
                                                         &CMDEffectType4Update,
                                                         Commands::Rule::None,
                                                         "Pop Art Fill",
                                                         {{'E', {3}}, {'D', {16, 32, 24}}},
                                                         24}),
    .make = &MakeEffect<EsotericaPopArtFillEffect>,
    .door = &PopArtDoor,
    .recordedAs = &PopArtRecorded,
    .playedAs = &PopArtPlayed,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<EsotericaPopArtFillArguments>;
template <>
const EffectDeclaration<EsotericaPopArtFillArguments>& declaration<EsotericaPopArtFillArguments>() {
    return kPopArt;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kEsotericaPopArtFillRow{&declared<EsotericaPopArtFillArguments>};

bool proc_pop_art(short request, session_channel* channel, token_header* header, char** text,
                  bool alternate) {
    return EffectDeclaration<EsotericaPopArtFillArguments>::Handle(request, channel, header, text,
                                                                   alternate);
}

void install_pop_art_door(EffectsServices& services) {
    (void)PopArtScript::set(&services.parts.held<PopArtLineDoor>());
}
// Its start-up: the played line runs the effect through its door; each start-up begins with the
// dialog's first colours.
extern const EffectStartUpRow kPopArtStartUp{"pop-art",
                                             {"declared-effects"},
                                             &install_pop_art_door,
                                             [] { pop_art_fill_memory().initialized = false; }};

} // namespace Zantiq::Orvella::Effects
