// The gradients panel: the name of the gradient the library list selects,
// the current gradient's angle, its spirality as the position of a
// logarithmic slider with a separate sign, whether the current type uses an
// angle and a spirality, and a rendered preview, as named data sources the
// Gradients palette binds to. Values the user moves go to the gradient code;
// the gradient code calls back with every change of the current gradient.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/image/image_buffer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zantiq::Orvella::Content {
class Gradient;
class LibraryItem;
}

namespace Zantiq::Orvella::Palettes {

// The slider scale of the spirality (16.16 both sides): linear up to
// spirality 2 (position ln 2), logarithmic above.
int32_t SpiralityToPosition(int32_t spirality);
int32_t PositionToSpirality(int32_t position, bool negative);

// The name the gradient type's proxy source is found by.
inline constexpr const char* gradientTypeDataSourceName =
    "proxy<short>: update-category='Grad Type'; function='Set Grad Type'";

class GradientsPalette {
public:
    // The panel the program and the gradient code reach, made on first use.
    static GradientsPalette* instance();
    // Destroys the panel (its sources leave the registry); the next
    // instance() makes a fresh one. The shell's shut-down calls it.
    static void Discard();

    GradientsPalette();
    GradientsPalette(const GradientsPalette&) = delete;
    GradientsPalette& operator=(const GradientsPalette&) = delete;

    // Blank preview, the list's id followed; with the gradient library on,
    // the name, angle, spirality and type bound, then the preview rendered.
    void Initialize();
    // Nothing: the panel lives on until Discard.
    void Finalize() {}

    // 16.16 radians; a new value is announced and handed to the gradient.
    void setGradientAngle(int32_t angle);
    // 16.16, signed; shown as position and sign, the representable value
    // handed back to the gradient.
    void setGradientSpirality(int32_t spirality);
    void needUpdatePreview();
    // The item just installed by the gradient library (null: nothing).
    void updateSelectors(Content::LibraryItem* item);

    void onSelectedItemChanged(const DataBinding::IDataSource* source);
    void onSelectedGradientChanged(const DataBinding::IDataSource* source);
    void onSelectedGradientAngleChanged(const DataBinding::IDataSource* source);
    void onSelectedGradientSpiralityChanged(const DataBinding::IDataSource* source);
    void onSelectedGradientTypeChanged(const DataBinding::IDataSource* source);

    // The library list's selected-id source (found, not owned; null when
    // there is none) and the gradient it names.
    DataBinding::TypedDataSource<std::wstring>* mListId = nullptr;
    Content::Gradient* mListGradient = nullptr;
    DataBinding::VirtualReflectManyBindings mListBindings;
    DataBinding::DataSource<std::wstring> mName;
    DataBinding::DataSource<int> mAngle;
    DataBinding::DataSource<int> mSpirality;
    DataBinding::DataSource<bool> mSpiralityNegative;
    DataBinding::DataSource<bool> mHasAngle;
    DataBinding::DataSource<bool> mHasSpirality;
    DataBinding::ReflectBinding<GradientsPalette> mAngleBinding;
    DataBinding::ReflectBinding<GradientsPalette> mPositionBinding;
    DataBinding::ReflectBinding<GradientsPalette> mSignBinding;
    DataBinding::ReflectBinding<GradientsPalette> mTypeBinding;
    Platform::ImageBuffer mPreviewImage;
    DataBinding::DataSource<Platform::ImageBuffer*> mPreview;

private:
    void findListId();
};

// Makes the gradient code's panel calls (preview, angle, spirality) reach
// the panel, the other gradient controls going on to those registered
// before, and the gradient library's installed items reach updateSelectors.
void ConnectGradientsPalette();

} // namespace Zantiq::Orvella::Palettes
