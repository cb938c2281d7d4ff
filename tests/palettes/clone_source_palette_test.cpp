// The clone-source panel: its label, the embedded images' list and its
// selection, the open-documents flyout and its choices, tracing paper and
// its opacity, point-to-point cloning, the clone-reference switch, the source
// type's effects, and the clone-source services it forwards.
#include <algorithm>
#include <string>
#include <vector>

#include "brushparams/brush_options.h"
#include "commands/command_table.h"
#include "document/document_fixture.h"
#include "document/documents.h"
#include "palettes/clone_source_cloning.h"
#include "palettes/clone_source_palette.h"
#include "palettes/thumbnails.h"
#include "picture/clone_source_neighbour.h"
#include "picture/clone_source_panel.h"
#include "picture/clone_sources.h"
#include "picture/media_neighbour.h"
#include "platform/image/image_buffer.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace clone_source_palette_test {

using namespace Zantiq::Orvella;
using Zantiq::Orvella::Document::new_file;
using Zantiq::Orvella::Document::windows_on_menu;

// The cloning module as the tests watch it.
struct Cloning : Palettes::ICloneSourceCloning {
    // One int holds both arguments that matter: a call with reset keeps its type, a call without
    // it is stored as -100 - type. Type 0 is thus logged as 0 with reset and as -100 without, so
    // an expected list of {0} also proves that reset was true.
    void set_clone_type(int type, bool, bool reset) override { types.push_back(reset ? type : -100 - type); }
    bool can_use_tracing_paper(Picture::canvas*) override { return usable; }
    // Records the pointer and makes no clone, so the current document stays the same after a
    // flyout choice that clones another one.
    void CloneUsingCanvas(Picture::canvas* source) override { cloned.push_back(source); }
    void update_frames_for_tracing_paper() override { ++frames; }
    // Returns false after keeping the title, so no image is opened and a test sees just what the
    // chooser was asked for.
    bool open_source_image(const std::wstring& title) override {
        titles.push_back(title);
        return false;
    }
    std::vector<int> types;
    std::vector<Picture::canvas*> cloned;
    std::vector<std::wstring> titles;
    bool usable = false;
    int frames = 0;
};

// What was registered before the panel: the fill of a document and the
// thumbnails stay its own.
struct Earlier : Picture::ICloneSourceServices {
    void fill_document(Picture::canvas* c, uint32_t colour) override { fills.push_back({c, colour}); }
    // The side is size / 16, so a request for 128 gives an 8 by 8 picture whose width tells that
    // this object made it. The caller owns the result.
    Platform::ImageBuffer* thumbnail(Picture::canvas*, int size) override {
        auto* made = new Platform::ImageBuffer;
        made->makeSolidPicture(unsigned(size / 16), unsigned(size / 16), 0xFF0000FFu);
        return made;
    }
    // Counted to show that a reload does not get this far once the panel has taken over the
    // services.
    void reload(bool) override { ++reloads; }
    std::vector<std::pair<Picture::canvas*, uint32_t>> fills;
    int reloads = 0;
};

// Stands in for the pattern library. Setting the clone to a pattern writes the global clone_source
// directly, so tests can compare that pointer with their own pattern canvas.
struct Media : Picture::IMediaState {
    Picture::picture* GetCurrentPatternFromLibrary() override { return pattern; }
    void set_clone_to_pattern(Picture::picture* p) override {
        Picture::clone_source = p;
        ++patterned;
    }
    Picture::picture* pattern = nullptr;
    int patterned = 0;
};

// Runs each test against a real panel placed between real documents and the three recording
// objects below. The panel is global state, so it is built in SetUp and taken down in TearDown,
// and the tests read its data sources through the panel pointer.
class CloneSourcePanelTest : public doc_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        Zantiq::Orvella::Document::untitled_index = 1;
        // The recording objects must be registered before the panel starts: it takes the place of
        // the services it finds here, forwards some calls to them and puts them back when it is
        // finalized.
        Registered<Picture::ICloneSourceServices>::set(&earlier);
        Registered<Picture::IMediaState>::set(&media);
        Palettes::CloneSourceCloning::set(&cloning);
        Palettes::InitializeCloneSourcePanel();
        panel = Zantiq::Orvella::Palettes::SourceImagePalette::Existing();
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override {
        // Documents close first, while the panel and the recording objects can still answer the
        // calls this causes. The panel goes next, and the registrations are cleared last because
        // they point to members of this fixture, which dies with the test.
        Zantiq::Orvella::Document::close_all_documents(false);
        Palettes::FinalizeCloneSourcePanel();
        // The global may still point to a picture of a document that was just closed, so it is
        // cleared before the next test can read it.
        Picture::clone_source = nullptr;
        Palettes::CloneSourceCloning::set(nullptr);
        Registered<Picture::IMediaState>::set(nullptr);
        Registered<Picture::ICloneSourceServices>::set(nullptr);
        DocumentTest::TearDown();
    }
    // A new current document with a window, named as given.
    Picture::canvas* Open(const char* name) {
        // The file is created and made current before it gets its name, so whatever was shown
        // during creation did not have that name yet. Tests that check a shown name switch
        // documents once more.
        EXPECT_TRUE(new_file(40, 30, 72.0, 0, 0, 0xFFFFFFFF, nullptr));
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        c->setFileName(TKvoStringUTF8(name));
        return c;
    }
    // Reads the names in list order, so comparing the result with a vector checks both the content
    // and the order of the embedded images.
    std::vector<std::wstring> ListNames() const {
        std::vector<std::wstring> names;
        for (unsigned long i = 0; i < panel->m_cloneSourceList.count(); ++i)
            names.push_back(panel->m_cloneSourceList.getValueAtIndex(i));
        return names;
    }

    Earlier earlier;
    Media media;
    Cloning cloning;
    Zantiq::Orvella::Palettes::SourceImagePalette* panel = nullptr;
};

TEST(CloneSourceLabel, EveryPlaceholderTakesTheFileName) {
    const struct {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"Clone source", L"Clone source"},
        {L"Source: {filename}", L"Source: art.rif"},
        {L"{filename} and {filename}", L"art.rif and art.rif"},
        {L"{filename", L"{filename"},
    };
    // The last row has no closing brace, so it is not a placeholder and must come through
    // unchanged. The third row would fail if the replacement stopped after the first match.
    for (const auto& c : cases) EXPECT_EQ(Palettes::CloneSourceLabel(c.text, L"art.rif"), c.expected) << c.text;
    // A name that holds the placeholder itself is not replaced again.
    EXPECT_EQ(Palettes::CloneSourceLabel(L"{filename}!", L"{filename}"), L"{filename}!");
}

TEST_F(CloneSourcePanelTest, StartsOnThePatternWithEverythingDisabled) {
    EXPECT_EQ(panel->m_sourceType.getValue(), L"CurrentPattern");
    EXPECT_FLOAT_EQ(panel->m_opacity.getValue(), 0.5f);
    EXPECT_FALSE(panel->m_enableImageSource.getValue());
    EXPECT_FALSE(panel->m_enableTracingPaper.getValue());
    EXPECT_FALSE(panel->m_enableDeleteSource.getValue());
    EXPECT_EQ(panel->m_cloneSourceList.count(), 0u);
    // The program reaches the panel through the picture model and the document.
    EXPECT_TRUE(Picture::CloneSourcePanel::isRegistered());
    // The address differs from the object registered in SetUp, which shows that the panel has put
    // its own services in front of it.
    EXPECT_NE(&Registered<Picture::ICloneSourceServices>::get(), &earlier);
}

TEST_F(CloneSourcePanelTest, ForwardsWhatItDoesNotOwnAndGivesItBackAtTheEnd) {
    Picture::canvas* c = Open("a.rif");
    Picture::ICloneSourceServices& services = Registered<Picture::ICloneSourceServices>::get();
    services.fill_document(c, 0xFF123456u);
    ASSERT_EQ(earlier.fills.size(), 1u);
    EXPECT_EQ(earlier.fills[0].second, 0xFF123456u);
    // A document without a thumbnail cache asks the services before.
    delete c->thumbnails;
    // The pointer is cleared after the delete, so that the services see a document without a cache
    // and no later code uses the freed one.
    c->thumbnails = nullptr;
    std::unique_ptr<Platform::ImageBuffer> icon(services.thumbnail(c, 128));
    ASSERT_NE(icon, nullptr);
    // 128 / 16 is 8, the size made by the object registered earlier, so the request was forwarded.
    EXPECT_EQ(icon->width, 8u);
    // A document with a thumbnail cache gives a copy of its cached image.
    c->thumbnails = CThumbnails::CreateThumbnailContainer();
    std::unique_ptr<Platform::ImageBuffer> cached(services.thumbnail(c, 64));
    ASSERT_NE(cached, nullptr);
    EXPECT_NE(cached->width, 8u);
    // The size asked for is an upper limit on the longer side; the document is 40 by 30, so the
    // image need not be square.
    EXPECT_LE(std::max(cached->width, cached->height), 64u);
    // The unique_ptr deletes what it was given. If the services handed out the cached image
    // itself, the cache would be left with a dangling pointer.
    EXPECT_NE(cached.get(), c->thumbnails->Get(c, 64));
    // The list is the panel's own now.
    services.reload(true);
    EXPECT_EQ(earlier.reloads, 0);
    // Flags are addressed by a string key here, and the key must reach the matching data source of
    // the panel.
    services.set_panel_flag("enable-delete-source", true);
    EXPECT_TRUE(panel->m_enableDeleteSource.getValue());
    // Same order as in TearDown: the documents are closed while the panel still exists.
    Zantiq::Orvella::Document::close_all_documents(false);
    Palettes::FinalizeCloneSourcePanel();
    EXPECT_EQ(&Registered<Picture::ICloneSourceServices>::get(), &earlier);
    EXPECT_EQ(Zantiq::Orvella::Palettes::SourceImagePalette::Existing(), nullptr);
    // With no panel left the question still has an answer, and it is false.
    EXPECT_FALSE(Zantiq::Orvella::Palettes::pt_to_pt_cloning());
    // TearDown finalizes the panel again, so the test starts a new one and takes its address; the
    // old pointer must not be used after the finalize above.
    Palettes::InitializeCloneSourcePanel();
    panel = Zantiq::Orvella::Palettes::SourceImagePalette::Existing();
}

TEST_F(CloneSourcePanelTest, DocumentSwitchShowsTheDocumentAndItsImages) {
    Picture::canvas* first = Open("first.rif");
    EmbedCloneSourceFromSelf(*first, false, false);
    ASSERT_EQ(first->clone_images.size(), 1u);
    Picture::canvas* second = Open("second.rif");
    // Both documents got their names after they became current. Going to the first and back to the
    // second makes a real switch, in which the panel reads the final names.
    Zantiq::Orvella::Document::make_buffer_active(first);
    Zantiq::Orvella::Document::make_buffer_active(second);
    // The second has no image: the pattern is the source, nothing to list.
    EXPECT_EQ(panel->m_currentDocument.getValue(), L"second.rif");
    EXPECT_EQ(panel->m_cloneSourceList.count(), 0u);
    EXPECT_EQ(panel->m_sourceType.getValue(), L"CurrentPattern");
    EXPECT_FALSE(panel->m_enableImageSource.getValue());
    EXPECT_TRUE(panel->m_enableOpenSource.getValue());
    // Going back must restore everything from the document itself: the list, the enabled flags,
    // the source type and the global clone source. The panel showed the empty second document just
    // before, so nothing can be left over from the first.
    Zantiq::Orvella::Document::make_buffer_active(first);
    EXPECT_EQ(panel->m_currentDocument.getValue(), L"first.rif");
    EXPECT_TRUE(panel->m_enableImageSource.getValue());
    EXPECT_TRUE(panel->m_enableDeleteSource.getValue());
    EXPECT_EQ(panel->m_sourceType.getValue(), L"Image");
    EXPECT_EQ(ListNames(), std::vector<std::wstring>{std::wstring(first->clone_images[0]->name)});
    EXPECT_EQ(panel->m_cloneSourceList.getSelectedIndex(), 0u);
    // The switch moves the global clone source as well as the display, so painting and panel agree
    // on the source.
    EXPECT_EQ(Picture::clone_source, first->clone_picture);
}

TEST_F(CloneSourcePanelTest, FlyoutListsEveryOpenDocumentEnabled) {
    Open("one.rif");
    Picture::canvas* two = Open("two.rif");
    Open("three.rif");
    // The middle document is made current to show that neither the order nor the enabled state of
    // the entries depends on which one is current.
    Zantiq::Orvella::Document::make_buffer_active(two);
    ASSERT_EQ(windows_on_menu().size(), 3u);
    (void)panel->redoMenu();
    const wchar_t* names[] = {L"one.rif", L"two.rif", L"three.rif"};
    ASSERT_EQ(panel->m_openFlyout.count(), 3u);
    for (unsigned long i = 0; i < 3; ++i) {
        // The key is the position in the open order, counted from 0, and a choice is made by that
        // key. A key therefore holds its meaning just until a document is opened or closed and the
        // menu is rebuilt.
        EXPECT_EQ(panel->m_openFlyout.getKeyAtIndex(i), short(i));
        EXPECT_EQ(panel->m_openFlyout.getValueAtIndex(i), names[i]);
        EXPECT_TRUE(panel->m_openFlyout.getIsEnabledAtIndex(i)) << i;
    }
    // Without a selection after a rebuild, the next choice is a change of selection whichever
    // entry is picked.
    EXPECT_EQ(panel->m_openFlyout.getSelectedIndex(), DataBinding::NoSelection);
    // Rebuilding never runs a choice.
    EXPECT_TRUE(two->clone_images.empty());
    EXPECT_TRUE(cloning.cloned.empty());
}

TEST_F(CloneSourcePanelTest, FlyoutChoicesEmbedTheCurrentDocumentOrCloneAnother) {
    // The second document is opened last and is therefore current, which gives the flyout key 0
    // for another document and key 1 for the current one.
    Picture::canvas* one = Open("one.rif");
    Picture::canvas* two = Open("two.rif");
    (void)panel->redoMenu();
    // The current document: a copy of it becomes a new embedded image, listed.
    panel->m_openFlyout.setSelectedKey(1);
    // Key 1 is the current document, so it gains an embedded image and the cloning module is not
    // asked.
    ASSERT_EQ(two->clone_images.size(), 1u);
    EXPECT_EQ(ListNames().size(), 1u);
    EXPECT_EQ(panel->m_sourceType.getValue(), L"Image");
    // Another document: a clone of it.
    panel->m_openFlyout.setSelectedKey(0);
    // Exactly one entry also proves that the earlier choice of key 1 did not go through the
    // cloning module.
    ASSERT_EQ(cloning.cloned.size(), 1u);
    EXPECT_EQ(cloning.cloned[0], one);
    // The same choice again is a new choice.
    panel->m_openFlyout.setSelectedKey(1);
    // The count goes from 1 to 2: each choice of the current document embeds one more copy, it
    // does not replace the last one.
    EXPECT_EQ(two->clone_images.size(), 2u);
    // The file chooser, under its title.
    panel->onContextMenuEvent(nullptr, nullptr);
    (void)panel->redoMenu();
    // Opening the context menu and rebuilding the flyout must not run the last choice again, so
    // the count stays at 2.
    EXPECT_EQ(two->clone_images.size(), 2u);
    execute_command("CloneSourceOptions|OpenSourceImage", CMDParams());
    ASSERT_EQ(cloning.titles.size(), 1u);
    EXPECT_EQ(cloning.titles[0], L"Open Source Image");
}

TEST_F(CloneSourcePanelTest, SelectionFollowsTheDocumentsCurrentName) {
    Picture::canvas* c = Open("doc.rif");
    EmbedCloneSourceFromSelf(*c, false, false);
    EmbedCloneSourceFromSelf(*c, false, false);
    ASSERT_EQ(c->clone_images.size(), 2u);
    // Rebuilds the list from the current document, after which the selection has to follow the
    // stored name.
    panel->reload(true);
    const std::wstring second = std::wstring(c->clone_images[1]->name);
    // Embedding makes the newest image the current one, so after two calls the second name is
    // stored and index 1 is selected.
    EXPECT_EQ(std::wstring(c->clone_prefs.current_name), second);
    EXPECT_EQ(panel->m_cloneSourceList.getSelectedIndex(), 1u);
    // Choosing the first item makes it the document's clone source.
    auto* first = panel->m_cloneSourceList.getKeyAtIndex(0);
    // Selecting through the item, as a click in the list would, has to write the name back to the
    // document's preferences.
    first->setSelected(true);
    EXPECT_EQ(std::wstring(c->clone_prefs.current_name), first->getName());
    // Its icon is the embedded image's thumbnail.
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(c->clone_images[0]->icon), first->getIcon(0));
    // A current name that matches no item: the first entry, none selected.
    c->clone_prefs.current_name = TKvoStringUTF8("nobody");
    // Moves the selection away from 0 first, otherwise the fall back to the first entry could not
    // be told from no change.
    panel->m_cloneSourceList.setSelectedIndex(1);
    panel->setSelection();
    EXPECT_EQ(panel->m_cloneSourceList.getSelectedIndex(), 0u);
    // The index reports 0 although no item carries the selected mark. Code that needs a real
    // choice has to look at the item, not just at the index.
    for (unsigned long i = 0; i < 2; ++i) EXPECT_FALSE(panel->m_cloneSourceList.getKeyAtIndex(i)->isSelected());
    // An empty list selects nothing.
    panel->reload(nullptr, true);
    EXPECT_EQ(panel->m_cloneSourceList.getSelectedIndex(), DataBinding::NoSelection);
}

TEST_F(CloneSourcePanelTest, UpdatePaletteWithoutImagesOnlySetsThePattern) {
    Picture::canvas* c = Open("doc.rif");
    // These values differ from what an update from the document would give: a weight of 0.9 would
    // show an opacity of 0.1. Finding 0.3 and the switch still on afterwards proves they were left
    // alone.
    panel->m_sourceType.setValue(L"Sampling", nullptr);
    panel->m_tracingPaperOn.setValue(true, nullptr);
    panel->m_opacity.setValue(0.3f, nullptr);
    c->clone_prefs.tracing_weight = 0.9f;
    panel->updatePalette(c, true);
    EXPECT_EQ(panel->m_sourceType.getValue(), L"CurrentPattern");
    EXPECT_TRUE(panel->m_tracingPaperOn.getValue());
    EXPECT_FLOAT_EQ(panel->m_opacity.getValue(), 0.3f);
}

TEST_F(CloneSourcePanelTest, OpacityShowsOneMinusTheTransparencyClamped) {
    Picture::canvas* c = Open("doc.rif");
    // Without an embedded image updatePalette leaves the opacity as it is, so one is needed before
    // the weights can show.
    EmbedCloneSourceFromSelf(*c, false, false);
    const struct {
        float weight, opacity;
    } cases[] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.25f, 0.75f}, {-0.5f, 1.0f}, {1.5f, 0.0f}};
    // The panel shows 1 - weight limited to 0 to 1: a weight of 0.25 gives 0.75, while -0.5 would
    // give 1.5 and becomes 1, and 1.5 would give -0.5 and becomes 0.
    for (const auto& k : cases) {
        c->clone_prefs.tracing_weight = k.weight;
        panel->updatePalette(c, false);
        EXPECT_FLOAT_EQ(panel->m_opacity.getValue(), k.opacity) << k.weight;
    }
}

TEST_F(CloneSourcePanelTest, WrittenOpacityReachesOnlyADocumentThatCanTrace) {
    Picture::canvas* c = Open("doc.rif");
    c->clone_prefs.tracing_weight = 0.5f;
    cloning.usable = false;
    panel->m_opacity.setValue(0.25f, nullptr);
    EXPECT_FLOAT_EQ(panel->m_opacity.getValue(), 0.25f);
    // The panel keeps the written value, but the document's weight stays at 0.5 and no frame is
    // refreshed while tracing paper cannot be used.
    EXPECT_FLOAT_EQ(c->clone_prefs.tracing_weight, 0.5f);
    EXPECT_EQ(cloning.frames, 0);
    cloning.usable = true;
    panel->m_opacity.setValue(0.75f, nullptr);
    // 1 - 0.75 is 0.25: the document stores transparency, the panel shows opacity.
    EXPECT_FLOAT_EQ(c->clone_prefs.tracing_weight, 0.25f);
    EXPECT_EQ(cloning.frames, 1);
    // The tracing-opacity menu items write their percentage and check theirs.
    execute_command("MenuTracingPaper|Opacity30", CMDParams());
    EXPECT_FLOAT_EQ(panel->m_opacity.getValue(), 0.3f);
    // Compared with a tolerance because 1 - 0.3 is not exact in float.
    EXPECT_NEAR(c->clone_prefs.tracing_weight, 0.7f, 1e-6);
    // An item is checked while the opacity lies within 5 points of it, the
    // window half-open: exactly between two items, only the upper one.
    const struct {
        float opacity;
        const char* checked;
    } cases[] = {{0.3f, "MenuTracingPaper|Opacity30"},
                 {0.25f, "MenuTracingPaper|Opacity30"},
                 {0.33f, "MenuTracingPaper|Opacity30"},
                 {0.35f, "MenuTracingPaper|Opacity40"},
                 {0.5f, "MenuTracingPaper|Opacity50"},
                 {0.96f, ""}};
    for (const auto& k : cases) {
        panel->m_opacity.setValue(k.opacity, nullptr);
        // Goes through the nine menu items for every opacity, so a second checked item fails as
        // well as a missing one. At 0.96 none may be checked, since the window of the 90 item ends
        // below 95.
        for (int percent = 10; percent <= 90; percent += 10) {
            const std::string key = "MenuTracingPaper|Opacity" + std::to_string(percent);
            EXPECT_EQ(is_command_checked(key, ""), key == k.checked) << key << " at " << k.opacity;
        }
    }
}

TEST_F(CloneSourcePanelTest, PointToPointCloningOnAndOff) {
    Picture::canvas* c = Open("doc.rif");
    // Off: leaving it changes nothing, not even the clone type.
    panel->disablePointToPointCloning();
    EXPECT_TRUE(cloning.types.empty());
    // Both flags are raised first so that point-to-point cloning is seen to lower them.
    panel->m_enableOpenSource.setValue(true, nullptr);
    panel->m_enableDeleteSource.setValue(true, nullptr);
    // Called through the picture model's interface, which has to reach the same panel.
    Picture::CloneSourcePanel::get().enablePointToPointCloning();
    EXPECT_TRUE(Zantiq::Orvella::Palettes::pt_to_pt_cloning());
    EXPECT_FALSE(panel->m_enableOpenSource.getValue());
    EXPECT_FALSE(panel->m_enableDeleteSource.getValue());
    EXPECT_TRUE(panel->m_enableOffsetSampling.getValue());
    EXPECT_EQ(panel->m_sourceType.getValue(), L"Sampling");
    // Another document made current stays in point-to-point cloning.
    Open("other.rif");
    EXPECT_TRUE(Zantiq::Orvella::Palettes::pt_to_pt_cloning());
    EXPECT_EQ(panel->m_sourceType.getValue(), L"Sampling");
    // The brush options and the document window turn it off through the panel.
    IBrushOptionsHost options;
    options.disablePointToPointCloning();
    EXPECT_FALSE(Zantiq::Orvella::Palettes::pt_to_pt_cloning());
    // One entry of 0 means a single change to type 0 with reset; without reset the entry would be
    // -100.
    EXPECT_EQ(cloning.types, std::vector<int>{0});
    EXPECT_FALSE(panel->m_enableOffsetSampling.getValue());
    // The document has no embedded image, so leaving the mode falls back to the pattern.
    EXPECT_EQ(panel->m_sourceType.getValue(), L"CurrentPattern");
    // Choosing the pattern leaves it too, always to clone type 0.
    panel->enablePointToPointCloning();
    panel->m_sourceType.setValue(L"CurrentPattern", nullptr);
    EXPECT_FALSE(Zantiq::Orvella::Palettes::pt_to_pt_cloning());
    // The second 0 comes from the choice of the pattern, which ends the mode just as the explicit
    // call did.
    EXPECT_EQ(cloning.types, (std::vector<int>{0, 0}));
    (void)c;
}

TEST_F(CloneSourcePanelTest, SourceTypeChoicesSwitchTheCloneSource) {
    Picture::canvas* c = Open("doc.rif");
    // A bare canvas serves as the pattern, so it does not take the place of the current document.
    Picture::canvas* pattern = MakeCanvas(8, 8);
    media.pattern = pattern;
    EmbedCloneSourceFromSelf(*c, false, false);
    ASSERT_EQ(Picture::clone_source, c->clone_picture);
    // "Sampling" from outside only stores the value.
    panel->m_sourceType.setValue(L"Sampling", nullptr);
    EXPECT_EQ(Picture::clone_source, c->clone_picture);
    EXPECT_FALSE(Zantiq::Orvella::Palettes::pt_to_pt_cloning());
    panel->m_sourceType.setValue(L"CurrentPattern", nullptr);
    // Goes through the recording media object, which copies its pattern pointer into the global
    // clone source.
    EXPECT_EQ(Picture::clone_source, pattern);
    EXPECT_FALSE(c->clone_prefs.image_source);
    panel->m_sourceType.setValue(L"Image", nullptr);
    // The document kept its own picture while the pattern was in use, so choosing the image brings
    // back the same pointer.
    EXPECT_EQ(Picture::clone_source, c->clone_picture);
    EXPECT_TRUE(c->clone_prefs.image_source);
    EXPECT_TRUE(Picture::CloneSourcePanel::get().imageIsSource());
    // Both pointers are dropped here so that closing the document in TearDown runs with neither a
    // pattern nor a clone source set.
    media.pattern = nullptr;
    Picture::clone_source = nullptr;
}

TEST_F(CloneSourcePanelTest, ImageCloningNeedsTheEnabledSwitchOn) {
    Open("doc.rif");
    panel->m_sourceType.setValue(L"Sampling", nullptr);
    panel->m_sourceType.setValue(L"Image", nullptr);
    // The reference switch alone is not enough; m_cloneReferenceEnabled must be on as well.
    panel->m_cloneReference.setValue(true, nullptr);
    EXPECT_FALSE(panel->isImageCloningOn());
    panel->m_cloneReferenceEnabled.setValue(true, nullptr);
    panel->m_sourceType.setValue(L"Image", nullptr);
    EXPECT_TRUE(panel->isImageCloningOn());
    EXPECT_TRUE(Picture::CloneSourcePanel::get().isImageCloningOn());
    // Both switches stay on here, so it is the source type alone that ends image cloning.
    panel->m_sourceType.setValue(L"Sampling", nullptr);
    EXPECT_FALSE(panel->isImageCloningOn());
}

TEST_F(CloneSourcePanelTest, TracingPaperEventFlipsTheFlagEvenWhenNothingTraces) {
    Picture::canvas* c = Open("doc.rif");
    cloning.usable = false;
    EXPECT_FALSE(Zantiq::Orvella::Palettes::toggleTracingPAperEnabled());
    panel->onToggleTracingPaper(nullptr, nullptr);
    EXPECT_TRUE(Zantiq::Orvella::Palettes::toggleTracingPAperEnabled());
    // The program-wide flag has flipped, but the document's own preference changes only when
    // tracing paper can be used.
    EXPECT_FALSE(c->clone_prefs.tracing_paper);
    cloning.usable = true;
    execute_command("MenuCanvas|Tracing_Paper", CMDParams());
    // The flag and the document now disagree: the command turned the flag back to false while it
    // turned the document's tracing paper on. Neither can be derived from the other.
    EXPECT_FALSE(Zantiq::Orvella::Palettes::toggleTracingPAperEnabled());
    EXPECT_TRUE(c->clone_prefs.tracing_paper);
    // The edit area's toggle shows on the panel.
    EXPECT_TRUE(panel->m_enableTracingPaper.getValue());
    EXPECT_TRUE(panel->m_tracingPaperOn.getValue());
}

TEST_F(CloneSourcePanelTest, LastDocumentClosedLeavesThePanelEmpty) {
    Picture::canvas* c = Open("doc.rif");
    EmbedCloneSourceFromSelf(*c, false, false);
    ASSERT_EQ(panel->m_cloneSourceList.count(), 1u);
    // No rebuild is asked for after this: closing the last document must itself empty the list,
    // the flyout and the name.
    Zantiq::Orvella::Document::close_all_documents(false);
    EXPECT_EQ(panel->m_cloneSourceList.count(), 0u);
    EXPECT_EQ(panel->m_openFlyout.count(), 0u);
    EXPECT_FALSE(panel->m_enableImageSource.getValue());
    EXPECT_EQ(panel->m_currentDocument.getValue(), L"");
}

} // namespace clone_source_palette_test
