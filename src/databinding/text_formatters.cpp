// The text, preset, path, pixel and resolution formatters, and the default
// path display service.
#include "databinding/text_formatters.h"

#include "databinding/data_formatter_text.h"
#include "databinding/typed_data_source.h"
#include "platform/services/app_services.h"
#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::DataBinding {

using DataBinding::IDataSource;
using DataBinding::TypedDataSource;

namespace {

// The text of a wide-string or UTF-8 string source; false for other sources.
bool ReadText(const IDataSource* source, std::wstring& text) {
    if (auto* wide = dynamic_cast<const TypedDataSource<std::wstring>*>(source)) {
        text = wide->getValue();
        return true;
    }
    if (auto* utf8 = dynamic_cast<const TypedDataSource<TKvoStringUTF8>*>(source)) {
        text = utf8->getValue();
        return true;
    }
    return false;
}

// Writes the text to a wide-string or UTF-8 string source; others unchanged.
void WriteText(IDataSource* source, const std::wstring& text) {
    if (auto* wide = dynamic_cast<TypedDataSource<std::wstring>*>(source))
        wide->setValue(text, nullptr);
    else if (auto* utf8 = dynamic_cast<TypedDataSource<TKvoStringUTF8>*>(source))
        *utf8 = TKvoStringUTF8(text);
}

} // namespace

std::wstring IPathDisplayServices::getLocalizedPath(const std::wstring& path) {
    if (path.empty() || !_AppServices()->FileExists(TKvoStringUTF8(path))) return path;
    std::wstring shown = path;
    while (shown.size() > 1 && shown.back() == L'/')
        shown.pop_back();
    return shown;
}

// ---- StringDataFormatter ----

std::wstring StringDataFormatter::represent(const IDataSource* source, IFormatHost*) {
    std::wstring text;
    if (source) ReadText(source, text);
    return text;
}

void StringDataFormatter::parse(const std::wstring& text, IDataSource* source) {
    if (source) WriteText(source, text);
}

// ---- PresetDataFormatter ----

bool PresetDataFormatter::inputFilter(wchar_t c) const {
    static const std::wstring refused = L"\"\\/*?<>|()&";
    return refused.find(c) == std::wstring::npos;
}

// ---- PathDataFormatter ----

bool PathDataFormatter::inputFilter(wchar_t c) const {
    static const std::wstring refused = L"'\"\\/*?<>|";
    return refused.find(c) == std::wstring::npos;
}

std::wstring PathDataFormatter::represent(const IDataSource* source, IFormatHost* host) {
    if (source) ReadText(source, path);
    std::wstring result = PathDisplayServices()->getLocalizedPath(path);
    auto* pathHost = dynamic_cast<IPathDataFormatterHost*>(host);
    if (pathHost && pathHost->shouldAbbreviate()) {
        // Drop characters from the left until the rest fits, then mark the
        // cut with "..." over the first three characters.
        bool cut = false;
        while (!pathHost->textFits(result) && !result.empty()) {
            result.erase(0, 1);
            cut = true;
        }
        if (cut && result.size() >= 4) result.replace(0, 3, L"...");
    }
    return result;
}

void PathDataFormatter::parse(const std::wstring&, IDataSource* source) {
    if (source) WriteText(source, path);
}

// ---- PixelDataFormatter ----

PixelDataFormatter::PixelDataFormatter(bool shortForm)
    : UnitCharInterface(shortForm ? L"Short Form of Pixels" : L"Pixels") {}

std::wstring PixelDataFormatter::represent(const IDataSource* source, IFormatHost*) {
    return represent(static_cast<float>(getDataSourceValue(source)));
}

std::wstring PixelDataFormatter::represent(float v) {
    const float shown = v / dataScaleFactor;
    const std::locale locale = CLocaleHelper<wchar_t>::getUserLocale();
    return WriteFixed(shown, precision, &locale) + L" " + unitChars;
}

// ---- DPIDataFormatter ----

DPIDataFormatter::DPIDataFormatter() : UnitCharInterface(L"DPI") {}

std::wstring DPIDataFormatter::represent(const IDataSource* source, IFormatHost*) {
    const float shown = static_cast<float>(getDataSourceValue(source) / double(dataScaleFactor));
    const std::locale locale = CLocaleHelper<wchar_t>::getUserLocale();
    return WriteFixed(shown, precision, &locale) + L" " + unitChars;
}

} // namespace Zantiq::Orvella::DataBinding
