// A library item that holds one grain texture (its data block: width x height
// bytes) with the six settings that shape it when it is installed: invert,
// directional grain, rotation, scale, brightness and contrast. Each setting is
// a data source the panels bind to; a change runs the item's handler. The
// paper and flow map items derive from it.
#pragma once

#include "content/db_library_item.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zantiq::Orvella::Content {

class BasePaper;
struct GrainStorage;

// One setting: an unnamed data source of its own with its initial value, or
// a named source of the program it was linked to by its header text; the
// item's handler (when it has one) runs on every change of the source
// followed. A setting whose linked source is missing or gone reads as 0.
template <class T> class PaperSetting {
public:
    using Handler = void (BasePaper::*)(const DataBinding::IDataSource*);
    PaperSetting(const T& initial, BasePaper* owner, Handler handler)
        : mOwned(std::make_unique<DataBinding::DataSource<T>>("", initial, false)), mBinding(owner, handler) {
        mOwned->registerForChangeNotifications(&mBinding, false);
    }
    PaperSetting(const PaperSetting&) = delete;
    PaperSetting& operator=(const PaperSetting&) = delete;

    // The source followed; null when a link found none or its source went.
    DataBinding::TypedDataSource<T>* getDataSource() const {
        return dynamic_cast<DataBinding::TypedDataSource<T>*>(mBinding.getDataSource());
    }
    T value() const {
        DataBinding::TypedDataSource<T>* source = getDataSource();
        return source ? source->getValue() : T{};
    }
    // Runs the handler when the value changes; nothing without a source.
    void set(const T& value) {
        if (DataBinding::TypedDataSource<T>* source = getDataSource()) source->setValue(value, nullptr);
    }
    // "data-source:<name>" follows the program's source of that name from
    // now on (none when there is no such source of this type); a text
    // holding "proxy-dispatcher:" changes nothing; otherwise the value in
    // text ("1"/"true"/"0"/"false" for flags, numbers in the preference
    // form), or QzvPref::Detail::BadConversion with the value unchanged.
    void fromString(const std::string& text);

private:
    std::unique_ptr<DataBinding::DataSource<T>> mOwned;
    mutable DataBinding::ReflectBinding<BasePaper> mBinding;
};

class BasePaper : public DBLibraryItem {
public:
    BasePaper();
    explicit BasePaper(const std::wstring& key);
    ~BasePaper() override;

    void SaveAttributes(Attributes& attributes) const override;
    // Throws QzvPref::Detail::BadConversion for a value that does not convert;
    // the values read before it stay set.
    void LoadAttributes(Attributes& attributes) override;

    // Copies header, icon and data; the handlers of settings that change on
    // the way do not rebuild until the copy is whole.
    BasePaper& operator=(BasePaper& other);

    // The six settings' handlers: each records its value under the number
    // its kind gives it (see RecordedParameters).
    void onRotationChanged(const DataBinding::IDataSource*);
    void onScaleChanged(const DataBinding::IDataSource*);
    void onInvertChanged(const DataBinding::IDataSource*);
    void onDirectionChanged(const DataBinding::IDataSource*);
    void onBrightnessChanged(const DataBinding::IDataSource*);
    void onContrastChanged(const DataBinding::IDataSource*);
    // Draws the item's 64 x 64 icon from its grain (every IconStep()-th value
    // of the built grain), unless it has one.
    virtual void CreateIcon();

    // Makes the item's grain from width x height bytes (row after row);
    // false, nothing changed, for a size that does not match.
    bool AssignGrain(const unsigned char* bytes, int width, int height);
    // The grain from a grey image (width x height, row by row) whose right
    // and bottom edges are cross-faded over `crossfade` pixels into the left
    // and top ones and then cut off, so that the grain tiles without a seam;
    // the icon is drawn. False, the item unchanged, for an image of no size
    // or larger than a grain can be.
    bool CreateFromGrey(const unsigned char* grey, int width, int height, float crossfade);
    // The grain as a square halftone screen of the period (pixels), angle
    // (radians) and spot type (1 round, 2 euclidean, 3 line, 4 diamond,
    // 5 square, 6 circle, 7 ellipse, 8 triangle; see MakeHalftone); the icon
    // is drawn. False, the item unchanged, for another spot type, a period or
    // angle that is no finite number, or no memory for even a quarter-turn
    // screen (after the out-of-memory alert).
    bool MakeFromPattern(float period, float angle, short spotType);
    // Writes the stored grain as a grey PNG; false when there is none or the
    // file cannot be written.
    bool SaveDataToPNG(const std::wstring& path);
    // The stored grain when its data block holds at least width x height
    // bytes; null otherwise (a damaged or short block is never read past).
    const unsigned char* GrainData();

    int16_t Width() const { return mWidth; }
    int16_t Height() const { return mHeight; }
    void SetReports(float columns, float rows) {
        mColumnReport.set(columns);
        mRowReport.set(rows);
    }

    PaperSetting<bool> mInvert;
    PaperSetting<bool> mDirection;
    PaperSetting<float> mRotation;
    PaperSetting<float> mScale;
    PaperSetting<float> mBrightness;
    PaperSetting<float> mContrast;
    PaperSetting<float> mColumnReport;
    PaperSetting<float> mRowReport;

protected:
    // Whether the data block is loaded (a grain is held in memory).
    bool DataLoaded() const { return HasData(); }
    // The shared rule of the six handlers: rebuild the installed grain from
    // this item (or note it while the item is being copied), mark the header
    // changed; answers whether the header is marked changed.
    bool RebuildOnChange();
    virtual void RebuildInstalledGrain() = 0;
    // RebuildOnChange, then the setting's value recorded under its parameter
    // number (16.16 for a value, 0 or 1 for a flag) when the header changed.
    // Parameter 0: the setting has no effect on this kind (nothing happens).
    void RecordSetting(int16_t parameter, bool isFlag, float value);
    // The numbers each setting of this kind is recorded under in scripts.
    struct RecordedNumbers {
        int16_t rotation, scale, invert, direction, brightness, contrast;
    };
    virtual const RecordedNumbers& RecordedParameters() const = 0;
    // The sampling step of the icon: 1, the grain's first 64 rows and columns.
    virtual int IconStep(const GrainStorage&) const { return 1; }

    bool mAssigning = false;
    bool mRebuildPending = false;

private:
    int16_t mWidth = 0;
    int16_t mHeight = 0;
};

} // namespace Zantiq::Orvella::Content
