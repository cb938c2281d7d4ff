// Selection modes and the single-document view.
#include <gtest/gtest.h>

#include "databinding/binding_services.h"
#include "document/edit_commands.h"
#include "document_fixture.h"

namespace {

using namespace Zantiq::Orvella::Document;

using EditCommandsTest = doc_test::DocumentTest;

TEST_F(EditCommandsTest, SelectionModesAreKeptAndTheToolModeIsShown) {
    EXPECT_EQ(GetSelectionMode(), 2);
    EXPECT_EQ(GetWandSelectionMode(), 2);
    SetSelectionMode(1);
    SetWandSelectionMode(3);
    EXPECT_EQ(GetSelectionMode(), 1);
    EXPECT_EQ(GetWandSelectionMode(), 3);
    ASSERT_EQ(host.dispatched.size(), 1u); // only the selection tools' mode is shown
    EXPECT_EQ(host.dispatched[0], (std::pair<int, int>{297, 1}));
    SetSelectionMode(2);
    SetWandSelectionMode(2);
}

TEST_F(EditCommandsTest, SingleDocumentViewFillsTheWindowAndBack) {
    canvas* c = MakeCanvas(100, 80);
    ASSERT_NE(c, nullptr);
    doc_test::TestWindow* w = OpenWindow(*c, 100, 80);
    EditArea::SetCurrent(w->GetEditArea());
    ASSERT_EQ(Zantiq::Orvella::DataBinding::BindingServices()->findDataSource("in-single-document-view", false),
              &single_document_view_source());
    const int s = DocWindow::kScrollBarWidth;
    EXPECT_EQ(w->GetEditArea()->getFrame().width, 100);

    toggle_sinle_document_view();
    EXPECT_TRUE(single_document_view_source().getValue());
    EXPECT_TRUE(w->isFullScreenMode());
    EXPECT_EQ(w->GetEditArea()->getFrame().width, 100 + s);
    EXPECT_EQ(w->GetEditArea()->getFrame().height, 80 + s);

    toggle_sinle_document_view();
    EXPECT_FALSE(single_document_view_source().getValue());
    EXPECT_EQ(w->GetEditArea()->getFrame().width, 100);
    EXPECT_EQ(w->GetEditArea()->getFrame().height, 80);

    // Without a current document only the value changes.
    EditArea::SetCurrent(nullptr);
    toggle_sinle_document_view();
    toggle_sinle_document_view();
    EXPECT_FALSE(single_document_view_source().getValue());
}

} // namespace
