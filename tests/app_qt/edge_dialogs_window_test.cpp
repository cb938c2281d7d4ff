// The edge layers' dialogs in the program on screen: a document closes after
// a Tear, Burn or Bevel layer was made with OK.
#include "window_fixture.h"

#include "app/shell.h"
#include "picture/canvas.h"
#include "plugins/host/plugin_layers.h"

#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace edge_dialogs_window_test {
namespace {

using window_test::WindowTest;

class EdgeDialogWindow : public WindowTest {
protected:
    // A painted layer made an edge layer by `command`, its dialog (the
    // layout `name`) worked by `work` and closed with OK. The dialog holds
    // the command until it closes: it is worked from the event loop once it
    // shows. False when it did not show.
    bool MakeEdgeLayer(const char* command, const QString& name, const std::function<void(QDialog&)>& work) {
        NewDocumentInView(200, 150);
        Menu("MenuLayers|New_Layer");
        Stroke(QPoint(-40, 0), QPoint(40, 0));
        bool worked = false;
        auto* timer = new QTimer(&window());
        QObject::connect(timer, &QTimer::timeout, timer, [&worked, timer, this, name, work] {
            QDialog* dialog = nullptr;
            for (QDialog* shown : window().findChildren<QDialog*>())
                if (shown->isVisible() && shown->objectName() == name) dialog = shown;
            if (dialog == nullptr) return;
            timer->stop();
            timer->deleteLater();
            worked = true;
            work(*dialog);
            if (QPushButton* ok = DialogButton(*dialog, QStringLiteral("OK")))
                ok->click();
            else
                dialog->reject();
        });
        timer->start(5);
        Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
        window().runMenuItem(command);
        screen_check::Settle();
        return worked;
    }
    // The document closes with the layer's making in its undo steps (the
    // step holds the layer's base, which the layer frees with itself).
    void ClosesAfterwards() {
        EXPECT_TRUE(Zantiq::Orvella::App::CloseEveryDocumentUnasked());
        document = nullptr;
    }
};

TEST_F(EdgeDialogWindow, ADocumentClosesAfterAnEdgeLayerWasMadeWithOk) {
    ASSERT_TRUE(MakeEdgeLayer("Plugins|Tear", QStringLiteral("FX Tear Plugins Dialog"), [](QDialog&) {}));
    EXPECT_NE(dynamic_cast<cruiser_plugin*>(document->selected_cruiser), nullptr);
    ClosesAfterwards();
}

} // namespace
} // namespace edge_dialogs_window_test
