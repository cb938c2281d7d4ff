// The perspective guides as the property bar, the menus and the tools see
// them: named data sources for the five switches, the number of vanishing
// points, the line colours, opacities and density, and the position and
// control points of each of the three vanishing points (as fractions of the
// canvas). Each source's listener writes every change into the main canvas's
// guide record and redraws the document; switching the guides or snapping on
// sets a canvas's guides up the first time.
#pragma once

#include "databinding/colour_selectors.h"
#include "databinding/data_source.h"
#include "picture/picture_forward.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Transform {

// The 16.16 coordinate of fraction f of a canvas side of `size` pixels: the
// fraction in 16.16 (rounded half up, then toward zero) times the size.
// False when f is not a number or the point lies beyond the 16.16 range.
bool GuideFractionToFixed(double f, uint16_t size, int32_t& out);

// The sources of one vanishing point (k counts from 1).
struct VanishingPointSources {
    explicit VanishingPointSources(int k);
    DataBinding::DataSource<bool> enable;
    DataBinding::DataSource<float> x, y;
    DataBinding::DataSource<int> numControlPoints;
    DataBinding::DataSource<float> cp1x, cp1y, cp2x, cp2y;
};

class PerspectiveGuideDataSources {
public:
    // Made on first use, so that the colour selectors are the palettes' once
    // they have registered theirs.
    static PerspectiveGuideDataSources& getInstance();
    PerspectiveGuideDataSources();
    ~PerspectiveGuideDataSources();
    PerspectiveGuideDataSources(const PerspectiveGuideDataSources&) = delete;
    PerspectiveGuideDataSources& operator=(const PerspectiveGuideDataSources&) = delete;

    // At start-up: the three colour selectors follow the colour set, and
    // the sources follow the document that becomes current.
    void initialize();
    // At shut-down.
    void finalize();

    // Tells every listener of every source, in the order of the sources, so
    // that the record is rewritten whole from the sources.
    void FromDataSources();
    // Sets the sources from a record, positions divided by the canvas size.
    void FromGuidesData(const Picture::PerspectiveGuidesData& data, short height, short width);
    // Shows a document's guides in the sources (nothing without one), its
    // record left exactly as it is: guides never set up read as off.
    void loadDocument(const Picture::canvas* c);
    // The current edit area's canvas: a record set up already is loaded into
    // the sources; one that is not is set up, switched on, from the default
    // preset.
    void setUpGuides();

    DataBinding::DataSource<bool> enabled;
    DataBinding::DataSource<bool> snappingEnabled;
    DataBinding::DataSource<bool> primaryVisible;
    DataBinding::DataSource<bool> secondaryVisible;
    DataBinding::DataSource<bool> horizonVisible;
    DataBinding::DataSource<int> numPoints;
    std::unique_ptr<DataBinding::IColourSelector> primaryColour;
    DataBinding::DataSource<float> primaryOpacity;
    std::unique_ptr<DataBinding::IColourSelector> secondaryColour;
    DataBinding::DataSource<float> secondaryOpacity;
    DataBinding::DataSource<float> secondaryDensity;
    std::unique_ptr<DataBinding::IColourSelector> horizonColour;
    DataBinding::DataSource<float> horizonOpacity;
    std::array<VanishingPointSources, 3> points;

private:
    class Listener;
    class DocumentParts;
    using Write = std::function<void(Picture::canvas&)>;
    // Listens to the source: each change runs `changed`.
    void listen(DataBinding::IDataSource& source, std::function<void()> changed);
    // Listens to the source: each change writes it into the record.
    void listenWriting(DataBinding::IDataSource& source, Write write);
    // Writes into the main canvas's record and redraws; nothing without one.
    void writeAndRedraw(const Write& write);
    // A fraction into a record coordinate; refused with a message.
    void writeFraction(float f, bool horizontal, const std::string& what, Picture::canvas& c, int32_t& field);
    void onMasterSwitch(bool snapping);
    void linkBrushOptions();

    // Every source in the order FromDataSources tells them.
    std::vector<DataBinding::IDataSource*> mOrder;
    std::vector<std::unique_ptr<Listener>> mListeners;
    std::unique_ptr<DocumentParts> mDocumentParts;
    // While a document is loaded the listeners write nothing back.
    bool mLoading = false;
    bool mInitialized = false;
};

} // namespace Zantiq::Orvella::Transform
