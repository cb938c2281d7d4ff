// Formatters for edit fields that show text, preset names, file paths, pixel
// counts and resolutions, and the path display service that the path
// formatter asks for a path's display form.
#pragma once

#include "databinding/data_formatter.h"

#include <string>

namespace Zantiq::Orvella::Framework {

// The display form of paths; implemented by the application shell.
class IPathDisplayServices {
public:
    virtual ~IPathDisplayServices() = default;
    // The path as the user sees it: each component of an existing path by its
    // display name, a trailing separator ignored; a path that names nothing on
    // disk comes back unchanged.
    virtual std::wstring getLocalizedPath(const std::wstring& path) = 0;
};

// Installs the path display service (null restores the default, in which
// every component is shown by its own name). The caller keeps ownership.
void RegisterPathDisplayServices(IPathDisplayServices* services);
// The installed service; never null.
IPathDisplayServices* PathDisplayServices();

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

} // namespace Zantiq::Orvella::Framework
