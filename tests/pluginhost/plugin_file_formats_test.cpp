// File formats a plug-in writes: endings from file types, the save types
// offered, and a real module saving the active document through its suites.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "layers/layers_fixture.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "plugins/host/basic_suites.h"
#include "plugins/host/plugin_file_formats.h"
#include "plugins/host/plugin_registry.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using namespace Zantiq::Orvella::Plugins::Host;

// Checks how file types and result codes turn into text, then drives a module loaded from the test
// plug-in folder through a whole export. The format pointer listed by plugin_save_types() is the
// one plugin_export_for() returns for a path and the one handed to invoke_AIexport_to(), which
// works on the current canvas. So a canvas has to be current and the folder loaded before an
// export can succeed.
TEST(PluginFileFormats, EndingsAreTheTypesLettersAndDigitsInLowerCase) {
    struct Case {
        uint32_t type;
        const char* ending;
    };
    // Letters and digits survive in lower case and the rest is dropped: 'TGA2' keeps its digit,
    // './ *' leaves nothing, and 0xE9 and the zero byte vanish to leave "xy".
    for (const Case c : {Case{uint32_t(XQZ_CODE('P', 'P', 'M', ' ')), "ppm"},
                         Case{uint32_t(XQZ_CODE('T', 'G', 'A', '2')), "tga2"},
                         Case{uint32_t(XQZ_CODE('.', '/', ' ', '*')), ""},
                         Case{uint32_t(XQZ_CODE(0xE9, 'x', 0, 'Y')), "xy"}})
        EXPECT_EQ(ending_of_file_type(c.type), c.ending) << c.type;
    EXPECT_EQ(plugin_result_text(kXqzBadParameter), "'PARM'");
    EXPECT_EQ(plugin_result_text(-1), "-1");
}

class PluginSaveTest : public LayersTest {
protected:
    void TearDown() override {
        before_install_plugins();
        LayersTest::TearDown();
    }
    orvella_test::ScratchFolder scratch;
};

TEST_F(PluginSaveTest, TheSampleModuleSavesTheActiveCanvasInItsOwnFormat) {
    Picture::canvas* c = Document(3, 5, 0xFF102030u);
    uint32_t red = 0xFFFF0000u;
    // Row 2, column 4 is the last pixel of the 3 x 5 canvas, so its red must be the file's last
    // three bytes.
    ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), 2, 4, 1, &red));
    before_install_plugins();
    ASSERT_GE(load_plugin_folders({ORVELLA_TEST_PLUGIN_FOLDER}), 1);

    const std::vector<PluginSaveType> types = plugin_save_types();
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].name, "Sample PPM");
    EXPECT_EQ(types[0].ending, "ppm");
    // The match ignores case and looks at the file name's own ending; a dot in a folder name does
    // not count.
    EXPECT_EQ(plugin_export_for("/a/b.PPM"), types[0].format);
    EXPECT_EQ(plugin_export_for("/a.ppm/b"), nullptr);
    EXPECT_EQ(plugin_export_for("/a/b.png"), nullptr);

    const std::string path = scratch.path() + "/canvas.ppm";
    ASSERT_EQ(invoke_AIexport_to(types[0].format, path), kXqzNoError);
    EXPECT_EQ(types[0].format->path, path);
    EXPECT_FALSE(plugin_progress().active); // the module's report is closed
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string head = "P6\n5 3\n255\n";
    // An 11-byte head plus 3 rows of 5 pixels at 3 bytes each gives 56, so rows carry no padding
    // and the alpha byte is not written.
    ASSERT_EQ(bytes.size(), head.size() + 3 * 5 * 3);
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_EQ(bytes.substr(head.size(), 3), std::string("\x10\x20\x30", 3));
    EXPECT_EQ(bytes.substr(bytes.size() - 3), std::string("\xFF\x00\x00", 3));

    // No document: the module's error comes back and no file is left.
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    const std::string none = scratch.path() + "/none.ppm";
    EXPECT_EQ(invoke_AIexport_to(types[0].format, none), kXqzNoDocument);
    EXPECT_FALSE(std::filesystem::exists(none));
    EXPECT_EQ(invoke_AIexport_to(nullptr, none), kXqzBadParameter);
}

} // namespace
