// The start-up sequence: loads the user-interface framework, prepares the
// process-wide window and resource settings, then brings every subsystem up
// through the start-up rows the libraries declare, phase by phase, each row
// after the rows it names; the first that fails ends start-up (some with alert 9876 and the step's
// index) and the application then terminates. Subsystems not built yet are reached through
// App::IStartupSubsystems (missing_services.h).
#pragma once

#include <cstdint>
#include <span>

#include "utility/start_up_rows.h"

// True once documents may be opened; until then opening refuses.
extern bool g_bHasOrvellaEvenFinishedStartingUp_Orvl00036266;
// The application's resource file when start-up began, and the localised
// resource file start-up opened (-1: none).
extern int16_t application_rsrcid;
extern int16_t main_rsrcid;
// Window structure sizes the document windows' default sizes come from.
extern int16_t window_scroll_bar_width;
extern int16_t window_scroll_bar_height;
extern int16_t window_top_structure_height;
extern int16_t window_left_structure_width;
extern int16_t window_right_structure_width;
extern int16_t window_bottom_structure_height;
extern int16_t window_structure_horz_edge;
// The processor-extension choice of the display and brush procedures.
extern bool emmx;
// Set once the brush engine's start-up step has succeeded (its shut-down is
// then due).
extern bool brush_engine_started;

namespace Zantiq::Orvella::App {

// The whole start-up; true when the application is ready. On failure
// progress reporting stays off and nothing already done is undone.
bool loadOrvella();
// Every start-up row the program's libraries declare, as the build gathered
// them; main_init2 runs them phase by phase in their order.
std::span<const Utility::StartUpRow* const> start_up_rows();

} // namespace Zantiq::Orvella::App

// The subsystems' start-up, the rows of each phase in turn; true when every
// row succeeded.
bool main_init2();
// The brush panels leave the registered slots main_init2 chained them into,
// so that a later start in the same process chains them afresh.
void detach_brush_panels();
// Steps of main_init2.
bool load_menus();
void InitializeDataSources();
bool InitializeBrushes();
// The program's processor choice beyond the brush kernels: the SSE or plain
// display samplers and texture-map neighbourhood procedures.
void SelectOrvellaProcessorOptions(bool sse);
// Opens the pen tablet the spooler reads.
void test_wacom();
// Called by the framework once its event loop runs: opens the welcome screen
// when the preference asks for it and no document was handed over at launch.
void DisplayWelcomeBook();

// The alert of a failed start-up step and its indices.
constexpr short kStartupFailedAlert = 9876;
