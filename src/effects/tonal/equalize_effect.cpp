// Equalize through the effects framework: the mapping burnt in through the
// transfer tables, its token and script line, the histogram of the target
// and the run that takes the black and white points from it.
#include "effects/tonal/equalize_effect.h"

#include <array>
#include <cmath>
#include <type_traits>
#include <vector>

#include "commands/command_table.h"
#include "effects/tonal/transfer_correction.h"
#include "imaging/transfer_tables.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"
#include "script/builtin_vocabulary.h"
#include "script/script_out.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;
using Script::TokenField;

constexpr short kEqualizeProgressTitle = 166;

// Sets the transfer tables back to identity when a pass that filled them ends.
struct EqualizeTablesUnity {
    EqualizeTablesUnity() = default;
    EqualizeTablesUnity(const EqualizeTablesUnity&) = delete;
    EqualizeTablesUnity& operator=(const EqualizeTablesUnity&) = delete;
    ~EqualizeTablesUnity() { Imaging::transfer_tables().set_unity(); }
};

// A fraction 0 to 1 as the token's level of 255, its half rounded up, and
// back.
int16_t EqualizeLevel(float v) { return int16_t(std::trunc(double(v) * 255.0 + 0.5)); }
float EqualizeFraction(int16_t level) { return float(level) / 255.0f; }

// A whole number a line must give within least to most; a point or the
// gamma, kept as a fraction, is stored as a level.
template <class Member>
TokenField<EqualizeArgs> EqualizeNumber(const char* name, Member EqualizeArgs::*member, short label, short least,
                                        short most) {
    TokenField<EqualizeArgs> f{name, member, {double(least), double(most)}, {0.0, double(most)}, "%d",
                               Script::ShortValue(label, least, most)};
    f.refuses_outside = true;
    if constexpr (std::is_same_v<Member, float>)
        f.held = Script::HeldAs<float, int16_t, EqualizeLevel, EqualizeFraction>();
    return f;
}

// A token without its last field (an older recording) takes gamma as a
// level of 255.
TokenDescriptor<EqualizeArgs> EqualizeLineOf(bool withWidth) {
    TokenField<EqualizeArgs> entire = Script::FlagWord("entire_image", &EqualizeArgs::entireImage);
    entire.stored = {0, 1};
    entire.list = Script::CheckBox(109);
    TokenDescriptor<EqualizeArgs> d{kEqualizeToken, "equalize", {}};
    d.length_check = Script::LengthCheck::kExact;
    d.fields = {entire, EqualizeNumber("black_point", &EqualizeArgs::black, 110, 0, 255),
                EqualizeNumber("white_point", &EqualizeArgs::white, 111, 0, 255),
                EqualizeNumber("gamma", &EqualizeArgs::gamma, 112, 0, 300)};
    d.text_order = {1, 2, 3, 0};
    if (withWidth) {
        // A stored 0 stands for 256.
        d.fields.push_back(EqualizeNumber("gamma_width", &EqualizeArgs::gammaWidth, 113, 50, 300));
        d.text_order = {1, 2, 3, 4, 0};
    }
    return d;
}

const TokenDescriptor<EqualizeArgs> kEqualizeWithWidth = EqualizeLineOf(true);
const TokenDescriptor<EqualizeArgs> kEqualizeWithoutWidth = EqualizeLineOf(false);

// The form of a stored token by its length; null for a length of neither.
const TokenDescriptor<EqualizeArgs>* EqualizeFormOf(const token_header* header) {
    if (header == nullptr || header->length == Script::TokenLength(kEqualizeWithWidth)) return &kEqualizeWithWidth;
    if (header->length == Script::TokenLength(kEqualizeWithoutWidth)) return &kEqualizeWithoutWidth;
    return nullptr;
}

bool EqualizeFractionValid(float v) { return v >= 0.0f && v <= 1.0f; } // NaN fails

bool PlayEqualize(EqualizeArgs& args) {
    const int width = args.gammaWidth == 0 ? 256 : args.gammaWidth;
    // A width of a stored token below the line's range is refused.
    if (width < 50) return false;
    // The gamma is a level of the width's scale; the run is recorded again
    // at a width of 256, over the selection.
    if (width != 256) args.gamma = float(EqualizeLevel(args.gamma)) / float(width - 1);
    args.gammaWidth = 256;
    args.entireImage = 0;
    // Without a document, or with a gamma beyond 1, nothing changes and the
    // playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kEqualizeName, &args, kEqualizeToken)) rec_equalize(args);
    return true;
}

} // namespace

// ---------------------------------------------------------------- Equalize

bool EqualizeEffect::acceptsArguments(const IEffectArguments* args) {
    const auto* a = EqualizeArgs::of(args);
    return a != nullptr && EqualizeFractionValid(a->black) && EqualizeFractionValid(a->white) &&
           EqualizeFractionValid(a->gamma);
}

bool EqualizeEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = EqualizeArgs::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    Imaging::TransferTables& tables = Imaging::transfer_tables();
    const EqualizeTablesUnity unity;
    tables.set_all(Imaging::equalize_table(a->black, a->white, a->gamma));
    return pass_tonal_rows(
        *a, *rect, maskBySelection, [&tables](uint32_t* row, int n) { Imaging::transfer_pixels(tables, row, row, n); },
        TonalPassProgress{kEqualizeProgressTitle, false});
}

bool EqualizeEffect::record(IEffectArguments* args) {
    return recordAccepted<EqualizeArgs>(args, rec_equalize);
}

void rec_equalize(const EqualizeArgs& args) { Script::PutToken(kEqualizeWithWidth, nullptr, args); }

std::array<uint64_t, 256> equalize_histogram(const EffectsManager& manager, const Rect& r) {
    std::array<uint64_t, 256> counts{};
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::picture* target = manager.currentTarget();
    if (c == nullptr || target == nullptr) return counts;
    const bool channel = manager.targetsMask();
    RIP::IPictureDatabase* db = channel ? c->current_mask->mask->database.get() : target->pixel_db.get();
    const int width = r.right - r.left;
    if (db == nullptr || width <= 0) return counts;
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int y = r.top; y < r.bottom; ++y) {
        if (!read_tonal_row(db, channel, y, r.left, width, row.data())) continue;
        for (uint32_t v : row) ++counts[channel ? (v & 0xFFu) : Imaging::histogram_luminance(v)];
    }
    return counts;
}

bool run_equalize_automatic() {
    ORVELLA_ASSERT_MAIN_THREAD();
    EffectsManager* manager = EffectsManager::getInstance();
    if (manager->runOpen()) return false;
    EqualizeArgs args;
    bool applied = false;
    if (manager->createEffect(kEqualizeName, &args, false, kEqualizeToken)) {
        const Imaging::EqualizePoints points = Imaging::equalize_automatic_points(equalize_histogram(*manager, manager->effectArea()));
        args.black = points.black;
        args.white = points.white;
        applied = manager->executeEffect(&args);
        if (applied) (void)manager->recordEffect(&args);
    }
    manager->deleteEffect();
    return applied;
}

bool proc_equalize(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    // A line always gives its gamma width; a stored token may lack it.
    if (request == kRequestParse) return Script::HandleTokenTaking(kEqualizeWithWidth, PlayEqualize, request,
                                                                   channel, header, text, alternate);
    const TokenDescriptor<EqualizeArgs>* form = EqualizeFormOf(header);
    if (form == nullptr) return request != kRequestWrite && request != kRequestReplay && request != kRequestList;
    if (request == kRequestWrite) {
        EqualizeArgs line;
        if (!Script::ReadToken(*form, channel, header, line)) return false;
        if (line.gammaWidth == 0) line.gammaWidth = 256;
        script_output(Script::TextLine(kEqualizeWithWidth, line).c_str());
        return true;
    }
    return Script::HandleTokenTaking(*form, PlayEqualize, request, channel, header, text, alternate);
}

void attach_equalize_effect() {
    attach_script_handler("proc_equalize", proc_equalize);
}

} // namespace Zantiq::Orvella::Effects
