/*
 * Names message numbers as compile-time integers. Protocol.h defines the same names in the same
 * namespace, so one translation unit cannot include both headers.
 */
#pragma once

// Message numbers under the names the page library uses.
namespace corvane::bridge {

// Numbers below 32 lie outside the ranges of IsConnectorMessage, so the connector passes them to
// OnMessage.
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
// The first number the connector serves itself; its first range runs from here to 49.
inline constexpr int NM_OPENDIALOG_OPEN = 32;
inline constexpr int NM_SAVEDIALOG_OPEN = 33;
inline constexpr int NM_ERRORDLG = 34;
inline constexpr int NM_MESSAGEBOX_OPEN = 35;
inline constexpr int NM_STRINGLIST_LOAD = 36;
inline constexpr int NM_STRINGLIST_SAVE = 37;
inline constexpr int NM_MAINMENU_UPDATE = 38;
inline constexpr int NM_MAINMENU_ITEMCLICK = 39;
inline constexpr int NM_POPUPMENU_OPEN = 40;
inline constexpr int NM_POPUPMENU_CLOSE = 41;
inline constexpr int NM_POPUPMENU_ITEMCLICK = 42;
inline constexpr int NM_FILEWATCH_ADD = 43;
inline constexpr int NM_FILEWATCH_REMOVE = 44;
inline constexpr int NM_FILEWATCH_CHANGE = 45;
// Starts the second connector range, 64 to 79, which covers the INI and registry numbers without a
// gap.
inline constexpr int NM_INI_READ = 64;
inline constexpr int NM_INI_WRITE = 65;
inline constexpr int NM_INI_DELETE_KEY = 66;
inline constexpr int NM_INI_ERASE_SECTION = 67;
inline constexpr int NM_INI_SECTION_EXISTS = 68;
inline constexpr int NM_INI_VALUE_EXISTS = 69;
inline constexpr int NM_REG_READ = 70;
inline constexpr int NM_REG_WRITE = 71;
inline constexpr int NM_REG_KEY_CREATE = 72;
inline constexpr int NM_REG_KEY_DELETE = 73;
inline constexpr int NM_REG_VALUE_DELETE = 74;
inline constexpr int NM_REG_KEY_OPEN = 75;
inline constexpr int NM_REG_KEY_CLOSE = 76;
inline constexpr int NM_REG_DESTROY = 77;
inline constexpr int NM_REG_KEY_EXISTS = 78;
inline constexpr int NM_REG_VALUE_EXISTS = 79;
// One past the end of that range, so 80 goes to OnMessage although its neighbours go to handlers.
inline constexpr int NM_REG_OP_REJECT = 80;
// From here to 276 the numbers form one unbroken connector range, tested by its two ends alone.
inline constexpr int NM_NOTIFICATION = 256;
inline constexpr int NM_BEEP = 257;
inline constexpr int NM_SHOWFILE = 258;
inline constexpr int NM_OPENPATH = 259;
inline constexpr int NM_OPENURL = 260;
inline constexpr int NM_DELETEFILE = 261;
inline constexpr int NM_STARTDRAG = 262;
inline constexpr int NM_GETCURSOR = 263;
inline constexpr int NM_GETPATH = 264;
inline constexpr int NM_CLIPBOARD_SET = 265;
inline constexpr int NM_CLIPBOARD_GET = 266;
inline constexpr int NM_CLIPBOARD_FORMAT = 267;
// Inside the connector range, but HandleObjectMessage ends the application on it before any
// handler is looked up.
inline constexpr int NM_APP_TERMINATE = 268;
inline constexpr int NM_APP_PARAMS = 269;
inline constexpr int NM_GETOSVERSION = 270;
inline constexpr int NM_GETFILES = 271;
inline constexpr int NM_SHELL_EXECUTE = 272;
inline constexpr int NM_DLL_LOAD = 273;
inline constexpr int NM_DLL_FREE = 274;
inline constexpr int NM_DLL_EXEC_PROC = 275;
// The upper end of the last range: a service number added after it, such as 277, reaches a handler
// only if IsConnectorMessage is widened too.
inline constexpr int NM_DLL_EXEC_FUNC = 276;
// Above the connector ranges, so this number goes to OnMessage.
inline constexpr int NM_USER = 1024;

}  // namespace corvane::bridge
