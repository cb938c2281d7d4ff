// The paint bucket's host in the program.
#include "app/paint_bucket_host.h"
#include "app/shell_parts.h"

#include <memory>
#include <vector>

#include "app/framework_dialogs.h"
#include "app/gradient_binding.h"
#include "app/pref_records.h"
#include "app/weave_binding.h"
#include "masks/clone_span.h"
#include "palettes/paint_bucket_bar.h"
#include "picture/canvas.h"
#include "selection/paint_bucket.h"
#include "tools/dropper_tool.h"

namespace Zantiq::Orvella::App {

namespace {

// The clone source read at the canvas position of each target pixel (a
// layer's pixels sit at its position in the canvas).
class CloneFill : public Selection::FillSource {
public:
    CloneFill(int dh, int dv) : mDh(dh), mDv(dv) {}
    void get(int x, int y, int count, uint32_t* out) override {
        // The row goes before the column here. The offsets turn the target's own coordinates into
        // canvas ones: with mDh at 30, pixel x = 5 reads column 35.
        Masks::clone_get(short(y + mDv), short(x + mDh), short(count), out);
        // The top byte is cleared, so the fill gets only the low 24 bits of each clone pixel, in
        // the same form as fill_colour.
        for (int i = 0; i < count; ++i) out[i] &= 0x00FFFFFFu;
    }

private:
    int mDh, mDv;
};

class ProgramPaintBucketHost : public Selection::IPaintBucketHost {
public:
    int run_dialog(const std::wstring& layout) override { return RunFrameworkDialog(layout); }
    bool preserve_transparency() override { return get_prefs_preserve_transparency(); }
    int run_fill_dialog(const std::wstring& layout) override { return RunFrameworkDialogOr(layout, 1); }
    uint32_t fill_colour() override { return Tools::DropperColors::get().ActiveColorValue() & 0x00FFFFFFu; }
    void set_current_colour(uint32_t rgb) override { Tools::DropperColors::get().SetRGB(rgb & 0x00FFFFFFu, 0); }
    void show_fill_with(int16_t fill_with) override { Palettes::PaintBucketBar::set(fill_with); }
    void show_fill_colour(uint32_t rgb) override { Palettes::PaintBucketBar::Instance()->showFillColour(rgb); }
    // Gives the source for the three kinds of fill that vary by pixel. Null comes back for other
    // kinds, and for a clone fill while no clone source is set.
    std::unique_ptr<Selection::FillSource> make_fill_source(int16_t fill_with, Picture::canvas* c, Picture::picture* target) override {
        if (fill_with == Selection::kFillWithGradient) return MakeGradientFill(c, target);
        if (fill_with == Selection::kFillWithWeave) return MakeWeaveFill();
        if (fill_with != Selection::kFillWithClone || Picture::clone_source == nullptr) return nullptr;
        // Only a target other than the canvas itself has an offset to add; for a null target or
        // the canvas, both coordinate systems agree and the offsets are 0.
        const bool layer = target != nullptr && target != c;
        return std::make_unique<CloneFill>(layer ? target->h : 0, layer ? target->v : 0);
    }
};

} // namespace

void install_paint_bucket_host() {
    // The host is registered before the bucket is installed, so it is already in place for
    // whatever the installation sets up.
    Selection::PaintBucketHost::set(&TheShellParts().held<ProgramPaintBucketHost>());
    Selection::install_paint_bucket();
}

} // namespace Zantiq::Orvella::App
