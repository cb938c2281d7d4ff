// Auto Quorrin: the tiling of the start positions over the effect area, the
// contour angle of each dab, the rendering as one undo step, the menu
// command and the "auto_quorrin" script line.
#include "autopaint/auto_quorrin.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "autopaint/auto_clone.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/structured_clone.h"
#include "commands/command_table.h"
#include "commands/menu_refresh.h"
#include "commands/menu_update_rules.h"
#include "masks/clone_span.h"
#include "picture/canvas.h"
#include "picture/clone_reference.h"
#include "picture/picture_fill.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "script/builtin_vocabulary.h"
#include "script/script_state.h"
#include "script/session.h"
#include "script/stroke_driver.h"
#include "script/stroke_target.h"
#include "script/token_descriptor.h"
#include "utility/random.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Zantiq::Orvella::AutoPaint {

namespace {

constexpr short kAutoQuorrinToken = kAutoQuorrinScriptLine.token;
constexpr short kAutoQuorrinUndo = 106;
constexpr short kQuorrinWetAlert = 215, kQuorrinNoUndoAlert = 249;
constexpr short kQuorrinTitleList = 1, kQuorrinTitle = 4;
constexpr float kQuorrinBlurRadius = 4.0f;
// A contour is a luminance difference of at least this much.
constexpr int kQuorrinGradient = 15;
constexpr int kQuorrinFarthest = 239;
constexpr double kQuorrinPi = 3.14159265358979323846;
constexpr const char* kAutoQuorrinCommand = "MenuEsoterica|Auto_Quorrin";

// The keyword alone; a token with anything after its header is not this line's.
const Script::TokenDescriptor<Script::NoValues> kAutoQuorrinLine =
    Script::BareLine(kAutoQuorrinToken, "auto_quorrin", Script::LengthCheck::kExact);

bool CMDAutoQuorrinUpdate(CMDUpdateParams& p) {
    if (!CMDGenericUpdate(p)) return false;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || IsCloneReferenceCanvas(*c)) return false;
    return Commands::categories_pass({.need = {3, 72}, .exclude = {31, 75, 178}, .clear = {24}}) &&
           AutoCloneBrushPasses(Brush::ChosenBrush::get().definition());
}

// The dabs paint with the area saved as a whole, so the strokes' own tile
// saving stays off meanwhile.
class QuorrinUndoFlag {
public:
    QuorrinUndoFlag() : mSaved(main_drawing_undo) { main_drawing_undo = false; }
    ~QuorrinUndoFlag() { main_drawing_undo = mSaved; }
    QuorrinUndoFlag(const QuorrinUndoFlag&) = delete;
    QuorrinUndoFlag& operator=(const QuorrinUndoFlag&) = delete;

private:
    bool mSaved;
};

// The clone source's luminance over `area`: (30 R + 59 G + 11 B + 50) / 100
// of each mapped pixel, 0 beyond an untiled source.
void QuorrinLoadLuminance(SmartStrokeRun& run, const Rect& area) {
    const int cols = run.cols();
    std::vector<uint32_t> row(static_cast<size_t>(cols));
    for (int y = 0; y < run.rows(); ++y) {
        std::fill(row.begin(), row.end(), 0u);
        Masks::clone_get_lum(short(area.top + y), area.left, short(cols), row.data());
        LuminanceOfWords(row.data(), cols, &run.luminance()[size_t(y) * size_t(cols)]);
    }
}

enum class QuorrinOutcome { kNothing, kCancelled, kRendered };

// The rendering over the effect area of `c`; `painted` receives the union of
// the dabs' rectangles.
QuorrinOutcome QuorrinRender(Picture::canvas* c, const Rect& area, Rect& painted) {
    painted = Rect{0, 0, 0, 0};
    if (Picture::clone_source == nullptr) return QuorrinOutcome::kNothing;
    // The run paints with the current brush.
    const Brush::brush_def_record& b = Brush::ChosenBrush::get().definition();
    if (b.wet != 0) {
        (void)stop_alert(kQuorrinWetAlert);
        return QuorrinOutcome::kNothing;
    }
    if (!set_drawing_buffer(Brush::ChosenBrush::get().start_stroke()) ||
        Picture::main_drawing_picture == nullptr) {
        alert_layer_locked();
        return QuorrinOutcome::kNothing;
    }
    const std::vector<SmartStartPosition> positions = SmartStartPositions();
    if (positions.empty()) return QuorrinOutcome::kNothing;
    const int rows = area.bottom - area.top, cols = area.right - area.left;
    if (rows <= 0 || cols <= 0) return QuorrinOutcome::kNothing;

    aborted = false;
    const bool changedBefore = bool(c->changes);
    Rect saved = area;
    if (!save_for_undo(c, &saved, kAutoQuorrinUndo)) {
        (void)stop_alert(kQuorrinNoUndoAlert);
        return QuorrinOutcome::kNothing;
    }
    Picture::undo_stack_entry* entry = newest_undo_entry(c);
    if (entry == nullptr || entry->name_code != kAutoQuorrinUndo) {
        (void)stop_alert(kQuorrinNoUndoAlert);
        return QuorrinOutcome::kNothing;
    }

    // The luminance is the run's own image, so the canvas's mask bytes are
    // never touched.
    SmartStrokeRun luminance(rows, cols, {});
    QuorrinLoadLuminance(luminance, area);
    // A cancelled run takes its step back and leaves the document as it was.
    auto takeBack = [c, changedBefore] {
        Picture::undo(true, true);
        c->changes.setSilently(changedBefore);
        return QuorrinOutcome::kCancelled;
    };
    if (!luminance.LowPass(kQuorrinBlurRadius)) return takeBack();
    luminance.KeepColumns();

    const QuorrinUndoFlag flag;
    Brush::ChosenBrush::get().bind_methods();
    AutoQuorrinRun run(luminance, positions);
    Brush::StructuredCloneParams clone;
    bool any = false;
    run.paintDab = [&](int32_t x, int32_t y, uint16_t angle) {
        int32_t at[2] = {int32_t(int64_t(x) + int64_t(area.left) * 65536),
                         int32_t(int64_t(y) + int64_t(area.top) * 65536)};
        Rect touched;
        dab_of_paint(Brush::ChosenBrush::get().start_stroke(), at, &touched, 0, angle, 0x10000,
                     0x10000, Utility::FixRand(), Utility::FixRand(), Utility::FixRand(), true,
                     clone);
        if (touched.bottom <= touched.top || touched.right <= touched.left) return;
        painted = any ? UnitedRects(painted, touched) : touched;
        any = true;
    };
    // The progress report's cancel, Escape or a mouse press stops the run.
    run.cancelled = [](float done) {
        if (!wk_fraction(done, true) && !AutoCloneStopRequested()) return false;
        aborted = true;
        return true;
    };

    std::wstring title;
    (void)GetIndexString(title, kQuorrinTitleList, kQuorrinTitle);
    wk_start(title);
    const int dabs = run.Paint(AutoQuorrinDabArea(b.radius, b.profile, b.thinness));
    wk_done();
    script_state().driver.state.replaying_stroke = false;
    if (dabs < 0) return takeBack();
    Picture::done_with_undo();
    return QuorrinOutcome::kRendered;
}

void CMDAutoQuorrin(const CMDParams&) {
    (void)do_auto_quorrin(false);
    set_last_effect(kAutoQuorrinCommand);
}

bool PlayAutoQuorrin() {
    (void)do_auto_quorrin(false);
    menu_update();
    return true;
}

} // namespace

double AutoQuorrinDabArea(double radius, int profile, double thinness) {
    const double scale = profile == 1 ? 0.25 : profile == 2 || profile == 3 ? 0.5 : profile == 4 ? 0.75 : 1.0;
    const double r = radius * scale;
    return kQuorrinPi * r * r * thinness;
}

AutoQuorrinGrid AutoQuorrinTiling(int rows, int cols, double dabArea, int positions) {
    // A dab of less than a pixel, or a brush without area, counts as one pixel,
    // so the dab count stays about twice the area's pixels at most.
    const double a = dabArea >= 1.0 ? dabArea : 1.0;
    const double n = positions > 0 ? double(positions) : 1.0;
    AutoQuorrinGrid g;
    g.scale = std::sqrt(double(std::max(rows, 0)) * double(std::max(cols, 0)) * 2.0 / a / n);
    if (!(g.scale > 0)) g.scale = 1;
    g.cells = std::max(1, int(std::min(std::ceil(g.scale), 32767.0)));
    return g;
}

uint16_t AutoQuorrinAngle(double dx, double dy) {
    const double t = 0.5 - std::atan2(dy, dx) / kQuorrinPi;
    return uint16_t(uint32_t(int64_t(std::trunc(t * 65536.0 + 0.5))));
}

uint16_t AutoQuorrinRun::AngleAt(double u, double v) const {
    const int farthest = std::min(mLuma.cols() / 2, kQuorrinFarthest);
    double dx = 0, dy = 0;
    if (mLuma.FirstGradient(u, v, 2, farthest - 1, kQuorrinGradient, dx, dy) == 0) return 0;
    return AutoQuorrinAngle(dx, dy);
}

int AutoQuorrinRun::Paint(double dabArea) {
    const int rows = mLuma.rows(), cols = mLuma.cols();
    const AutoQuorrinGrid g = AutoQuorrinTiling(rows, cols, dabArea, int(mPositions.size()));
    const double step = 1.0 / (double(mPositions.size()) * double(g.cells) * double(g.cells));
    double done = 0;
    int dabs = 0;
    for (int gy = 0; gy < g.cells; ++gy) {
        for (int gx = 0; gx < g.cells; ++gx) {
            for (const SmartStartPosition& p : mPositions) {
                done += step;
                if (cancelled && cancelled(float(done))) return -1;
                const double x = p.u / g.scale + gx / g.scale, y = p.v / g.scale + gy / g.scale;
                if (x >= 1 || y >= 1) continue;
                const uint16_t angle = AngleAt(x, y);
                if (paintDab)
                    paintDab(int32_t(std::trunc(x * cols * 65536.0 + 0.5)),
                             int32_t(std::trunc(y * rows * 65536.0 + 0.5)), angle);
                ++dabs;
            }
        }
    }
    return dabs;
}

bool do_auto_quorrin(bool) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    // A selected layer is not rendered onto: only the canvas is.
    if (c->selected_cruiser != nullptr) return false;
    const Rect area = AutoCloneEffectArea(c);
    Rect painted{0, 0, 0, 0};
    const QuorrinOutcome outcome = QuorrinRender(c, area, painted);
    if (outcome == QuorrinOutcome::kCancelled) aborted = false;
    if (outcome != QuorrinOutcome::kRendered) return false;
    rec_token(kAutoQuorrinToken);
    Rect shown{std::max<int16_t>(painted.top, 0), std::max<int16_t>(painted.left, 0),
                     std::min(painted.bottom, c->height), std::min(painted.right, c->width)};
    if (shown.bottom > shown.top && shown.right > shown.left) inval_picture_rect(c, &shown);
    c->changes = true;
    return true;
}

bool proc_auto_quorrin(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleBareToken(kAutoQuorrinLine, PlayAutoQuorrin, request, channel, header, text);
}

void AttachAutoQuorrin() {
    (void)attach_command(kAutoQuorrinCommand, &CMDAutoQuorrin, &CMDAutoQuorrinUpdate);
    (void)attach_script_handler("proc_auto_quorrin", proc_auto_quorrin);
}

void DetachAutoQuorrin() { (void)attach_script_handler("proc_auto_quorrin", nullptr); }

} // namespace Zantiq::Orvella::AutoPaint
