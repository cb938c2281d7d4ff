// The document object: folder and file names, the window frame text, the
// selected layers, the current layer, undo access and tear-down.
#include "picture/picture_create.h"
#include "picture_fixture.h"
#include "platform/classic/memory.h"

#include <algorithm>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Drives a canvas directly and compares what it reports with literal values, so each test spells
// out one rule of its contract. Path and window frame cases feed text in and read it back. Layer
// cases build a tree of linked items and check which pointers come out, and in what order. The
// tear-down cases count what Dispose frees, using the fixture's window and layers panel records to
// see calls that leave the canvas. A canvas made with new ends through Dispose, while one on the
// stack ends with its scope.
class CanvasTest : public PictureTest {};

// A folder is kept only when it starts with a slash and holds more than that slash, so "a" and "/"
// both come back empty. "/tmp" gains a slash and "/tmp/" gains none.
TEST_F(CanvasTest, FolderPathGetsOneFinalSlash) {
    struct Case {
        const char* given;
        const char* kept;
    };
    const Case cases[] = {
        {"/", ""}, {"", ""}, {"a", ""}, {"/tmp", "/tmp/"}, {"/tmp/", "/tmp/"},
        {"/home/user/pictures", "/home/user/pictures/"},
    };
    Picture::canvas c(false);
    for (const Case& each : cases) {
        c.setPathPOSIX(each.given);
        EXPECT_EQ(std::string(c.getPathPOSIX()), each.kept) << each.given;
    }
}

TEST_F(CanvasTest, FullPathSplitsAtTheLastSlash) {
    struct Case {
        const char* path;
        const char* folder;
        const char* file;
    };
    const Case cases[] = {
        {"/home/user/art/sketch.rif", "/home/user/art/", "sketch.rif"},
        {"/sketch.rif", "", "sketch.rif"}, // a lone slash is no folder
        {"sketch.rif", "", "sketch.rif"},  // nor is a bare name
        {"/home/user/", "/home/user/", ""},
    };
    Picture::canvas c(false);
    // One canvas serves all the cases, so "/sketch.rif" after "/home/user/art/" also proves that a
    // path without a folder clears the earlier one.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.path);
        c.setFullPathPOSIX(each.path);
        EXPECT_EQ(std::string(c.getPathPOSIX()), each.folder);
        EXPECT_EQ(std::string(c.file_name), each.file);
    }
    // The last case left an empty file name, so the path is set again before the two parts are
    // joined.
    c.setFullPathPOSIX("/home/user/art/sketch.rif");
    EXPECT_EQ(std::string(c.getFullPathPOSIX()), "/home/user/art/sketch.rif");
}

TEST_F(CanvasTest, WindowFrameTextRoundTrips) {
    Picture::canvas c(false);
    // Without a window the text uses commas, while a real frame is written with spaces.
    EXPECT_EQ(std::string(c.getWindowFrameString()), "0,0,0,0");
    const Rect none = c.decodeWindowFrameString("0,0,0,0");
    // The OR of the four sides is zero only when each side is zero.
    EXPECT_EQ(none.left | none.top | none.right | none.bottom, 0);

    int window = 0;
    // The address of a local serves as a non-null window handle; the frame itself comes from the
    // fixture.
    c.window = reinterpret_cast<Zantiq::Orvella::Document::DocWindow*>(&window);
    windows.frame = Rect{20, 10, 620, 810}; // top, left, bottom, right
    const TKvoStringUTF8 text = c.getWindowFrameString();
    // The text runs left, top, right, bottom, unlike the field order of Rect. Four different
    // values make any swapped pair show up.
    EXPECT_EQ(std::string(text), "10 20 810 620");
    const Rect back = c.decodeWindowFrameString(text);
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.top, 20);
    EXPECT_EQ(back.right, 810);
    EXPECT_EQ(back.bottom, 620);
    // The canvas is declared before the local and so outlives it; clearing the pointer keeps its
    // destructor from seeing a dead address.
    c.window = nullptr;
}

TEST_F(CanvasTest, UnreadableWindowFrameTextGivesTheEmptyRectangle) {
    Picture::canvas c(false);
    // One bad field voids all four. The last two texts hold numbers outside the 16-bit range of a
    // Rect side, -32768 to 32767.
    for (const char* text : {"", "10 20 30", "a b c d", "10 20 30 99999", "-40000 0 0 0"}) {
        const Rect r = c.decodeWindowFrameString(text);
        EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0) << text;
    }
}

// A small layer list: groups hold members, everything else is a plain layer.
class SelectedLayersTest : public CanvasTest {
protected:
    // The list takes the layer over and TearDown frees it; callers only borrow the pointer.
    Picture::cruiser* Layer(Utility::queue* list, bool selected) {
        auto* l = new Picture::layer();
        l->selected = selected;
        append_cruiser(list, l);
        return l;
    }
    // Groups and plain layers are the same C++ type here, so the kind field, not the class, tells
    // them apart.
    Picture::cruiser_group* Group(Utility::queue* list, bool selected, int16_t kind = Picture::kCruiserGroup) {
        auto* g = new Picture::layer();
        g->kind = kind;
        g->selected = selected;
        append_cruiser(list, g);
        return g;
    }
    // Runs while doc is still alive, since fixture members are destroyed only after TearDown.
    void TearDown() override {
        DisposeTree(&doc.children);
        CanvasTest::TearDown();
    }
    // Each pass unlinks the head before freeing it, so the list never points at freed memory and
    // the loop must end. Children go before the item that holds them.
    static void DisposeTree(Utility::queue* list) {
        while (!emptyqueue(list)) {
            Utility::queue* first = list->next;
            remqueue(first);
            auto* c = Picture::cruiser::FromLink(first);
            if (auto* g = dynamic_cast<Picture::cruiser_group*>(c)) DisposeTree(&g->children);
            dispose_cruiser(c);
        }
    }
    Picture::canvas doc{false};
};

TEST_F(SelectedLayersTest, ASelectedGroupGivesAllItsLayersAtAnyDepth) {
    Picture::cruiser_group* g = Group(&doc.children, true);
    Picture::cruiser* a = Layer(&g->children, false);
    Picture::cruiser_group* inner = Group(&g->children, false);
    Picture::cruiser* b = Layer(&inner->children, false);
    Picture::cruiser* c = Layer(&inner->children, true);
    // The result follows list order and leaves out the groups themselves. The last layer, selected
    // both by itself and through its group, appears once.
    EXPECT_EQ(doc.GetSelectedLayers(), (std::vector<Picture::cruiser*>{a, b, c}));
}

TEST_F(SelectedLayersTest, ASelectedLayerInsideAnUnselectedGroupComesAlone) {
    Layer(&doc.children, false);
    Picture::cruiser_group* g = Group(&doc.children, false);
    Layer(&g->children, false);
    Picture::cruiser* b = Layer(&g->children, true);
    EXPECT_EQ(doc.GetSelectedLayers(), std::vector<Picture::cruiser*>{b});
}

TEST_F(SelectedLayersTest, NothingSelectedGivesAnEmptyListAndImageLayersWithChildrenAreNotListed) {
    Layer(&doc.children, false);
    EXPECT_TRUE(doc.GetSelectedLayers().empty());

    // An image layer carrying objects of its own counts as a group: inside a
    // selected group it is skipped with its members.
    Picture::cruiser_group* g = Group(&doc.children, true);
    Picture::cruiser* a = Layer(&g->children, false);
    Picture::cruiser_group* carrier = Group(&g->children, true, Picture::kCruiserImage);
    Layer(&carrier->children, true);
    EXPECT_EQ(doc.GetSelectedLayers(), std::vector<Picture::cruiser*>{a});

    // Emptied first so that the comparison sees only these two calls; the null one must add
    // nothing.
    doc.selected_layers.clear();
    doc.AddToLayerList(nullptr);
    doc.AddToLayerList(a);
    EXPECT_EQ(doc.selected_layers, std::vector<Picture::cruiser*>{a});
}

TEST_F(CanvasTest, ACurrentLayerMeansTheCanvasIsNotTheFloatingTarget) {
    Picture::canvas c(false);
    Picture::layer l;
    for (bool own : {false, true}) {
        c.selected = own;
        c.set_selected_cruiser(&l);
        EXPECT_FALSE(c.GetFloatingOrSelected());
        // Besides restoring the canvas's own flag as the answer, this leaves no pointer to the
        // local layer, which is destroyed before the canvas.
        c.set_selected_cruiser(nullptr);
        EXPECT_EQ(c.GetFloatingOrSelected(), own);
    }
}

TEST_F(CanvasTest, LatestUndoOfAnEmptyListIsNull) {
    Picture::canvas c(false);
    EXPECT_EQ(c.get_latest_undo(), nullptr);
    auto* entry = new Picture::undo_stack_entry();
    insqueue(&c.undo_queue, &entry->link);
    EXPECT_EQ(c.get_latest_undo(), entry);
    dispose_undo_stack_entry(entry);
    // Disposing of the entry must also take it out of the queue, or the canvas would return a
    // freed pointer.
    EXPECT_EQ(c.get_latest_undo(), nullptr);
}

TEST_F(CanvasTest, OnlyADocumentCanvasTearsDownItsUndoHistory) {
    for (bool document : {false, true}) {
        SCOPED_TRACE(document);
        int freed = 0;
        auto* c = new Picture::canvas(false);
        c->document_canvas = document;
        c->ruler = reinterpret_cast<Picture::ruler_record*>(NewPtrClear(sizeof(Picture::ruler_record)));
        c->guides = reinterpret_cast<Picture::guide_record*>(NewPtrClear(sizeof(Picture::guide_record)));
        auto* undo = new CountedEntry(freed);
        auto* redo = new CountedEntry(freed);
        insqueue(&c->undo_queue, &undo->link);
        insqueue(&c->redo_queue, &redo->link);
        c->Dispose();
        // Two means one entry from each queue.
        EXPECT_EQ(freed, document ? 2 : 0);
        if (!document) {
            delete undo; // the scratch canvas left them to their owner
            delete redo;
        }
    }
}

TEST_F(CanvasTest, DisposeTellsTheLayersPanelAndClearsTheGlobalPointers) {
    auto* c = new Picture::canvas(false);
    // Both globals are aimed at this canvas first, so null afterwards can only come from Dispose.
    Picture::canvas::SetCanvasMainBuffer(c);
    Picture::main_drawing_buffer = c;
    c->Dispose();
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), nullptr);
    EXPECT_EQ(Picture::main_drawing_buffer, nullptr);
    // An assertion, because the next line indexes the list and must not run when it is empty.
    ASSERT_EQ(layers.cleared.size(), 1u);
    EXPECT_EQ(layers.cleared[0], c); // compared only, never touched
}

// The document's last holder frees every member of its layer tree once, at
// any depth and whatever the kind of the item holding it (groups, image,
// watercolour and liquid-ink layers carrying objects), each after the
// layers panel has let go of its row.
TEST_F(CanvasTest, DisposeFreesEveryMemberAtAnyDepthOnce) {
    struct CountedLayer : Picture::layer {
        CountedLayer(int16_t k, std::vector<Picture::cruiser*>& gone) : gone(gone) { kind = k; }
        // The address is recorded on destruction, so a layer freed twice would appear twice.
        ~CountedLayer() override { gone.push_back(this); }
        std::vector<Picture::cruiser*>& gone;
    };
    std::vector<Picture::cruiser*> gone, made;
    auto add = [&](Picture::cruiser_group* parent, int16_t kind) {
        auto* l = new CountedLayer(kind, gone);
        append_cruiser(&parent->children, l);
        made.push_back(l);
        return l;
    };
    auto* c = new Picture::canvas(false);
    c->use_count = 2;
    CountedLayer* outer = add(c, Picture::kCruiserGroup);
    CountedLayer* inner = add(outer, Picture::kCruiserGroup);
    add(inner, Picture::kCruiserImage);
    // Each of the four carriers gets one child, adding eight layers; with the three above and the
    // one below, twelve are made.
    for (int16_t carrier : {Picture::kCruiserImage, Picture::kCruiserWaterColor, Picture::kCruiserLiquidInk, Picture::kCruiserPlugin})
        add(add(inner, carrier), Picture::kCruiserImage);
    add(c, Picture::kCruiserLiquidInk);

    c->Dispose(); // another holder keeps the document and its layers
    EXPECT_TRUE(gone.empty());
    c->Dispose();
    std::sort(gone.begin(), gone.end());
    std::sort(made.begin(), made.end());
    // Sorting removes the order of freeing from the comparison. Equal lists then mean nothing was
    // missed or repeated, and the freed pointers are compared only as values.
    EXPECT_EQ(gone, made);
    std::vector<Picture::cruiser*> unwrapped = layers.unwrapped;
    std::sort(unwrapped.begin(), unwrapped.end());
    EXPECT_EQ(unwrapped, made);
}

TEST_F(CanvasTest, CloneReferencePairIsUnlinkedFromBothSides) {
    auto* owner = new Picture::canvas(false);
    auto* reference = new Picture::canvas(false);
    owner->clone_reference = reference;
    reference->clone_reference_owner = owner;
    reference->Dispose();
    // The reference goes first, so the surviving owner must have dropped its pointer before its
    // own Dispose.
    EXPECT_EQ(owner->clone_reference, nullptr);
    owner->Dispose();
}

TEST_F(CanvasTest, DuplicateWithoutTheNativeFormatGivesNull) {
    Picture::canvas* doc = Picture::make_picture(10, 10, "", 0xFFFFFFFFu, false, false);
    EXPECT_EQ(doc->duplicate(), nullptr);
    // The failed copy leaves the original with the caller, who still has to dispose of it.
    Picture::dispose_picture(doc);
}

} // namespace
