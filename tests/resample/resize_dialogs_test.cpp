// The Resize and Resample dialogs driven through their sources and formatters
// as the window would: units switched, values typed, OK or Cancel, and what
// OK does to the document (resolution, one uniform resample, undo).
#include "resample/canvas_resize_dialog.h"
#include "resample/resample_dialog.h"

#include "databinding/data_source_registry.h"
#include "picture/undo.h"
#include "resample/resize_image.h"
#include "resample_fixture.h"
#include "support/alert_recorder.h"

#include <cmath>
#include <functional>

namespace Picture = Zantiq::Orvella::Picture;

namespace Resample = Zantiq::Orvella::Resample;

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Resample;

// Receives the scale of each resample reported while it is registered. An empty list means that no
// resample was reported.
class RecordedResizes : public Resample::IResizeRecording {
public:
    void rec_resize_image(double scale) override { scales.push_back(scale); }
    std::vector<double> scales;
};

// Registers an alert presenter and a resize recorder for one test, so that a refusal can be
// counted and a resample read back. Both slots are given the address of a fixture member, so
// TearDown has to clear them before those members are destroyed.
class ResizeDialogs : public SamplingTest {
protected:
    void SetUp() override {
        // The base fixture is set up first here and torn down last in TearDown, so the two slots
        // are filled and cleared while it is still in place.
        SamplingTest::SetUp();
        Resources::AlertPresenterSlot::set(&alerts);
        Registered<Resample::IResizeRecording>::set(&recorded);
    }
    void TearDown() override {
        Registered<Resample::IResizeRecording>::set(nullptr);
        Resources::AlertPresenterSlot::set(nullptr);
        SamplingTest::TearDown();
    }

    // Runs Canvas > Resize over the main canvas; `user` acts in the dialog
    // and answers 1 (OK) or 0.
    void Resize(const std::function<int(CanvasResizeDlg&)>& user) {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        const float w = float(c->width), h = float(c->height);
        // The callback needs the dialog that is being built from it, so it captures this pointer
        // by reference and reads it when it runs. The pointer must be set before execute, because
        // until then it is null.
        CanvasResizeDlg* shown = nullptr;
        CanvasResizeDlg dialog(w, h, [&](const std::wstring& layout) {
            EXPECT_EQ(layout, kCanvasResizeLayout);
            return user(*shown);
        });
        shown = &dialog;
        dialog.execute(c, w, h);
    }

    // Types a text into a field as its formatter reads it.
    static void Type(DataBinding::TypedDataSource<DataBinding::IDataFormatter*>& format,
                     DataBinding::IDataSource& field, const wchar_t* text) {
        // A failed ASSERT leaves only this helper, sparing the call below a null formatter; the
        // calling test carries on.
        ASSERT_NE(format.getValue(), nullptr);
        format.getValue()->parse(text, &field);
    }
    // The formatter is fetched on each call, so the text follows the unit selected at that moment.
    static std::wstring Shown(DataBinding::TypedDataSource<DataBinding::IDataFormatter*>& format,
                              DataBinding::IDataSource& field) {
        return format.getValue()->represent(&field, nullptr);
    }

    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    RecordedResizes recorded;
};

// The expected texts fit four bytes a pixel: 100 x 100 is 40000 bytes, which holds 39 whole
// kilobytes. Megabytes gain one in the same way, so 3907 KB is 3 + 1 = 4 MB and 1024 KB is 1 + 1 =
// 2 MB.
TEST_F(ResizeDialogs, FileSizeTextsCountKilobytesFromOne) {
    struct Case {
        float w, h;
        const wchar_t* text;
    } const cases[] = {
        {100, 100, L"40 KB"},    // 39 + 1
        {1000, 1000, L"4 MB"},   // 3906 + 1 = 3907 KB
        {1023, 256, L"2 MB"},    // 1023 + 1 = 1024 already counts in MB
        {1, 1, L"1 KB"},
    };
    for (const Case& c : cases) EXPECT_EQ(CanvasResizeDlg::calculateFileSize(c.w, c.h), c.text) << c.w << " x " << c.h;
}

TEST_F(ResizeDialogs, OpensOnTheDocumentAndCancelChangesNothing) {
    Picture::canvas* c = Document(100, 100);
    c->resolution = 72.0f;
    Resize([&](CanvasResizeDlg& d) {
        EXPECT_FLOAT_EQ(d.width.getValue(), 100.0f);
        EXPECT_FLOAT_EQ(d.resolution.getValue(), 72.0f);
        EXPECT_EQ(d.currentSizeLabel.getValue(), L"40 KB");
        EXPECT_EQ(d.widthLabel.getValue(), L"100");
        EXPECT_EQ(d.slotLayout.getValue(), kResizePlainLayout);
        // 50 x 50 pixels are 10000 bytes, 9 whole kilobytes plus one. The edit shows in the
        // dialog's sources at once, but the answer 0 must keep it out of the document.
        d.width.setValue(50.0f, nullptr);
        EXPECT_FLOAT_EQ(d.height.getValue(), 50.0f);
        EXPECT_EQ(d.newSizeLabel.getValue(), L"10 KB");
        return 0;
    });
    EXPECT_EQ(c->width, 100);
    EXPECT_EQ(c->get_latest_undo(), nullptr);
    EXPECT_TRUE(recorded.scales.empty());
}

TEST_F(ResizeDialogs, InchesAreTypedAtTheResolutionAndOKResamplesOnce) {
    // Document takes the height before the width, so this one is 400 wide and 200 high.
    Picture::canvas* c = Document(200, 400);
    c->resolution = 300.0f;
    Resize([&](CanvasResizeDlg& d) {
        d.dimensionUnit.setValue(1, nullptr);
        EXPECT_EQ(d.dimensionFormat.getValue(), &d.inchFormatter);
        // The width source holds pixels whatever unit is shown: 2 inches at 300 pixels per inch
        // store 600. The height follows the ratio, 600 * 200 / 400 = 300, and reads 300 / 300 =
        // 1.000 inch.
        Type(d.dimensionFormat, d.width, L"2");
        EXPECT_FLOAT_EQ(d.width.getValue(), 600.0f);
        EXPECT_FLOAT_EQ(d.height.getValue(), 300.0f);
        EXPECT_EQ(Shown(d.dimensionFormat, d.height), L"1.000");
        return 1;
    });
    EXPECT_EQ(c->width, 600);
    EXPECT_EQ(c->height, 300);
    // 600 / 400 = 1.5. Comparing the whole list also proves that a single resample ran, not one
    // for each side.
    EXPECT_EQ(recorded.scales, std::vector<double>{1.5});
    EXPECT_TRUE(c->changes);
}

// With Constrain on, a typed length changes the resolution while the pixel count stays. OK then
// has only the resolution to write, so there is neither a recorded scale nor an undo step.
TEST_F(ResizeDialogs, ConstrainKeepsThePixelsAndChangesOnlyTheResolution) {
    Picture::canvas* c = Document(300, 600);
    c->resolution = 300.0f;
    Resize([&](CanvasResizeDlg& d) {
        d.constrainProperty.setValue(true, nullptr);
        // In pixels the fields freeze at the document's size.
        EXPECT_FALSE(d.widthEnable.getValue());
        EXPECT_FALSE(d.heightEnable.getValue());
        EXPECT_FLOAT_EQ(d.width.getValue(), 600.0f);
        // Inches free the width field again, because a length can change at a fixed pixel count by
        // changing the resolution.
        d.dimensionUnit.setValue(1, nullptr);
        EXPECT_TRUE(d.widthEnable.getValue());
        // 4 inches of 600 pixels: 150 pixels per inch.
        Type(d.dimensionFormat, d.width, L"4");
        EXPECT_FLOAT_EQ(d.resolution.getValue(), 150.0f);
        return 1;
    });
    EXPECT_EQ(c->width, 600);
    EXPECT_EQ(c->height, 300);
    EXPECT_FLOAT_EQ(c->resolution, 150.0f);
    EXPECT_TRUE(recorded.scales.empty());
    EXPECT_EQ(c->get_latest_undo(), nullptr);
    // Remembered: the next opening finds Constrain on and inches.
}

TEST_F(ResizeDialogs, SizesAndResolutionsAreClampedKeepingTheRatio) {
    Picture::canvas* c = Document(200, 100);
    c->resolution = 72.0f;
    Resize([&](CanvasResizeDlg& d) {
        // A width whose height would pass 16382 yields to the height's limit.
        d.width.setValue(10000.0f, nullptr);
        EXPECT_FLOAT_EQ(d.height.getValue(), 16382.0f);
        EXPECT_FLOAT_EQ(d.width.getValue(), 8191.0f);
        // One value below and one above the accepted range of 0.2 to 10000; each is moved to the
        // nearer limit.
        for (auto [typed, kept] : {std::pair{0.1f, 0.2f}, {20000.0f, 10000.0f}}) {
            d.resolution.setValue(typed, nullptr);
            EXPECT_FLOAT_EQ(d.resolution.getValue(), kept) << typed;
        }
        return 0;
    });
}

TEST_F(ResizeDialogs, AResolutionInPixelsScalesTheLastTypedSize) {
    Picture::canvas* c = Document(50, 100);
    c->resolution = 72.0f;
    Resize([&](CanvasResizeDlg& d) {
        // In pixels a new resolution keeps the printed length, so the pixels grow with it: 100 *
        // 144 / 72 = 200.
        d.resolution.setValue(144.0f, nullptr);
        EXPECT_FLOAT_EQ(d.width.getValue(), 200.0f);
        EXPECT_FLOAT_EQ(d.height.getValue(), 100.0f);
        d.width.setValue(50.0f, nullptr);
        // The base is the typed 50 taken at the document's 72, giving 50 * 36 / 72 = 25. Scaling
        // from the previous entry of 144 would give 12.5 instead.
        d.resolution.setValue(36.0f, nullptr);
        EXPECT_FLOAT_EQ(d.width.getValue(), 25.0f);
        return 1;
    });
    EXPECT_EQ(c->width, 25);
    // Half of 25 is 12.5, which rounds up to 13.
    EXPECT_EQ(c->height, 13);
    EXPECT_FLOAT_EQ(c->resolution, 36.0f);
    // The undo of the resample gives the resolution of before back too.
    Picture::undo(false);
    EXPECT_EQ(c->width, 100);
    EXPECT_FLOAT_EQ(c->resolution, 72.0f);
}

TEST_F(ResizeDialogs, PercentShowsItsOwnLayoutAndFields) {
    Picture::canvas* c = Document(100, 200);
    c->resolution = 72.0f;
    Resize([&](CanvasResizeDlg& d) {
        d.dimensionUnit.setValue(6, nullptr);
        EXPECT_EQ(d.slotLayout.getValue(), kResizePercentLayout);
        EXPECT_EQ(Shown(d.percentWidthFormat, d.percentWidth), L"100.0");
        // The percent fields also store pixels: 50 percent of a width of 200 is 100. The height
        // becomes 50 of 100 pixels, which its formatter shows as 50.0.
        Type(d.percentWidthFormat, d.percentWidth, L"50");
        EXPECT_FLOAT_EQ(d.percentWidth.getValue(), 100.0f);
        EXPECT_FLOAT_EQ(d.percentHeight.getValue(), 50.0f);
        EXPECT_EQ(Shown(d.percentHeightFormat, d.percentHeight), L"50.0");
        return 1;
    });
    EXPECT_EQ(c->width, 100);
    EXPECT_EQ(c->height, 50);
}

TEST_F(ResizeDialogs, AScaleWithinAThousandthResamplesNothing) {
    Picture::canvas* c = Document(1000, 1000);
    c->resolution = 72.0f;
    Resize([&](CanvasResizeDlg& d) {
        // 1000.5 / 1000 is 1.0005, only 0.0005 away from 1. OK treats that as no change of size,
        // so no undo step appears.
        d.width.setValue(1000.5f, nullptr);
        d.resolution.setValue(72.0f, nullptr);
        return 1;
    });
    EXPECT_EQ(c->width, 1000);
    EXPECT_EQ(c->get_latest_undo(), nullptr);
    EXPECT_TRUE(recorded.scales.empty());
}

// A resample the resize refuses leaves the document as it was: its
// resolution and its changed flag too, not only its pixels.
TEST_F(ResizeDialogs, ARefusedResampleKeepsTheOldResolutionAndChangedFlag) {
    Picture::canvas* c = Document(100, 100);
    c->resolution = 72.0f;
    c->changes = false;
    // A one-pixel layer cannot shrink to 0.4 of a pixel: the resize is refused.
    Picture::layer* l = Layer(c, 0x00FF0000u);
    l->height = 1, l->width = 1;
    Resize([&](CanvasResizeDlg& d) {
        // The resolution has to come before the width. Entered afterwards it would scale the typed
        // 40 to about 83 pixels, and at 0.83 the one-pixel layer would still round to one pixel
        // and not be refused.
        d.resolution.setValue(150.0f, nullptr);
        d.width.setValue(40.0f, nullptr);
        return 1;
    });
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(c->width, 100);
    EXPECT_FLOAT_EQ(c->resolution, 72.0f);
    EXPECT_FALSE(c->changes);
    EXPECT_TRUE(recorded.scales.empty());
}

TEST_F(ResizeDialogs, ResetGoesBackToTheDocument) {
    Picture::canvas* c = Document(100, 200);
    c->resolution = 96.0f;
    Resize([&](CanvasResizeDlg& d) {
        // Both units and the width are moved away from their opening values first, so that the
        // checks after onReset can fail if any of them is left behind.
        d.resolutionUnit.setValue(1, nullptr);
        EXPECT_EQ(d.resolutionFormat.getValue(), &d.resolutionCentimetreFormatter);
        d.dimensionUnit.setValue(2, nullptr);
        Type(d.dimensionFormat, d.width, L"10");
        d.onReset(nullptr, nullptr);
        EXPECT_EQ(d.dimensionUnit.getValue(), 0);
        EXPECT_EQ(d.resolutionUnit.getValue(), 0);
        EXPECT_EQ(d.resolutionFormat.getValue(), &d.resolutionInchFormatter);
        EXPECT_EQ(d.dimensionFormat.getValue(), &d.pixelFormatter);
        EXPECT_FLOAT_EQ(d.width.getValue(), 200.0f);
        EXPECT_FLOAT_EQ(d.height.getValue(), 100.0f);
        EXPECT_FLOAT_EQ(d.resolution.getValue(), 96.0f);
        // OK after a reset works on the document's own size, so the scale is 1 and there is
        // nothing to undo.
        return 1;
    });
    EXPECT_EQ(c->width, 200);
    EXPECT_EQ(c->get_latest_undo(), nullptr);
}

// The two mappings are inverses on the four known pairs. The codes have a gap, as index 3 goes
// with code 7, so 4, 5 and 6 answer -1 like the values outside the range.
TEST(ResampleUnits, DialogIndicesMapToDocumentUnitCodes) {
    const int pairs[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 7}};
    for (const auto& p : pairs) {
        EXPECT_EQ(MapToApplicationUnit(p[0]), p[1]);
        EXPECT_EQ(MapToDialogUnit(p[1]), p[0]);
    }
    for (int other : {-1, 4, 9}) EXPECT_EQ(MapToApplicationUnit(other), -1);
    for (int other : {0, 4, 5, 6, 8}) EXPECT_EQ(MapToDialogUnit(other), -1);
}

// Rounds a 16.16 fixed-point value to whole pixels. Adding 32768, one half, before the shift makes
// 249.5 come out as 250 where a bare shift would give 249.
int Px(int fixed) { return (fixed + 32768) >> 16; }

TEST_F(ResizeDialogs, ResampleKeepsTheProportions) {
    // The arguments are width, height and resolution, the reverse of Document's order for the
    // sides.
    ResampleDialogData d(1000, 500, 72);
    d.width.setValue(500 << 16, nullptr);
    EXPECT_EQ(Px(d.height.getValue()), 250);
    d.height.setValue(333 << 16, nullptr);
    EXPECT_EQ(Px(d.width.getValue()), 666);
    // Less than one pixel is ignored.
    d.width.setValue(0x4000, nullptr);
    EXPECT_EQ(Px(d.height.getValue()), 333);
}

TEST_F(ResizeDialogs, ResamplePercentRunsFromOneToTheLargestSide) {
    ResampleDialogData d(1000, 500, 72);
    d.dimensionUnit.setValue(3, nullptr);
    ASSERT_EQ(d.widthFormat.getValue(), &d.percentWidthFormatter);
    // 1000 percent would be 10000 pixels; the entry is held at 5100, which is 5.1 times the width
    // of 1000, and the height follows at half of that.
    Type(d.widthFormat, d.width, L"1000");
    EXPECT_EQ(Px(d.width.getValue()), 5100); // 510 %
    EXPECT_EQ(Px(d.height.getValue()), 2550);
    // 0.2 percent is raised to 1 percent, 5 of 500 pixels, and the width follows as 1 percent of
    // 1000.
    Type(d.heightFormat, d.height, L"0.2");
    EXPECT_EQ(Px(d.height.getValue()), 5); // 1 %
    EXPECT_EQ(Px(d.width.getValue()), 10);
}

TEST_F(ResizeDialogs, ResampleConstrainChangesTheResolutionWithin50To600) {
    ResampleDialogData d(1000, 500, 100);
    d.resolution.setValue(100 << 16, nullptr);
    d.dimensionUnit.setValue(1, nullptr);
    d.constrain.setValue(true, nullptr);
    // 1000 pixels over 5 inches are 200 per inch. The entry of 1 inch below would need 1000 per
    // inch and stops at 600, with the pixel width untouched in both cases.
    Type(d.widthFormat, d.width, L"5");
    EXPECT_NEAR(d.resolution.getValue() / 65536.0, 200.0, 1e-4);
    EXPECT_EQ(Px(d.width.getValue()), 1000);
    Type(d.widthFormat, d.width, L"1");
    EXPECT_NEAR(d.resolution.getValue() / 65536.0, 600.0, 1e-4);
    EXPECT_EQ(Px(d.width.getValue()), 1000);
    // Pixels cannot be typed under constrain: the next edit clears it.
    d.dimensionUnit.setValue(0, nullptr);
    d.width.setValue(500 << 16, nullptr);
    EXPECT_FALSE(d.constrain.getValue());
    EXPECT_EQ(Px(d.height.getValue()), 250);
}

TEST_F(ResizeDialogs, DoResampleDialogAnswersOnlyOnOK) {
    Picture::canvas* c = Document(500, 1000);
    c->resolution = 150.0f;
    // With differing units the dialog opens on the preference, document code 7, which the callback
    // sees as dialog index 3.
    c->width_units = 2, c->height_units = 3; // they differ: the preference wins
    c->resolution_units = 2;
    ResampleDialogHost host;
    host.unitsPreference = 7;
    int answer = 0;
    // The callback reaches the dialog's values by registry key, as it is handed only the layout
    // name. It captures answer by reference, so the same host serves the cancelled run and the
    // accepted one.
    host.run = [&](const std::wstring& layout) {
        EXPECT_EQ(layout, kResampleLayout);
        auto* d = dynamic_cast<DataBinding::TypedDataSource<short>*>(
            DataBinding::DataSourceRegistry::instance()->find("Dialog-Resample-DimUnit", false));
        EXPECT_NE(d, nullptr);
        if (d) EXPECT_EQ(d->getValue(), 3);
        auto* w = dynamic_cast<DataBinding::TypedDataSource<int>*>(
            DataBinding::DataSourceRegistry::instance()->find("Dialog-Resample-Width", false));
        if (w) w->setValue(400 << 16, nullptr);
        return answer;
    };
    short width = -1, height = -1, du = -1, ru = -1;
    double resolution = -1;
    bool constrain = true;
    EXPECT_EQ(DoResampleDialog(width, height, resolution, du, ru, constrain, host), 0);
    // The callback has set a width of 400 by now, yet the outputs keep their starting values
    // because the answer was 0.
    EXPECT_EQ(width, -1);
    EXPECT_TRUE(constrain);
    answer = 1;
    EXPECT_EQ(DoResampleDialog(width, height, resolution, du, ru, constrain, host), 1);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 200);
    EXPECT_DOUBLE_EQ(resolution, 150.0);
    // The units come back as document codes, so index 3 returns as 7.
    EXPECT_EQ(du, 7);
    EXPECT_EQ(ru, 2);
    EXPECT_FALSE(constrain);
}

TEST_F(ResizeDialogs, ApplyResampleIsOneUndoStepOrRefused) {
    Picture::canvas* c = Document(500, 1000);
    c->resolution = 72.0f;
    c->changes = false;
    // Sizes that need two scales are refused and change nothing.
    EXPECT_FALSE(apply_resample(500, 400, 144.0));
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(c->width, 1000);
    EXPECT_FLOAT_EQ(c->resolution, 72.0f);
    EXPECT_FALSE(c->changes);
    // 666 x 333 is one scale, as the dialog's height edit rounds it.
    EXPECT_TRUE(apply_resample(666, 333, 144.0));
    EXPECT_EQ(c->width, 666);
    EXPECT_EQ(c->height, 333);
    EXPECT_FLOAT_EQ(c->resolution, 144.0f);
    EXPECT_EQ(recorded.scales.size(), 1u);
    // A single undo brings back the size and the resolution together, so the two must belong to
    // the same step.
    Picture::undo(false);
    EXPECT_EQ(c->width, 1000);
    EXPECT_FLOAT_EQ(c->resolution, 72.0f);
    // The resolution alone is no undo step and resamples nothing.
    recorded.scales.clear();
    EXPECT_TRUE(apply_resample(1000, 500, 300.0));
    EXPECT_FLOAT_EQ(c->resolution, 300.0f);
    EXPECT_TRUE(recorded.scales.empty());
}

// Both sides agree on 0.4 here, so the call gets past the check for a single scale. It is the
// one-pixel layer that makes the resize fail, and the new resolution must not remain afterwards.
TEST_F(ResizeDialogs, ApplyResampleRefusedKeepsTheResolution) {
    Picture::canvas* c = Document(100, 100);
    c->resolution = 72.0f;
    c->changes = false;
    Picture::layer* l = Layer(c, 0x00FF0000u);
    l->height = 1, l->width = 1;
    EXPECT_FALSE(apply_resample(40, 40, 150.0));
    EXPECT_FLOAT_EQ(c->resolution, 72.0f);
    EXPECT_FALSE(c->changes);
}

} // namespace
