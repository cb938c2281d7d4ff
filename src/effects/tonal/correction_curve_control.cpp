// The Correct Colours curve control: reading the line texts and drawing them.
#include "effects/tonal/correction_curve_control.h"

#include <algorithm>
#include <utility>

namespace Zantiq::Orvella::Effects {

namespace {

constexpr uint32_t kCurvePaper = 0xFFFFFFFFu, kCurveGrid = 0xFFD8D8D8u, kCurveFrame = 0xFF808080u,
                   kCurveOther = 0xFFB8B8B8u;

// The colour the edited curve is drawn in, by its name (the picture's words
// hold red in their low byte); black for the master and any other name.
uint32_t EditedCurveColour(const std::string& name) {
    if (name == "red") return 0xFF0000E0u;
    if (name == "green") return 0xFF00A000u;
    if (name == "blue") return 0xFFE00000u;
    return 0xFF000000u;
}

// Index of the edited curve by its colour name (the master otherwise).
size_t EditedCurveIndex(const std::string& name) {
    if (name == "red") return 0;
    if (name == "green") return 1;
    if (name == "blue") return 2;
    return 3;
}

void DrawCurveLevels(Platform::PixelBuffer& view, const std::array<int16_t, 256>& levels, uint32_t word) {
    // Each column joins its level to the one before, so that steep parts stay unbroken.
    int previous = levels[0];
    for (int x = 0; x < CorrectionCurveControl::kSide; ++x) {
        const int level = levels[size_t(x)];
        const int lo = std::min(level, previous), hi = std::max(level, previous);
        view.drawVLine(short(x), short(255 - hi), short(255 - lo), word);
        previous = level;
    }
}

} // namespace

bool correction_line_levels(const std::string& text, std::array<int16_t, 256>& levels) {
    size_t at = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != ',') return false;
            ++at;
        }
        int value = 0, digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
            value = value * 10 + (text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || value > 255) return false;
        levels[i] = int16_t(value);
    }
    return at == text.size();
}

CorrectionCurveControl::CorrectionCurveControl(const std::string& name,
                                               std::array<DataBinding::DataSource<std::string>*, 4> lines,
                                               DataBinding::DataSource<std::string>& colour,
                                               std::function<void()> released)
    : mLines(lines), mColour(colour), mReleased(std::move(released)), mImageSource(name, &mImage, false),
      mUp(name + "-up", this, &CorrectionCurveControl::onReleased) {
    mImage.makeBlankPicture(kSide, kSide);
    for (size_t i = 0; i < 4; ++i)
        (void)mListeners[i].bind(mLines[i], this, &CorrectionCurveControl::onLineChanged, false);
    (void)mListeners[4].bind(&mColour, this, &CorrectionCurveControl::onLineChanged, false);
    draw();
}

CorrectionCurveControl::~CorrectionCurveControl() {
    mUp.clear();
    for (size_t i = 0; i < 4; ++i) mLines[i]->unregisterForChangeNotifications(&mListeners[i]);
    mColour.unregisterForChangeNotifications(&mListeners[4]);
    mImageSource.finalize();
}

void CorrectionCurveControl::onLineChanged(const DataBinding::IDataSource*) { draw(); }

void CorrectionCurveControl::onReleased(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    if (mReleased) mReleased();
}

void CorrectionCurveControl::draw() {
    {
        Platform::PixelBuffer view = mImage.accessPixels();
        view.fill(kCurvePaper);
        for (short q = 64; q < kSide; q = short(q + 64)) {
            view.drawVLine(q, 0, 255, kCurveGrid);
            view.drawHLine(0, 255, q, kCurveGrid);
        }
        view.drawRect(0, 0, 255, 255, kCurveFrame);
        const size_t edited = EditedCurveIndex(mColour.getValue());
        std::array<int16_t, 256> levels{};
        // The other curves faintly under the edited one; a line that holds no
        // curve yet (before the first curves are published) draws nothing.
        for (size_t i = 0; i < 4; ++i)
            if (i != edited && correction_line_levels(mLines[i]->getValue(), levels))
                DrawCurveLevels(view, levels, kCurveOther);
        if (correction_line_levels(mLines[edited]->getValue(), levels))
            DrawCurveLevels(view, levels, EditedCurveColour(mColour.getValue()));
    }
    mImageSource.notify(nullptr);
}

} // namespace Zantiq::Orvella::Effects
