// The Channels menu of the program on screen: New Channel, Duplicate through
// its dialog (a new channel, then over a chosen channel), Channel Attributes
// through its dialog, and Delete, each taken back with Edit > Undo; the
// screen equals the document throughout.
#include "masks/channel_list.h"

#include "window_fixture.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using namespace Zantiq::Orvella;

std::vector<user_mask*> Channels(Picture::picture* p) {
    std::vector<user_mask*> all;
    for (Utility::queue* q = p->user_masks.next; q != &p->user_masks; q = q->next)
        all.push_back(user_mask::FromLink(q));
    return all;
}

class ChannelMenus : public window_test::WindowTest {
protected:
    static QRadioButton* Radio(QDialog& dialog, int k) {
        const QList<QRadioButton*> radios = dialog.findChildren<QRadioButton*>();
        return k < radios.size() ? radios[k] : nullptr;
    }
};

TEST_F(ChannelMenus, ChannelsAreMadeCopiedSetAndDeletedFromTheMenus) {
    Menu("MenuMasksPal|New");
    ASSERT_EQ(Channels(document).size(), 1u);
    user_mask* first = Channels(document)[0];
    EXPECT_TRUE(first->visible);
    EXPECT_EQ(Mismatch(), "");

    // Duplicate, into a new channel (what the dialog starts with).
    bool comboEnabled = true;
    WhenDialogShows([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("ChannelDuplicate"));
        auto* combo = dialog.findChild<QComboBox*>();
        comboEnabled = combo == nullptr || combo->isEnabled();
        dialog.accept();
    });
    Menu("MenuMasksPal|Duplicate");
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_FALSE(comboEnabled);
    ASSERT_EQ(Channels(document).size(), 2u);
    user_mask* second = Channels(document)[1];

    // Channel Attributes of the current (first) channel: a name, an opacity
    // and masked areas.
    select_mask(document, find_mask_entry_from_user_mask(first), false);
    WhenDialogShows([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Channel Attributes"));
        const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
        QRadioButton* masked = Radio(dialog, 1);
        if (fields.size() != 2 || masked == nullptr) {
            ADD_FAILURE() << "the dialog has " << fields.size() << " lines";
            dialog.reject();
            return;
        }
        fields[0]->setText(QStringLiteral("Stencil"));
        fields[1]->setText(QStringLiteral("0.75"));
        Q_EMIT fields[1]->editingFinished();
        masked->click();
        dialog.accept();
    });
    Menu("MenuMasksPal|Channel_Attributes");
    ASSERT_EQ(dialogsShown, 2);
    EXPECT_STREQ(first->name.GetUTF8(), "Stencil");
    EXPECT_EQ(first->opacity, 49152);
    EXPECT_TRUE(first->represents);
    EXPECT_EQ(Mismatch(), "");

    // Duplicate over the second channel, chosen in the list.
    WhenDialogShows([&](QDialog& dialog) {
        QRadioButton* existing = Radio(dialog, 1);
        auto* combo = dialog.findChild<QComboBox*>();
        if (existing == nullptr || combo == nullptr) {
            ADD_FAILURE() << "no destination controls";
            dialog.reject();
            return;
        }
        existing->click();
        comboEnabled = combo->isEnabled();
        combo->setCurrentIndex(1);
        dialog.accept();
    });
    Menu("MenuMasksPal|Duplicate");
    ASSERT_EQ(dialogsShown, 3);
    EXPECT_TRUE(comboEnabled);
    EXPECT_TRUE(second->represents);
    EXPECT_EQ(Channels(document).size(), 2u);

    Menu("MenuMasksPal|Delete");
    EXPECT_EQ(Channels(document).size(), 1u);
    EXPECT_EQ(Mismatch(), "");

    // Back, step by step, to the document without channels.
    for (int step = 0; step < 5; ++step)
        Menu("MenuEdit|Undo");
    EXPECT_TRUE(Channels(document).empty());
    EXPECT_EQ(num_masks(document), 1);
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
