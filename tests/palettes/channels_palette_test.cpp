// The channels panel: rows rebuilt from the current edit area's document,
// what a click on a row or its eye does to the document, the selected index,
// the notifications the list sends, and rows whose channel went.
#include "../masks/channels_fixture.h"

#include <string>
#include <vector>

#include "document/edit_area.h"
#include "masks/channel_view.h"
#include "palettes/channels_palette.h"
#include "palettes/change_flag.h"
#include "palettes/thumbnails.h"
#include "platform/image/image_buffer.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Masks = Zantiq::Orvella::Masks;

namespace channels_palette_test {
namespace {

using Zantiq::Orvella::Palettes::ChannelItem;
using Zantiq::Orvella::Palettes::ChannelsPalette;
using Zantiq::Orvella::DataBinding::IChannel;
using Zantiq::Orvella::DataBinding::NoSelection;
using Zantiq::Orvella::DataBinding::PropertyChangedEventArgs;
namespace Doc = Zantiq::Orvella::Document;

// Keeps the property names the list announces, in order.
class Heard : public Zantiq::Orvella::DataBinding::EventResponder {
public:
    void onEvent(const Zantiq::Orvella::DataBinding::IEvent*, const Zantiq::Orvella::DataBinding::IEventSender*,
                 const Zantiq::Orvella::DataBinding::IEventArguments* arguments) override {
        if (const auto* change = dynamic_cast<const PropertyChangedEventArgs*>(arguments))
            names.push_back(change->propertyName());
    }
    std::vector<std::string> names;
};

class ChannelsPaletteTest : public channels_test::ChannelsTest {
protected:
    void SetUp() override {
        ChannelsTest::SetUp();
        Zantiq::Orvella::Palettes::InstallThumbnails();
        Zantiq::Orvella::Palettes::InstallChannelsPalette();
        panel = ChannelsPalette::instance();
        panel->PropertyChanged()->registerForEvent(&heard);
    }
    void TearDown() override {
        panel->PropertyChanged()->unregisterForEvent(&heard, false);
        Doc::EditArea::SetCurrent(nullptr);
        areas.clear();
        panel->reload(nullptr);
        ChannelsPanel::set(nullptr);
        for (Picture::canvas* c : mCanvases) c->set_selected_cruiser(nullptr);
        for (Picture::layer* l : mLayers) {
            if (l->mask != nullptr) dispose_user_mask(l->mask);
            l->mask = nullptr;
            Utility::remqueue(&l->link);
            dispose_picture(l);
        }
        ChannelsTest::TearDown();
        Zantiq::Orvella::Palettes::FinalizeThumbnails();
    }
    // A document with two canvas channels, current in an edit area; the
    // panel shows it.
    Picture::canvas* Shown() {
        Picture::canvas* c = Document();
        EXPECT_NE(new_user_mask(c, c, TKvoStringUTF8("Sky")), nullptr);
        EXPECT_NE(new_user_mask(c, c, TKvoStringUTF8("Sea")), nullptr);
        areas.push_back(std::make_unique<Doc::EditArea>(Zantiq::Orvella::Platform::Rect{0, 0, 60, 40}, *c, nullptr));
        Doc::EditArea::SetCurrent(areas.back().get());
        mask_list_reset();
        return c;
    }
    Picture::layer* Layer(Picture::canvas* c, bool with_mask) {
        Picture::layer* l = Picture::make_picture_scrap(10, 20, 0xFF000000u, false);
        EXPECT_NE(l, nullptr);
        l->kind = Picture::kCruiserImage;
        append_cruiser(&c->children, l);
        c->set_selected_cruiser(l);
        if (with_mask) l->mask = new layer_mask;
        mLayers.push_back(l);
        return l;
    }
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (unsigned long i = 0; i < panel->count(); ++i) names.push_back(panel->itemAt(i)->getName());
        return names;
    }
    std::vector<bool> Shown(Picture::canvas* c) const {
        std::vector<bool> shown;
        for (mask_entry* e : Entries(c)) shown.push_back(Masks::mask_is_visible(e));
        return shown;
    }
    ChannelsPalette* panel = nullptr;
    Heard heard;
    std::vector<std::unique_ptr<Doc::EditArea>> areas;
    std::vector<Picture::layer*> mLayers;
};

// The channel code's rebuild reaches the panel: one row per entry in list
// order, named after it, the composite selected; "list" and "selection"
// when the batch closes, "selection" again as the index goes from none to
// the selected row, then "visibility".
TEST_F(ChannelsPaletteTest, TheListFollowsTheCurrentDocumentsChannels) {
    Picture::canvas* c = Shown();
    ASSERT_EQ(panel->count(), 3u);
    EXPECT_EQ(Names()[1], L"Sky");
    EXPECT_EQ(Names()[2], L"Sea");
    EXPECT_EQ(panel->getValueAtIndex(1), L"Sky");
    EXPECT_EQ(panel->getSelectedIndex(), 0u);
    EXPECT_TRUE(panel->itemAt(0)->isSelected());
    EXPECT_TRUE(panel->itemAt(0)->isVisible());
    EXPECT_FALSE(panel->itemAt(1)->isVisible());

    heard.names.clear();
    panel->reload(c);
    EXPECT_EQ(heard.names, (std::vector<std::string>{"list", "selection", "selection", "visibility"}));

    // Another document than the current edit area's changes nothing.
    Picture::canvas* other = Document();
    Picture::canvas::SetCanvasMainBuffer(c);
    heard.names.clear();
    panel->reload(other);
    EXPECT_EQ(panel->count(), 3u);
    EXPECT_TRUE(heard.names.empty());

    // No edit area and no document: the list empties, index 0 after none.
    Doc::EditArea::SetCurrent(nullptr);
    panel->reload(nullptr);
    EXPECT_EQ(panel->count(), 0u);
    EXPECT_EQ(panel->getSelectedIndex(), 0u);
    // Without an active document the operations do nothing.
    EXPECT_EQ(panel->itemAt(0), nullptr);
}

// The eye flips the entry's visibility whatever the argument; two flips
// give back the start.
TEST_F(ChannelsPaletteTest, TheEyeFlipsVisibility) {
    Picture::canvas* c = Shown();
    IChannel* sky = panel->itemAt(1);
    heard.names.clear();
    sky->setVisible(false);
    EXPECT_TRUE(Masks::mask_is_visible(Entries(c)[1]));
    EXPECT_EQ(heard.names, (std::vector<std::string>{"visibility"}));
    sky->setVisible(true);
    EXPECT_FALSE(Masks::mask_is_visible(Entries(c)[1]));
}

// Selecting a row: a hidden canvas channel is viewed alone (the other canvas
// channel and the composite hidden); a hidden composite hides every canvas
// channel and is not itself shown; the selected row again changes no
// visibility but still tells "visibility". The argument is never consulted.
TEST_F(ChannelsPaletteTest, SelectingARowMakesItCurrentAndShowsItAsTheRulesSay) {
    Picture::canvas* c = Shown();
    panel->itemAt(2)->setVisible(true); // "Sea" shown beside the composite
    ASSERT_EQ(Shown(c), (std::vector<bool>{true, false, true}));

    ChannelItem* before = panel->itemAt(1);
    before->setSelected(false);
    // Selecting rebuilt the rows while the old one was still running.
    EXPECT_NE(panel->itemAt(1), before);
    EXPECT_EQ(c->current_mask, Entries(c)[1]);
    EXPECT_EQ(panel->getSelectedIndex(), 1u);
    EXPECT_EQ(Shown(c), (std::vector<bool>{false, true, false}));

    // The rows were rebuilt by the selection; the new ones work on.
    heard.names.clear();
    panel->itemAt(1)->setSelected(true);
    EXPECT_EQ(Shown(c), (std::vector<bool>{false, true, false}));
    ASSERT_FALSE(heard.names.empty());
    EXPECT_EQ(heard.names.back(), "visibility");

    panel->itemAt(0)->setSelected(true);
    EXPECT_EQ(c->current_mask, Entries(c)[0]);
    EXPECT_EQ(panel->getSelectedIndex(), 0u);
    EXPECT_FALSE(Masks::mask_is_visible(Entries(c)[1]));
    EXPECT_FALSE(Masks::mask_is_visible(Entries(c)[2]));
}

// A hidden layer mask is shown when selected, the canvas channels' state left
// alone.
TEST_F(ChannelsPaletteTest, SelectingAHiddenLayerMaskShowsIt) {
    Picture::canvas* c = Shown();
    Layer(c, true);
    mask_list_reset();
    panel->itemAt(2)->setVisible(true); // "Sky" comes after the layer's entries
    unsigned long at = NoSelection;
    for (unsigned long i = 0; i < panel->count(); ++i)
        if (Entries(c)[i]->type == mask_layer_mask) at = i;
    ASSERT_NE(at, NoSelection);
    const std::wstring skyName = panel->itemAt(2)->getName();
    const bool skyShown = panel->itemAt(2)->isVisible();
    panel->itemAt(at)->setSelected(true);
    EXPECT_EQ(c->current_mask->type, mask_layer_mask);
    EXPECT_TRUE(Masks::mask_is_visible(c->current_mask));
    for (unsigned long i = 0; i < panel->count(); ++i)
        if (panel->itemAt(i)->getName() == skyName) EXPECT_EQ(panel->itemAt(i)->isVisible(), skyShown);
}

// A row whose entry was removed (before the next rebuild) does nothing and
// shows nothing; the others go on working.
TEST_F(ChannelsPaletteTest, ARowNeverReachesARemovedEntry) {
    Picture::canvas* c = Shown();
    ChannelItem* sky = panel->itemAt(1);
    ChannelItem* sea = panel->itemAt(2);
    channel_list_state().dont_reset = true; // no rebuild follows the removal
    delete_mask(c, Entries(c)[1]);
    channel_list_state().dont_reset = false;
    ASSERT_EQ(panel->itemAt(1), sky);
    EXPECT_EQ(sky->getName(), L"");
    EXPECT_FALSE(sky->isVisible());
    EXPECT_FALSE(sky->isSelected());
    EXPECT_EQ(sky->getIcon(32), nullptr);
    sky->setVisible(true);
    sky->setSelected(true);
    EXPECT_EQ(c->current_mask, Entries(c)[0]);
    EXPECT_EQ(sea->getName(), L"Sea");
    sea->setVisible(true);
    EXPECT_TRUE(Masks::mask_is_visible(Entries(c)[1]));

    // Closing the document's list (every entry destroyed) leaves every row inert.
    dispose_mask_params(c);
    EXPECT_EQ(sea->getName(), L"");
}

// The icon notification with any index is one "icon". Icons come from the
// document's cache at the size asked: a channel's own image, the whole
// document for the composite; none without a cache.
TEST_F(ChannelsPaletteTest, IconsComeFromTheDocumentsCache) {
    Picture::canvas* c = Shown();
    heard.names.clear();
    panel->iconNeedsUpdate(7);
    EXPECT_EQ(heard.names, (std::vector<std::string>{"icon"}));
    CThumbnails* cache = c->thumbnails;
    c->thumbnails = nullptr;
    EXPECT_EQ(panel->itemAt(0)->getIcon(32), nullptr);
    c->thumbnails = cache != nullptr ? cache : CThumbnails::CreateThumbnailContainer();
    Zantiq::Orvella::Platform::ImageBuffer* whole = panel->itemAt(0)->getIcon(32);
    Zantiq::Orvella::Platform::ImageBuffer* sky = panel->itemAt(1)->getIcon(32);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(whole, c->thumbnails->Get(c, 32));
    EXPECT_EQ(sky, c->thumbnails->Get(Entries(c)[1]->mask, 32));
    EXPECT_NE(sky, whole);
}

} // namespace
} // namespace channels_palette_test
