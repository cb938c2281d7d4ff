// The Make Fractal Pattern dialog of the pattern panel, whose OK makes a new
// square document of a fractal texture. Its controls (edge, power, feature
// size, softness, angle, thinness and output kind) refresh a live 128 x 128
// preview; OK records the line "make_fractal_texture", whose playback makes
// the same pattern from the line's values.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "imaging/fractal_pattern.h"
#include "picture/picture_forward.h"
#include "platform/image/image_buffer.h"

#include <cstdint>
#include <string>
#include <vector>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kMakeFractalTextureScriptLine{"proc_make_fractal_texture", 39, "make_fractal_texture", -1, nullptr, -1, 146, 0x0001, 9, -1, false, nullptr};

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kFractalPatternLayout = L"Make Fractal Pattern";
inline constexpr short kFractalTextureToken = 146;
// The pattern panel's menu item that opens the dialog.
inline constexpr const char* kFractalPatternCommand = "MenuPatternPal|Make_Fractal_Pattern";

// The values a "make_fractal_texture" token holds: the edge made, the
// settings, and the angle as 16.16 radians.
struct FractalTextureLine {
    int16_t edge = 128;
    double power = -1.5;
    double featureSize = 1.0;
    double softness = 0.0;
    int32_t angle = 0;
    double thinness = 0.0;
};

// The edge of a size choice "1" to "5" (128 to 2048); 0 for any other text.
int fractal_edge_of_choice(const std::wstring& choice);
// The size choice of an edge of 128 to 2048 (the nearest power of two at or
// below it).
std::wstring fractal_choice_of_edge(int edge);

class FractalPatternDialog {
public:
    static constexpr int kPreviewEdge = 128;

    FractalPatternDialog();
    ~FractalPatternDialog();
    FractalPatternDialog(const FractalPatternDialog&) = delete;
    FractalPatternDialog& operator=(const FractalPatternDialog&) = delete;

    // Shows the dialog; on OK makes the document and records the line. False
    // when there is too little memory even for the preview and the smallest
    // size (nothing shown); true otherwise, also after Cancel.
    bool execute();
    // Makes the document of edge `edge` from the settings as they stand;
    // records the line when it was made. False, told, when it was not.
    bool makeDocument(int edge);
    // The sources take a played line's values (the angle from 16.16).
    void takeLine(const FractalTextureLine& line);
    // The line of the current settings and the edge.
    FractalTextureLine line(int edge) const;
    // Writes the line of the current settings into every running recording.
    void RecMakeFractalTexture(int edge) const;

    const Imaging::FractalSettings& settings() const { return mSettings; }
    const std::vector<uint32_t>& previewPixels() const { return mPreviewPixels; }
    // The document the last makeDocument made.
    Picture::canvas* made() const { return mMade; }

    void onSizeRadioChange(const DataBinding::IDataSource* source);
    void onPowerSliderChange(const DataBinding::IDataSource* source);
    void onFeatureSizeSliderChange(const DataBinding::IDataSource* source);
    void onSoftnessSliderChange(const DataBinding::IDataSource* source);
    void onAngleSliderChange(const DataBinding::IDataSource* source);
    void onThinnessSliderChange(const DataBinding::IDataSource* source);
    void onChannelComboboxChange(const DataBinding::IDataSource* source);
    void onDataChanged();

private:
    // A slider's new value, held to its range (a value that is not a number
    // keeps the old one); refreshes the preview when it changed.
    void takeSlider(const DataBinding::IDataSource* source, float& field, float least, float most);
    void refreshPreview();
    void sizeButtonsByMemory(bool& any);

    Platform::ImageBuffer mPreviewImage;
    DataBinding::DataSource<Platform::ImageBuffer*> mPreview;
    DataBinding::DataSource<std::wstring> mSize;
    DataBinding::DataSource<float> mPower, mFeatureSize, mSoftness, mAngle, mThinness;
    DataBinding::DataSource<short> mKind;
    DataBinding::DataSource<bool> mEnable3, mEnable4, mEnable5;
    DataBinding::ReflectBinding<FractalPatternDialog> mSizeBinding, mPowerBinding, mFeatureBinding,
        mSoftnessBinding, mAngleBinding, mThinnessBinding, mKindBinding;

    std::wstring mSizeChoice = L"1";
    Imaging::FractalSettings mSettings;
    Imaging::FractalSynthesis mSynthesis;
    std::vector<uint32_t> mPreviewPixels;
    bool mShown = false;
    Picture::canvas* mMade = nullptr;
};

// The menu item's command: the dialog, shown and destroyed.
void do_fractal(short number);
// Attaches the pattern panel's menu item and the script line.
void attach_fractal_pattern();

} // namespace Zantiq::Orvella::Effects
