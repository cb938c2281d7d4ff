// The data sources of the common value types, compiled once for the whole
// program (the headers declare them extern).
#include "databinding/data_source.h"
#include "platform/image/image_buffer.h"
#include "platform/strings/kvo_string.h"

#include <string>

namespace Zantiq::Orvella::DataBinding {

template class TypedDataSource<bool>;
template class TypedDataSource<short>;
template class TypedDataSource<int>;
template class TypedDataSource<unsigned int>;
template class TypedDataSource<unsigned long>;
template class TypedDataSource<float>;
template class TypedDataSource<double>;
template class TypedDataSource<Platform::ImageBuffer*>;

template class DataSource<bool>;
template class DataSource<short>;
template class DataSource<int>;
template class DataSource<unsigned int>;
template class DataSource<unsigned long>;
template class DataSource<float>;
template class DataSource<double>;
template class DataSource<std::string>;
template class DataSource<std::wstring>;
template class DataSource<TKvoStringUTF8>;
template class DataSource<Platform::ImageBuffer*>;

} // namespace Zantiq::Orvella::DataBinding
