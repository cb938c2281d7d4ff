// The art-object suites ("AI Art Suite", "AI Matching Art Suite", "AI Path
// Suite", "AI Path Style Suite", "AI Group Suite", "AI Layer Suite" and "AI
// Document View Suite"), through which plug-ins walk and edit the active
// document's shapes and groups as an art tree. Every art handle must be the
// document's canvas or an object in its tree, every index and count is
// checked before anything changes, and every change goes into one undo step
// per plug-in call.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "plugins/host/orvella_plugin.h"
#include "plugins/host/suite_row.h"

namespace Zantiq::Orvella::Plugins::Host {

const void* xqzArtInit();
const void* xqzArtInitCFM();
const void* xqzMatchingArtInit();
const void* xqzMatchingArtInitCFM();
const void* xqzPathInit();
const void* xqzPathInitCFM();
const void* xqzPathStyleInit();
const void* xqzPathStyleInitCFM();
const void* xqzGroupInit();
const void* xqzGroupInitCFM();
const void* xqzLayerInit();
const void* xqzLayerInitCFM();
const void* xqzDocumentViewInit();
const void* xqzDocumentViewInitCFM();

// The suite table's rows.
inline constexpr SuiteRow kArtSuiteRow{kXqzArtSuite, 2, 16, xqzArtInit, xqzArtInitCFM};
inline constexpr SuiteRow kMatchingArtSuiteRow{kXqzMatchingArtSuite, 2, 2, xqzMatchingArtInit,
                                               xqzMatchingArtInitCFM};
inline constexpr SuiteRow kPathSuiteRow{kXqzPathSuite, 2, 10, xqzPathInit, xqzPathInitCFM};
inline constexpr SuiteRow kPathStyleSuiteRow{kXqzPathStyleSuite, 2, 3, xqzPathStyleInit,
                                             xqzPathStyleInitCFM};
inline constexpr SuiteRow kDocumentViewSuiteRow{kXqzDocumentViewSuite, 2, 9, xqzDocumentViewInit,
                                                xqzDocumentViewInitCFM};
inline constexpr SuiteRow kGroupSuiteRow{kXqzGroupSuite, 2, 2, xqzGroupInit, xqzGroupInitCFM};
inline constexpr SuiteRow kLayerSuiteRow{kXqzLayerSuite, 4, 22, xqzLayerInit, xqzLayerInitCFM};

// The functions in slot order, for tests.
const XqzArtSuite& art_suite_functions();
const XqzMatchingArtSuite& matching_art_suite_functions();
const XqzPathSuite& path_suite_functions();
const XqzPathStyleSuite& path_style_suite_functions();
const XqzGroupSuite& group_suite_functions();
const XqzLayerSuite& layer_suite_functions();
const XqzDocumentViewSuite& document_view_suite_functions();

// The compound-path walk keeps this many levels; a walk that would go
// deeper is refused.
inline constexpr int kCompoundWalkLevels = 32;

// Shapes a plug-in changed, brought up to date (closed state, bounds, the
// enclosing group's rectangle, redraw) when two are pending, when `flush`
// is set, and at the end of each plug-in call. Null with `flush` brings
// every pending one up to date. A shape whose bounds changed has them
// recomputed by whichever flush handles it (the last argument is kept for
// the callers' form). The number still pending.
int plugin_touched_art(Picture::shape* s, bool bounds_changed, bool needs_redraw, bool flush,
                       bool recompute_bounds);

// The end of the outermost call into a plug-in: pending shapes are brought
// up to date, and when the call changed art the document is marked changed,
// its group bounds recomputed, its layer panels refreshed and its canvas
// redrawn; the call's undo step is closed.
void art_plugin_call_ended();

// Forgets the walk, the placement cache and the open undo step (a new
// start of the plug-ins).
void reset_art_suites();

} // namespace Zantiq::Orvella::Plugins::Host
