// The suites through which a plug-in sees and edits the document's vector
// art (art objects in a tree, their paths, paint style, the one layer and
// the view), and the art material suite, which fills a plug-in's buffers
// with the current paper, gradient, pattern, weave, clone source and
// colours. Plain C, included at the end of orvella_plugin.h; every record
// has a fixed layout.
#ifndef ORVELLA_PLUGIN_ART_H
#define ORVELLA_PLUGIN_ART_H

#include <stdint.h>

#include "orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- results of the art suites besides the common ones. */
#define kXqzSegmentRange XQZ_CODE('S', 'E', 'G', 'M')
#define kXqzUnexpected XQZ_CODE('O', 'O', 'P', 'S')

/* An art object (a path, a compound path, a group, or the document itself
 * as the root of the tree) and the document's one layer. */
typedef void* XqzArt;
typedef void* XqzLayer;
/* A memory handle of art objects (a pointer to the pointer to the list). */
typedef XqzArt** XqzArtHandle;
typedef int32_t XqzFixed; /* 16.16 */
typedef uint8_t XqzBoolean;

/* Art types. */
enum { kXqzUnknownArt = 0, kXqzGroupArt = 1, kXqzPathArt = 2, kXqzCompoundPathArt = 3 };
/* Paint orders of new and moved art, relative to the prep art (any order
 * but these three goes directly below it). */
enum { kXqzPlaceBelow = 1, kXqzPlaceAbove = 2, kXqzPlaceInsideOnTop = 3, kXqzPlaceInsideOnBottom = 4 };
/* Art user attributes. */
enum { kXqzArtSelected = 1, kXqzArtFlag2 = 2, kXqzArtHidden = 4 };
/* The one layer. */
#define kXqzDummyLayer ((XqzLayer)(intptr_t)7)
/* Vertical values are mirrored about this page height: plug-in v = 792 - y. */
#define kXqzPageHeight 792

typedef struct XqzFixedPoint {
    XqzFixed h, v;
} XqzFixedPoint;
typedef struct XqzFixedRect {
    XqzFixed left, top, right, bottom;
} XqzFixedRect;

#pragma pack(push, 2)
/* One anchor with its two controls (26 bytes). */
typedef struct XqzPathSegment {
    XqzFixedPoint p;   /* anchor */
    XqzFixedPoint in;  /* incoming control */
    XqzFixedPoint out; /* outgoing control */
    uint8_t corner;    /* 1 corner, 0 smooth */
    uint8_t reserved;
} XqzPathSegment;

/* A colour (68 bytes): kind 0 grey (value[0] the amount of black), kind 1
 * four-colour (cyan, magenta, yellow, black); values are 16.16 fractions. */
enum { kXqzGrayColor = 0, kXqzFourColor = 1 };
typedef struct XqzColor {
    uint8_t kind;
    uint8_t reserved;
    XqzFixed value[4];
    uint8_t other[50];
} XqzColor;

/* A path's paint style (444 bytes). */
typedef struct XqzPathStyle {
    uint8_t fill_on;
    uint8_t stroke_on;
    XqzColor fill;
    uint8_t after_fill;
    uint8_t pad1;
    XqzColor stroke;
    uint8_t after_stroke;
    uint8_t pad2;
    XqzFixed stroke_width;
    int16_t unused1;
    uint8_t unused2[28];
    uint8_t unused3;
    uint8_t unused4;
    XqzFixed miter_limit;
    uint8_t unused5;
    uint8_t pad3;
    XqzFixed unused6;
    uint8_t name[256]; /* a length byte, then up to 255 characters */
} XqzPathStyle;
#pragma pack(pop)

/* ---- "AI Art Suite", version 2. */
#define kXqzArtSuite "AI Art Suite"
#define kXqzArtSuiteVersion 2
typedef struct XqzArtSuite {
    int32_t (*NewArt)(int16_t type, int16_t order, XqzArt prep, XqzArt* out);
    int32_t (*DisposeArt)(XqzArt art);
    int32_t (*ReorderArt)(XqzArt art, int16_t order, XqzArt prep);
    int32_t (*DuplicateArt)(XqzArt art, int16_t order, XqzArt prep, XqzArt* out);
    int32_t (*GetFirstArtOfLayer)(XqzLayer layer, XqzArt* out);
    int32_t (*GetLayerOfArt)(XqzArt art, XqzLayer* out);
    int32_t (*GetArtType)(XqzArt art, int16_t* out);
    int32_t (*GetArtUserAttr)(XqzArt art, int64_t mask, int64_t* out);
    int32_t (*SetArtUserAttr)(XqzArt art, int64_t mask, int64_t value);
    int32_t (*GetArtParent)(XqzArt art, XqzArt* out);
    int32_t (*GetArtFirstChild)(XqzArt art, XqzArt* out);
    int32_t (*GetArtSibling)(XqzArt art, XqzArt* out);
    int32_t (*GetArtPriorSibling)(XqzArt art, XqzArt* out);
    int32_t (*GetArtBounds)(XqzArt art, XqzFixedRect* out);
    int32_t (*GetArtCenterPointVisible)(XqzArt art, XqzBoolean* out);
    int32_t (*SetArtCenterPointVisible)(XqzArt art, XqzBoolean visible);
} XqzArtSuite;

/* ---- "AI Group Suite", version 2. */
#define kXqzGroupSuite "AI Group Suite"
#define kXqzGroupSuiteVersion 2
typedef struct XqzGroupSuite {
    int32_t (*GetGroupClipped)(XqzArt group, XqzBoolean* out);
    int32_t (*SetGroupClipped)(XqzArt group, XqzBoolean clipped);
} XqzGroupSuite;

/* ---- "AI Matching Art Suite", version 2. The handle out is the host's
 * memory handle of `count` art objects; none when the count is 0. */
#define kXqzMatchingArtSuite "AI Matching Art Suite"
#define kXqzMatchingArtSuiteVersion 2
typedef struct XqzMatchingArtSuite {
    int32_t (*GetSelectedArt)(XqzArtHandle* out, int64_t* count);
    int32_t (*GetMatchingArt)(const void* specs, int16_t spec_count, XqzArtHandle* out, int64_t* count);
} XqzMatchingArtSuite;

/* ---- "AI Path Suite", version 2. */
#define kXqzPathSuite "AI Path Suite"
#define kXqzPathSuiteVersion 2
typedef struct XqzPathSuite {
    int32_t (*GetPathSegmentCount)(XqzArt path, int16_t* out);
    int32_t (*SetPathSegmentCount)(XqzArt path, int16_t count);
    int32_t (*GetPathSegments)(XqzArt path, int16_t first, int16_t count, XqzPathSegment* out);
    int32_t (*SetPathSegments)(XqzArt path, int16_t first, int16_t count, const XqzPathSegment* in);
    int32_t (*GetPathClosed)(XqzArt path, XqzBoolean* out);
    int32_t (*SetPathClosed)(XqzArt path, XqzBoolean closed);
    int32_t (*GetPathGuide)(XqzArt path, XqzBoolean* out);
    int32_t (*SetPathGuide)(XqzArt path, XqzBoolean guide);
    int32_t (*GetPathSegmentSelected)(XqzArt path, int16_t index, int16_t* out);
    int32_t (*ReversePathSegments)(XqzArt path);
} XqzPathSuite;

/* ---- "AI Path Style Suite", version 2. */
#define kXqzPathStyleSuite "AI Path Style Suite"
#define kXqzPathStyleSuiteVersion 2
typedef struct XqzPathStyleSuite {
    int32_t (*GetPathStyle)(XqzArt art, XqzPathStyle* out);
    int32_t (*SetPathStyle)(XqzArt art, const XqzPathStyle* style);
    int32_t (*GetCurrentPathStyle)(XqzPathStyle* out);
} XqzPathStyleSuite;

/* ---- "AI Layer Suite", version 4. */
#define kXqzLayerSuite "AI Layer Suite"
#define kXqzLayerSuiteVersion 4
typedef struct XqzLayerSuite {
    int32_t (*CountLayers)(int64_t* out);
    int32_t (*GetNthLayer)(int64_t index, XqzLayer* out);
    int32_t (*GetCurrentLayer)(XqzLayer* out);
    int32_t (*SetCurrentLayer)(XqzLayer layer);
    int32_t (*GetFirstLayer)(XqzLayer* out);
    int32_t (*GetNextLayer)(XqzLayer layer, XqzLayer* out);
    int32_t (*InsertLayer)(XqzLayer layer, int16_t order, XqzLayer* out);
    int32_t (*DeleteLayer)(XqzLayer layer);
    int32_t (*GetLayerTitle)(XqzLayer layer, uint8_t* title);
    int32_t (*SetLayerTitle)(XqzLayer layer, const uint8_t* title);
    int32_t (*GetLayerColor)(XqzLayer layer, void* colour);
    int32_t (*SetLayerColor)(XqzLayer layer, const void* colour);
    int32_t (*GetLayerVisible)(XqzLayer layer, XqzBoolean* out);
    int32_t (*SetLayerVisible)(XqzLayer layer, XqzBoolean visible);
    int32_t (*GetLayerPreview)(XqzLayer layer, XqzBoolean* out);
    int32_t (*SetLayerPreview)(XqzLayer layer, XqzBoolean preview);
    int32_t (*GetLayerEditable)(XqzLayer layer, XqzBoolean* out);
    int32_t (*SetLayerEditable)(XqzLayer layer, XqzBoolean editable);
    int32_t (*GetLayerPrinted)(XqzLayer layer, XqzBoolean* out);
    int32_t (*SetLayerPrinted)(XqzLayer layer, XqzBoolean printed);
    int32_t (*GetLayerDimPlacedImages)(XqzLayer layer, XqzBoolean* out);
    int32_t (*SetLayerDimPlacedImages)(XqzLayer layer, XqzBoolean dim);
} XqzLayerSuite;

/* ---- "AI Document View Suite", version 2. */
#define kXqzDocumentViewSuite "AI Document View Suite"
#define kXqzDocumentViewSuiteVersion 2
typedef struct XqzDocumentViewSuite {
    int32_t (*GetDocumentViewBounds)(XqzFixedRect* out);
    int32_t (*GetDocumentViewCenter)(XqzFixedPoint* out);
    int32_t (*SetDocumentViewCenter)(const XqzFixedPoint* centre);
    int32_t (*GetDocumentViewZoom)(XqzFixed* out);
    int32_t (*SetDocumentViewZoom)(XqzFixed zoom);
    int32_t (*GetDocumentViewPort)(void** out);
    int32_t (*GetDocumentViewBitmap)(void** out);
    int32_t (*ArtworkPointToViewPoint)(const XqzFixedPoint* point, XqzPoint* out);
    int32_t (*ViewPointToArtworkPoint)(const XqzPoint* point, XqzFixedPoint* out);
} XqzDocumentViewSuite;

/* ---- "XQZ Art Material Suite", version 1. A rectangle (bottom and right
 * one past the last row and column) and a buffer of (bottom - top) rows of
 * (right - left) bytes (AM1Data) or pixel words (AM4Data: mask byte, red,
 * green, blue from high to low). */
#define kXqzArtMaterialSuite "XQZ Art Material Suite"
#define kXqzArtMaterialSuiteVersion 1
typedef struct AM1Data {
    XqzRect rect;
    uint8_t* data;
} AM1Data;
typedef struct AM4Data {
    XqzRect rect;
    uint32_t* data;
} AM4Data;
typedef struct XqzArtMaterialSuite {
    int32_t (*GetPaper)(AM1Data* data);
    int32_t (*GetGrad)(AM4Data* data);
    int32_t (*GetPattern)(AM4Data* data);
    int32_t (*GetPatternSize)(int16_t* height, int16_t* width);
    int32_t (*GetWeave)(AM4Data* data);
    int32_t (*GetClone)(AM4Data* data);
    int32_t (*GetCloneLum)(AM4Data* data);
    int32_t (*GetCurrentColor)(uint32_t* out);
    int32_t (*GetBackGroundColor)(uint32_t* out);
    int32_t (*WeaveLock)(const XqzRect* rect);
    int32_t (*WeaveUnlock)(void);
    int32_t (*GetSetGradRect)(const XqzRect* replacement, XqzRect* old);
} XqzArtMaterialSuite;

#ifdef __cplusplus
}
#endif

#endif
