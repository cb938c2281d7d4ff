// Express in Image's pixel map over rows.
#include "imaging/express_in_image.h"

namespace Zantiq::Orvella::Imaging {

int32_t express_bias_offset(double bias) { return int32_t(bias * 65536.0 + 0.5); }

void express_row(uint32_t* row, int count, int32_t offset, const uint32_t* ramp) {
    if (row == nullptr || ramp == nullptr) return;
    for (int i = 0; i < count; ++i) row[i] = express_pixel(row[i], offset, ramp);
}

} // namespace Zantiq::Orvella::Imaging
