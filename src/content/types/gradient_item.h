// The gradient item: one entry of a gradient library, its colour data (a
// data block of samples or of control points) with the numbers that tell the
// ramp engine how to lay it out. Selecting one copies it into the edit item
// and installs that as the current gradient.
#pragma once

#include "content/db_library_item.h"
#include "content/types/gradient_points.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Content {

// Layouts of the colour data (`Revision`).
enum : int16_t { kGradientSampled = 1, kGradientCaptured = 2, kGradientControlPoints = 3 };
inline constexpr long kGradientStopBytes = 16, kGradientBlendBytes = 8;
// The ramp editor holds at most this many control points.
inline constexpr int kGradientMaxStops = 24;

// The bytes a data block must hold for the revision and samples: samples x
// 24 - 8 for control points, samples x 4 otherwise, 0 for -1; -1 for a
// samples count that calls for no layout (0 or below -1).
long GradientDataBytes(int16_t revision, int16_t samples);

class Gradient : public DBLibraryItem {
public:
    static constexpr const char* kItemType = "GRADIENT";

    Gradient() = default;
    explicit Gradient(const std::wstring& key) : DBLibraryItem(key) {}
    ~Gradient() override = default;

    std::string GetType() const override { return kItemType; }
    // Copies the gradient into the edit item and installs it.
    void Select() override;
    // A copy that refers to the same stored row.
    LibraryItem* Clone() override;
    void SaveAttributes(Attributes& attributes) const override;
    // Reads the eight gradient keys; BadConversion for a missing or
    // malformed one (the keys before it keep their new values).
    void LoadAttributes(Attributes& attributes) override;
    std::unique_ptr<IContentCommand> GetCommand() const override;
    // A copy of other, its data block, file name and row index included.
    Gradient& operator=(Gradient& other);

    // Whether the data block holds what `Revision` and `Samples` call for.
    bool DataComplete();
    // The colour samples of a sampled gradient, read within the data block:
    // `Samples` colours, or none when the block is shorter than that, the
    // count is not usable or the gradient has none (-1).
    std::vector<uint32_t> ColourSamples();
    // The control points of a control-point gradient, read within the block;
    // false (the row unchanged) for another revision, a count outside 2 .. 24
    // or a block shorter than the count asks for.
    bool ControlPoints(GradientPointRow& row);
    // Stores a row of 2 .. 24 control points as the colour data (Revision 3,
    // Samples the count); false, the gradient unchanged, for another count or
    // when the block cannot be had.
    bool SetControlPoints(const GradientPointRow& row);
    // Sets the samples (Samples, Revision 1 unless it is 2, data block).
    void SetColourSamples(const std::vector<uint32_t>& colours);

    int16_t Revision = kGradientSampled;
    int16_t Type = 0;
    int16_t Samples = -1;
    int16_t GradOrder = 0;
    int32_t Angle = 0;
    int32_t Spirality = 0;
    uint32_t RevOneBgColor = 0;
    uint32_t RevOneFgColor = 0;
};

// Reads a gradient from its stored header text and data block (what the item
// store holds) without a store: false, with the reason, for a header that does
// not parse, a malformed key or a data block shorter than the header calls for.
bool ReadGradient(const std::string& header, const unsigned char* data, std::size_t size, Gradient& out,
                  std::string& error);

} // namespace Zantiq::Orvella::Content
