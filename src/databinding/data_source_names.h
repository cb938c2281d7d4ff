// The names that the program, its layouts and the framework's factories must
// agree on: the shared data-source names, the framework messages and the
// event-responder names, each a constant string used exactly as written, plus
// the tag that marks a responder name in a layout's event binding.
#pragma once

#include <array>
#include <string>
#include <string_view>

// Each table is one list of (constant, text) rows, in declaration order; the
// constants and the lookup arrays below are made from it.
#define ORVELLA_DATA_SOURCE_NAMES(X)                                                               \
    X(kBrushTrackerDataSource, "brush-tracker-source")                                             \
    X(kBrushFavoritesDataSource, "brush-favorites-source")                                         \
    X(kTextFontDataSource, "text-font-source")                                                     \
    X(kTabModeSource, "tab-mode-source")                                                           \
    X(kPaletteModeVisibilitySource, "palette-mode-visible")                                        \
    X(kEraserModeSource, "eraser-mode-source")                                                     \
    X(kRubberStampModeSource, "rubber-stamp-mode-source")                                          \
    X(kCurrentVariantPicture, "current-variant-picture")                                           \
    X(kCurrentVariantName, "current-variant-name")                                                 \
    X(kPaperTexturePicture, "paper-texture-picture")                                               \
    X(kCurrentTexturePreview, "current-texture-preview")                                           \
    X(kCurrentBrushPreview, "current-brush-preview")                                               \
    X(kCurrentBrushSizePreview, "current-brush-size-preview")                                      \
    X(kCurrentBrushOpacityPreview, "current-brush-opacity-preview")                                \
    X(kTextureImageSource, "texture-image-source")                                                 \
    X(kBrushImageSource, "brush-image-source")                                                     \
    X(kBrushSizeImageSource, "brush-size-image-source")                                            \
    X(kBrushOpacityImageSource, "brush-opacity-image-source")                                      \
    X(kBrushOpacityEnabled, "brush-opacity-enabled")                                               \
    X(kCurrentGrainBrush, "current-grain-brush")                                                   \
    X(kCurrentNozzleBrush, "current-nozzle-brush")                                                 \
    X(kCurrentPatternBrush, "current-pattern-brush")                                               \
    X(kCurrentBrush, "current-brush")                                                              \
    X(kCurrentBrushNozzlePicture, "current-brush-nozzle-picture")                                  \
    X(kCurrentBrushPatternPicture, "current-brush-pattern-picture")                                \
    X(kDockedPalettesWidth, "docked-palettes-width")                                               \
    X(kDockedPalettesHeight, "docked-palettes-height")                                             \
    X(kBackgroundWindowSource, "background-window-source")                                         \
    X(kDrawerOpenCloseButtonTooltip, "drawer-open-close-button-tooltip")                           \
    X(kPalettesOpenCloseButtonTooltip, "palettes-open-close-button-tooltip")                       \
    X(kEnableUndoSource, "enable-undo")                                                            \
    X(kEnableRedoSource, "enable-redo")                                                            \
    X(kDrawerOpenButtonVisible, "drawer-open-button-visible")                                      \
    X(kDrawerCloseButtonVisible, "drawer-close-button-visible")                                    \
    X(kDrawerActiveButtonVisible, "drawer-active-button-visible")                                  \
    X(kCurrentColor, "current-color")                                                              \
    X(kCurrentColorRGB, "current-color-rgb")                                                       \
    X(kCurrentPaperColor, "current-paper-color")                                                   \
    X(kCurrentHSVMode, "hsv-color-mode")                                                           \
    X(kAnyBrushToolActive, "any-brush-tool-active")                                                \
    X(kAnyBrushToolUsingGrainActive, "any-brush-tool-using-grain-active")                          \
    X(kDropperToolActive, "dropper-tool-active")                                                   \
    X(kClonerToolActive, "cloner-tool-active")                                                     \
    X(kJPEGFileTypeSelected, "JPEG-file-type-selected")                                            \
    X(kEnableCutSource, "enable-cut")                                                              \
    X(kEnableCopySource, "enable-copy")                                                            \
    X(kEnablePasteSource, "enable-paste")                                                          \
    X(kSketchbookPagesThumbnailSource, "sketchbook-thumbnails-image-source")                       \
    X(kCurrentSketchbookPage, "current-sketchbook-page")                                           \
    X(kMoreThanOneSketchbookPage, "more-than-one-sketchbook-page")                                 \
    X(kLayersThumbnailSource, "layers-thumbnail-source")                                           \
    X(kCurrentLayer, "current-layer")                                                              \
    X(kAutopaintingPresetImageSource, "autopainting-preset-image-source")                          \
    X(kCurrentAutopaintingPreset, "current-autopainting-preset")                                   \
    X(kCurrentAutopaintingStyle, "current-autopainting-style")                                     \
    X(kAutopaintingEnabled, "autopainting-enabled")                                                \
    X(kAutopaintingPlaying, "autopainting-playing")                                                \
    X(kAutopaintingDone, "autopainting-done")                                                      \
    X(kMixerNeedsUpdate, "mixer-needs-update")                                                     \
    X(kCurrentMixerTool, "current-mixer-tool")                                                     \
    X(kPaintingFocusCount, "painting-focus-count")                                                 \
    X(kShowHidePanels, "show-hide-panels")                                                         \
    X(kShowHidePanelsToggle, "show-hide-panels-toggle")                                            \
    X(kShowHidePanelsText, "show-hide-panels-text")                                                \
    X(kShowHidePanelsToolTip, "show-hide-panels-tooltip")                                          \
    X(kEnableLayersPreview, "enable-layer-preview")                                                \
    X(kLayerViewThumbSize, "layer-view-thumb-size")                                                \
    X(kViewLibrariesAsList, "library-list-view")                                                   \
    X(kColorIndicatorPrimaryColorRGB, "primary-color-rgb")                                         \
    X(kColorIndicatorSecondaryColorRgb, "secondary-color-rgb")                                     \
    X(kColorIndicatorPrimaryColorTargeted, "primary-color-targeted")                               \
    X(kColorIndicatorInGrayscaleMode, "grayscale-color-mode")                                      \
    X(kColorIndicatorInClonesourceMode, "clonesource-color-mode")                                  \
    X(kColorIndicatorIsNotInClonesourceMode, "clonesource-color-mode-disabled")                    \
    X(kColorIndicatorInColorVariabilityMode, "color-variability-mode")                             \
    X(kColorIndicatorSwitchColorsEvent, "OnAppSwitchPrimaryAndSecondaryColors")                    \
    X(kColorPaletteSliderLabelRH, "color-palette-slider-label-R-H")                                \
    X(kColorPaletteSliderLabelGS, "color-palette-slider-label-G-S")                                \
    X(kColorPaletteSliderLabelBV, "color-palette-slider-label-B-V")                                \
    X(kColorPaletteSliderTooltipRH, "color-palette-slider-tooltip-R-H")                            \
    X(kColorPaletteSliderTooltipGS, "color-palette-slider-tooltip-G-S")                            \
    X(kColorPaletteSliderTooltipBV, "color-palette-slider-tooltip-B-V")                            \
    X(kLooksList, "look-list")                                                                     \
    X(kNozzleList, "nozzle-list")                                                                  \
    X(kSelectedPaintBucketColor, "selected-paint-bucket-color")                                    \
    X(kSelectedFillDialogColor, "selected-fill-dialog-color")                                      \
    X(kSelectedAdjustSelectedColorsDialogColor, "selected-adjust-selected-colors-dlg-color")       \
    X(kSelectedShapeStrokeColor, "selected-shape-stroke-color")                                    \
    X(kSelectedShapeFillColor, "selected-shape-fill-color")                                        \
    X(kSelectedTextFillColor, "selected-text-fill-color")                                          \
    X(kAlignBrushToPath, "align-brush-to-path")                                                    \
    X(kAlignBrushToPathEnabled, "align-brush-to-path-enabled")                                     \
    X(kPerspectiveGuidedBrush, "perspective-guided-brush")                                         \
    X(kPerspectiveGuidedBrushEnabled, "perspective-guided-brush-enabled")                          \
    X(kSelectedEsotMTGroutColour, "esoterica-mt-apply-grout-col")                                  \
    X(kSelectedEsotMTTileColour, "esoterica-mt-apply-tile-col")                                    \
    X(kSelectedEsotMTChangeColour, "esoterica-mt-change-colour-change-col")                        \
    X(kAdjustDyeConcentColour, "selected-dye-conc-color")                                          \
    X(kEnableSaveSource, "enable-save")                                                            \
    X(kEditGradientColorSelector, "edit-gradient-color-selector")                                  \
    X(kPopArtFillDabColour, "esot-pop-art-fill-dab-colour-col")                                    \
    X(kPopArtFillBackgroundColour, "esot-pop-art-fill-background-col")                             \
    X(kWoodCutChangeColour, "Woodcut-SelectedColor")                                               \
    X(kShapeAttributesStrokeColour, "shape-stroke-color")                                          \
    X(kShapeAttributesFillColour, "shape-fill-color")                                              \
    X(kGraphicalTooltipsEnabled, "graphical-tooltips-enabled")

// The X parameter is a macro that the caller supplies, so one list can yield different code: each
// row becomes whatever X makes of a constant and its text. X(kMainFrame_Move, "main-frame-move")
// becomes a string definition in one expansion and a table row in the other. The backslashes join
// all rows into a single logical line before comments are removed, so a // comment inside the list
// would swallow the rows after it. Every row except the last needs its backslash. The list stays
// defined after this header, so an includer can expand it again with its own X.
#define ORVELLA_FRAMEWORK_MESSAGES(X)                                                              \
    X(kApplication_FinishedLoading, "application-loaded")                                          \
    X(kMainFrame_Move, "main-frame-move")                                                          \
    X(kMainFrame_Resize, "main-frame-resize")                                                      \
    X(kMainFrame_ResizeComplete, "main-frame-resize-complete")                                     \
    X(kGroup_FinishedLoading, "group-loaded")                                                      \
    X(kDrawer_Resize, "drawer-resize")                                                             \
    X(kDrawer_Toggle, "drawer-toggle")                                                             \
    X(kDrawer_Drag, "drawer-drag")                                                                 \
    X(kShowModalDialog, "show-modal")                                                              \
    X(kCloseModalDialog, "close-modal")                                                            \
    X(kMainFrame_ChangeScrollbars, "show-hide-scrollbars")                                         \
    X(kPointInside, "point-inside")                                                                \
    X(kApplication_Refresh, "application-refresh")                                                 \
    X(kPalette_Visibility_Change, "palette-visibility-change")

// Constant and text are written separately because neither can be derived from the other:
// kNewSketchbookChangeLocationClickEvent stands for "onSketchbookSaveLocation", and
// kSelectLayerEvent for "onSelectLayer". Renaming a constant therefore affects only C++ code,
// while changing a text also breaks agreement with whatever spells that text out, such as a
// layout. The texts do not contain kEventResponderTag, so a binding that carries the tag, such as
// "event-responder:paper-texture-click", equals no row until the prefix is taken off. Letter case
// counts, since a plain string comparison tells "onSelectLayer" from "onselectlayer".
#define ORVELLA_EVENT_RESPONDER_NAMES(X)                                                           \
    X(kCurrentColorClickEvent, "current-color-click")                                              \
    X(kCurrentPaperColorClickEvent, "current-paper-color-click")                                   \
    X(kChangePaperColorClickEvent, "change-paper-color-click")                                     \
    X(kPaperTextureClickEvent, "paper-texture-click")                                              \
    X(kFillColorClickEvent, "fill-color-click")                                                    \
    X(kFillGradientClickEvent, "fill-gradient-click")                                              \
    X(kBrushNozzleClickEvent, "brush-nozzle-click")                                                \
    X(kBrushPatternClickEvent, "brush-pattern-click")                                              \
    X(kBrushSelectorClickEvent, "brush-selector-click")                                            \
    X(kBrushSizeSelectorClickEvent, "brush-size-selector-click")                                   \
    X(kBrushOpacitySelectorClickEvent, "brush-opacity-selector-click")                             \
    X(kMediaSettingsClickEvent, "media-settings-click")                                            \
    X(kVisibilityBadgeClickEvent, "visibility-badge-click")                                        \
    X(kNewSketchbookChangeLocationClickEvent, "onSketchbookSaveLocation")                          \
    X(kSketchbookNavigatePageEvent, "onSketchbookNavigatePage")                                    \
    X(kSelectLayerEvent, "onSelectLayer")                                                          \
    X(kAutopaintingPresetClickEvent, "autopainting-preset-click")

// Turns a row into a definition, semicolon included, which is why the rows need no separators and
// the expansions below end without one. Being inline, each constant is one object for the whole
// program, however many sources include this header. It is a std::string and so may be constructed
// at run time; an ordinary namespace-scope object defined after the include in its own source file
// is initialized later and may use it. Static members of implicitly instantiated templates have no
// such ordering and should not read these constants while they are being initialized.
#define ORVELLA_NAME_CONSTANT(constant, text) inline const std::string constant{text};
// Turns a row into a table element. The # operator quotes the identifier as it is spelled, so
// kDrawer_Drag gives NameRow{"kDrawer_Drag", "drawer-drag"}. The type has to be written out:
// std::array deduces both its element type and its length from these elements, and a bare pair of
// braces would give it nothing to deduce from. The leading :: makes the type name resolve the same
// way from whichever namespace expands the list. The comma left after the last row is allowed in a
// braced initializer.
#define ORVELLA_NAME_ROW(constant, text) ::Zantiq::Orvella::DataBinding::NameRow{#constant, text},

namespace Zantiq::Orvella::DataBinding {

// One row of a name table: the constant's name and its text.
struct NameRow {
    // The C++ identifier as a string, for example "kCurrentHSVMode", whose text is
    // "hsv-color-mode". It is unique within its table, because a repeated identifier would define
    // the same constant twice in one namespace and fail to compile. This member must stay ahead of
    // the text: the row macro fills the struct by position, and since both members have the same
    // type, swapping them would still compile while every row silently exchanged its two values.
    std::string_view constant;
    // Views a string literal, which lives as long as the program, so a row can be copied and kept
    // without owning anything. Uniqueness of the texts is not checked by the compiler. It matters
    // for data sources, because the registry files them by this text and a second source with the
    // same name takes over the first one's entry. A string_view does not convert implicitly to
    // std::string, so looking a row up in the registry needs an explicit std::string made from it.
    // The tables follow declaration order, not alphabetical order, so a binary search over them
    // would fail.
    std::string_view text;
};

namespace DataSourceNames {
// The macro's name is passed without parentheses, so it is not expanded as an argument; it
// replaces X first, and then each X(...) expands. The row for kEnableUndoSource becomes inline
// const std::string kEnableUndoSource{"enable-undo"}; and that string is the key to hand to
// DataSourceRegistry's find or wait. The registry compares keys exactly, so the capitals in
// "JPEG-file-type-selected" and "Woodcut-SelectedColor" count. The table after this is built from
// the literals rather than from these strings, so it is usable at compile time and does not depend
// on their construction.
ORVELLA_DATA_SOURCE_NAMES(ORVELLA_NAME_CONSTANT)
inline constexpr std::array kTable{ORVELLA_DATA_SOURCE_NAMES(ORVELLA_NAME_ROW)};
} // namespace DataSourceNames

namespace EventResponderNames {
// The separate namespace lets this table be called kTable like the other two, so code that names
// one has to qualify it: with using-directives for two of these namespaces, a plain kTable would
// be ambiguous. The array's length follows from the list, here 17 rows, so adding a responder
// takes one new row and no count to update. The new constant and its table entry then appear
// together and cannot drift apart.
ORVELLA_EVENT_RESPONDER_NAMES(ORVELLA_NAME_CONSTANT)
inline constexpr std::array kTable{ORVELLA_EVENT_RESPONDER_NAMES(ORVELLA_NAME_ROW)};
} // namespace EventResponderNames

// The prefix by which a layout's event binding marks a responder name.
inline const std::string kEventResponderTag{"event-responder:"};

} // namespace Zantiq::Orvella::DataBinding

namespace Zantiq::Orvella::DataBinding::Messages {
// Macros are expanded where they are used, so the lists could be written before the two row macros
// existed, but each expansion has to stand between the definitions of those macros and the #undef
// lines below. Another table must therefore be expanded above them; after them, the row macro
// names would be left as undeclared identifiers and fail to compile. The #undef lines also keep
// these helpers from reaching files that include this header. Index 0 of the resulting 14-row
// table is kApplication_FinishedLoading, with the text "application-loaded".
ORVELLA_FRAMEWORK_MESSAGES(ORVELLA_NAME_CONSTANT)
inline constexpr std::array kTable{ORVELLA_FRAMEWORK_MESSAGES(ORVELLA_NAME_ROW)};
} // namespace Zantiq::Orvella::DataBinding::Messages

#undef ORVELLA_NAME_CONSTANT
#undef ORVELLA_NAME_ROW
