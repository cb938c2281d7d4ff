// The saved palette layout's file: what it writes reads back as the same
// arrangement, and a file that breaks the format is refused whole with a
// reason, whatever part of it is wrong.
#include "app/palette_layout_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Zantiq::Orvella::App::kMaxPaletteLayoutBytes;
using Zantiq::Orvella::App::kMaxPaletteLayoutPlaces;
using Zantiq::Orvella::App::palette_layout_text;
using Zantiq::Orvella::App::read_palette_layout;
using Zantiq::Orvella::Framework::PaletteArrangement;
using Zantiq::Orvella::Framework::PalettePlace;

// Checks the layout writer and reader against each other, then the reader alone on broken texts.
// read_palette_layout gives a value on success and otherwise puts the cause in `why`, which the
// second test searches for a phrase. Places adds the root element, so a case shows only the part
// that is wrong.
std::string Places(const std::string& inside) { return "<palettelayout>" + inside + "</palettelayout>"; }

TEST(PaletteLayoutFile, WhatIsWrittenReadsBackTheSame) {
    PaletteArrangement saved;
    // False is the telling value, since a file without the attribute reads as true. Among the
    // places, the name with quotes and brackets needs escaping, and it follows "Layers" because a
    // tab may name only a place listed before it.
    saved.panelsShown = false;
    saved.places = {
        {"Toolbox", "left", true, 0, 0, 80, 600, ""},
        {"Layers", "right", true, 0, 0, 260, 300, ""},
        {"Channels \"<&>\"", "right", false, 0, 0, 260, 300, "Layers"},
        {"Mixer", "floating", true, -40, 1200, 240, 180, ""},
    };
    std::string why;
    const auto read = read_palette_layout(palette_layout_text(saved), why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(*read, saved);
    // Nothing but the root: every palette stays, shown as the file says.
    const auto empty = read_palette_layout("<palettelayout/>", why);
    ASSERT_TRUE(empty) << why;
    EXPECT_TRUE(empty->places.empty());
    EXPECT_TRUE(empty->panelsShown);
}

TEST(PaletteLayoutFile, ABrokenFileIsRefusedWithItsReason) {
    std::string manyPlaces;
    // The `<=` makes one place more than the limit, and the numbered names keep the duplicate rule
    // from refusing the text instead.
    for (size_t i = 0; i <= kMaxPaletteLayoutPlaces; ++i) manyPlaces += "<place palette=\"P" + std::to_string(i) + "\"/>";
    // In the tab case A is in the file, but only after B, which names it. The last case holds
    // nothing but spaces inside the root, so its size is the one thing wrong with it.
    const struct Case {
        std::string text;
        const char* reason; // a part of the reason given
    } cases[] = {
        {"", "not well-formed"},
        {"<palettelayout><place palette=\"A\">", "not well-formed"},
        {"<layouts/>", "not <palettelayout>"},
        {Places("<item palette=\"A\"/>"), "not a <place>"},
        {Places("<place area=\"left\"/>"), "names no palette"},
        {Places("<place palette=\"" + std::string(256, 'n') + "\"/>"), "longer than 255"},
        {Places("<place palette=\"A\" area=\"middle\"/>"), "\"middle\""},
        {Places("<place palette=\"A\" visible=\"yes\"/>"), "not true or false"},
        {"<palettelayout panels=\"1\"/>", "not true or false"},
        {Places("<place palette=\"A\" x=\"100001\"/>"), "\"x\" of \"A\""},
        {Places("<place palette=\"A\" y=\"-100001\"/>"), "\"y\" of \"A\""},
        {Places("<place palette=\"A\" width=\"-1\"/>"), "\"width\" of \"A\""},
        {Places("<place palette=\"A\" height=\"12px\"/>"), "\"height\" of \"A\""},
        {Places("<place palette=\"A\" x=\"\"/>"), "\"x\" of \"A\""},
        {Places("<place palette=\"A\"/><place palette=\"A\"/>"), "placed twice"},
        {Places("<place palette=\"B\" tab=\"A\"/><place palette=\"A\"/>"), "not placed before it"},
        {Places(manyPlaces), "more than 1024"},
        {Places(std::string(kMaxPaletteLayoutBytes, ' ')), "larger than"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a reason left from the one before cannot pass.
        std::string why;
        EXPECT_FALSE(read_palette_layout(c.text, why)) << c.text.substr(0, 80);
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.text.substr(0, 80) << ": " << why;
    }
}

} // namespace
