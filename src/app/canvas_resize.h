// Canvas > Resize: the dialog of the document's new pixel size and
// resolution. Width and height keep the document's proportions; with
// Constrain on, the pixels stay as they are and only the resolution changes.
// OK resamples the whole document by one scale (one undo step, recorded for
// scripts as resize_image) and sets the new resolution; Cancel changes
// nothing.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"

#include <string>

class canvas;

namespace Zantiq::Orvella::App {

// The layout of the dialog and the names of the sources it shows and edits.
inline constexpr const wchar_t* kCanvasResizeLayout = L"Canvas_Resize";

class CanvasResizeDialog {
public:
    explicit CanvasResizeDialog(canvas* document);
    ~CanvasResizeDialog();
    CanvasResizeDialog(const CanvasResizeDialog&) = delete;
    CanvasResizeDialog& operator=(const CanvasResizeDialog&) = delete;

    // Shows the dialog; on OK applies it. True when the user confirmed.
    bool execute();
    // Applies what the sources hold now, as OK does.
    void apply();

    // The texts of a picture's size in memory ("40 KB", "4 MB").
    static std::wstring fileSizeText(float width, float height);

private:
    void onWidthEdited(const DataBinding::IDataSource*);
    void onHeightEdited(const DataBinding::IDataSource*);
    void onResolutionEdited(const DataBinding::IDataSource*);
    void onConstrainChanged(const DataBinding::IDataSource*);
    void setSizes(float width, float height);
    void freezeSizeFields();
    void updateLabels();

    template <class T> using Source = DataBinding::DataSource<T>;
    using Binding = DataBinding::ReflectBinding<CanvasResizeDialog>;

    canvas* mDocument;
    float mDocumentWidth, mDocumentHeight, mAspect;
    float mBaseResolution, mBaseWidth, mBaseHeight;
    bool mHandlersOn = true;

    Source<std::wstring> mWidthLabel{"Dlg-Resize-Width-Label", std::wstring(), false};
    Source<std::wstring> mHeightLabel{"Dlg-Resize-Height-Label", std::wstring(), false};
    Source<std::wstring> mCurrentSizeLabel{"Dlg-Resize-CurSize-Label", std::wstring(), false};
    Source<std::wstring> mNewSizeLabel{"Dlg-Resize-NewSize-Label", std::wstring(), false};
    Source<bool> mWidthEnabled{"Dlg-Resize-NewWidth-All-Enabled", true, false};
    Source<bool> mHeightEnabled{"Dlg-Resize-NewHeight-All-Enabled", true, false};
    Source<bool> mConstrain{"Dlg-Resize-Constrain", false, true};
    Source<float> mWidth{"Dlg-Resize-NewWidth-All-Edit", 0.0f, false};
    Source<float> mHeight{"Dlg-Resize-NewHeight-All-Edit", 0.0f, false};
    Source<float> mResolution{"Dlg-Resize-NewResolution-Edit", 0.2f, false};
    Binding mWidthBinding{this, &CanvasResizeDialog::onWidthEdited};
    Binding mHeightBinding{this, &CanvasResizeDialog::onHeightEdited};
    Binding mResolutionBinding{this, &CanvasResizeDialog::onResolutionEdited};
    Binding mConstrainBinding{this, &CanvasResizeDialog::onConstrainChanged};
};

// The command: the dialog over the document in front; nothing without one.
void canvas_resize();

} // namespace Zantiq::Orvella::App
