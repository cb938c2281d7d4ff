// The content library of the program: the manager of the content folders,
// the collections of every content type, and what installing their items leaves for painting (the paper and flow-map
// grains, the weaving with its fibre settings and pattern language, the
// pattern scale, the gradient being edited and its ramp).
#pragma once

#include "platform/core/owned_part.h"

namespace Zantiq::Orvella::Content {

class ContentsManager;
class TypedCollections;
class StoredCollections;
class ColorSetCollections;
class ScriptCollections;
class InstalledGrains;
struct WeavingState;
struct WeaveGlobals;
class WeavePatternLanguage;
struct PatternScaleState;
struct CurrentGradientState;
class GradientRampState;

// One part of the content library, made on first use and kept. A test lends
// a part of its own while it runs (lend returns what was lent before).
template <class Part>
using ContentPart = OwnedPart<Part>;

class ContentLibrary {
public:
    ContentLibrary();
    ~ContentLibrary();
    ContentLibrary(const ContentLibrary&) = delete;
    ContentLibrary& operator=(const ContentLibrary&) = delete;

    ContentPart<ContentsManager> folders;
    ContentPart<TypedCollections> typedCollections;
    ContentPart<StoredCollections> storedCollections;
    ContentPart<ColorSetCollections> colorSets;
    ContentPart<ScriptCollections> scriptCollections;
    ContentPart<InstalledGrains> grains;
    ContentPart<WeavingState> weaving;
    ContentPart<WeaveGlobals> weaveFibres;
    ContentPart<WeavePatternLanguage> patternLanguage;
    ContentPart<PatternScaleState> patternScale;
    ContentPart<CurrentGradientState> currentGradient;
    ContentPart<GradientRampState> gradientRamp;
};

// The program's content library. Never destroyed, so that calls made while
// static objects are torn down at exit still find it.
ContentLibrary& ContentOfProgram();

} // namespace Zantiq::Orvella::Content
