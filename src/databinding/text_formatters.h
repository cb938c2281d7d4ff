// Formatters for edit fields that show text, preset names, file paths, pixel
// counts and resolutions, and the path display service that the path
// formatter asks for a path's display form.
#pragma once

#include "databinding/data_formatter.h"
#include "platform/core/registered.h"

#include <string>

namespace Zantiq::Orvella::DataBinding {

// The display form of paths; the application shell may register its own.
class IPathDisplayServices {
public:
    virtual ~IPathDisplayServices() = default;
    // The path as the user sees it: each component of an existing path by its
    // display name, a trailing separator ignored; a path that names nothing on
    // disk comes back unchanged. The default shows every component by its own
    // name (this system has no display names), so an existing path loses only
    // its trailing separators.
    virtual std::wstring getLocalizedPath(const std::wstring& path);
};
using PathDisplaySlot = Registered<IPathDisplayServices>;
// The registered service or the default; never null.
inline IPathDisplayServices* PathDisplayServices() { return &PathDisplaySlot::get(); }

// An edit field that can say whether a text fits and whether it wants long
// paths shortened; implemented by the interface framework.
class IPathDataFormatterHost : public IFormatHost {
public:
    ~IPathDataFormatterHost() override = default;
    // True when the text fits in the field as drawn.
    virtual bool textFits(const std::wstring& text) = 0;
    // True when the field wants a long path shortened.
    virtual bool shouldAbbreviate() = 0;
};

// The value of a wide-string or UTF-8 string data source, shown and written
// unchanged; sources of other types are ignored.
class StringDataFormatter : public IDataFormatter {
public:
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    void parse(const std::wstring& text, DataBinding::IDataSource* source) override;
};

// A preset name: text that may not contain the characters preset names
// exclude.
class PresetDataFormatter : public StringDataFormatter, public IMaskedEditDataFilter {
public:
    bool inputFilter(wchar_t c) const override;
};

// A file path shown in its display form and, when the field asks for it,
// shortened from the left to fit. The full path of the last represent is
// what parse writes back; the shown text never reaches the data source.
class PathDataFormatter : public IMaskedEditDataFilter, public IDataFormatter {
public:
    bool inputFilter(wchar_t c) const override;
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    void parse(const std::wstring& text, DataBinding::IDataSource* source) override;

protected:
    std::wstring path;
};

// A pixel count in the user's number format followed by a space and the
// localised unit ("Pixels", or "Short Form of Pixels").
class PixelDataFormatter : public UnsignedIntegerDataFormatter, public UnitCharInterface {
public:
    explicit PixelDataFormatter(bool shortForm);
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    // The text of a stored value.
    std::wstring represent(float v);
};

// A resolution in the user's number format followed by a space and the
// localised unit "DPI".
class DPIDataFormatter : public UnsignedIntegerDataFormatter, public UnitCharInterface {
public:
    DPIDataFormatter();
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
};

} // namespace Zantiq::Orvella::DataBinding
