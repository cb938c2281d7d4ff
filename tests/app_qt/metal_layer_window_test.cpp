// Layers > Liquid Metal in the program on screen: the metal window opens
// with its size showing the size the next metal drop takes, not 0.
#include "window_fixture.h"

#include "effects/semi_modal_dialog.h"

#include <QDialog>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace metal_layer_window_test {
namespace {

namespace Orvella = Zantiq::Orvella;
using MetalLayerWindow = window_test::WindowTest;

TEST_F(MetalLayerWindow, ANewLayerShowsTheSizeItsDropsTake) {
    NewDocumentInView(200, 150);
    QAction* metal = LayerKindItem(QStringLiteral("Liquid Metal"));
    ASSERT_NE(metal, nullptr);
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Attended);
    bool answered = false;
    int slider = -1;
    QTimer beside;
    QObject::connect(&beside, &QTimer::timeout, [&] {
        if (Orvella::Effects::SemiModalDialog::current() == nullptr) return;
        for (QDialog* dialog : window().findChildren<QDialog*>()) {
            if (!dialog->isVisible() || dialog->objectName() != QStringLiteral("Dodovi Varud Dialog")) continue;
            QPushButton* ok = DialogButton(*dialog, QStringLiteral("OK"));
            if (ok == nullptr) continue;
            beside.stop();
            answered = true;
            for (QSlider* s : dialog->findChildren<QSlider*>())
                if (s->objectName() == QStringLiteral("dodovi-varud-size-slider")) slider = s->value();
            ok->click();
            return;
        }
    });
    beside.start(5);
    metal->trigger();
    beside.stop();
    screen_check::Settle();
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    ASSERT_TRUE(answered) << "the metal window beside the document";
    // The drops' radius of a new layer: 10 pixels (at 10 steps a pixel).
    EXPECT_EQ(slider, 100) << "the size slider";
    EXPECT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
    document = nullptr;
}

} // namespace
} // namespace metal_layer_window_test
