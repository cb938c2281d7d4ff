// The platform font object: values of a new font, the factories, what copies
// and assignment carry over, and the font-definition copy.
#include "platform/font/kvo_font.h"

#include <gtest/gtest.h>

namespace {

// A string without text can give null, which std::string must not be built from.
std::string Utf8(const TKvoStringUTF8& s) {
    return s.GetUTF8() ? s.GetUTF8() : "";
}

// These three are only stored in a font to see whether copies carry them; the tests in this file
// trace no outline.
int NoMove(const TOutlinePoint&, bool, void*) {
    return 0;
}
int NoLine(const TOutlinePoint&, void*) {
    return 0;
}
int NoClose(void*) {
    return 0;
}

// A font with every field set to something other than a new font's value.
TKvoFont* MakeFullFont() {
    // The caller receives the only reference and must release it.
    TKvoFont* font = nullptr;
    TKvoFont::Create(&font);
    font->SetName(TKvoStringUTF8("Face Bold"));
    font->SetDisplayName(TKvoStringUTF8("Face"));
    font->SetStyleName(TKvoStringUTF8("Bold"));
    font->SetPostscriptName(TKvoStringUTF8("Face-Bold"));
    font->SetFontNum(17);
    font->SetFontType(1);
    font->SetFontImp(3);
    font->SetFontStyle(0x20000005);
    font->SetSize(12.5f);
    font->SetWeight(700);
    font->SetMatchKey(42);
    font->SetBaseKerningOffset(0.25f);
    // A made-up address that the tests compare but do not follow.
    font->SetPlatformFontRef(reinterpret_cast<void*>(0x1234));
    font->SetCallBacks(NoMove, NoLine, nullptr, nullptr, NoClose);
    return font;
}

TEST(KvoFont, NewFontHasTheDocumentedValues) {
    TKvoFont* font = nullptr;
    TKvoFont::Create(&font);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->RefCount(), 1);
    // The text starts as "x", so finding it empty shows that the getter overwrote it. It stays
    // empty after GetName and so proves less for the PostScript name.
    TKvoStringUTF8 text("x");
    font->GetName(text);
    EXPECT_TRUE(text.IsEmpty());
    font->GetPostscriptName(text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(font->GetFontNum(), 0);
    // 255 is the type of a face that belongs to neither listed type.
    EXPECT_EQ(font->GetFontType(), 255);
    EXPECT_EQ(font->GetFontImp(), 0);
    EXPECT_EQ(font->GetFontStyle(), 0x80000000u);
    EXPECT_EQ(font->GetSize(), 72.0f);
    EXPECT_EQ(font->GetWeight(), 400u);
    EXPECT_EQ(font->GetMatchKey(), 0);
    EXPECT_EQ(font->GetBaseKerningOffset(), 0.0f);
    EXPECT_EQ(font->GetPlatformFontRef(), nullptr);
    EXPECT_EQ(font->GetKerning(), nullptr);
    EXPECT_EQ(font->GetCallBacks().moveTo, nullptr);
    void* out = &text;
    EXPECT_EQ(font->QueryInterface(KvoGUID{}, &out), 0x80014002u);
    font->Release();
}

TEST(KvoFont, CreateReleasesWhatTheSlotHeld) {
    TKvoFont* held = nullptr;
    TKvoFont::Create(&held);
    // The count is now 2. Creating through slot gives up the reference the slot stood for, and the
    // extra one keeps the old font readable, with a count of 1.
    held->AddRef(); // keep it alive to watch its count
    TKvoFont* slot = held;
    TKvoFont::Create(&slot);
    EXPECT_NE(slot, held);
    EXPECT_EQ(held->RefCount(), 1);
    slot->Release();
    held->Release();
}

TEST(KvoFont, CopyCarriesTheDefinitionButNotStyleNamePostscriptNameOffsetOrCallbacks) {
    TKvoFont* source = MakeFullFont();
    TKvoFont* copy = nullptr;
    // The copy starts with a reference of its own, whatever the source's count, so both fonts are
    // released separately.
    TKvoFont::Create(*source, &copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Utf8(copy->Name()), "Face Bold");
    EXPECT_EQ(Utf8(copy->DisplayName()), "Face");
    EXPECT_TRUE(copy->StyleName().IsEmpty());
    // The empty names here, like the zero offset and the null callback below, are a new font's
    // values: the copy leaves these fields as Create set them.
    EXPECT_TRUE(copy->PostscriptName().IsEmpty());
    EXPECT_EQ(copy->GetFontNum(), 17);
    EXPECT_EQ(copy->GetFontType(), 1);
    EXPECT_EQ(copy->GetFontImp(), 3);
    EXPECT_EQ(copy->GetFontStyle(), 0x20000005u);
    EXPECT_EQ(copy->GetSize(), 12.5f);
    EXPECT_EQ(copy->GetWeight(), 700u);
    EXPECT_EQ(copy->GetMatchKey(), 42);
    EXPECT_EQ(copy->GetBaseKerningOffset(), 0.0f);
    EXPECT_EQ(copy->GetPlatformFontRef(), reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(copy->GetCallBacks().moveTo, nullptr);
    EXPECT_EQ(copy->RefCount(), 1);

    // Clone through the interface gives the same kind of copy.
    IKvoFont* clone = nullptr;
    // The clone comes with a reference that the caller releases, as with Create.
    source->Clone(&clone);
    ASSERT_NE(clone, nullptr);
    TKvoStringUTF8 text;
    clone->GetStyleName(text);
    EXPECT_TRUE(text.IsEmpty());
    clone->GetName(text);
    EXPECT_EQ(Utf8(text), "Face Bold");
    clone->Release();

    copy->Release();
    source->Release();
}

TEST(KvoFont, CreateFromTheFontTheSlotHoldsCopiesBeforeReleasing) {
    TKvoFont* font = MakeFullFont();
    // Source and slot are the same font, held by a single reference. Releasing the slot first
    // would destroy the source before it was read.
    TKvoFont::Create(*font, &font);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Utf8(font->Name()), "Face Bold");
    EXPECT_EQ(font->RefCount(), 1);
    font->Release();
}

TEST(KvoFont, AssignmentKeepsTheTargetsOwnFieldsAndDropsItsKerning) {
    TKvoFont* source = MakeFullFont();
    TKvoFont* target = nullptr;
    TKvoFont::Create(&target);
    target->SetStyleName(TKvoStringUTF8("Italic"));
    target->SetBaseKerningOffset(-0.5f);
    // The kerning source is made on the first lookup. Without this call the null check after the
    // copy would prove nothing.
    target->FindKerning('A', 'V'); // makes the kerning source
    ASSERT_NE(target->GetKerning(), nullptr);

    // CopyData writes from source into target, the argument.
    source->CopyData(target);
    EXPECT_EQ(Utf8(target->Name()), "Face Bold");
    EXPECT_EQ(target->GetWeight(), 700u);
    EXPECT_EQ(Utf8(target->StyleName()), "Italic");
    EXPECT_EQ(target->GetBaseKerningOffset(), -0.5f);
    // A kerning source is tied to the font's name, so one kept from before the copy could go on
    // answering with the pairs of the old face. The next lookup makes a new one.
    EXPECT_EQ(target->GetKerning(), nullptr);

    *target = *target; // self-assignment leaves the font intact
    EXPECT_EQ(Utf8(target->Name()), "Face Bold");
    target->Release();
    source->Release();
}

TEST(KvoFont, CopyFontDefCopiesOnlyTheDefinition) {
    TKvoFont* source = MakeFullFont();
    TKvoFont* target = nullptr;
    TKvoFont::Create(&target);
    // The direction is the same as for CopyData, but fewer fields travel: style, size, weight and
    // match key keep a new font's values, as the last checks show.
    source->CopyFontDef(*target);
    EXPECT_EQ(Utf8(target->Name()), "Face Bold");
    EXPECT_EQ(Utf8(target->DisplayName()), "Face");
    EXPECT_EQ(target->GetFontNum(), 17);
    EXPECT_EQ(target->GetFontImp(), 3);
    EXPECT_EQ(target->GetFontType(), 1);
    EXPECT_EQ(target->GetPlatformFontRef(), reinterpret_cast<void*>(0x1234));
    EXPECT_TRUE(target->StyleName().IsEmpty());
    EXPECT_EQ(target->GetFontStyle(), 0x80000000u);
    EXPECT_EQ(target->GetSize(), 72.0f);
    EXPECT_EQ(target->GetWeight(), 400u);
    EXPECT_EQ(target->GetMatchKey(), 0);
    target->Release();
    source->Release();
}

} // namespace
