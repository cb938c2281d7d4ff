// The edge layers' dialogs in the program on screen: a document closes after
// a Tear, Burn or Bevel layer was made with OK; the bevel's dialog fits a
// screen of 768 rows, the light on one side and the bevel on the other, and
// asks its angles in whole degrees, as the program's other dialogs do (the
// burn's wind too); a whole degree set on a slider is the degree the layer
// stores; on a document of only the canvas each kind says in words what it
// needs.
#include "window_fixture.h"

#include "app/shell.h"
#include "databinding/data_source_registry.h"
#include "picture/canvas.h"
#include "plugins/host/plugin_layers.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <cmath>
#include <functional>
#include <numbers>

namespace Picture = Zantiq::Orvella::Picture;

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
    static QSlider* SliderNamed(QDialog& dialog, const QString& name) {
        for (QSlider* slider : dialog.findChildren<QSlider*>())
            if (slider->toolTip() == name) return slider;
        ADD_FAILURE() << "no slider " << name.toStdString();
        return nullptr;
    }
    static float Radians(const char* source) {
        auto* number = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<float>*>(
            Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(source, false));
        EXPECT_NE(number, nullptr) << source;
        return number ? number->getValue() : NAN;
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
    EXPECT_NE(dynamic_cast<Picture::cruiser_plugin*>(document->selected_cruiser), nullptr);
    ClosesAfterwards();
}

TEST_F(EdgeDialogWindow, TheBevelDialogFitsTheScreenAndTakesDegrees) {
    const auto check = [](QDialog& dialog) {
        EXPECT_LE(dialog.sizeHint().height(), 720);
        EXPECT_LE(dialog.frameGeometry().height(), 740);
        // The angles in whole degrees over their whole range, the factory
        // light at 120 degrees and 60 up, the slopes at 0 and 45.
        struct Angle {
            const char* name;
            int least, most, opened;
        };
        const Angle angles[] = {
            {"Light direction (degrees):", -180, 180, 120}, {"Light height (degrees):", 0, 90, 60},
            {"Rim slope (degrees):", -89, 89, 0},           {"Cliff slope (degrees):", -89, 89, 45},
            {"Base slope (degrees):", -89, 89, 45},
        };
        for (const Angle& angle : angles) {
            QSlider* slider = SliderNamed(dialog, QString::fromLatin1(angle.name));
            if (slider == nullptr) continue;
            EXPECT_EQ(slider->minimum(), angle.least) << angle.name;
            EXPECT_EQ(slider->maximum(), angle.most) << angle.name;
            EXPECT_EQ(slider->value(), angle.opened) << angle.name;
        }
        for (QLabel* label : dialog.findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains(QStringLiteral("radian"))) << label->text().toStdString();
        // Whole degrees that a float's rounding takes just short of the
        // degree (170 reads back as 169.99998).
        if (QSlider* direction = SliderNamed(dialog, QStringLiteral("Light direction (degrees):")))
            direction->setValue(170);
        if (QSlider* cliff = SliderNamed(dialog, QStringLiteral("Cliff slope (degrees):"))) cliff->setValue(-63);
        EXPECT_NEAR(Radians("dovud-ivode-light-direction"), 170.0 * std::numbers::pi / 180.0, 1e-5);
    };
    ASSERT_TRUE(MakeEdgeLayer("Plugins|Bevel_World", QStringLiteral("FX Dovud Ivode Plugins Dialog"), check));
    auto* bevel = dynamic_cast<Picture::cruiser_plugin*>(document->selected_cruiser);
    ASSERT_NE(bevel, nullptr);
    ASSERT_NE(bevel->plugin_data, nullptr);
    const auto* record = reinterpret_cast<const uint8_t*>(*bevel->plugin_data);
    const auto degrees = [&](int at) { return int16_t(record[at] << 8 | record[at + 1]); };
    EXPECT_EQ(degrees(60), 170) << "the light's direction";
    EXPECT_EQ(degrees(84), -63) << "the cliff's slope";
    ClosesAfterwards();
}

TEST_F(EdgeDialogWindow, TheBurnDialogTakesTheWindInDegrees) {
    const auto check = [](QDialog& dialog) {
        QSlider* wind = SliderNamed(dialog, QStringLiteral("Wind direction (degrees):"));
        ASSERT_NE(wind, nullptr);
        EXPECT_EQ(wind->minimum(), -180);
        EXPECT_EQ(wind->maximum(), 180);
        EXPECT_EQ(wind->value(), 0);
        for (QLabel* label : dialog.findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains(QStringLiteral("radian"))) << label->text().toStdString();
        wind->setValue(170);
        EXPECT_NEAR(Radians("burn-options-wind-direction"), 170.0 * std::numbers::pi / 180.0, 1e-5);
        // The number beside it shows the same degrees.
        bool shown = false;
        for (QLineEdit* line : dialog.findChildren<QLineEdit*>())
            shown = shown || line->text().toDouble() == 170.0;
        EXPECT_TRUE(shown) << "no line shows 170 degrees";
    };
    ASSERT_TRUE(MakeEdgeLayer("Plugins|Burn", QStringLiteral("FX Burn Options Plugins Dialog"), check));
    auto* burn = dynamic_cast<Picture::cruiser_plugin*>(document->selected_cruiser);
    ASSERT_NE(burn, nullptr);
    ASSERT_NE(burn->plugin_data, nullptr);
    const auto* record = reinterpret_cast<const uint8_t*>(*burn->plugin_data);
    EXPECT_EQ(int16_t(record[60] << 8 | record[61]), 170) << "the wind's direction";
    ClosesAfterwards();
}

// Only the canvas: no layer to make an edge layer from. Each kind tells the
// painter in words (its own name, what to pick) and makes no layer.
TEST_F(EdgeDialogWindow, OnlyTheCanvasTellsWhatEachEdgeKindNeeds) {
    NewDocumentInView(200, 150);
    ASSERT_EQ(document->selected_cruiser, nullptr);
    for (const char* kind : {"Burn", "Tear", "Bevel"}) {
        QString told;
        WhenDialogsShow({[&told](QDialog& shown) {
            if (auto* box = qobject_cast<QMessageBox*>(&shown)) told = box->text();
            shown.reject();
        }});
        QAction* item = LayerKindItem(QString::fromLatin1(kind));
        ASSERT_NE(item, nullptr);
        item->trigger();
        screen_check::Settle();
        EXPECT_TRUE(told.contains(QString::fromLatin1(kind))) << kind << ": " << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("layer"))) << kind << ": " << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("CANT"))) << kind << ": " << told.toStdString();
        EXPECT_EQ(document->selected_cruiser, nullptr) << kind << " made a layer";
    }
    ClosesAfterwards();
}

} // namespace
} // namespace edge_dialogs_window_test
