// Colours every unit may use and the names of the messages exchanged with the
// user-experience framework. Inline variables: one definition program-wide, and
// ready for the static initialisers of every unit that includes this header.
#pragma once

#include <string>

// Red, green and blue, each 0..1.
inline constexpr float kRGB_White[3] = {1.0f, 1.0f, 1.0f};
inline constexpr float kRGB_Black[3] = {0.0f, 0.0f, 0.0f};
inline constexpr float kRGB_Gray[3] = {0.5f, 0.5f, 0.5f};
inline constexpr float kRGB_Red[3] = {1.0f, 0.0f, 0.0f};
inline constexpr float kRGB_Green[3] = {0.0f, 1.0f, 0.0f};
inline constexpr float kRGB_Blue[3] = {0.0f, 0.0f, 1.0f};

namespace Zantiq::Orvella::Framework::Messages {

inline const std::string kApplication_FinishedLoading = "application-loaded";
inline const std::string kMainFrame_Move = "main-frame-move";
inline const std::string kMainFrame_Resize = "main-frame-resize";
inline const std::string kMainFrame_ResizeComplete = "main-frame-resize-complete";
inline const std::string kGroup_FinishedLoading = "group-loaded";
inline const std::string kDrawer_Resize = "drawer-resize";
inline const std::string kDrawer_Toggle = "drawer-toggle";
inline const std::string kDrawer_Drag = "drawer-drag";
inline const std::string kShowModalDialog = "show-modal";
inline const std::string kCloseModalDialog = "close-modal";
inline const std::string kMainFrame_ChangeScrollbars = "show-hide-scrollbars";
inline const std::string kPointInside = "point-inside";
inline const std::string kApplication_Refresh = "application-refresh";
inline const std::string kPalette_Visibility_Change = "palette-visibility-change";

} // namespace Zantiq::Orvella::Framework::Messages
