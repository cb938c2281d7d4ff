// Negative through the effects framework: the inverting pass, its bare token
// and script line, and the menu item.
#include "effects/tonal/negative_effect.h"

#include <cstdint>

#include "commands/command_table.h"
#include "effects/tonal/transfer_correction.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr short kNegativeProgressTitle = 172;

// The keyword alone; a token with anything after its header is not this line's.
const Script::TokenDescriptor<Script::NoValues> kNegativeLine =
    Script::BareLine(kNegativeToken, "negative", Script::LengthCheck::kExact);

bool PlayNegative() {
    NegativeArgs args;
    if (EffectsManager::getInstance()->scriptEffect(kNegativeName, &args, kNegativeToken)) rec_token(kNegativeToken);
    return true;
}

void NegativeMenuCommand(const CMDParams&) { (void)run_negative(); }

} // namespace

// ---------------------------------------------------------------- Negative

bool NegativeEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = NegativeArgs::of(args);
    if (a == nullptr || rect == nullptr) return false;
    return pass_tonal_rows(
        *a, *rect, maskBySelection,
        [](uint32_t* row, int n) {
            for (int i = 0; i < n; ++i) row[i] ^= 0x00FFFFFFu;
        },
        TonalPassProgress{kNegativeProgressTitle, true});
}

bool NegativeEffect::record(IEffectArguments* args) {
    if (!acceptsArguments(args)) return false;
    rec_token(kNegativeToken);
    return true;
}

bool run_negative() {
    NegativeArgs args;
    return run_tonal_effect(kNegativeName, args, kNegativeToken);
}

bool proc_negative(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleBareToken(kNegativeLine, PlayNegative, request, channel, header, text);
}

void attach_negative_effect() {
    attach_command("MenuTonalControl|Negative", &NegativeMenuCommand, nullptr);
    attach_script_handler("proc_negative", proc_negative);
}

} // namespace Zantiq::Orvella::Effects
