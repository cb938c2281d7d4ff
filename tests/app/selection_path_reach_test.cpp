// The selection path lines played in the started program: a script selects
// layers by their item selection path and the layer line after it acts on
// exactly those; a full selection path selects layers and deselects the
// rest; a path the document does not have is refused with its alert.
#include "app/shell.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace selection_path_reach_test {

using namespace Zantiq::Orvella;

class SelectionPathReach : public app_test::ShellProgramTest {
protected:
    void SetUp() override {
        ShellProgramTest::SetUp();
        ASSERT_TRUE(shell->launch({}));
        ASSERT_NE(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), nullptr);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
        Zantiq::Orvella::Picture::canvas* doc = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
        for (Utility::queue* q = doc->children.next; q != &doc->children; q = q->next)
            layers.push_back(dynamic_cast<Zantiq::Orvella::Picture::layer*>(Zantiq::Orvella::Picture::cruiser::FromLink(q)));
        ASSERT_EQ(layers.size(), 3u);
        for (Zantiq::Orvella::Picture::layer* l : layers) ASSERT_NE(l, nullptr);
    }
    std::string Play(const std::string& name, const std::string& lines) {
        const std::string path = scratch.write(name, "is_orvella_3\nscript_version_number version 15\n" + lines);
        return shell->handle({"play", path});
    }
    std::vector<Zantiq::Orvella::Picture::layer*> layers;
};

TEST_F(SelectionPathReach, ItemSelectionPathSelectsTheLayersALayerLineActsOn) {
    const std::vector<uint16_t> before = {layers[0]->opacity, layers[1]->opacity, layers[2]->opacity};
    ASSERT_EQ(Play("opacity.txt",
                   "item_selection_path size 6\n  string_data  (0,2)~\nfloating_opacity 0.5\n"),
              "");
    Zantiq::Orvella::Picture::canvas* doc = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    EXPECT_TRUE(layers[0]->selected);
    EXPECT_FALSE(layers[1]->selected);
    EXPECT_TRUE(layers[2]->selected);
    EXPECT_EQ(doc->selected_cruiser, layers[0]);
    EXPECT_EQ(layers[0]->opacity, 32768);
    EXPECT_EQ(layers[1]->opacity, before[1]);
    EXPECT_EQ(layers[2]->opacity, 32768);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    // The current layer named by "#".
    ASSERT_EQ(Play("current.txt", "item_selection_path size 8\n  string_data  (0,1#)~~\n"), "");
    EXPECT_EQ(doc->selected_cruiser, layers[1]);
    EXPECT_FALSE(layers[2]->selected);
}

TEST_F(SelectionPathReach, FullSelectionPathSelectsAndABadPathIsRefused) {
    ASSERT_EQ(Play("full.txt", "full_selection_path size 4\n  string_data  (1)~\n"), "");
    EXPECT_FALSE(layers[0]->selected);
    EXPECT_TRUE(layers[1]->selected);
    EXPECT_FALSE(layers[2]->selected);

    alerts.texts.clear();
    Play("bad.txt", "full_selection_path size 4\n  string_data  (9)~\n");
    ASSERT_FALSE(alerts.texts.empty());
    EXPECT_NE(alerts.texts.front().find("does not have"), std::string::npos) << alerts.texts.front();
    EXPECT_TRUE(layers[1]->selected); // the refused line changed nothing
}

} // namespace selection_path_reach_test
