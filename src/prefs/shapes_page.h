// The Shapes page of the Preferences dialog: whether new shapes are filled
// and stroked when drawn and when closed, big handles, and the three colours
// of shape editing, all kept in the shape preference record.
#pragma once

#include "databinding/data_source.h"

class ShapesDataSources {
public:
    // Makes the data sources and reads the shape preference record.
    ShapesDataSources();
    ~ShapesDataSources() = default;
    ShapesDataSources(const ShapesDataSources&) = delete;
    ShapesDataSources& operator=(const ShapesDataSources&) = delete;

    // Writes the flags and colours back into the record; saves nothing.
    void Commit();

private:
    using BoolSource = Zantiq::Orvella::DataBinding::DataSource<bool>;
    using ColorSource = Zantiq::Orvella::DataBinding::DataSource<unsigned int>;

    BoolSource mOnDrawFill;    // 1
    BoolSource mOnDrawStroke;  // 2
    BoolSource mOnCloseFill;   // 3
    BoolSource mOnCloseStroke; // 4
    BoolSource mBigHandles;    // 5
    ColorSource mWingBezier;   // 6
    ColorSource mOutlinePath;  // 7
    ColorSource mPointAnchor;  // 8
};
