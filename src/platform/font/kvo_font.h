// Fonts of the platform layer: TKvoFont describes one installed face (names,
// number, type, style, size, weight) and traces its glyph outlines and kerning;
// TFontList is the process-wide list of the system's faces in family order.
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/core/kvo_array.h"
#include "platform/core/kvo_counted.h"
#include "platform/strings/kvo_string.h"

using KvoFontType = UInt8;
using KvoFontImp = UInt8;

// The type of a new font, and "any type" when handed to a lookup.
inline constexpr KvoFontType kKvoFontTypeAny = 255;
// Style bit that decides which of two faces of the same family and style stays.
inline constexpr UInt32 kKvoFontStyleMergeBit = 0x20000000;
// Style word of a new font.
inline constexpr UInt32 kKvoFontStyleDefault = 0x80000000;

// Line metrics of a font in whole points (filled by no platform so far).
struct KvoFontInfo {
    SInt16 ascent = 0;
    SInt16 descent = 0;
    SInt16 widMax = 0;
    SInt16 leading = 0;
};

// A point of a glyph outline in points at the font's size; y grows upwards
// from the baseline and the origin is the character's origin.
struct TOutlinePoint {
    float x = 0;
    float y = 0;
};

// What tracing a glyph reports besides its outline. Only the advance width is
// written; the other fields stay as the caller set them.
struct TKvoCharacterMetrics {
    float offset = 0;
    float advanceWidth = 0;
    float advanceHeight = 0;
};

// The outline callbacks, in the order a font holds them. Each gets the
// caller's data pointer last; their results are not examined.
using KvoOutlineMoveToProc = int (*)(const TOutlinePoint& point, bool, void* data);
using KvoOutlineLineToProc = int (*)(const TOutlinePoint& point, void* data);
using KvoOutlineQuadToProc = int (*)(const TOutlinePoint& control, const TOutlinePoint& end,
                                     void* data);
using KvoOutlineCubicToProc = int (*)(const TOutlinePoint& control1, const TOutlinePoint& control2,
                                      const TOutlinePoint& end, void* data);
using KvoOutlineCloseProc = int (*)(void* data);

struct TKvoOutlineCallBacks {
    KvoOutlineMoveToProc moveTo = nullptr;
    KvoOutlineLineToProc lineTo = nullptr;
    KvoOutlineQuadToProc quadTo = nullptr; // never called by this platform
    KvoOutlineCubicToProc cubicTo = nullptr;
    KvoOutlineCloseProc closePath = nullptr;
};

class TKvoFont;

// The kerning source of one font, made on the font's first kerning request.
class TKvoKerning {
public:
    explicit TKvoKerning(TKvoFont* font);
    virtual ~TKvoKerning();
    TKvoKerning(const TKvoKerning&) = delete;
    TKvoKerning& operator=(const TKvoKerning&) = delete;

    // Kerning between two characters as a fraction of the point size.
    virtual float FindKerning(unsigned short first, unsigned short second) = 0;

    float GetDefaultOffset() const { return fDefaultOffset; }
    bool IsLoaded() const { return fLoaded; }

protected:
    bool fLoaded = false;
    TKvoFont* fFont;      // the font that owns this kerning
    float fDefaultOffset; // the font's base kerning offset when this was made
};

// The operations every font answers to.
class IKvoFont : public IKvoUnknown {
public:
    ~IKvoFont() override = default;

    virtual void GetName(TKvoStringUTF8& out) const = 0;
    virtual void GetDisplayName(TKvoStringUTF8& out) const = 0;
    virtual void GetStyleName(TKvoStringUTF8& out) const = 0;
    virtual void GetPostscriptName(TKvoStringUTF8& out) const = 0;
    virtual short GetFontNum() const = 0;
    virtual KvoFontType GetFontType() const = 0;
    virtual KvoFontImp GetFontImp() const = 0;
    virtual unsigned int GetFontStyle() const = 0;
    virtual float GetSize() const = 0;
    virtual unsigned int GetWeight() const = 0;
    virtual void GetFontInfo(KvoFontInfo& info) = 0;
    virtual void SetName(const TKvoStringUTF8& name) = 0;
    virtual void SetDisplayName(const TKvoStringUTF8& name) = 0;
    virtual void SetStyleName(const TKvoStringUTF8& name) = 0;
    virtual void SetPostscriptName(const TKvoStringUTF8& name) = 0;
    virtual void SetFontNum(short number) = 0;
    virtual void SetFontType(KvoFontType type) = 0;
    virtual void SetFontImp(KvoFontImp imp) = 0;
    virtual void SetFontStyle(unsigned int style) = 0;
    virtual void SetSize(float size) = 0;
    virtual void SetWeight(unsigned int weight) = 0;
    // Releases what *out holds and stores a new copy of this font.
    virtual void Clone(IKvoFont** out) const = 0;
    // Assigns this font to target.
    virtual void CopyData(IKvoFont* target) const = 0;
    // Traces one character with the given callbacks, which the font forgets
    // again afterwards; 0 or a failure status.
    virtual UInt32 BuildOutline(KvoOutlineMoveToProc moveTo, KvoOutlineLineToProc lineTo,
                                KvoOutlineQuadToProc quadTo, KvoOutlineCubicToProc cubicTo,
                                KvoOutlineCloseProc closePath, unsigned short character,
                                TKvoCharacterMetrics& metrics, void* data) = 0;
};

class TKvoFont : public TKvoCountedObject, public IKvoFont {
public:
    TKvoFont() = default;
    // Copies the font definition, style word, size, weight and match key; the
    // style name, PostScript name, base kerning offset and callbacks start
    // as in a new font.
    TKvoFont(const TKvoFont& other);
    // As the copy; keeps the target's own style name, PostScript name, base
    // kerning offset and callbacks, and drops its kerning.
    TKvoFont& operator=(const TKvoFont& other);
    ~TKvoFont() override;

    // Release what *out holds and store a new font (one reference).
    static void Create(TKvoFont** out);
    static void Create(const TKvoFont& source, TKvoFont** out);

    // The name of the system's interface font, looked up once; null when the
    // system names none.
    static const TKvoStringUTF8* GetSystemFontName();
    // Forgets the cached system font name (part of the font shut-down).
    static void ShutDown();

    UInt32 QueryInterface(const KvoGUID& iid, void** out) override;
    UInt32 AddRef() override;
    UInt32 Release() override;

    void GetName(TKvoStringUTF8& out) const override { out = fName; }
    void GetDisplayName(TKvoStringUTF8& out) const override { out = fDisplayName; }
    void GetStyleName(TKvoStringUTF8& out) const override { out = fStyleName; }
    void GetPostscriptName(TKvoStringUTF8& out) const override { out = fPostscriptName; }
    short GetFontNum() const override { return fFontNum; }
    KvoFontType GetFontType() const override { return fFontType; }
    KvoFontImp GetFontImp() const override { return fFontImp; }
    unsigned int GetFontStyle() const override { return fFontStyle; }
    float GetSize() const override { return fSize; }
    unsigned int GetWeight() const override { return fWeight; }
    void GetFontInfo(KvoFontInfo& info) override;
    void SetName(const TKvoStringUTF8& name) override { fName = name; }
    void SetDisplayName(const TKvoStringUTF8& name) override { fDisplayName = name; }
    void SetStyleName(const TKvoStringUTF8& name) override { fStyleName = name; }
    void SetPostscriptName(const TKvoStringUTF8& name) override { fPostscriptName = name; }
    void SetFontNum(short number) override { fFontNum = number; }
    void SetFontType(KvoFontType type) override { fFontType = type; }
    void SetFontImp(KvoFontImp imp) override { fFontImp = imp; }
    void SetFontStyle(unsigned int style) override { fFontStyle = style; }
    void SetSize(float size) override { fSize = size; }
    void SetWeight(unsigned int weight) override { fWeight = weight; }
    void Clone(IKvoFont** out) const override;
    void CopyData(IKvoFont* target) const override;
    UInt32 BuildOutline(KvoOutlineMoveToProc moveTo, KvoOutlineLineToProc lineTo,
                        KvoOutlineQuadToProc quadTo, KvoOutlineCubicToProc cubicTo,
                        KvoOutlineCloseProc closePath, unsigned short character,
                        TKvoCharacterMetrics& metrics, void* data) override;

    // Traces one character with the callbacks set by SetCallBacks; a callback
    // not set is skipped. 0 or a failure status.
    UInt32 BuildOutline(unsigned short character, TKvoCharacterMetrics& metrics, void* data);
    void SetCallBacks(KvoOutlineMoveToProc moveTo, KvoOutlineLineToProc lineTo,
                      KvoOutlineQuadToProc quadTo, KvoOutlineCubicToProc cubicTo,
                      KvoOutlineCloseProc closePath);
    const TKvoOutlineCallBacks& GetCallBacks() const { return fCallBacks; }

    // Kerning between two characters in points: the size times the kerning
    // source's value; 0 when no kerning source can be made.
    float FindKerning(unsigned short first, unsigned short second);

    // Copies only the font definition: names, number, implementation, type
    // and platform font reference.
    void CopyFontDef(TKvoFont& target) const;

    const TKvoStringUTF8& Name() const { return fName; }
    const TKvoStringUTF8& DisplayName() const { return fDisplayName; }
    const TKvoStringUTF8& StyleName() const { return fStyleName; }
    const TKvoStringUTF8& PostscriptName() const { return fPostscriptName; }
    SInt32 GetMatchKey() const { return fMatchKey; }
    void SetMatchKey(SInt32 key) { fMatchKey = key; }
    float GetBaseKerningOffset() const { return fBaseKerningOffset; }
    void SetBaseKerningOffset(float offset) { fBaseKerningOffset = offset; }
    void* GetPlatformFontRef() const { return fPlatformFontRef; }
    void SetPlatformFontRef(void* ref) { fPlatformFontRef = ref; }
    // The kerning source, null until the first FindKerning.
    TKvoKerning* GetKerning() const { return fKerning; }

    // Takes over F's face data when F replaces this element of a font list;
    // the place, display name and style name stay.
    void ReplaceFaceWith(const TKvoFont& face);

private:
    void CopyCommon(const TKvoFont& other);

    TKvoStringUTF8 fName;        // full name: family and style
    TKvoStringUTF8 fDisplayName; // family name; the list's order
    TKvoStringUTF8 fStyleName;   // face within the family
    TKvoStringUTF8 fPostscriptName;
    SInt16 fFontNum = 0;
    KvoFontType fFontType = kKvoFontTypeAny;
    KvoFontImp fFontImp = 0;
    UInt32 fFontStyle = kKvoFontStyleDefault;
    float fSize = 72.0f;
    UInt32 fWeight = 400;
    SInt32 fMatchKey = 0;
    float fBaseKerningOffset = 0;
    void* fPlatformFontRef = nullptr;
    TKvoKerning* fKerning = nullptr; // owned
    TKvoOutlineCallBacks fCallBacks;

    static TKvoStringUTF8* sSystemFontName;
    static bool sSystemFontNameLookedUp;
};

// The operations the font list answers to.
class IKvoFontList : public IKvoUnknown {
public:
    ~IKvoFontList() override = default;

    virtual unsigned int GetFontCount() const = 0;
    // Releases what *out holds; stores the face at index (one reference
    // added) or null beyond the count.
    virtual void GetFont(unsigned int index, IKvoFont** out) = 0;
    // Releases what *out holds and stores the face found by name (one
    // reference added) or null; answers the lookup's result.
    virtual int FindFont(const TKvoStringUTF8& name, IKvoFont** out) = 0;
    virtual int FindFont(const TKvoStringUTF8& name, KvoFontType type, unsigned int,
                         unsigned int key, IKvoFont** out, int) = 0;
};

// The system's faces in ascending order of family name. One process-wide list
// is built on the first GetFontList and lives until ShutDown.
class TFontList : public TKvoCountedObject, public IKvoFontList {
public:
    // The name every failed lookup falls back to.
    static constexpr const char kFallbackFontName[] = "Helvetica";

    TFontList() = default;
    ~TFontList() override = default;

    // Releases what *out holds and stores a new empty list (one reference).
    static void Create(TFontList** out);

    // The process-wide list, built on the first call.
    static TFontList* GetFontList();
    // Makes a new list filled from the system the process-wide one (the
    // argument is ignored).
    static TFontList* BuildFontList(bool);
    // Lets go of the process-wide list and of the platform's font caches.
    static void ShutDown();
    // Counts the process-wide lists made and let go of: what holds faces of
    // one list sees by it that the list is gone.
    static unsigned Generation();

    // Copies the n-th length-prefixed string of a list that starts with a
    // big-endian 16-bit count (n of 1 or less gives the first) into dst,
    // length byte included; dst gets an empty string when n lies beyond the
    // count. dst holds at least 256 bytes.
    static void GetPStringAt(const char* list, char* dst, short n);

    // Fills this list from the system's font collection.
    void LoadFonts();

    UInt32 QueryInterface(const KvoGUID& iid, void** out) override;
    UInt32 AddRef() override;
    UInt32 Release() override;

    unsigned int GetFontCount() const override { return CountFonts(); }
    void GetFont(unsigned int index, IKvoFont** out) override;
    int FindFont(const TKvoStringUTF8& name, IKvoFont** out) override;
    int FindFont(const TKvoStringUTF8& name, KvoFontType type, unsigned int, unsigned int key,
                 IKvoFont** out, int) override;
    // The full lookup: the first face whose name equals name ignoring case,
    // of the type (255 any) and match key (0 any); else the same for the
    // fallback face. Answers its position counted from 1, or -1 with out null.
    int FindFont(const TKvoStringUTF8& name, KvoFontType type, unsigned int, int key,
                 TKvoFont*& out, int);
    // The index of the first face with the number, out set to it; with no
    // match 0 and out at the first face. Answers 0 at once when re-entered.
    int FindFontNum(short number, TKvoFont*& out);

    // Adds a face in family order or merges it into the face of the same
    // family and style name; true when it became a new element.
    bool InsertFontOrdered(TKvoFont* face);

    unsigned int CountFonts() const { return fFonts.GetElemCount(); }
    // The face at index; null beyond the count.
    TKvoFont* At(int index) const { return index < 0 ? nullptr : fFonts.GetElem(UInt32(index)); }

    UInt16 GetType0Count() const { return fType0Count; }
    UInt16 GetType1Count() const { return fType1Count; }
    UInt16 GetInsertedCount() const { return fInsertedCount; }

private:
    // Position (from 1) of the first face matching name, type and key; 0 when none.
    int MatchFace(const TKvoStringUTF8& name, KvoFontType type, int key, TKvoFont*& out) const;
    // The same by the name `field` gives: faces of one family and style from
    // several files are merged into one entry under the first file's full
    // name, so another file's full name may be known only by its PostScript
    // name.
    int MatchFaceBy(const TKvoStringUTF8& (TKvoFont::*field)() const, const TKvoStringUTF8& name,
                    KvoFontType type, int key, TKvoFont*& out) const;
    void MergeFace(TKvoFont& existing, TKvoFont& face);
    void CountType(KvoFontType type, int delta);

    UInt16 fType1Count = 0;
    UInt16 fType0Count = 0;
    UInt16 fInsertedCount = 0;
    TKvoCountedPtrArray<TKvoFont> fFonts;

    static TFontList* sFontList;
    static bool sInFindFontNum;
    static unsigned sGeneration;
};

// ---- services of the platform's font system ----

// Fills the list with the system's faces.
void SysDepBuildFontList(TFontList& list);
// Traces one character of the font with the callbacks (see BuildOutline).
UInt32 SysDepBuildOutline(const TKvoFont& font, const TKvoOutlineCallBacks& callBacks,
                          unsigned short character, TKvoCharacterMetrics& metrics, void* data);
// The platform's kerning source for the font; null when none can be made.
TKvoKerning* MakeTKvoKerning(TKvoFont* font);
// The name of the system's interface font; false when there is none.
bool SysDepGetSystemFontName(TKvoStringUTF8& out);
// The full name of the face the system draws in place of the fallback font
// when that is not installed; false when there is none.
bool SysDepGetFallbackSubstitute(TKvoStringUTF8& out);
// Makes the outline engine ready; false when it cannot start.
bool SysDepInitTrueType();
// Font metrics services; they leave the record as it is.
void KvoGetFontInfo(TKvoFont* font, KvoFontInfo& info);
void SysDepGetMetrics(TKvoFont& font, KvoFontInfo& info);
// Closes the platform's open faces and empties its caches.
void SysDepShutDownFonts();
