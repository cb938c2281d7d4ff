// The weave item: its attributes, the conversion of its data block into a
// weaving and back (every stored field read within its bounds), and the
// installation of a chosen weave.
#include "content/types/weave_item.h"

#include "content/library.h"
#include "content/types/header_numbers.h"
#include "content/types/typed_libraries.h"
#include "content/types/weaving.h"
#include "platform/classic/fix_math.h"
#include "platform/core/main_thread.h"
#include "platform/prefvalues/qzv_pref.h"
#include "platform/strings/string_conversions.h"

#include <cstring>

namespace Zantiq::Orvella::Content {

namespace {

// The rendering numbers under their attribute keys, in stored order.
constexpr HeaderNumber<Weave, int16_t> kNumbers[] = {
    {"RenderType", &Weave::mRenderType},       {"WarpThickness", &Weave::mWarpThickness},
    {"WarpSpacing", &Weave::mWarpSpacing},     {"WeftThickness", &Weave::mWeftThickness},
    {"WeftSpacing", &Weave::mWeftSpacing},
};

// Put and Get copy bytes instead of casting the pointer, since a field's offset need not suit the
// alignment of its type. Neither checks bounds: the caller must keep the offset plus the value's
// size inside the block.
template <class T> void Put(std::string& block, std::size_t at, T value) {
    std::memcpy(&block[at], &value, sizeof value);
}
template <class T> T Get(const unsigned char* block, std::size_t at) {
    T value;
    std::memcpy(&value, block + at, sizeof value);
    return value;
}

// A stored text field: up to its first NUL, and never more than the field
// holds with room for one (a field without a NUL is cut there).
std::string FieldText(const unsigned char* block, std::size_t at, std::size_t size) {
    const char* field = reinterpret_cast<const char*>(block + at);
    const void* nul = std::memchr(field, 0, size - 1);
    const std::size_t length = nul ? std::size_t(static_cast<const char*>(nul) - field) : size - 1;
    return std::string(field, length);
}

// Writes no terminator: it relies on the block being zero-filled and leaves the field's last byte
// untouched, so FieldText finds a NUL. A field of 1024 bytes takes at most 1023 of text.
void PutText(std::string& block, std::size_t at, std::size_t size, const char* text, std::size_t length) {
    std::memcpy(&block[at], text, std::min(length, size - 1));
}

} // namespace

// Saving, loading and cloning all walk kNumbers, so a number added to that table is covered in all
// three. FromWeaving and ToWeaving name the fields one by one and need their own line for it.
void Weave::SaveAttributes(Attributes& attributes) const {
    DBLibraryItem::SaveAttributes(attributes);
    SaveHeaderNumbers(*this, kNumbers, attributes);
}

void Weave::LoadAttributes(Attributes& attributes) {
    DBLibraryItem::LoadAttributes(attributes);
    ReadHeaderNumbers(*this, kNumbers, attributes);
}

LibraryItem* Weave::Clone() {
    // The copy is held by a unique_ptr until it is complete, then handed out as a raw pointer that
    // the caller owns.
    auto copy = std::make_unique<Weave>();
    copy->DBLibraryItem::operator=(*this);
    for (const HeaderNumber<Weave, int16_t>& n : kNumbers) copy.get()->*n.field = this->*n.field;
    return copy.release();
}

std::unique_ptr<IContentCommand> Weave::GetCommand() const {
    return CommandFor<WeaveLibraryTraits>(*this);
}

std::string Weave::BlockOf(const weaving& w) {
    // Starting from zeros gives every byte a defined value, gaps and text tails included. Equal
    // drafts therefore make equal blocks, which the comparison in FromWeaving depends on.
    std::string block(WeaveBlock::kSize, '\0');
    const auto text = [&](std::size_t at, const std::string& t) {
        PutText(block, at, WeaveBlock::kTextSize, t.data(), t.size());
    };
    text(WeaveBlock::kThreading, w.threading_text);
    text(WeaveBlock::kWarpColors, w.warp_color_text);
    text(WeaveBlock::kTreadling, w.treadling_text);
    text(WeaveBlock::kWeftColors, w.weft_color_text);
    Put<int16_t>(block, WeaveBlock::kShaftCount, w.shaft_count);
    Put<int16_t>(block, WeaveBlock::kTreadleCount, w.treadle_count);
    std::memcpy(&block[WeaveBlock::kTieup], w.tieup, sizeof w.tieup);
    Put<uint32_t>(block, WeaveBlock::kBackground, w.background);
    PutText(block, WeaveBlock::kColorLetters, kColorLettersSize, w.color_letters,
            strnlen(w.color_letters, kColorLettersSize));
    std::memcpy(&block[WeaveBlock::kPalette], w.palette, sizeof w.palette);
    return block;
}

bool Weave::FromWeaving(const weaving* w) {
    if (!w) return false;
    mRenderType = w->render_type;
    mWarpThickness = w->warp_thickness;
    mWarpSpacing = w->warp_spacing;
    mWeftThickness = w->weft_thickness;
    mWeftSpacing = w->weft_spacing;
    const std::string block = BlockOf(*w);
    unsigned long size = 0;
    const unsigned char* data = GetData(size);
    // An identical block is not set again, so storing an unchanged draft leaves the item's data
    // alone. The rendering numbers above are fields of their own and are taken over in either
    // case.
    if (data && size == block.size() && std::memcmp(data, block.data(), size) == 0) return true;
    SetData(reinterpret_cast<const unsigned char*>(block.data()), block.size());
    return true;
}

bool Weave::ToWeaving(weaving* w) {
    if (!w) return false;
    unsigned long size = 0;
    const unsigned char* data = GetData(size);
    // A block of another size is not a weave's draft.
    if (!data || size != WeaveBlock::kSize) return false;
    // The checks above come before the first write, so a failed call leaves the target weaving as
    // it was.
    w->name = TKvoStringUTF8(GetDisplayName());
    w->render_type = mRenderType;
    w->warp_thickness = mWarpThickness;
    w->warp_spacing = mWarpSpacing;
    w->weft_thickness = mWeftThickness;
    w->weft_spacing = mWeftSpacing;
    w->set_texts(FieldText(data, WeaveBlock::kThreading, WeaveBlock::kTextSize),
                 FieldText(data, WeaveBlock::kWarpColors, WeaveBlock::kTextSize),
                 FieldText(data, WeaveBlock::kTreadling, WeaveBlock::kTextSize),
                 FieldText(data, WeaveBlock::kWeftColors, WeaveBlock::kTextSize));
    w->shaft_count = Get<int16_t>(data, WeaveBlock::kShaftCount);
    w->treadle_count = Get<int16_t>(data, WeaveBlock::kTreadleCount);
    std::memcpy(w->tieup, data + WeaveBlock::kTieup, sizeof w->tieup);
    w->background = Get<uint32_t>(data, WeaveBlock::kBackground);
    const std::string letters = FieldText(data, WeaveBlock::kColorLetters, kColorLettersSize);
    // Clearing the whole array first ends the shorter string with a NUL and removes letters left
    // from an earlier weave.
    std::memset(w->color_letters, 0, sizeof w->color_letters);
    std::memcpy(w->color_letters, letters.data(), letters.size());
    std::memcpy(w->palette, data + WeaveBlock::kPalette, sizeof w->palette);
    // Expansion has to wait until the texts and the colour letters are in place, because the
    // colour texts are read in those letters. The weaving then matches its stored form, so it
    // counts as unchanged.
    w->expand_texts();
    w->changed = false;
    return true;
}

// Works back from the weaving's pixels to the settings, the reverse of applyFibre. A warp
// thickness of 6 and spacing of 4 give a cell of 10, a scale of 10.0 and a thickness of 0.6, from
// which applyFibre gets 6 and 4 again. The cells must be set first, as the scales and ratios are
// made from them.
void setup_fiber_scale_sliders() {
    WeaveGlobals& g = WeaveGlobals::instance();
    weaving* w = weaving::instance();
    if (!w) return;
    g.cell_width = int16_t(w->warp_thickness + w->warp_spacing);
    g.cell_height = int16_t(w->weft_thickness + w->weft_spacing);
    IWeaveControls& controls = WeaveControls();
    g.h_scale = int32_t(g.cell_width) * 65536;
    controls.updateFixed(kWeaveHScaleCategory, g.h_scale);
    g.v_scale = int32_t(g.cell_height) * 65536;
    controls.updateFixed(kWeaveVScaleCategory, g.v_scale);
    g.h_thickness = ::FixRatio(w->warp_thickness, g.cell_width);
    controls.updateFixed(kWeaveHThicknessCategory, g.h_thickness);
    g.v_thickness = ::FixRatio(w->weft_thickness, g.cell_height);
    controls.updateFixed(kWeaveVThicknessCategory, g.v_thickness);
}

namespace {

// Makes the weave the current weaving and brings the controls, the panel and
// a running recording in step; the weave installed last is not installed again.
void set_weaving(Weave& item) {
    ORVELLA_ASSERT_MAIN_THREAD();
    WeaveGlobals& g = WeaveGlobals::instance();
    const std::wstring id = item.GetUniqueId();
    // An item without an id passes this test each time, so it is installed again on every call.
    if (!id.empty() && id == g.installed_item_id) return;
    // The old weaving goes before the new one is opened. The result tells whether there was one: a
    // first installation leaves the fill as it is, a later one sets it to the weave.
    const bool hadWeaving = weaving::finalize_instance();
    weaving::open_weaving(TKvoStringUTF8(item.GetKey()));
    g.weave_installed = true;
    // Needs the weaving just opened as the current one, and fills the settings and cell sizes that
    // the updates below send out.
    setup_fiber_scale_sliders();
    IWeaveControls& controls = WeaveControls();
    if (hadWeaving) {
        controls.setFillWithWeave();
        controls.notify(kFillPreviewUpdateCategory);
    }
    weaving* w = weaving::instance();
    controls.updateShort(kWeaveFiberTypeCategory, int16_t(w->render_type - 1));
    controls.updateFixed(kWeaveHScaleCategory, g.h_scale);
    controls.updateFixed(kWeaveVScaleCategory, g.v_scale);
    controls.updateFixed(kWeaveHThicknessCategory, g.h_thickness);
    controls.updateFixed(kWeaveVThicknessCategory, g.v_thickness);
    controls.notify(kWeaveControlsCategory);
    controls.previewChanged();
    WeaveLibrary* library = WeaveLibrary::Current();
    controls.updateText(kWeaveLibraryNameCategory, library ? library->GetLibraryName() : std::wstring());
    const int32_t height = int32_t(g.cell_height) * w->treadling_length;
    const int32_t width = int32_t(g.cell_width) * w->threading_length;
    controls.updateShort(kWeaveHeightCategory, int16_t(height));
    controls.updateShort(kWeaveWidthCategory, int16_t(width));
    controls.setDisplaySize(width, height);
    controls.updateMenuCategory(kWeaveInstalledMenuCategory);
    // The record names the weave by library key and item key, so without a current library nothing
    // is recorded.
    if (library) WeaveRecorder().recordWeavingChange(library->GetKey(), item.GetKey());
    // Remembered last, once the installation has run through; the test at the top compares against
    // it.
    g.installed_item_id = id;
}

} // namespace

// The library is told of the selection even when set_weaving returned early because this weave was
// already installed. An item outside any library skips that step.
void Weave::Select() {
    set_weaving(*this);
    if (Library* library = GetLibrary()) library->onItemInstalledId(GetUniqueId());
}

} // namespace Zantiq::Orvella::Content
