// The paint bucket's property bar: the fill-source list (the current colour,
// a gradient, the clone source, a weave), four flags that tell the bar which
// option group to show for the chosen source, and the fill colour selector.
// The paint bucket keeps the chosen source itself; the list follows it both
// ways.
#pragma once

#include <cstdint>
#include <memory>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "palettes/combo_box_helper.h"
#include "palettes/selector_helpers.h"

namespace Zantiq::Orvella::Palettes {

class PaintBucketBar {
public:
    // Enables the clone-source entry of the list only while the photo-painting
    // tracing-paper controls are (editions with the feature below only).
    class PaintBucketCloneImageControler {
    public:
        PaintBucketCloneImageControler(unsigned long position, DataBinding::ListDataSource<short>* list)
            : mPosition(position), mList(list) {}
        void onSourceTypeChanged(const DataBinding::IDataSource* source);
        DataBinding::ReflectBinding<PaintBucketCloneImageControler> mListener;

    private:
        friend class PaintBucketBar;
        unsigned long mPosition;
        DataBinding::ListDataSource<short>* mList;
    };

    static constexpr const char* kCloneImageFeature = "OrvellaSpriggFillDialogAndPainBucket";

    static PaintBucketBar* Instance();
    void Initialize();
    void Finalize() { mColour.Finalize(); }
    // Selects the entry of the key (the paint bucket's source changed).
    static void set(short key);
    static void update_fill_with(short key);
    // The four option flags for a source; any other key clears all four.
    void updateFillWith(short key);
    // Shows the colour the bucket fills with (not a pick of the user's).
    void showFillColour(uint32_t rgb);

    KeyBasedComboBoxHelper& fillWith() { return mFillWith; }
    DataBinding::DataSource<bool>& showCurrentColor() { return mShowCurrentColor; }
    DataBinding::DataSource<bool>& showGradients() { return mShowGradients; }
    DataBinding::DataSource<bool>& showSourceImage() { return mShowSourceImage; }
    DataBinding::DataSource<bool>& showWeaves() { return mShowWeaves; }
    ColorSelectorHelper& colour() { return mColour; }
    PaintBucketCloneImageControler* cloneImageControler() { return mControler.get(); }

private:
    PaintBucketBar();
    PaintBucketBar(const PaintBucketBar&) = delete;
    PaintBucketBar& operator=(const PaintBucketBar&) = delete;
    void onColourPicked(const DataBinding::IDataSource*);

    KeyBasedComboBoxHelper mFillWith;
    DataBinding::DataSource<bool> mShowCurrentColor;
    DataBinding::DataSource<bool> mShowGradients;
    DataBinding::DataSource<bool> mShowSourceImage;
    DataBinding::DataSource<bool> mShowWeaves;
    ColorSelectorHelper mColour;
    std::unique_ptr<PaintBucketCloneImageControler> mControler;
    bool mShowing = false;
    bool mInitialized = false;
};

} // namespace Zantiq::Orvella::Palettes
