// The portable part of the platform font: its fields, copying, the outline
// callbacks and the kerning source it makes on first use.
#include "platform/font/kvo_font.h"

TKvoStringUTF8* TKvoFont::sSystemFontName = nullptr;
// Tells "not asked yet" from "asked, and the system named none"; the pointer is null in both
// cases.
bool TKvoFont::sSystemFontNameLookedUp = false;

// ---- kerning source ----

TKvoKerning::TKvoKerning(TKvoFont* font)
    : fFont(font), fDefaultOffset(font ? font->GetBaseKerningOffset() : 0.0f) {}

TKvoKerning::~TKvoKerning() = default;

// ---- font ----

TKvoFont::TKvoFont(const TKvoFont& other) : TKvoCountedObject(), IKvoFont() {
    CopyCommon(other);
}

TKvoFont& TKvoFont::operator=(const TKvoFont& other) {
    // Without this, assigning a font to itself would needlessly drop its kerning source.
    if (this == &other) return *this;
    CopyCommon(other);
    delete fKerning; // made again from the new definition on next use
    fKerning = nullptr;
    return *this;
}

TKvoFont::~TKvoFont() {
    delete fKerning;
}

// Leaves fKerning out on purpose: each font deletes its own source, so a copied pointer would be
// deleted twice.
void TKvoFont::CopyCommon(const TKvoFont& other) {
    fFontNum = other.fFontNum;
    fFontImp = other.fFontImp;
    fFontType = other.fFontType;
    fSize = other.fSize;
    fFontStyle = other.fFontStyle;
    fWeight = other.fWeight;
    fMatchKey = other.fMatchKey;
    fName = other.fName;
    fDisplayName = other.fDisplayName;
    fPlatformFontRef = other.fPlatformFontRef;
}

void TKvoFont::Create(TKvoFont** out) {
    if (!out) return;
    if (*out) {
        (*out)->Release();
        *out = nullptr;
    }
    *out = new TKvoFont();
}

void TKvoFont::Create(const TKvoFont& source, TKvoFont** out) {
    if (!out) return;
    // Copy first: source may be the very font *out holds.
    TKvoFont* copy = new TKvoFont(source);
    // This may destroy source, so it must not be read from here on.
    if (*out) (*out)->Release();
    *out = copy;
}

const TKvoStringUTF8* TKvoFont::GetSystemFontName() {
    if (!sSystemFontNameLookedUp) {
        // Set before the lookup, so a failed one is remembered too and null is answered until
        // ShutDown.
        sSystemFontNameLookedUp = true;
        TKvoStringUTF8 name;
        if (SysDepGetSystemFontName(name) && !name.IsEmpty())
            sSystemFontName = new TKvoStringUTF8(name);
    }
    return sSystemFontName;
}

// Pointers handed out by GetSystemFontName are invalid after this; clearing the flag lets the next
// call look the name up again.
void TKvoFont::ShutDown() {
    delete sSystemFontName;
    sSystemFontName = nullptr;
    sSystemFontNameLookedUp = false;
}

// This and the two methods below settle the same functions inherited through both bases on
// TKvoCountedObject, so a reference taken through either base goes to one count.
UInt32 TKvoFont::QueryInterface(const KvoGUID& iid, void** out) {
    return TKvoCountedObject::QueryInterface(iid, out);
}

UInt32 TKvoFont::AddRef() {
    return TKvoCountedObject::AddRef();
}

UInt32 TKvoFont::Release() {
    return TKvoCountedObject::Release();
}

void TKvoFont::GetFontInfo(KvoFontInfo& info) {
    KvoGetFontInfo(this, info);
}

void TKvoFont::Clone(IKvoFont** out) const {
    if (!out) return;
    // The copy comes before the release because *out may hold this very font, which the release
    // could destroy; no member is touched afterwards.
    TKvoFont* copy = new TKvoFont(*this);
    if (*out) (*out)->Release();
    *out = copy;
}

void TKvoFont::CopyData(IKvoFont* target) const {
    // A null target, or one that is not a TKvoFont, is left unchanged. Otherwise the assignment
    // also drops the target's kerning source.
    if (auto* font = dynamic_cast<TKvoFont*>(target)) *font = *this;
}

// Writes into the argument, not into this font; the target keeps its size, style word, weight and
// match key.
void TKvoFont::CopyFontDef(TKvoFont& target) const {
    target.fName = fName;
    target.fDisplayName = fDisplayName;
    target.fFontNum = fFontNum;
    target.fFontImp = fFontImp;
    target.fFontType = fFontType;
    target.fPlatformFontRef = fPlatformFontRef;
}

// Copies in the opposite direction to CopyFontDef, from the argument into this font. Unlike
// CopyCommon it also takes the PostScript name and base kerning offset, but not the display name.
void TKvoFont::ReplaceFaceWith(const TKvoFont& face) {
    if (this == &face) return;
    fName = face.fName;
    fPostscriptName = face.fPostscriptName;
    fFontNum = face.fFontNum;
    fFontType = face.fFontType;
    fFontImp = face.fFontImp;
    fFontStyle = face.fFontStyle;
    fSize = face.fSize;
    fWeight = face.fWeight;
    fMatchKey = face.fMatchKey;
    fBaseKerningOffset = face.fBaseKerningOffset;
    fPlatformFontRef = face.fPlatformFontRef;
}

void TKvoFont::SetCallBacks(KvoOutlineMoveToProc moveTo, KvoOutlineLineToProc lineTo,
                            KvoOutlineQuadToProc quadTo, KvoOutlineCubicToProc cubicTo,
                            KvoOutlineCloseProc closePath) {
    fCallBacks = {moveTo, lineTo, quadTo, cubicTo, closePath};
}

UInt32 TKvoFont::BuildOutline(unsigned short character, TKvoCharacterMetrics& metrics, void* data) {
    // A copy, so that a callback that changes the font's callbacks does not
    // change them halfway through this glyph.
    const TKvoOutlineCallBacks callBacks = fCallBacks;
    return SysDepBuildOutline(*this, callBacks, character, metrics, data);
}

UInt32 TKvoFont::BuildOutline(KvoOutlineMoveToProc moveTo, KvoOutlineLineToProc lineTo,
                              KvoOutlineQuadToProc quadTo, KvoOutlineCubicToProc cubicTo,
                              KvoOutlineCloseProc closePath, unsigned short character,
                              TKvoCharacterMetrics& metrics, void* data) {
    SetCallBacks(moveTo, lineTo, quadTo, cubicTo, closePath);
    const UInt32 status = BuildOutline(character, metrics, data);
    // Cleared whatever the status, so callbacks set earlier with SetCallBacks are gone too and
    // must be set again before the shorter BuildOutline is used.
    fCallBacks = {};
    return status;
}

float TKvoFont::FindKerning(unsigned short first, unsigned short second) {
    // Made once and kept until assignment or destruction; when none can be made, the next call
    // tries again.
    if (!fKerning) fKerning = MakeTKvoKerning(this);
    if (!fKerning) return 0.0f;
    // The source answers in fractions of the point size, so -0.0625 at size 12 gives -0.75 points.
    // The size is read on each call, so SetSize needs no new source.
    return fSize * fKerning->FindKerning(first, second);
}
