// The performance preferences: memory share of the raster store, processor
// threads of the parallel pixel work, area-averaged resampling and the clone
// reference warning, as named data sources, with their start-up validation
// and their storage in the configuration serializer.
#pragma once

#include "databinding/data_source.h"
#include "platform/core/registered.h"

#include <string>
#include <vector>

// "area-averaging": resample with area averaging (persistent).
extern Zantiq::Orvella::DataBinding::DataSource<bool> sAreaAveraging;
// "clone-reference-do-not-warn": no warning before a clone-source reference
// is modified (persistent).
extern Zantiq::Orvella::DataBinding::DataSource<bool> sCloneSourceRefDoNotWarn;
// "memory-max-allowed": percentage of physical memory for the raster store.
extern Zantiq::Orvella::DataBinding::DataSource<float> gMemoryMax;
// "multicore-max-cores": the most threads the parallel runtime offers here.
extern Zantiq::Orvella::DataBinding::DataSource<int> gMulticoreMax;
// "multicore-number-of-cores": threads the parallel pixel work uses.
extern Zantiq::Orvella::DataBinding::DataSource<int> gMulticoreValue;

// Loads and validates the stored settings and sets the parallel runtime's
// thread count; once, at start-up, after the registry is initialized. A
// stored text that does not read is treated as absent and reported.
void InitializePerformanceDatasources();
// Writes memory, maximum and number of cores into the configuration
// serializer's document (the file is written when the serializer is).
void WritePerformanceDatasources();
// Tells the listeners of maximum, number of cores and "brush-multicore-enabled"
// again, values unchanged.
void RefreshPerformanceDatasources();

// Names of the stored settings whose text could not be read by the last
// InitializePerformanceDatasources, in the order met.
const std::vector<std::string>& PerformanceFailedRestores();

// The workspace manager's configuration folder (no trailing "/"), asked once
// when the edition keeps the memory settings there; the workspace library
// registers it. Unregistered, there is none (empty).
class IWorkspaceConfigFolder {
public:
    virtual ~IWorkspaceConfigFolder() = default;
    virtual std::wstring config_folder() { return {}; }
};
using WorkspaceConfigFolder = Registered<IWorkspaceConfigFolder>;
