// Nested progress reports of long operations: wk_start opens a report, wk_fraction
// reports how far it has come and whether the user cancelled, wk_done closes it. The
// progress panel shows only for reports that run a while; tests and scripts register
// their own panel.
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

#include <string>
#include <vector>

namespace Zantiq::Orvella::Resources {

// The progress panel of the user-interface layer; by default nothing is shown.
class IProgressPanel {
public:
    virtual ~IProgressPanel() = default;
    virtual void show(const std::wstring&) {}
    virtual void setFraction(float) {}  // 0 to 1
    virtual void setTitle(const std::wstring&) {}
    virtual void hide() {}
};

// What progress reports ask of the layers above: the numbered busy cursor (frames 300
// to 307) and the menus' modal state. By default the cursor is left alone and the
// menus count as not modal.
class IProgressHost {
public:
    virtual ~IProgressHost() = default;
    virtual void setCursor(int) {}
    virtual bool inModalMenuState() const { return false; }
    virtual void setModalMenuState(bool) {}
    // The outermost report has closed: the busy cursor goes.
    virtual void finished() {}
};

// The program's progress window registers both; tests and scripts register their own.
using ProgressPanel = Registered<IProgressPanel>;
using ProgressHost = Registered<IProgressHost>;

} // namespace Zantiq::Orvella::Resources

// One saved report: the state of an enclosing report while an inner one runs.
struct ProgressEntry {
    SInt16 show = 0;
    float frac = 0.0f;
    SInt16 x = 0;
    bool modifyHeap = false;
    UInt32 dialogTimestamp = 0;
    UInt32 clocktime = 0;
    SInt16 cursor = 0;
    std::wstring title;
};

// The current report.
extern std::wstring wk_string;
extern SInt16 wk_show;  // -1 pending, 1 shown, 0 closed
extern float wk_frac;
extern SInt16 wk_x;     // bar position 0 to 201
extern bool wk_modify_heap;
extern UInt32 wk_dialog_timestamp;
extern UInt32 wk_clocktime;
extern SInt16 wk_cursor;
// Nesting depth, 0 when no report is open.
extern SInt16 pg_bar_stack;
// Saved states: entry d holds the state current when depth d was entered (entry 0 is
// not used). It grows with the depth, so every level keeps its state.
extern std::vector<ProgressEntry> progress_stack;

extern bool wk_suppress_progress;
extern bool g_abortOperationIsAllowed;
extern bool g_lastOperationWasAborted;
extern bool g_modalStateChanged;

struct OpaqueDialogPtr;

void wk_start(unsigned char* title);
void wk_start(const std::wstring& title);
// The title is the string table's text for "category|key" (other text as it is).
void wk_start(const std::string& key);
// With deferred false the panel shows at once.
void wk_start_heap(unsigned char* title, bool deferred);
void wk_start_heap(const std::wstring& title, bool deferred);
void real_wk_start();

// Values of 65535; true when the user cancelled.
bool wk_fraction(unsigned short value, bool cancel);
bool wk_fraction(int value, bool cancel);
bool wk_fraction(unsigned int value, bool cancel);
bool wk_fraction(float fraction, bool cancel);

void wk_done();
void wk_draw(OpaqueDialogPtr* dialog, short item);
