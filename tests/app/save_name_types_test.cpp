// The type a document is saved in by its name's ending: the native document
// by the endings its panels show, a foreign type we write by any ending its
// name is told by, any case; nothing for any other name.
#include "app/headless_documents.h"

#include <gtest/gtest.h>

namespace {

namespace App = Zantiq::Orvella::App;
using Zantiq::Orvella::Formats::FileType;

TEST(SaveNameTypes, TheEndingChoosesTheTypeSaved) {
    const struct {
        const char* path;
        FileType type;
    } cases[] = {
        {"a.rif", FileType::Native},      {"a.RIF", FileType::Native},     {"a.Riff", FileType::Native},
        {"dir.v2/a.b.rif", FileType::Native}, {"a.png", FileType::PNG},    {"a.JPE", FileType::JPEG},
        {"a.jpeg", FileType::JPEG},       {"a.tiff", FileType::TIFF},      {"a.targa", FileType::Targa},
        {"a.eps", FileType::EPS},         {"a.frm", FileType::None},       {"a.rif.txt", FileType::None},
        {"rif", FileType::None},          {"a.rif/b", FileType::None},     {"a.rifx", FileType::None},
        {"", FileType::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(App::PictureFormatOf(c.path), c.type) << c.path;
        EXPECT_EQ(App::SaveNameProblem(c.path).empty(), c.type != FileType::None) << c.path;
    }
}

} // namespace
