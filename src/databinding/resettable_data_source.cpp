// The resettable data sources the program uses, made once in the library.
#include "databinding/resettable_data_source.h"

namespace Zantiq::Orvella::DataBinding {

template class ResettableDataSource<bool>;
template class ResettableDataSource<short>;
template class ResettableDataSource<unsigned int>;
template class ResettableDataSource<float>;
template class ResettableDataSource<std::wstring>;

} // namespace Zantiq::Orvella::DataBinding
