// The usage text the program prints, with the types it reads and the
// endings it saves under filled in from the table of file types.
#include "app/shell.h"

#include <gtest/gtest.h>

#include <string>

// Compares the whole usage text with a literal, so that a changed option, file type or line break
// shows up as a failure.
TEST(UsageText, IsTheProgramsOwnWithTheTypesWrappedUnderTheirOption) {
    // The types are written out here and not read from the table, so a type added there fails this
    // test until the text is brought in line. Descriptions start after 21 characters;
    // "--stroke-preview PICTURE" is too long for that, and its description begins on the next
    // line.
    const std::string expected =
        "usage: orvella [--open FILE | FILE]... [--play SCRIPT]... [--save PICTURE]\n"
        "  FILE, --open FILE  open a native document or a picture (PNG, JPEG, TIFF, GIF, PSD, BMP,\n"
        "                     PCX, Targa) as a new document, or play a script text\n"
        "  --play SCRIPT      play a script text of strokes onto the current document\n"
        "  --sketchbook       start in sketchbook mode: the last book (or a new one in the\n"
        "                     documents folder) shows its current page, as the preferences'\n"
        "                     start choice says; File Open and Save act on the book\n"
        "  --save PICTURE     save the painted document as PICTURE and end; its ending picks the\n"
        "                     format (.rif .png .jpg .jpeg .tif .tiff .gif .psd .bmp .pcx .tga .eps)\n"
        "  --stroke-preview PICTURE\n"
        "                     save the sample stroke of the current brush, as the brush selector\n"
        "                     shows a variant, as the JPEG PICTURE and end\n"
        "  --help             show this text\n"
        "A program already running for this user takes the files of a later start;\n"
        "a start that saves a picture always runs on its own document.\n";
    // As a std::string the contents are compared, not two addresses.
    EXPECT_EQ(std::string(Zantiq::Orvella::App::kUsage), expected);
}
