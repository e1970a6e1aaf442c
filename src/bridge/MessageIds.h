#pragma once

// Message numbers under the names the page library uses.
namespace corvane::bridge {

inline constexpr int NM_WINDOW_SHOW = 1;
inline constexpr int NM_WINDOW_CLOSE = 2;
inline constexpr int NM_WINDOW_SHOWMODAL = 3;
inline constexpr int NM_WINDOW_HIDE = 4;
inline constexpr int NM_WINDOW_LOADURL = 5;
inline constexpr int NM_WINDOW_RESIZE = 6;
inline constexpr int NM_WINDOW_MSGREG = 9;
inline constexpr int NM_WINDOW_MSGSEND = 10;
inline constexpr int NM_WINDOW_MSGGET = 11;
inline constexpr int NM_WINDOW_UPDATE = 12;
inline constexpr int NM_OPENDEVTOOLS = 13;
inline constexpr int NM_VERSION_INFO = 14;
inline constexpr int NM_VERSION_GET = 15;
inline constexpr int NM_WINDOW_READY = 16;
inline constexpr int NM_WINDOW_MSGALL = 17;
inline constexpr int NM_WINDOW_MSGUNREG = 18;
inline constexpr int NM_APP_TERMINATE = 268;
inline constexpr int NM_USER = 1024;

}  // namespace corvane::bridge
