// The reference-list instances the program uses: the brush sub-method list
// (short keys) and the library item lists of the content palettes.
#include "databinding/ref_list_data_source.h"

namespace Zantiq::Orvella::DataBinding {

template class RefListDataSource<short>;
template class RefListDataSource<ILibraryItem*>;

} // namespace Zantiq::Orvella::DataBinding
