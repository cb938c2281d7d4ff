// The process-wide nested progress report: a current report in globals and a stack of
// the enclosing ones. The panel appears late (after 90 ticks, and only when the work is
// less than three quarters done) so short operations flash nothing.
#include "resources/progress.h"

#include "platform/classic/events.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"

#include <cstdint>

std::wstring wk_string;
SInt16 wk_show = 0;
float wk_frac = 0.0f;
SInt16 wk_x = 0;
bool wk_modify_heap = false;
UInt32 wk_dialog_timestamp = 0;
UInt32 wk_clocktime = 0;
SInt16 wk_cursor = 0;
SInt16 pg_bar_stack = 0;
std::vector<ProgressEntry> progress_stack(16);

bool wk_suppress_progress = false;
bool g_abortOperationIsAllowed = true;
bool g_lastOperationWasAborted = false;
bool g_modalStateChanged = false;

namespace {

using Zantiq::Orvella::Resources::IProgressHost;
using Zantiq::Orvella::Resources::ProgressHost;
using Zantiq::Orvella::Resources::ProgressPanel;

constexpr int kBusyCursor = 300;     // first of the eight busy-cursor frames
constexpr UInt32 kCursorTicks = 6;   // ticks between cursor frames
constexpr UInt32 kPanelDelay = 90;   // ticks before a pending panel may show
constexpr float kNearlyDone = 0.75f; // a report this far along never shows its panel
constexpr int kBarWidth = 201;

UInt32 now() { return EventClock::get().ticks(); }

void setCursor(int number) {
    ProgressHost::get().setCursor(number);
}

ProgressEntry currentState() {
    return ProgressEntry{wk_show,     wk_frac,      wk_x,      wk_modify_heap,
                         wk_dialog_timestamp, wk_clocktime, wk_cursor, wk_string};
}

void restoreState(const ProgressEntry& e) {
    wk_show = e.show;
    wk_frac = e.frac;
    wk_x = e.x;
    wk_modify_heap = e.modifyHeap;
    wk_dialog_timestamp = e.dialogTimestamp;
    wk_clocktime = e.clocktime;
    wk_cursor = e.cursor;
    wk_string = e.title;
}

void showPanel() {
    if (pg_bar_stack == 0)
        return;
    ProgressPanel::get().show(wk_string);
    wk_show = 1;
    IProgressHost& host = ProgressHost::get();
    if (!host.inModalMenuState()) {
        g_modalStateChanged = true;
        host.setModalMenuState(true);
    }
}

// Opens a report: saves the enclosing one and starts the new one's state.
void startReport(const std::wstring& title, bool modifyHeap, bool deferred) {
    if (wk_suppress_progress)
        return;
    if (pg_bar_stack < INT16_MAX) {
        ++pg_bar_stack;
        if (progress_stack.size() <= size_t(pg_bar_stack))
            progress_stack.resize(size_t(pg_bar_stack) + 1);
        progress_stack[size_t(pg_bar_stack)] = currentState();
    }
    aborted = false;
    wk_string = title;
    wk_modify_heap = modifyHeap;
    wk_dialog_timestamp = wk_clocktime = now();
    wk_cursor = 0;
    setCursor(kBusyCursor);
    wk_frac = 0.0f;
    wk_x = 0;
    if (deferred)
        wk_show = -1;
    else
        showPanel();
}

std::wstring pascalTitle(const unsigned char* title) {
    if (title == nullptr)
        return std::wstring();
    return static_cast<std::wstring>(TKvoStringUTF8(title));
}

// Steps 3 to 9 of reporting a fraction; true when the user cancelled.
bool report(float fraction, bool testCancel) {
    if (testCancel && g_abortOperationIsAllowed && test_abort()) {
        g_lastOperationWasAborted = true;
        return true;
    }
    if (!(fraction >= 0.0f))
        fraction = 0.0f;
    if (fraction > 1.0f)
        fraction = 1.0f;
    if (pg_bar_stack == 0 || wk_show == 0)
        return false;

    const UInt32 t = now();
    if (t > wk_clocktime + kCursorTicks) {
        wk_clocktime = t;
        wk_cursor = SInt16((wk_cursor + 1) & 7);
        setCursor(kBusyCursor + wk_cursor);
    }
    if (wk_show == -1) {
        if (t <= wk_dialog_timestamp + kPanelDelay)
            return false;
        if (fraction >= kNearlyDone)
            return false;
        showPanel();
    }
    if (!(fraction > wk_frac))
        return false;
    wk_frac = fraction;
    const SInt16 x = SInt16(wk_frac * kBarWidth);
    if (x == wk_x || wk_show == 0 || pg_bar_stack == 0)
        return false;
    ProgressPanel::get().setFraction(wk_frac);
    wk_x = x;
    return false;
}

bool reportValue(unsigned int value, bool cancel) {
    if (wk_suppress_progress)
        return false;
    if (value > 65535)
        value = 65535;
    return report(float((double(value) + 0.5) / 65535.0), cancel);
}

// Closes the current level and gives the enclosing report back.
void pop() {
    restoreState(progress_stack[size_t(pg_bar_stack)]);
    progress_stack[size_t(pg_bar_stack)] = ProgressEntry();
    --pg_bar_stack;
    ProgressPanel::get().setTitle(wk_string);
}

} // namespace

void wk_start(unsigned char* title) {
    g_lastOperationWasAborted = false;
    startReport(pascalTitle(title), true, true);
}

void wk_start(const std::wstring& title) {
    g_lastOperationWasAborted = false;
    startReport(title, true, true);
}

void wk_start(const std::string& key) {
    g_lastOperationWasAborted = false;
    startReport(Zantiq::Orvella::Platform::String::Table::instance()->getString(key), true, true);
}

void wk_start_heap(unsigned char* title, bool deferred) {
    startReport(pascalTitle(title), deferred, deferred);
}

void wk_start_heap(const std::wstring& title, bool deferred) {
    startReport(title, deferred, deferred);
}

void real_wk_start() { showPanel(); }

bool wk_fraction(unsigned short value, bool cancel) { return reportValue(value, cancel); }

bool wk_fraction(int value, bool cancel) {
    // A negative value counts as the largest.
    return reportValue(value < 0 ? 65535u : unsigned(value), cancel);
}

bool wk_fraction(unsigned int value, bool cancel) { return reportValue(value, cancel); }

bool wk_fraction(float fraction, bool cancel) {
    if (wk_suppress_progress)
        return false;
    return report(fraction, cancel);
}

void wk_done() {
    if (wk_suppress_progress || pg_bar_stack == 0)
        return;
    if (wk_show == 1) {
        report(1.0f, true);
        wk_show = 0;
        ProgressPanel::get().hide();
        if (g_modalStateChanged) {
            ProgressHost::get().setModalMenuState(false);
            g_modalStateChanged = false;
        }
    }
    pop();
    if (pg_bar_stack == 0)
        ProgressHost::get().finished();
}

void wk_draw(OpaqueDialogPtr*, short) {
    if (pg_bar_stack == 0)
        return;
    ProgressPanel::get().setFraction(wk_frac);
    wk_x = SInt16(wk_frac * kBarWidth);
}
