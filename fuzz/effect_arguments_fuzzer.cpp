// Fuzz target: the effects framework's argument reader. The input is read as
// a session of binary tokens: every token's fields are read by the bounded
// reader in a sequence of kinds taken from the token number, and each Super
// Soften and Express in Image token is written as text and played (without a
// document nothing changes). Any input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "effects/effect_argument_reader.h"
#include "effects/tonal/gradient_express_effect.h"
#include "effects/focus/super_soften_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

#include <climits>
#include <cstdint>

namespace {

namespace Fx = Zantiq::Orvella::Effects;

script_handler effect_handler(uint16_t token) {
    if (token == uint16_t(Fx::kGradExpToken)) return Fx::proc_new_express_gradation;
    return token == Fx::kSuperSoftenToken ? Fx::proc_super_soften : nullptr;
}

// Reads fields of the kinds the token number's bits name until one is
// missing or out of range (at most 32).
void readFields(session_channel* c, uint16_t token) {
    Fx::EffectArgumentReader reader(c);
    int16_t s = 0;
    int32_t l = 0;
    float f = 0.0f;
    uint32_t colour = 0;
    for (int i = 0; i < 32 && reader.ok(); ++i) {
        switch ((token >> ((i % 8) * 2)) & 3) {
        case 0: reader.int16(s, -100, 100); break;
        case 1: reader.int32(l, 0, 65536 * 127); break;
        case 2: reader.real(f, 0.0f, 1.0f); break;
        default: reader.colour(colour); break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        attach_script_handler("proc_super_soften", Fx::proc_super_soften);
        Fx::declaration<Fx::GradExpArguments>().attachScript();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    if (session_channel* c = session_init(1, data, size)) {
        token_header header{};
        for (int step = 0; step < 64 && session_get_header(c, &header) == 0; ++step) {
            const int start = get_session_offset(c);
            readFields(c, header.token);
            const int64_t next = int64_t(start) + int64_t(header.length) - 8;
            if (next < 0 || next > INT32_MAX || !session_address(c, int(next))) break;
        }
        session_dispose(c);
    }
    script_fuzz::binaryTokens(data, size, effect_handler);
    return 0;
}
