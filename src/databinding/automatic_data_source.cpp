// The factory of automatic data sources: reading a declaration's tokens,
// making a source of the declared type, and tearing every live one down at
// shut-down.
#include "databinding/automatic_data_source.h"

#include "databinding/data_source_registry.h"
#include "databinding/tokenizer.h"
#include "platform/strings/string_conversions.h"
#include "platform/ui/ui_geometry.h"

namespace Zantiq::Orvella::DataBinding {
namespace {

using NarrowTokens = Platform::String::Tokenizer<char>;
using WideTokens = Platform::String::Tokenizer<wchar_t>;

constexpr const char* kAutomaticWord = "automatic";

} // namespace

AutomaticDataSources::~AutomaticDataSources() { DeleteSelfErasingSources(mSources); }

bool AutomaticDataSources::getName(const std::string& declaration, std::string& name) const {
    return NarrowTokens::getToken(declaration, ">", '=', name);
}

bool AutomaticDataSources::getType(const std::string& declaration, std::wstring& type) const {
    return WideTokens::getToken(mb_to_w(declaration), L"<", L'>', type);
}

bool AutomaticDataSources::getDefault(const std::string& declaration, std::wstring& text) const {
    return WideTokens::getToken(mb_to_w(declaration), L"=", L';', text);
}

IDataSource* AutomaticDataSources::create(const std::string& declaration) {
    if (declaration.find(kAutomaticWord) == std::string::npos) return nullptr;
    std::string name;
    if (!getName(declaration, name)) return nullptr;
    // The full lookup: a source of that name made by anyone wins, and a
    // declared name that is a declaration itself is resolved as one (the
    // name is always shorter than the declaration, so this ends).
    if (IDataSource* found = DataSourceRegistry::instance()->find(name, false)) return found;
    std::wstring type;
    std::wstring text;
    if (!getType(declaration, type) || !getDefault(declaration, text)) return nullptr;
    return create(name, type, text);
}

int FixedFromReal(float value) {
    // Symmetric rounding: -1.0 is -65536 (adding 0.5 before truncating would
    // give -65535 and drift every negative value up by one step).
    return Platform::Math::Double2Fixed(static_cast<double>(value));
}

IDataSource* AutomaticDataSources::create(const std::string& name, const std::wstring& type,
                                          const std::wstring& text) {
    // Each value is read before anything is made, so a refused text leaves
    // nothing behind.
    if (type == L"bool") {
        const bool value = QzvPref::FromString<bool>(text);
        return new AutomaticDataSource<bool>(name, value, &mSources);
    }
    if (type == L"int") {
        const int value = QzvPref::FromString<int>(text);
        return new AutomaticDataSource<int>(name, value, &mSources);
    }
    if (type == L"float") {
        const float value = QzvPref::FromString<float>(text);
        return new AutomaticDataSource<float>(name, value, &mSources);
    }
    if (type == L"Fixed") {
        const int value = FixedFromReal(QzvPref::FromString<float>(text));
        return new AutomaticDataSource<int>(name, value, &mSources);
    }
    return nullptr;
}

IDataSource* AutomaticDataSources::create(const std::string& name,
                                          DataBinding::IDataFormatter* formatter) {
    return new FormatterDataSource(name, formatter, &mSources);
}

template class AutomaticDataSource<bool>;
template class AutomaticDataSource<int>;
template class AutomaticDataSource<float>;
template class AutomaticDataSource<short>;
template class AutomaticDataSource<TKvoStringUTF8>;
template class AutomaticDataSource<DataBinding::IDataFormatter*>;

} // namespace Zantiq::Orvella::DataBinding
