// Feature flags: the process-wide set of enabled feature names that switch
// what differs between editions. The entry point fills it once from the
// edition's table; everything else asks Feature::Enabled(name) at the point
// of decision. A name not in the set is off; matching is exact and
// case-sensitive.
#pragma once

#include <set>
#include <string>

class TKvoStringUTF8;

namespace Zantiq::Orvella::App {

class Feature {
public:
    virtual ~Feature() = default;

    // The process-wide set, created empty on first use.
    static Feature* Instance();
    // Whether the name is enabled in the process-wide set.
    static bool Enabled(const std::string& name);
    // Applies a feature-set file (XML: "feature" children of the root with
    // "key" and "enabled" attributes; enabled="true" adds the name, anything
    // else removes it; later elements win). False when the file cannot be
    // read as XML, the set then unchanged.
    static bool LoadSet(const TKvoStringUTF8& path);
    // Adds one name to the process-wide set (a mode chosen at start-up).
    static void Enable(const std::string& name);
    // Destroys the process-wide set; the next Instance() makes an empty one.
    static void Finalize();

    virtual bool Enabled_Internal(const std::string& name) const;

protected:
    Feature() = default;

private:
    friend void setFeaturesEnabled(const std::set<std::string>& names);
    std::set<std::string> mNames;
};

// The class of the process-wide instance.
class FeatureMapAccessor : public Feature {};

// Replaces the whole process-wide set by a copy of names.
void setFeaturesEnabled(const std::set<std::string>& names);

} // namespace Zantiq::Orvella::App

// Adds this edition's enabled names to the set (without clearing it first).
void staticFeaturesInitialize(std::set<std::string>& names);
