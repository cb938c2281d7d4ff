// The selection path texts by which scripts name the selection, one layer
// item or one point of a shape's control point by list positions in the
// document's layer tree, since a replayed script cannot name objects by
// identity. Each form has a writer that walks the document and a reader that
// walks it again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "picture/picture_forward.h"
#include "shapes/point_selection.h"

namespace Zantiq::Orvella::Shapes {

// A text is a run of list indices and punctuation that ends in a terminator:
// "~" after a text of odd length, "~~" after one of even length, so every
// complete path has an even length. An index is an item's zero-based
// position in its list (a document's or a container's members, a shape's
// sub-shapes) counted from the list's first element (the bottom of the
// stacking order), every item counted.

// A point code digit is the sum of a control point's selection bits
// (kPointSelected counts 1, kPointWingsShown 2; shapes/point_selection.h).

// Alerts of list 1 the readers show: an unexpected or missing character, and
// an index, point digit or item the document does not have.
constexpr short kPathParseAlert = 551;
constexpr short kPathStructureAlert = 552;

// Levels of groups and sub-shapes a control point path can descend through.
constexpr int kControlPointPathLevels = 256;

// The whole selection: selected layers at any depth and, inside shapes,
// selected control points and selected sub-shapes. "~~" when nothing is
// selected.
std::string create_full_selection_path(Picture::canvas* document);
// The selected layers, looking only into expanded groups and image layers
// with members, with the current layer marked "#"; null without a document.
std::optional<std::string> create_item_selection_path(Picture::canvas* document);

// What a specific selection path names: one layer item, the document itself
// ("^"), or the head of the document's layer list ("@"), the place before its
// first item that layer moves take as a destination.
struct SelectionPathTarget {
    enum Kind { kNothing, kDocument, kListHead, kItem };
    Kind kind = kNothing;
    Picture::cruiser* item = nullptr;
};
// "~~" for an item that is nowhere in the document's tree.
std::string create_specific_selection_path(Picture::canvas* document, const SelectionPathTarget& target);

// Why a control point path was not written.
enum class ControlPointPathRefusal { kNone, kNotInDocument, kTooDeep };
// One point of one control point of a shape: "/" and an index per level of
// containers, ":" and an index per level of sub-shapes, then ";index.code".
// Null when the shape is not in the document, or when it lies deeper than
// kControlPointPathLevels levels or at a list position the form cannot carry
// (above 32767); `why` tells which.
std::optional<std::string> control_point_path(Picture::canvas* document, Picture::shape* s, int16_t index, int16_t code,
                                              ControlPointPathRefusal* why = nullptr);

// The readers. Each reads the text only within its length, stops at the
// first error, shows alert 551 (a character it did not expect, the end of
// the text included) or 552 (an index, point digit or item the document does
// not have) and answers false (or nothing); a refused text changes nothing,
// since the selecting readers check the whole text before they select. An
// item named twice in one text is refused as 552: the writers never do it,
// and refusing it keeps every read linear in the text and the tree.

// Deselects every control point and layer, then selects what the text names.
bool interpret_full_selection_path(Picture::canvas* document, std::string_view text);
// Makes no layer current, deselects every layer (and every control point with
// `all_cpts`), then selects the layers named, making the first one (or the one
// marked "#") current; with `all_cpts` every control point of a selected shape
// is selected too. On success the channel list, the layer panels and the
// menus are refreshed.
bool interpret_item_selection_path(Picture::canvas* document, std::string_view text, bool all_cpts);
// The one item the text names (kind kNothing after an alert).
SelectionPathTarget interpret_single_selection_path(Picture::canvas* document, std::string_view text);
// The shape, control point index and point code the text names; null, -1 and
// -1 with false after an alert.
bool interpret_control_point_path(Picture::canvas* document, std::string_view text, Picture::shape** s, int16_t* index,
                                  int16_t* code);

} // namespace Zantiq::Orvella::Shapes
