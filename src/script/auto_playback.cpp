// Record Stroke, Playback Stroke, Auto Playback and their script tokens.
#include "script/auto_playback.h"

#include "platform/core/registered.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary_rows.h"
#include "utility/random.h"
#include "utility/scope_steps.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Script {

// Sets the record and playback switches kept with the recorded stroke, and paints that stroke many
// times at random points as one undo entry. A command and its replayed token share one path: the
// brush is classified, a layer it can paint on is found or made, the strokes are painted, and the
// number painted is recorded. That number is what a later replay takes as its count. The document,
// brush, layers and undo are reached through the registered host, and changes made only for the
// run are put back when it ends.
IAutoPlaybackHost& AutoPlaybackHost() { return Registered<IAutoPlaybackHost>::get(); }

// Tests run in order and the first match wins. Dabs 26 to 30 and 44 to 46 are Watercolor whatever
// the pen, while a plain dab also needs pen 22 to 29 and a stroke type other than 3. So dab 48
// with pen 25 is Watercolor for stroke type 1 but Plain for stroke type 3.
BrushFamily classify_brush(const auto_brush& b) {
    const int d = b.dab_type;
    const bool plainDab = d < 6 || d == 48 || d == 49 || d == 50 || d == 52;
    if ((plainDab && b.stroke_type != 3 && b.pen_type >= 22 && b.pen_type <= 29) || (d >= 26 && d <= 30) ||
        (d >= 44 && d <= 46))
        return BrushFamily::Watercolor;
    if ((d >= 20 && d <= 24) || (d >= 40 && d <= 42)) return BrushFamily::LiquidInk;
    if (plainDab && b.pen_type == 30) return BrushFamily::LatticeWatercolor;
    return BrushFamily::Plain;
}

} // namespace Zantiq::Orvella::Script

using Zantiq::Orvella::Script::AutoPlaybackHost;
using Zantiq::Orvella::Script::BrushFamily;
using Zantiq::Orvella::Script::IAutoPlaybackHost;

namespace {

// The numbers are looked up by handler name at compile time, so recording and registration below
// use the same ones.
constexpr short kTokenRecord = vocabulary_token("proc_stroke_record");
constexpr short kTokenPlayback = vocabulary_token("proc_stroke_playback");
constexpr short kTokenStopPlayback = vocabulary_token("proc_stroke_stop_playback");
constexpr short kTokenAutoPlayback = vocabulary_token("proc_stroke_auto_playback");
constexpr short kPlaybackStrokeMenu = 83;
constexpr short kUndoAutoPlayback = 72;

// Saturates rather than wraps: 32771 becomes 32767, where a bare cast would turn it into a
// negative edge.
int16_t clampEdge(int v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// A random start inside the area, in 16.16: two draws of the program's
// generator, horizontal first.
void randomPoint(const Rect& area, Fixed& x, Fixed& y) {
    // Widths are doubles so that the product with a draw cannot overflow 32 bits. A draw of 32768
    // over a width of 100 from left edge 10 gives 10 + 50, that is 60.0 in 16.16.
    const double w = double(area.right) - area.left, h = double(area.bottom) - area.top;
    // The draws stay in separate statements because their order decides which point a given
    // generator state yields. An empty area still uses up both.
    const int f1 = Utility::FixRand();
    const int f2 = Utility::FixRand();
    x = Fixed(int64_t(area.left) * 65536 + int64_t(std::trunc(f1 * w)));
    y = Fixed(int64_t(area.top) * 65536 + int64_t(std::trunc(f2 * h)));
}

bool maskBeingEdited(IAutoPlaybackHost& host) {
    const int kind = host.CurrentMaskKind();
    return kind >= 1 && kind <= 4;
}

// A step putting back what a run changed failed; the others still ran.
void ReportRunNotPutBack() { LogAlertMessage(L"An auto playback could not put back all it changed."); }

// Everything before and after the stroke loop (the command, and the replay
// of its token, which commits without asking). False when it stopped before
// painting.

bool runAutoPlayback(bool replay, int count) {
    IAutoPlaybackHost& host = AutoPlaybackHost();
    Picture::canvas* doc = host.ActiveDocument();
    if (!doc) return false;
    // Comes before the brush is read, since CurrentBrush answers for the pen procedures selected
    // here.
    host.SetPenType();
    const BrushFamily family = Zantiq::Orvella::Script::classify_brush(host.CurrentBrush());
    const bool watery = family == BrushFamily::Watercolor || family == BrushFamily::LatticeWatercolor;

    if (family == BrushFamily::LatticeWatercolor) {
        host.FinishLatticeWatercolor();
        const int kind = host.CurrentLayerKind();
        // A kind of -1 means there is no layer, so there is nothing to commit.
        if (kind >= 0 && kind != Zantiq::Orvella::Script::kPixelLayer && !host.CommitDialog()) return false;
    }
    if (watery) {
        // Refused before a layer is made, so a stopped run leaves no new layer behind.
        if (maskBeingEdited(host)) {
            stop_alert(111, 218, TKvoStringUTF8(), 0);
            return false;
        }
        if (host.CurrentLayerKind() != Zantiq::Orvella::Script::kWatercolorLayer) {
            host.NewWatercolorLayer(family == BrushFamily::LatticeWatercolor);
            // NewWatercolorLayer returns nothing, so the kind is read again and the flow type is
            // set only if the new layer became current. A watercolor layer that was already there
            // keeps its flow type.
            if (host.CurrentLayerKind() == Zantiq::Orvella::Script::kWatercolorLayer) host.SetWatercolorFlowType();
        }
    } else if (family == BrushFamily::LiquidInk) {
        if (maskBeingEdited(host)) {
            stop_alert(625);
            return false;
        }
        if (host.CurrentLayerKind() != Zantiq::Orvella::Script::kLiquidInkLayer) host.NewLiquidInkLayer();
    }

    IAutoPlaybackHost::target target = nullptr;
    // A plug-in layer locked for the run is unlocked however the run ends.
    Zantiq::Orvella::Utility::ScopeSteps layerBack(ReportRunNotPutBack);
    if (host.PaintsIntoLayer()) {
        const int kind = host.CurrentLayerKind();
        target = host.DrawingBuffer();
        // A wet layer takes only brushes of its own family; a Plain brush on a watercolor layer
        // goes on to the commit below.
        const bool usable = kind == Zantiq::Orvella::Script::kPixelLayer ||
                            (kind == Zantiq::Orvella::Script::kWatercolorLayer && watery) ||
                            (kind == Zantiq::Orvella::Script::kLiquidInkLayer && family == BrushFamily::LiquidInk);
        if (!usable) {
            if (kind == Zantiq::Orvella::Script::kLayerGroup) return false;
            if (kind == Zantiq::Orvella::Script::kPluginLayer && host.PluginLayerLocked()) {
                host.LockPluginLayer();
                // Added only on this branch, so a layer this run did not lock is never unlocked by
                // it.
                layerBack.atEnd([&host] { host.UnlockPluginLayer(); });
            } else if (!(replay ? host.CommitQuietly() : host.CommitDialog())) {
                return false;
            }
            // Asked for again because the earlier buffer was read before the layer was locked or
            // committed.
            target = host.DrawingBuffer();
        }
    }

    Rect area = host.SelectionRect();
    if (host.ImageProtect() && !host.ImageInverted()) area = host.DocumentRect();
    // Stays empty when auto_stroker returns early, so the Invalidate below then covers nothing.
    Rect dirty{0, 0, 0, 0};
    const int painted = auto_stroker(doc, target, area, dirty, replay, count);
    // Records the strokes painted, not those wanted: a run of 20 cancelled after the seventh is
    // recorded as 7.
    rec_stroke_auto_playback(painted);
    // Called here rather than left to the end of the scope, so the layer is unlocked before the
    // redraw and menu update.
    layerBack.putBack();
    host.Invalidate(dirty);
    host.SetDocumentChanged();
    host.MenuUpdate();
    return true;
}

namespace Script = Zantiq::Orvella::Script;

// Tokens 68 to 70: bare lines that set the two mode flags.
const Script::TokenDescriptor<Script::NoValues> kRecordLine = Script::BareLine(kTokenRecord, "stroke_record");
const Script::TokenDescriptor<Script::NoValues> kPlaybackLine = Script::BareLine(kTokenPlayback, "stroke_playback");
const Script::TokenDescriptor<Script::NoValues> kStopPlaybackLine =
    Script::BareLine(kTokenStopPlayback, "stroke_stop_playback");

// Turns playback off as well, so the two modes are not both on after this line. The menu is
// updated after the flags, which is the state it has to show.
bool playRecordMode() {
    recorded_stroke().stroke_record = true;
    recorded_stroke().stroke_playback = false;
    AutoPlaybackHost().MenuUpdate();
    return true;
}
bool playPlaybackMode() {
    recorded_stroke().stroke_playback = true;
    AutoPlaybackHost().MenuUpdate();
    return true;
}
bool playStopPlaybackMode() {
    recorded_stroke().stroke_playback = false;
    AutoPlaybackHost().MenuUpdate();
    return true;
}

// Registration is answered here because the tables need the public handler itself, passed as self,
// for both the keyword and the token. Other requests go on to the shared bare line code with the
// play step.
bool modeToken(const Script::TokenDescriptor<Script::NoValues>& line, bool (*play)(), short request,
               session_channel* c, token_header* header, char** text, script_handler self) {
    if (request == kRequestRegister) {
        register_keyword(line.keyword, self);
        register_token(line.token, self, kNeedsDocument);
        return true;
    }
    return Script::HandleBareToken(line, play, request, c, header, text);
}

// "auto_playback N": the number of strokes a replay paints.
struct AutoPlaybackCount {
    int32_t count = 0;
};
const Script::TokenDescriptor<AutoPlaybackCount> kAutoPlaybackLine{
    kTokenAutoPlayback,
    "auto_playback",
    {{"", &AutoPlaybackCount::count, {INT_MIN, INT_MAX}, Script::kAnyValue, "%d",
      Script::LongValue(97, 1, 1000000000)}}};

// Answers true even if the run stopped early, so a refused run does not make the token fail.
bool playAutoPlayback(const AutoPlaybackCount& line) {
    runAutoPlayback(true, line.count);
    return true;
}

} // namespace

void record_a_stroke() {
    IAutoPlaybackHost& host = AutoPlaybackHost();
    recorded_stroke().stroke_record = true;
    recorded_stroke().stroke_playback = false;
    host.ClearSelectedPlaybackStroke();
    host.MenuUpdate();
    rec_token(kTokenRecord);
}

// Records the state reached, not the toggle, so a replay ends in the same mode whatever the switch
// was before.
void toggle_playback_stroke() {
    recorded_stroke_state& recorded = recorded_stroke();
    IAutoPlaybackHost& host = AutoPlaybackHost();
    recorded.stroke_playback = !recorded.stroke_playback;
    host.MenuUpdate();
    rec_token(recorded.stroke_playback ? kTokenPlayback : kTokenStopPlayback);
    host.SetMenuCheck(kPlaybackStrokeMenu, recorded.stroke_playback);
}

// The count of 0 is not used when replay is false; auto-painting settings decide the number
// instead.
bool do_auto_playback() { return runAutoPlayback(false, 0); }

void rec_stroke_auto_playback(int count) { Script::PutToken(kAutoPlaybackLine, nullptr, AutoPlaybackCount{count}); }

int auto_stroker(Picture::canvas* document, IAutoPlaybackHost::target target, const Rect& area, Rect& dirty, bool replay,
                 int count) {
    IAutoPlaybackHost& host = AutoPlaybackHost();
    if (!document) return 0;
    if (host.NowCloning()) host.ResetCloneOffsets();
    const Zantiq::Orvella::Script::auto_brush brush = host.CurrentBrush();
    // Done before the busy cursor is set, so these returns have nothing to put back. OpenNozzle
    // returns nothing, hence the second check.
    if (brush.stroke_type == 3 && !host.NozzleLoaded()) {
        if (caution_alert(222, 136, TKvoStringUTF8(), 5) != 1) return 0;
        host.OpenNozzle();
        if (!host.NozzleLoaded()) return 0;
    }
    host.SetCursor(4);
    // Wet paint and depth the target cannot be given stop the run before it
    // paints, told as any other shortage of memory.
    bool prepared = true;
    if (brush.pen_type >= 41 && brush.pen_type <= 45 && brush.stroke_type != 3 && !host.TargetHasDigitalWet(target)) {
        host.CreateDigitalWet(target);
        prepared = host.TargetHasDigitalWet(target);
    }
    // Skipped once the wet paint has failed. Only bit 2 asks for depth: a mask of 3 does, a mask
    // of 1 does not.
    if (prepared && (brush.z_drawing_mask & 2)) prepared = host.EnsureImpasto(target);
    if (!prepared) {
        host.SetCursor(-1);
        stop_alert(kOutOfMemoryAlert);
        return 0;
    }

    const bool applying = host.AutoPaintingApplying();
    const Rect extent = applying ? Rect{0, 0, 0, 0} : host.StrokeExtent();
    // The area is widened by the stroke's reach plus one pixel, because a stroke may start on its
    // edge. With left 100, right 200 and a reach of -10 to 10, the result runs from 89 to 211.
    // Undo saves this area, so it must be worked out before any stroke.
    dirty = Rect{clampEdge(area.top + extent.top - 1), clampEdge(area.left + extent.left - 1),
                 clampEdge(area.bottom + extent.bottom + 1), clampEdge(area.right + extent.right + 1)};

    aborted = false;
    if (!host.OpenUndo(target, dirty)) {
        host.SetCursor(-1); // the busy cursor would otherwise stay
        return 0;
    }
    // What the run changes for itself comes back however it ends: the busy
    // cursor, the multi stroke and its open undo entry, then the recorded
    // stroke's playback switch.
    Zantiq::Orvella::Utility::ScopeSteps runBack(ReportRunNotPutBack);
    // The old value is kept before the switch is forced on below. The steps are set up only after
    // OpenUndo succeeds, so CloseUndo never runs without an open entry.
    bool& playback = runBack.keep(recorded_stroke().stroke_playback);
    runBack.atEnd([&host] {
        host.SetCursor(-1);
        host.SetMultiStroke(false);
        host.CloseUndo();
    });
    host.SetMultiStroke(true);
    playback = true;

    int result = 0;
    Fixed x = 0, y = 0;
    if (replay) {
        // Neither a cancel nor a failed stroke ends a replay early. Each stroke takes two draws,
        // so a count of 7 uses 14.
        for (int i = 0; i < count; ++i) {
            randomPoint(area, x, y);
            host.PlayStroke(x, y, 1);
        }
        result = count;
    } else if (host.SmartStrokesEnabled()) {
        result = host.DoSmartStrokes();
    } else {
        // Compared only after a stroke is counted, so at least one is tried even when 0 are
        // wanted, and 2.5 gives three.
        const double wanted = host.NumberOfRandomStrokes();
        while (true) {
            randomPoint(area, x, y);
            short mode = 1;
            if (applying) {
                host.GenerateNextStroke();
                mode = 3;
            }
            // Leaves before the count goes up, so a stroke that could not be played is not
            // recorded.
            if (!host.PlayStroke(x, y, mode)) break;
            ++result;
            if (result >= wanted) break;
            if (applying && !host.YieldToSpeedSettings()) break;
            if (host.TestCancel()) break;
        }
    }

    return result;
}

// Passes its own address so that the function registered is the one later called.
bool proc_stroke_record(short r, session_channel* c, token_header* h, char** text, bool) {
    return modeToken(kRecordLine, playRecordMode, r, c, h, text, proc_stroke_record);
}
bool proc_stroke_playback(short r, session_channel* c, token_header* h, char** text, bool) {
    return modeToken(kPlaybackLine, playPlaybackMode, r, c, h, text, proc_stroke_playback);
}
bool proc_stroke_stop_playback(short r, session_channel* c, token_header* h, char** text, bool) {
    return modeToken(kStopPlaybackLine, playStopPlaybackMode, r, c, h, text, proc_stroke_stop_playback);
}

// Registers by itself like modeToken, but goes through HandleToken because this line carries a
// value, which reaches playAutoPlayback as the count.
bool proc_stroke_auto_playback(short request, session_channel* c, token_header* h, char** text, bool alternate) {
    if (request == kRequestRegister) {
        register_keyword("auto_playback", proc_stroke_auto_playback);
        register_token(kTokenAutoPlayback, proc_stroke_auto_playback, kNeedsDocument);
        return true;
    }
    return Script::HandleToken(kAutoPlaybackLine, playAutoPlayback, request, c, h, text, alternate);
}
