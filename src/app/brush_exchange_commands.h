// The brush selector's library, category and variant items: export and
// import of exchange files, the dab import of foreign brush files, hiding,
// showing, renaming, deleting and icons of categories and variants, and the
// removal of a brush library of the user's.
#pragma once

namespace Zantiq::Orvella::App {

void attach_brush_exchange_commands();

} // namespace Zantiq::Orvella::App
