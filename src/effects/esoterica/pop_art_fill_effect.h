// Pop Art Fill as an effect of the framework, under the name "PopArtFill":
// its argument record and the effect that turns the target into a two-colour
// print, each pixel's luminance (from the image, the gradient, the clone
// source or a channel) added to the grain of the first paper of the shipped
// "Pop Art Presets" library and blended between the two colours by a steep
// contrast curve. Its declaration (esoterica/pop_art_declaration.cpp) makes
// its line "pop_art" (token 275), read into the values here and played
// through the effect's door, its range check, its recorder, its registration
// and its menu item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "effects/effect_declaration.h"
#include "effects/scripted_effect_run.h"
#include "platform/core/registered.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Content {
class StandAlonePaperState;
}

namespace Zantiq::Orvella::Effects {

struct EffectsServices;

inline constexpr const char* kPopArtFillName = "PopArtFill";
// The token number, also the operation code of the run's undo entry.
inline constexpr short kPopArtFillToken = 275;
// The paper library whose first paper gives the grain, in the program's content folder.
inline constexpr const wchar_t* kPopArtPresetsLibrary = L"Pop Art Presets";

// The luminance sources: 0 image, 1 gradient, 2 clone source, 3 none (the
// list's separator), 4 and above channel (source - 3) of the channel list.
enum PopArtSource : int16_t {
    kPopArtImage = 0,
    kPopArtGradient = 1,
    kPopArtCloneSource = 2,
    kPopArtSeparator = 3,
    kPopArtFirstChannel = 4,
};

// The values of a "pop_art" line, as its token holds them.
struct PopArtValues {
    int16_t using_ = 0;
    float scale = 0.0f;
    uint32_t first_colour = 0;  // 0x00RRGGBB
    uint32_t second_colour = 0; // 0x00RRGGBB
    int16_t inverted = 0;       // any value but 0: inverted
    float contrast = 0.0f;
};

// The values are the script line's own record: the source (`using_`), the
// grain's scale, the contrast, whether the grain is inverted (any value but
// 0), and where the print is dark and where it is light (`first_colour`,
// `second_colour`: only their low 24 bits are read and recorded).
struct EsotericaPopArtFillArguments : TypedEffectArguments<EsotericaPopArtFillArguments>, PopArtValues {
    using DeclaredLine = PopArtValues;
    static constexpr float kLeastScale = 0.25f, kMostScale = 2.0f;
    static constexpr float kLeastContrast = 0.0f, kMostContrast = 4.0f;

    EsotericaPopArtFillArguments() {
        using_ = kPopArtImage;
        scale = 1.0f;
        contrast = 3.0f;
        inverted = 1;
        first_colour = 0x00000000u;
        second_colour = 0xFFFFFFFEu;
    }
};

template <> const EffectDeclaration<EsotericaPopArtFillArguments>& declaration<EsotericaPopArtFillArguments>();
extern template class EffectDeclaration<EsotericaPopArtFillArguments>;

// The line "pop_art" (token 275): the source (0 to 3), the scale (0.25 to 2),
// the two colours, the inversion switch and the contrast (0 to 4). Writes its
// token of `values` into every running recording, the colours' low 24 bits.
inline void rec_pop_art_line(const PopArtValues& values) {
    declaration<EsotericaPopArtFillArguments>().record(values);
}

// The door of the played "pop_art" line: the effect registers it
// (install_pop_art_door), the line plays through it.
class IPopArtScript {
public:
    virtual ~IPopArtScript() = default;
    virtual ScriptedEffectRun play(const PopArtValues&) { return ScriptedEffectRun::unavailable; }
};
using PopArtScript = Registered<IPopArtScript>;

// Registers the door that runs the effect through the manager.
void install_pop_art_door(EffectsServices& services);

// The script handler of the "pop_art" line.
bool proc_pop_art(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// The effect takes a scale of 0.25 to 2 and a contrast of 0 to 4, both
// numbers.
class EsotericaPopArtFillEffect : public DeclaredEffectKind<EsotericaPopArtFillArguments> {
public:
    EsotericaPopArtFillEffect();
    ~EsotericaPopArtFillEffect() override;

    // Refuses another record, values out of range and a channel target. Then
    // builds the grain and fills `rect` row by row, blended through the
    // selection when `maskBySelection` (not for a channel source, whose
    // values are the weights themselves). False, nothing changed, when the
    // source or the grain is missing: the separator, a channel that is not
    // there, or no grain ever built. A cancel keeps the rows written.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Writes token 275 of a record the effect takes; true in every case.
    bool record(IEffectArguments* args) override {
        (void)DeclaredEffectKind<EsotericaPopArtFillArguments>::record(args);
        return true;
    }
    bool isOpenMPEnabled() override { return true; }

    // Builds the grain from the first paper of the library in `contentFolder`
    // (ending with "/") at the run's scale and inversion, unless the grain
    // held was built from there at those; keeps the grain of an earlier run
    // when the library is missing or holds no paper. The program's installed
    // paper grain is not touched.
    void loadPopArtFillPattern(const std::wstring& contentFolder);
    // The same from the program's content folder.
    void loadPopArtFillPattern();
    // `count` grain values for the target's row and columns column ..
    // column + count - 1, the grain repeated endlessly (fixed to the
    // target). Only while hasGrain().
    void popArtGrainGet(int row, int column, int count, unsigned char* out) const;
    bool hasGrain() const;
    int grainRows() const;
    int grainColumns() const;

    // The run's state taken from the record.
    void setRunValues(const EsotericaPopArtFillArguments& a);

private:
    enum class FillResult { done, cancelled, stopped };
    FillResult fillPopArt(EsotericaPopArtFillArguments& a, const Rect& rect, bool restore);

    int16_t mUsing = 0;
    float mContrast = 3.0f;
    uint32_t mColour1 = 0, mColour2 = 0;
    int32_t mScale = 65536; // 16.16
    bool mInvert = true;
    std::unique_ptr<Content::StandAlonePaperState> mGrain;
    // What the grain was built from and with.
    int32_t mGrainScale = 0;
    bool mGrainInvert = false;
    std::wstring mGrainFolder;
};

} // namespace Zantiq::Orvella::Effects
