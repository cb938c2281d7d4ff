// The script lines of the image portfolio: "portfolio_change" (the current
// library), "portfolio_place" (an item of it placed at a point) and the older
// "floater_body" (a layer's bytes with its library and item names, bounded
// and read in pieces), and their recorders.
#pragma once

#include <cstdint>
#include <string>

struct session_channel;

// Script-editor labels (string list 24) of a library's change line and of a
// placement's horizontal, vertical and item fields, the image portfolio's and
// the selection library's.
inline constexpr short kLibraryChangeLabel = 233, kPlaceHLabel = 234, kPlaceVLabel = 235, kPlaceItemLabel = 236;

// Attaches the handlers to the vocabulary; Detach takes them off.
void AttachPortfolioScripts();
void DetachPortfolioScripts();

// A "portfolio_change" token of the library key (the default library in its
// recorded form) into the current recording or the channel.
void rec_portfolio_change(const std::wstring& libraryKey);
void rec_portfolio_change_direct(session_channel* channel, const std::wstring& libraryKey);
// A "portfolio_place" token of the point (vertical, horizontal) and item key
// into the current recording.
void rec_portfolio_place(int16_t v, int16_t h, const std::wstring& itemKey);
// The opening state of a recording: the current image portfolio library.
void RecordPortfolioState(session_channel* channel);

// The recorded and the working form of an image-portfolio library key: the
// default library's name of this program is recorded in the other form.
std::wstring RecordedPortfolioLibraryName(const std::wstring& key);
std::wstring WorkingPortfolioLibraryName(const std::wstring& key);
