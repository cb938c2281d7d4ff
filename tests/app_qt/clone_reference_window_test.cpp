// The clone reference document in the program on screen: the clone-source
// panel's "Show the clone reference" opens the current embedded image as a
// document in a window of its own, with the image's pixels; closing it
// leaves its owner without a reference, and it closes with its owner.
#include "window_fixture.h"

#include "document/documents.h"
#include "palettes/clone_source_palette.h"
#include "picture/canvas.h"
#include "picture/clone_reference.h"
#include "picture/clone_sources.h"
#include "picture/tile_store.h"

#include <QCheckBox>
#include <QDockWidget>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace clone_reference_window_test {
namespace {

using window_test::WindowTest;
namespace Doc = Zantiq::Orvella::Document;

bool IsOpen(Picture::canvas* c) {
    const auto& open = Doc::open_documents();
    return std::find(open.begin(), open.end(), c) != open.end();
}

class CloneReferenceWindow : public WindowTest {
protected:
    // A painted document embedded as its own clone source from the panel's
    // menu, then the panel's reference box clicked on.
    Picture::canvas* ShowReference() {
        QDockWidget* dock = window().palette("CloneSource");
        EXPECT_NE(dock, nullptr);
        if (dock == nullptr) return nullptr;
        if (!dock->isVisible()) Menu("Panel|CloneSource");
        screen_check::Settle();
        PaletteMenu("CloneSource", QString::fromStdWString(std::wstring(document->file_name)));
        EXPECT_FALSE(document->clone_images.empty());
        screen_check::Settle();
        QCheckBox* box = nullptr;
        for (QCheckBox* b : dock->findChildren<QCheckBox*>())
            if (b->text().contains(QStringLiteral("clone reference"), Qt::CaseInsensitive)) box = b;
        EXPECT_NE(box, nullptr) << "the panel shows the reference box";
        if (box == nullptr) return nullptr;
        EXPECT_TRUE(box->isEnabled());
        if (box->isChecked()) box->click();
        box->click();
        screen_check::Settle();
        return document->clone_reference;
    }
    void Paint() {
        std::vector<uint32_t> row(size_t(document->width));
        for (int y = 0; y < document->height; ++y) {
            for (int x = 0; x < document->width; ++x) row[size_t(x)] = uint32_t((x * 5) & 0xFF) << 16 | uint32_t(y & 0xFF);
            ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 0, document->width, row.data()));
        }
    }
};

TEST_F(CloneReferenceWindow, TheReferenceOpensInAWindowOfItsOwnWithTheImage) {
    NewDocumentInView(120, 90);
    if (HasFatalFailure()) return;
    Paint();
    Picture::canvas* owner = document;
    Picture::canvas* ref = ShowReference();
    ASSERT_NE(ref, nullptr) << "the reference document opened";
    EXPECT_EQ(ref->clone_reference_owner, owner);
    EXPECT_TRUE(IsOpen(ref));
    EXPECT_NE(screen_check::AreaOf(ref), nullptr) << "in an edit area of its own";
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), ref) << "made current";
    Picture::CloneSourceImage* image = CloneSourceImageFind(*owner);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(ref->width, image->width);
    ASSERT_EQ(ref->height, image->height);
    std::vector<uint32_t> a(size_t(ref->width)), b(size_t(ref->width));
    for (int y = 0; y < ref->height; y += 7) {
        ASSERT_TRUE(tile_store::get_row(ref->pixel_db.get(), y, 0, ref->width, a.data()));
        ASSERT_TRUE(tile_store::get_row(owner->pixel_db.get(), y, 0, owner->width, b.data()));
        for (size_t x = 0; x < a.size(); ++x) ASSERT_EQ(a[x] & 0xFFFFFFu, b[x] & 0xFFFFFFu) << x << "," << y;
    }
    EXPECT_FALSE(ref->changes);
}

TEST_F(CloneReferenceWindow, TheReferenceClosesAloneAndWithItsOwner) {
    NewDocumentInView(120, 90);
    if (HasFatalFailure()) return;
    Paint();
    Picture::canvas* owner = document;
    Picture::canvas* ref = ShowReference();
    ASSERT_NE(ref, nullptr);
    // File > Close on the current reference: the owner stays, without it.
    Menu("MenuFile|Close");
    screen_check::Settle();
    EXPECT_FALSE(IsOpen(ref));
    ASSERT_TRUE(IsOpen(owner));
    EXPECT_EQ(owner->clone_reference, nullptr);

    Doc::make_buffer_active(owner);
    document = owner;
    Picture::canvas* again = ShowReference();
    ASSERT_NE(again, nullptr) << "the reference opens again";
    ASSERT_TRUE(Doc::close_document(owner, false));
    screen_check::Settle();
    EXPECT_FALSE(IsOpen(owner));
    EXPECT_FALSE(IsOpen(again)) << "the reference follows its owner";
}

// Edits made in the reference are kept as another clone source of its owner
// when it closes and the question is answered with the first button.
TEST_F(CloneReferenceWindow, EditsOfTheReferenceBecomeAnotherCloneSource) {
    NewDocumentInView(120, 90);
    if (HasFatalFailure()) return;
    Paint();
    Picture::canvas* owner = document;
    Picture::canvas* ref = ShowReference();
    ASSERT_NE(ref, nullptr);
    const size_t images = owner->clone_images.size();
    std::vector<uint32_t> row(size_t(ref->width), 0x000000FFu);
    ASSERT_TRUE(tile_store::put_row(ref->pixel_db.get(), 10, 0, ref->width, row.data()));
    ref->changes = true;
    Menu("MenuFile|Close");
    screen_check::Settle();
    EXPECT_FALSE(IsOpen(ref));
    ASSERT_EQ(owner->clone_images.size(), images + 1) << "the edits are kept";
    Picture::CloneSourceImage* kept = owner->clone_images[owner->clone_images.size() - 1];
    ASSERT_NE(kept, nullptr);
    uint32_t v = 0;
    ASSERT_TRUE(tile_store::get_row(kept->pixels.get(), 10, 5, 1, &v));
    EXPECT_EQ(v & 0xFFFFFFu, 0x0000FFu);
}

} // namespace
} // namespace clone_reference_window_test
