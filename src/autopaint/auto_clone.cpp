// Auto Clone: the checks before a run, the dabs over the whole area or cell
// by cell, the tile-memory test that chooses between them, the menu command
// and the "auto_clone" script line.
#include "autopaint/auto_clone.h"

#include <algorithm>
#include <cmath>

#include "autopaint/autopainting.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/engine/structured_clone.h"
#include "canvasedit/edit_shared.h"
#include "canvasedit/flip_operations.h"
#include "commands/command_table.h"
#include "commands/menu_refresh.h"
#include "commands/menu_update_rules.h"
#include "content/types/nozzle_hose.h"
#include "masks/drawing_mode.h"
#include "picture/canvas.h"
#include "picture/clone_reference.h"
#include "picture/cruiser.h"
#include "picture/document_windows_neighbour.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"
#include "platform/services/app_services.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "rip/orvella_rip.h"
#include "script/builtin_vocabulary.h"
#include "script/stroke_target.h"
#include "script/token_descriptor.h"
#include "utility/random.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Zantiq::Orvella::AutoPaint {

namespace {

// Scatters random dabs of the current brush over the canvas or a selection's area until the user
// stops it or a played count is reached. The menu command and the script line both go through
// AutoCloneRaindrops, which checks layer, clone source and nozzle, opens an undo entry, and wires
// painting, clock, redraw and memory test into an AutoCloneRun. When the tiles touched fit the
// memory, PaintArea takes the area as a whole; otherwise SplitAutoCloneArea makes a grid and
// PaintGrid goes cell by cell. AutoCloneFinish then records the painted count, which a script line
// plays back.
constexpr short kAutoCloneToken = kAutoCloneScriptLine.token;
constexpr short kAutoCloneUndo = 73;
constexpr short kAutoCloneCountLabel = 96;
constexpr int32_t kMostAutoCloneDabs = 1000000000;
constexpr int kAutoCloneTileEdge = 240;
// A redraw, or the first cell's painting, lasts a second.
constexpr uint32_t kAutoCloneSecond = 60;
constexpr short kAutoCloneAlertList = 111, kWetNeedsWatercolourAlert = 51, kNotOnWatercolourAlert = 130;
constexpr short kNozzleAlertList = 222, kNozzleAlert = 136, kNozzleAlertKind = 5;
constexpr int kAutoCloneBusyCursor = 4, kAutoCloneNormalCursor = -1;
constexpr const char* kAutoCloneCommand = "MenuEsoterica|Auto_Clone";

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
int16_t AutoCloneShort(long v) { return int16_t(std::clamp<long>(v, -32768, 32767)); }

// Takes the vertical shift first. The sums are made in long and each edge is limited separately,
// so a rectangle pushed past the 16-bit range shrinks instead of turning inside out.
Rect AutoCloneMoved(const Rect& r, int dv, int dh) {
    return Rect{AutoCloneShort(long(r.top) + dv), AutoCloneShort(long(r.left) + dh),
                AutoCloneShort(long(r.bottom) + dv), AutoCloneShort(long(r.right) + dh)};
}

struct AutoCloneLine {
    int32_t count = 0;
};
// A line's count is held to 0 .. 10^9; a stored token outside it is refused.
const Script::TokenDescriptor<AutoCloneLine> kAutoCloneLine{
    kAutoCloneToken,
    "auto_clone",
    {{"", &AutoCloneLine::count, {0, double(kMostAutoCloneDabs)}, {0, double(kMostAutoCloneDabs)}, "%d",
      Script::LongValue(kAutoCloneCountLabel, 1, kMostAutoCloneDabs)}}};

// Dab type 8 ("CamelHair") and above are media dabs, which stamp no single dab.
bool AutoCloneDabBrush(const Brush::brush_def_record& brush) {
    return brush.dab_type < 8;
}

bool CMDAutoCloneUpdate(CMDUpdateParams& p) {
    if (!CMDGenericUpdate(p)) return false;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || IsCloneReferenceCanvas(*c)) return false;
    return Commands::categories_pass(
               {.need = {3, 72}, .exclude = {16, 75, 178}, .clear = {32, 24}}) &&
           AutoCloneBrushPasses(Brush::ChosenBrush::get().definition());
}

// The area grown by the largest dab, and whether its tiles (and those of the
// clone source it reads) fit the tile memory. Selects the drawing target.
bool AutoCloneFits(const Brush::brush_def_record& brush, const Rect& area, Rect& bounds) {
    const Rect dab = Brush::ChosenBrush::get().dab_bounds(brush);
    // The dab's bounds serve as offsets from the dab position, with one pixel to spare: an area of
    // 0 to 100 and a dab of -10 to 10 give -11 to 111. Filled in before the first return, so the
    // caller has it even when no target can be selected.
    bounds = Rect{AutoCloneShort(long(area.top) + dab.top - 1), AutoCloneShort(long(area.left) + dab.left - 1),
                  AutoCloneShort(long(area.bottom) + dab.bottom + 1),
                  AutoCloneShort(long(area.right) + dab.right + 1)};
    if (!set_drawing_buffer(Brush::ChosenBrush::get().start_stroke()) ||
        Picture::main_drawing_picture == nullptr)
        return false;
    const Picture::picture* target = Picture::main_drawing_picture;
    long long tiles =
        AutoCloneTiles(AutoCloneMoved(bounds, -target->v, -target->h), target->height, target->width);
    if (now_cloning(brush)) {
        const Brush::clone_control_state* cs = Brush::ChosenBrush::get().clone_points();
        // Cloning reads a second picture, at the dab positions shifted by the clone offset; its
        // tiles have to fit along with the target's.
        const Rect moved = AutoCloneMoved(bounds, cs ? cs->master_clone_delta_v : 0, cs ? cs->master_clone_delta_h : 0);
        tiles += AutoCloneTiles(moved, Picture::clone_source->height, Picture::clone_source->width);
    }
    return double(tiles) * double(kAutoCloneTileBytes) <= double(RIP::RIP_instance()->GetTotalMemForApp());
}

// The layer the run paints on is usable, or made usable; false stops the run.
bool AutoCloneLayerReady(const Brush::brush_def_record& brush, Picture::canvas* c, bool playback) {
    Picture::picture* target = get_drawing_buffer();
    const bool wet = brush.wet != 0;
    Picture::cruiser* item = c->selected_cruiser;
    // A layer counts just when the drawing target isn't the canvas and a layer is selected.
    // Otherwise a wet brush is refused with an alert and a dry one goes ahead.
    const bool onLayer = target != nullptr && target != c && item != nullptr;
    if (!onLayer) {
        if (!wet) return true;
        stop_alert(kAutoCloneAlertList, kWetNeedsWatercolourAlert, TKvoStringUTF8(), 0);
        return false;
    }
    if (wet) {
        if (item->kind == Picture::kCruiserWaterColor) return true;
        stop_alert(kAutoCloneAlertList, kWetNeedsWatercolourAlert, TKvoStringUTF8(), 0);
        return false;
    }
    switch (item->kind) {
    case Picture::kCruiserWaterColor:
        stop_alert(kAutoCloneAlertList, kNotOnWatercolourAlert, TKvoStringUTF8(), 0);
        return false;
    case Picture::kCruiserGroup: return false;
    case Picture::kCruiserImage:
        // An ordinary image layer can be painted as it is. A reference layer, like the kinds in
        // default, has to be committed first, and the result of that decides whether the run goes
        // on.
        if (!CanvasEdit::is_reference_layer(item)) return true;
        break;
    default: break;
    }
    return playback ? CanvasEdit::commit_for_flip(item) : CanvasEdit::commit_to_floater_dialog(item);
}

// Everything but the dabs stays as it was when the run ends.
class AutoCloneBusy {
public:
    // Tied to scope, so the destructor gives back the cursor and the menus on each way out of a
    // run. AutoCloneRaindrops creates it after its checks, and so after their alerts.
    AutoCloneBusy() {
        Registered<Picture::IDocumentWindows>::get().set_cursor(kAutoCloneBusyCursor);
        if (auto* services = _AppServices()) services->modal_menu_state(true);
    }
    ~AutoCloneBusy() {
        if (auto* services = _AppServices()) services->modal_menu_state(false);
        Registered<Picture::IDocumentWindows>::get().set_cursor(kAutoCloneNormalCursor);
    }
    AutoCloneBusy(const AutoCloneBusy&) = delete;
    AutoCloneBusy& operator=(const AutoCloneBusy&) = delete;
};

// A run that painted nothing leaves no undo step; one that painted closes its entry.
void AutoCloneCloseUndo(Picture::canvas* c, int painted, bool changedBefore) {
    if (!main_drawing_undo) return;
    main_drawing_undo = false;
    Picture::undo_stack_entry* entry = newest_undo_entry(c);
    // The name code guards against disposing of some other command's undo step.
    if (painted == 0 && entry != nullptr && entry->name_code == kAutoCloneUndo) {
        entry->done_with_undo();
        dispose_undo_stack_entry(entry);
        Picture::update_save_undo_redo_state();
        // Puts back the changed mark read before the undo entry was opened, since nothing was
        // painted.
        c->changes.setSilently(changedBefore);
        return;
    }
    Picture::done_with_undo();
}

// The dabs over `area` (document pixels); `dirty` receives the area grown
// by the largest dab. The number of dabs painted.
int AutoCloneRaindrops(Picture::canvas* c, const Rect& area, Rect& dirty, bool playback, int count) {
    // Set at once, so that the early returns leave the caller a usable rectangle.
    dirty = area;
    (void)Registered<Picture::ISelections>::get().is_selection_effect(c);
    // The run paints with the current brush.
    const Brush::brush_def_record& brush = Brush::ChosenBrush::get().definition();
    if (!AutoCloneLayerReady(brush, c, playback)) return 0;
    if (!set_drawing_buffer(Brush::ChosenBrush::get().start_stroke()) ||
        Picture::main_drawing_picture == nullptr) {
        alert_layer_locked();
        return 0;
    }
    if (now_cloning(brush)) {
        Brush::clone_control_state* cs = Brush::ChosenBrush::get().clone_points();
        // Clone type 0 works with no offset between source and target, so the offsets are zeroed
        // and no source point is awaited. Other types can't start while a point is still awaited.
        if (cs != nullptr && brush.clone_type == 0) {
            cs->clone_delta_h = cs->clone_delta_v = cs->master_clone_delta_h = cs->master_clone_delta_v = 0;
            cs->clone_awaiting = 0;
        } else if (cs != nullptr && cs->clone_awaiting != 0) {
            return 0;
        }
    }
    if (brush.stroke_type == 3 && Content::NozzleHose().current() == nullptr) {
        if (caution_alert(kNozzleAlertList, kNozzleAlert, TKvoStringUTF8(), kNozzleAlertKind) != 1) return 0;
        if (!Content::NozzleHose().open() || Content::NozzleHose().current() == nullptr) return 0;
        if (!set_drawing_buffer(Brush::ChosenBrush::get().start_stroke())) return 0;
    }

    const AutoCloneBusy busy;
    const bool changedBefore = bool(c->changes);
    Brush::ChosenBrush::get().bind_methods();
    start_undo_for_painting(kAutoCloneUndo);
    Picture::picture* target = Picture::main_drawing_picture;
    const int16_t h = target->h, v = target->v;
    // From here the run works in the target's coordinates: a layer at h 100 turns left 150 into
    // 50. The redraw and cellFits calls shift back by the same h and v.
    const Rect local = AutoCloneMoved(area, -v, -h);
    // Takes the document rectangle, not the local one, and fills dirty as well as choosing the way
    // to paint.
    const bool fits = AutoCloneFits(brush, area, dirty);

    AutoCloneRun run;
    Brush::StructuredCloneParams clone;
    // The five random values are passed on in the order Dab drew them. The clone parameters are
    // captured by reference, so one object serves every dab of the run.
    run.paintDab = [&clone](int32_t x, int32_t y, const int (&r)[5]) {
        int32_t at[2] = {x, y};
        Rect touched;
        dab_of_paint(Brush::ChosenBrush::get().start_stroke(), at, &touched, r[0], r[1],
                     0x10000, 0x10000, r[2], r[3], r[4], false, clone);
    };
    run.stopRequested = AutoCloneStopRequested;
    run.ticks = [] { return uint32_t(EventClock::get().ticks()); };
    // Clips to the canvas after shifting, because a layer may reach past its edges. Events are
    // dispatched here because the run holds the main thread until it ends.
    run.redraw = [c, h, v](const Rect& r) {
        Rect shown = AutoCloneMoved(r, v, h);
        shown = Rect{std::max<int16_t>(shown.top, 0), std::max<int16_t>(shown.left, 0),
                     std::min(shown.bottom, c->height), std::min(shown.right, c->width)};
        if (shown.bottom > shown.top && shown.right > shown.left) inval_picture_rect(c, &shown);
        IAutoPaintingEvents& events = AutoPaintingEvents::get();
        events.DrawPicture(c);
        events.DispatchEvents();
    };
    run.cellFits = [&brush, h, v](const Rect& cell) {
        Rect grown;
        return AutoCloneFits(brush, AutoCloneMoved(cell, v, h), grown);
    };

    int painted = 0;
    if (fits) {
        painted = run.PaintArea(local, playback, count);
    } else {
        // Rounded up to whole tiles: a width of 1000 gives (1000 + 239) / 240 = 5 columns, the
        // finest split tried.
        const int mostCols = (target->width + kAutoCloneTileEdge - 1) / kAutoCloneTileEdge;
        const int mostRows = (target->height + kAutoCloneTileEdge - 1) / kAutoCloneTileEdge;
        const AutoCloneGrid grid = SplitAutoCloneArea(local, std::max(mostCols, 1), std::max(mostRows, 1),
                                                      [&run](const Rect& cell) { return run.cellFits(cell); });
        painted = run.PaintGrid(local, grid, playback, count);
    }
    AutoCloneCloseUndo(c, painted, changedBefore);
    return painted;
}

// After a run: its line, the redraw and the changed mark.
void AutoCloneFinish(Picture::canvas* c, const Rect& dirty, int painted) {
    // Records the number actually painted, which for a live run isn't known until it has been
    // stopped.
    rec_auto_clone(painted);
    Rect shown{std::max<int16_t>(dirty.top, 0), std::max<int16_t>(dirty.left, 0), std::min(dirty.bottom, c->height),
               std::min(dirty.right, c->width)};
    if (shown.bottom > shown.top && shown.right > shown.left) inval_picture_rect(c, &shown);
    if (painted > 0) c->changes = true;
    menu_update();
}

bool PlayAutoClone(const AutoCloneLine& line) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // Without a document nothing is painted or recorded.
    if (c == nullptr) return true;
    Rect dirty{0, 0, 0, 0};
    const int painted = AutoCloneRaindrops(c, AutoCloneEffectArea(c), dirty, true, line.count);
    AutoCloneFinish(c, dirty, painted);
    return true;
}

void CMDAutoClone(const CMDParams&) {
    do_auto_clone();
    set_last_effect(kAutoCloneCommand);
}

} // namespace

bool AutoCloneStopRequested() {
    IAutoPaintingEvents& events = AutoPaintingEvents::get();
    // The press that stops a run is swallowed up to its release, so it doesn't act as a click on
    // whatever lies under the pointer.
    if (events.MouseButtonDownInFront()) {
        events.DiscardEventsUpToLeftMouseUp();
        return true;
    }
    return events.CancelKeysHeld() || CheckEventQueueForUserCancel();
}

bool AutoCloneBrushPasses(const Brush::brush_def_record& brush) {
    const int d = brush.dab_type;
    // Pen type 30 is refused for the plain dab types alone: dab type 3 with pen type 30 fails,
    // while dab type 7 with it passes.
    const bool plain = d < 6 || d == 48 || d == 49 || d == 50 || d == 52;
    return !plain || brush.pen_type != 30;
}

Rect AutoCloneEffectArea(Picture::canvas* c) {
    const Rect whole{0, 0, c->height, c->width};
    if (!Registered<Picture::ISelections>::get().is_selection_effect(c)) return whole;
    const Rect& e = c->effect_rect;
    return Rect{std::max(e.top, whole.top), std::max(e.left, whole.left), std::min(e.bottom, whole.bottom),
                std::min(e.right, whole.right)};
}

bool now_cloning(const Brush::brush_def_record& b) {
    // AutoCloneFits reads clone_source after a true answer, so this null test protects it.
    if (Picture::clone_source == nullptr) return false;
    return b.clone_sample != 0 || (b.pen_type >= 11 && b.pen_type <= 14);
}

long long AutoCloneTiles(const Rect& r, int height, int width) {
    const int top = std::max<int>(r.top, 0), left = std::max<int>(r.left, 0);
    const int bottom = std::min<int>(r.bottom, height), right = std::min<int>(r.right, width);
    if (bottom <= top || right <= left) return 0;
    // The far edges are exclusive, hence the minus one: a span of 0 to 240 lies in one tile, 0 to
    // 241 in two (240 / 240 - 0 + 1).
    const long long down = (bottom - 1) / kAutoCloneTileEdge - top / kAutoCloneTileEdge + 1;
    const long long across = (right - 1) / kAutoCloneTileEdge - left / kAutoCloneTileEdge + 1;
    return down * across;
}

// Rows and columns count from 0. With cells 300 wide and 200 high in an area starting at 0, 0, row
// 1 and column 2 start at top 200 and left 600. The far edges are held inside the area.
Rect AutoCloneCell(const Rect& area, const AutoCloneGrid& grid, int row, int col) {
    const int top = area.top + row * grid.cellHeight, left = area.left + col * grid.cellWidth;
    return Rect{int16_t(top), int16_t(left), int16_t(std::min<int>(top + grid.cellHeight, area.bottom)),
                int16_t(std::min<int>(left + grid.cellWidth, area.right))};
}

AutoCloneGrid SplitAutoCloneArea(const Rect& area, int mostCols, int mostRows,
                                 const std::function<bool(const Rect&)>& fits) {
    const int width = std::max(area.right - area.left, 0), height = std::max(area.bottom - area.top, 0);
    AutoCloneGrid g;
    g.cellWidth = width;
    g.cellHeight = height;
    for (;;) {
        // Grows the grid before testing it, as AutoCloneRaindrops has already found that the whole
        // area doesn't fit. The longer side of the cell is divided first: 800 by 600 in one cell
        // becomes 400 by 600, then 400 by 300. Once that direction has reached its limit, the
        // other one grows.
        bool grew = false;
        if (g.cellWidth > g.cellHeight) {
            if (g.cols < mostCols) ++g.cols, grew = true;
            else if (g.rows < mostRows) ++g.rows, grew = true;
        } else {
            if (g.rows < mostRows) ++g.rows, grew = true;
            else if (g.cols < mostCols) ++g.cols, grew = true;
        }
        // Both directions are at their limit, so this grid is returned whether or not its cells
        // fit.
        if (!grew) return g;
        g.cellWidth = width / g.cols;
        g.cellHeight = height / g.rows;
        bool all = true;
        for (int i = 0; i < g.rows && all; ++i)
            for (int j = 0; j < g.cols && all; ++j) all = !fits || fits(AutoCloneCell(area, g, i, j));
        if (all) return g;
    }
}

int32_t AutoCloneCoordinate(int fix, int low, int high) {
    // Maps a 16.16 fraction onto low to high, again in 16.16: 0x8000 between 100 and 300 gives
    // 200.0, or 0xC80000. Doubles hold the product, which could overflow 32 bits.
    const double span = double(high - low) * 65536.0;
    return int32_t(std::floor(double(fix) / 65536.0 * span) + double(low) * 65536.0);
}

void AutoCloneRun::Dab(const Rect& span) {
    // Seven random numbers are drawn per dab, x and y first, even when there is no paintDab.
    // Changing their number or order moves the later dabs for the same random sequence.
    const int32_t x = AutoCloneCoordinate(Utility::FixRand(), span.left, span.right);
    const int32_t y = AutoCloneCoordinate(Utility::FixRand(), span.top, span.bottom);
    int random[5];
    for (int& r : random)
        r = Utility::FixRand();
    if (paintDab) paintDab(x, y, random);
}

int AutoCloneRun::PaintArea(const Rect& area, bool playback, int count) {
    // A played run of no dabs paints none.
    if (playback && count <= 0) return 0;
    mPainting = true;
    uint32_t shown = Now();
    int painted = 0;
    for (;;) {
        Dab(area);
        ++painted;
        // Unsigned subtraction keeps the interval right when the tick counter wraps round.
        if (Now() - shown > kAutoCloneSecond) {
            if (redraw) redraw(area);
            shown = Now();
        }
        // A stop request also ends a played run; without playback it is the sole way out.
        if (Stop()) break;
        if (playback && painted >= count) break;
    }
    mPainting = false;
    return painted;
}

int AutoCloneRun::PaintGrid(const Rect& area, const AutoCloneGrid& grid, bool playback, int count) {
    if (playback && count <= 0) return 0;
    const int cells = std::max(grid.rows * grid.cols, 1);
    // A played run shares the count out: 100 dabs over 4 cells make 25 for each. A live run goes
    // by time instead.
    const int quota = playback ? count / cells : 0;
    int painted = 0, perCell = -1;
    bool stopped = false;
    // A played run makes one pass over the grid; a live one keeps going round until stopped.
    do {
        for (int i = 0; i < grid.rows && !stopped; ++i) {
            for (int j = 0; j < grid.cols && !stopped; ++j) {
                const Rect cell = AutoCloneCell(area, grid, i, j);
                // Called for its side effect, selecting the drawing target; the grid is settled,
                // so the answer is dropped.
                if (cellFits) (void)cellFits(cell);
                const uint32_t began = Now();
                int here = 0;
                for (;;) {
                    Dab(cell);
                    ++here;
                    ++painted;
                    if (Stop()) {
                        stopped = true;
                        break;
                    }
                    // The first cell sets how many dabs every cell gets.
                    if (perCell >= 0 ? here >= perCell
                                     : playback ? painted >= quota : Now() - began > kAutoCloneSecond)
                        break;
                }
                // The first cell, ended by time in a live run or by the quota in a played one,
                // fixes the figure for the rest; -1 means not yet known. If 40 dabs went into it,
                // each later cell gets 40 too unless the run is stopped, which keeps the density
                // even.
                if (perCell < 0) perCell = here;
                if (redraw) redraw(cell);
            }
        }
    } while (!playback && !stopped);
    return painted;
}

void do_auto_clone() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || !AutoCloneDabBrush(Brush::ChosenBrush::get().definition())) return;
    Rect area = AutoCloneEffectArea(c);
    // Under a selection's drawing mode the dabs fall anywhere on the canvas
    // and the mode decides where they show.
    if (Masks::drawing_mode_of(c) != 0) area = Rect{0, 0, c->height, c->width};
    Rect dirty{0, 0, 0, 0};
    // With playback false the count of 0 isn't a limit; the run lasts until a stop request.
    const int painted = AutoCloneRaindrops(c, area, dirty, false, 0);
    AutoCloneFinish(c, dirty, painted);
}

void rec_auto_clone(int32_t count) { Script::PutToken(kAutoCloneLine, nullptr, AutoCloneLine{count}); }

bool proc_auto_clone(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleToken(kAutoCloneLine, PlayAutoClone, request, channel, header, text, alternate);
}

void AttachAutoClone() {
    (void)attach_command(kAutoCloneCommand, &CMDAutoClone, &CMDAutoCloneUpdate);
    (void)attach_script_handler("proc_auto_clone", proc_auto_clone);
}

void DetachAutoClone() { (void)attach_script_handler("proc_auto_clone", nullptr); }

} // namespace Zantiq::Orvella::AutoPaint
