// The process-wide font list: faces kept in ascending order of family name,
// duplicates of one family and style merged, and the lookups by name (with the
// fallback face) and by font number.
#include "platform/font/kvo_font.h"

#include <cstring>

// Owns the single shared font list and answers requests for faces by index, name or number.
// GetFontList builds the list on first use, and LoadFonts hands it to the platform code to be
// filled. InsertFontOrdered keeps the faces sorted by display name and passes duplicates to
// MergeFace, with CountType keeping the per-type totals in step. Name searches go through
// MatchFaceBy, falling back to substitute faces. Replacing or dropping the shared list raises the
// generation number.
TFontList* TFontList::sFontList = nullptr;
bool TFontList::sInFindFontNum = false;
unsigned TFontList::sGeneration = 0;

unsigned TFontList::Generation() { return sGeneration; }

void TFontList::Create(TFontList** out) {
    if (!out) return;
    if (*out) {
        (*out)->Release();
        *out = nullptr;
    }
    *out = new TFontList();
}

TFontList* TFontList::GetFontList() {
    if (!sFontList) BuildFontList(false);
    return sFontList;
}

TFontList* TFontList::BuildFontList(bool) {
    TFontList* list = new TFontList();
    TFontList* old = sFontList;
    // The new list is published before LoadFonts runs, so a GetFontList call made during loading
    // gets this list instead of starting another build.
    sFontList = list;
    ++sGeneration;
    if (old) old->Release();
    list->LoadFonts();
    return list;
}

void TFontList::ShutDown() {
    TFontList* old = sFontList;
    sFontList = nullptr;
    ++sGeneration;
    if (old) old->Release();
    TKvoFont::ShutDown();
    SysDepShutDownFonts();
}

void TFontList::LoadFonts() {
    SysDepBuildFontList(*this);
}

UInt32 TFontList::QueryInterface(const KvoGUID& iid, void** out) {
    return TKvoCountedObject::QueryInterface(iid, out);
}

UInt32 TFontList::AddRef() {
    return TKvoCountedObject::AddRef();
}

UInt32 TFontList::Release() {
    return TKvoCountedObject::Release();
}

void TFontList::GetFont(unsigned int index, IKvoFont** out) {
    if (!out) return;
    if (*out) {
        (*out)->Release();
        *out = nullptr;
    }
    // An index at or past the count leaves the slot null. Otherwise the caller receives its own
    // reference and must release it.
    if (index < CountFonts()) {
        TKvoFont* face = fFonts[index];
        if (face) face->AddRef();
        *out = face;
    }
}

int TFontList::FindFont(const TKvoStringUTF8& name, IKvoFont** out) {
    return FindFont(name, kKvoFontTypeAny, 0, 0u, out, 0);
}

int TFontList::FindFont(const TKvoStringUTF8& name, KvoFontType type, unsigned int,
                        unsigned int key, IKvoFont** out, int) {
    if (!out) return -1;
    if (*out) {
        (*out)->Release();
        *out = nullptr;
    }
    TKvoFont* found = nullptr;
    const int result = FindFont(name, type, 0, int(key), found, 0);
    // The inner search hands back a borrowed face, so the reference for the caller is added here.
    if (found) found->AddRef();
    *out = found;
    return result;
}

int TFontList::MatchFace(const TKvoStringUTF8& name, KvoFontType type, int key,
                         TKvoFont*& out) const {
    return MatchFaceBy(&TKvoFont::Name, name, type, key, out);
}

// The member pointer selects which name is compared, so family and PostScript names share the same
// filters. A key of 0 matches every face. The result is the index plus one, leaving 0 free for no
// match: a hit at index 0 answers 1.
int TFontList::MatchFaceBy(const TKvoStringUTF8& (TKvoFont::*field)() const, const TKvoStringUTF8& name,
                           KvoFontType type, int key, TKvoFont*& out) const {
    const UInt32 count = fFonts.GetElemCount();
    for (UInt32 i = 0; i < count; ++i) {
        TKvoFont* face = fFonts[i];
        if (!face) continue;
        if (type != kKvoFontTypeAny && type != face->GetFontType()) continue;
        if (key != 0 && key != face->GetMatchKey()) continue;
        if (!(face->*field)().IsEqualNotCaseSensitive(name)) continue;
        out = face;
        return int(i) + 1;
    }
    return 0;
}

int TFontList::FindFont(const TKvoStringUTF8& name, KvoFontType type, unsigned int, int key,
                        TKvoFont*& out, int) {
    out = nullptr;
    // The type and key filters apply to every fallback attempt too, so the fallback face can
    // itself be rejected. The result is a one-based position, or -1 with a null face when all
    // attempts miss.
    if (int position = MatchFace(name, type, key, out)) return position;

    // The fallback face, tried once.
    const TKvoStringUTF8 fallback(kFallbackFontName);
    if (int position = MatchFace(fallback, type, key, out)) return position;

    // Where the fallback face is not installed, the face the system draws in
    // its place stands in for it.
    TKvoStringUTF8 substitute;
    // A substitute equal to the fallback name is skipped, since that name has just been tried.
    if (SysDepGetFallbackSubstitute(substitute) && !substitute.IsEmpty() &&
        !substitute.IsEqualNotCaseSensitive(fallback)) {
        if (int position = MatchFace(substitute, type, key, out)) return position;
        if (int position = MatchFaceBy(&TKvoFont::PostscriptName, substitute, type, key, out))
            return position;
    }
    out = nullptr;
    return -1;
}

// Unlike FindFont, this answers a zero-based index. With no match it answers 0 and leaves the
// first face in out, so 0 alone does not prove a match. A nested call returns 0 without touching
// out.
int TFontList::FindFontNum(short number, TKvoFont*& out) {
    if (sInFindFontNum) return 0;
    sInFindFontNum = true;
    int result = 0;
    const UInt32 count = fFonts.GetElemCount();
    if (count > 0) out = fFonts[0];
    for (UInt32 i = 0; i < count; ++i) {
        TKvoFont* face = fFonts[i];
        // Both sides are compared as 16-bit unsigned values, so -1 and 65535 are the same number.
        if (face && UInt16(face->GetFontNum()) == UInt16(number)) {
            out = face;
            result = int(i);
            break;
        }
    }
    sInFindFontNum = false;
    return result;
}

// Only types 0 and 1 are counted; other types leave both totals unchanged.
void TFontList::CountType(KvoFontType type, int delta) {
    if (type == 0)
        fType0Count = UInt16(fType0Count + delta);
    else if (type == 1)
        fType1Count = UInt16(fType1Count + delta);
}

// When just one face has the merge bit, the one without it is kept. Otherwise the newcomer
// replaces the existing face only if it is type 1 and the existing one is not. The list element
// stays in place and only the type totals shift.
void TFontList::MergeFace(TKvoFont& existing, TKvoFont& face) {
    const bool faceHasBit = (face.GetFontStyle() & kKvoFontStyleMergeBit) != 0;
    const bool existingHasBit = (existing.GetFontStyle() & kKvoFontStyleMergeBit) != 0;
    bool replace;
    if (existingHasBit != faceHasBit)
        replace = existingHasBit; // the face without the bit wins
    else
        replace = existing.GetFontType() != 1 && face.GetFontType() == 1;
    if (!replace) return;
    CountType(existing.GetFontType(), -1);
    existing.ReplaceFaceWith(face);
    CountType(face.GetFontType(), +1);
}

// Inserts before the first greater display name: B goes to index 1 between A and C, and a face
// greater than all others goes to the end. Equal names with different styles sit side by side,
// newest last. False means the list did not grow, whether through a null face, a merge or a failed
// insertion.
bool TFontList::InsertFontOrdered(TKvoFont* face) {
    if (!face) return false;
    const KvoFontType type = face->GetFontType();
    const UInt32 count = fFonts.GetElemCount();
    UInt32 at = count;
    for (UInt32 i = 0; i < count; ++i) {
        TKvoFont* element = fFonts[i];
        if (!element) continue;
        if (face->DisplayName() < element->DisplayName()) {
            at = i;
            break;
        }
        if ((type == 0 || type == 1) && face->DisplayName() == element->DisplayName() &&
            face->StyleName() == element->StyleName()) {
            MergeFace(*element, *face);
            return false;
        }
    }
    if (!fFonts.InsertElem(at, face)) return false;
    CountType(type, +1);
    ++fInsertedCount;
    return true;
}

// The list is a big-endian 16-bit count followed by length-prefixed strings. For 00 02, 03 "Abc",
// 02 "XY" and n = 2, the loop skips 1 + 3 bytes and copies 02 "XY". The copy keeps its length byte
// and gets no terminating zero, so dst may need 256 bytes. An n below 1 reads as 1.
void TFontList::GetPStringAt(const char* list, char* dst, short n) {
    if (!dst) return;
    dst[0] = 0;
    if (!list) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(list);
    const int count = SInt16(UInt16((bytes[0] << 8) | bytes[1]));
    if (n < 1) n = 1;
    if (n > count) return; // beyond the list: an empty string
    const char* entry = list + 2;
    for (short i = 1; i < n; ++i)
        entry += 1 + static_cast<unsigned char>(*entry);
    const size_t length = static_cast<unsigned char>(*entry);
    std::strncpy(dst, entry, length + 1);
}
