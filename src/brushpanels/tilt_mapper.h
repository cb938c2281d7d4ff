// The tilt mapper of hard media: turns a pen tilt into the weight (0 the pen
// upright, 1 flat) that blends each squeeze between its low-tilt and
// high-tilt values, from the current variant's transition start and finish.
// Lookups may come from the stroke threads and the dab preview at once: the
// table is rebuilt and read under one lock, so no lookup reads a table that
// another is refilling, nor a cache that says the table is new before it is.
#pragma once

#include <memory>
#include <mutex>

class CTiltMapper {
public:
    // Builds the table from the current variant's transition.
    CTiltMapper();
    virtual ~CTiltMapper() = default;
    CTiltMapper(const CTiltMapper&) = delete;
    CTiltMapper& operator=(const CTiltMapper&) = delete;

    // The weight of a normalised tilt t (tilt in degrees / 90) from the
    // current variant's transition, computed afresh; it becomes the cached
    // transition.
    double MapTiltToTransitionPoints(double t);
    // Refills the table from the current variant.
    void UpdateTiltLUT();
    // The table entry nearest to t (0 to 1, clamped), the table rebuilt
    // first when the variant's transition has moved; t itself without a table.
    double GetMappedTilt(double t);

private:
    void rebuild();
    double weight(double t);

    std::mutex mutex;
    int lutSize = 91;
    double cachedStart = -1.0;
    double cachedFinish = -1.0;
    std::unique_ptr<double[]> lut;
};
