// The reference data sources the program uses, made once in the library.
#include "databinding/ref_data_source.h"

namespace Zantiq::Orvella::DataBinding {

template class RefDataSource<bool>;
template class RefDataSource<float>;

} // namespace Zantiq::Orvella::DataBinding
