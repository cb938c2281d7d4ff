// The formatter data source's teardown: it owns the formatter it holds.
#include "databinding/automatic_data_source.h"
#include "databinding/data_formatter.h"

namespace Zantiq::Orvella::DataBinding {

FormatterDataSource::~FormatterDataSource() {
    // The formatter goes first; the automatic part then leaves the owner set
    // and the registry.
    delete getValue();
}

} // namespace Zantiq::Orvella::DataBinding
