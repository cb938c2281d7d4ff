// The source tree's resources folder, for benchmarks that load the shipped
// resources. The build writes it into a generated file, so that no compile
// command names the source folder.
#pragma once

#include <string>

const char* bench_resources_dir();

// This process's scratch folder under the temp directory
// (orvella-bench-PID-XXXXXX), made on first use and removed with all it holds
// when the process ends, so that benchmark processes run side by side never
// share a file. Every file a benchmark writes goes in here. Empty when the
// folder cannot be made.
const std::string& bench_scratch_root();

// A new folder of its own inside the scratch folder (PREFIX-XXXXXX). Empty
// when it cannot be made.
std::string bench_scratch_folder(const char* prefix);

// A scratch folder of the user's own (made by bench_scratch_folder) holding
// the XDG data, config, cache and runtime folders, which the environment then
// names, with ORVELLA_RESOURCES naming the source tree's resources: a
// benchmark's program starts as a new user's would and writes nowhere else.
// Empty when the folder cannot be made.
std::string bench_user_folders(const char* prefix);
