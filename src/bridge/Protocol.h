/*
 * Turns six lists of name and value pairs into integer constants and a table that can be walked at
 * run time. Each list is a macro that applies the macro it is given, X, to its pairs.
 * CORVANE_PROTOCOL_CODES chains the lists and is expanded twice, first to declare the constants
 * and then to fill ProtocolCodes, whose rows refer to those constants and so must come second. The
 * list macros are undefined at the end, so an including file is left with the constants, the
 * struct and the table.
 */
#pragma once

#include <array>
#include <string_view>

// Every message number and value code of the page protocol, under the names
// the page library (page/corvane.js) gives them. Each list is written once and
// yields both the constants and the table that tests hold against the page
// library.

// "MessageID". The page library sends printing and update messages by bare
// number; their names here are ours.
#define CORVANE_MESSAGE_IDS(X)            \
    X(NM_WINDOW_SHOW, 1)                  \
    X(NM_WINDOW_CLOSE, 2)                 \
    X(NM_WINDOW_SHOWMODAL, 3)             \
    X(NM_WINDOW_HIDE, 4)                  \
    X(NM_WINDOW_LOADURL, 5)               \
    X(NM_WINDOW_RESIZE, 6)                \
    X(NM_WINDOW_MSGREG, 9)                \
    X(NM_WINDOW_MSGSEND, 10)              \
    X(NM_WINDOW_MSGGET, 11)               \
    X(NM_WINDOW_UPDATE, 12)               \
    X(NM_OPENDEVTOOLS, 13)                \
    X(NM_VERSION_INFO, 14)                \
    X(NM_VERSION_GET, 15)                 \
    X(NM_WINDOW_READY, 16)                \
    X(NM_WINDOW_MSGALL, 17)               \
    X(NM_WINDOW_MSGUNREG, 18)             \
    X(NM_OPENDIALOG_OPEN, 32)             \
    X(NM_SAVEDIALOG_OPEN, 33)             \
    X(NM_ERRORDLG, 34)                    \
    X(NM_MESSAGEBOX_OPEN, 35)             \
    X(NM_STRINGLIST_LOAD, 36)             \
    X(NM_STRINGLIST_SAVE, 37)             \
    X(NM_MAINMENU_UPDATE, 38)             \
    X(NM_MAINMENU_ITEMCLICK, 39)          \
    X(NM_POPUPMENU_OPEN, 40)              \
    X(NM_POPUPMENU_CLOSE, 41)             \
    X(NM_POPUPMENU_ITEMCLICK, 42)         \
    X(NM_FILEWATCH_ADD, 43)               \
    X(NM_FILEWATCH_REMOVE, 44)            \
    X(NM_FILEWATCH_CHANGE, 45)            \
    X(NM_SHORTCUT_ADD, 46)                \
    X(NM_SHORTCUT_REMOVE, 47)             \
    X(NM_SHORTCUT_CHANGE, 48)             \
    X(NM_TRAYICON_UPDATE, 49)             \
    X(NM_TRAYICON_CLICK, 50)              \
    X(NM_TRAYICON_MENUCLICK, 51)          \
    X(NM_DB_CONNECT, 52)                  \
    X(NM_DB_GETROWS, 53)                  \
    X(NM_DB_SETROWS, 54)                  \
    X(NM_DB_GETFIELDS, 55)                \
    X(NM_DB_SETFIELDS, 56)                \
    X(NM_DB_INSERT, 57)                   \
    X(NM_DB_MODIFY, 58)                   \
    X(NM_DB_DELETE, 59)                   \
    X(NM_DB_SETAUTOINC, 60)               \
    X(NM_DB_ERROR, 61)                    \
    X(NM_DB_DESTROY, 62)                  \
    X(NM_DB_STATECHANGE, 63)              \
    X(NM_INI_READ, 64)                    \
    X(NM_INI_WRITE, 65)                   \
    X(NM_INI_DELETE_KEY, 66)              \
    X(NM_INI_ERASE_SECTION, 67)           \
    X(NM_INI_SECTION_EXISTS, 68)          \
    X(NM_INI_VALUE_EXISTS, 69)            \
    X(NM_REG_READ, 70)                    \
    X(NM_REG_WRITE, 71)                   \
    X(NM_REG_KEY_CREATE, 72)              \
    X(NM_REG_KEY_DELETE, 73)              \
    X(NM_REG_VALUE_DELETE, 74)            \
    X(NM_REG_KEY_OPEN, 75)                \
    X(NM_REG_KEY_CLOSE, 76)               \
    X(NM_REG_DESTROY, 77)                 \
    X(NM_REG_KEY_EXISTS, 78)              \
    X(NM_REG_VALUE_EXISTS, 79)            \
    X(NM_REG_OP_REJECT, 80)               \
    X(NM_DB_DRIVER_AFTER_CONNECT, 81)     \
    X(NM_DB_DRIVER_AFTER_DISCONNECT, 82)  \
    X(NM_DB_DRIVER_BEFORE_CONNECT, 83)    \
    X(NM_DB_DRIVER_BEFORE_DISCONNECT, 84) \
    X(NM_DB_EXECSQL, 85)                  \
    X(NM_DB_DRIVER_ERROR, 86)             \
    X(NM_PRINT_BEGINDOC, 87)              \
    X(NM_PRINT_ENDDOC, 88)                \
    X(NM_PRINT_TEXT, 89)                  \
    X(NM_PRINT_LINE, 90)                  \
    X(NM_PRINT_RECTANGLE, 91)             \
    X(NM_PRINT_ARC, 92)                   \
    X(NM_PRINT_ELLIPSE, 93)               \
    X(NM_PRINT_IMAGE, 94)                 \
    X(NM_PRINT_POLYGON, 95)               \
    X(NM_PRINT_POLYLINE, 96)              \
    X(NM_PRINT_SETTINGS, 97)              \
    X(NM_PRINT_NEWPAGE, 98)               \
    X(NM_PRINT_ORIENTATION, 99)           \
    X(NM_PRINT_SETPRINTER, 100)           \
    X(NM_PRINT_PAGEWIDTH, 101)            \
    X(NM_PRINT_PAGEHEIGHT, 102)           \
    X(NM_PRINT_PRINTERS, 103)             \
    X(NM_PRINT_GETPRINTER, 104)           \
    X(NM_UPDATE_CHECK, 105)               \
    X(NM_UPDATE_INSTALL, 106)             \
    X(NM_UPDATE_RESTART, 107)             \
    X(NM_NOTIFICATION, 256)               \
    X(NM_BEEP, 257)                       \
    X(NM_SHOWFILE, 258)                   \
    X(NM_OPENPATH, 259)                   \
    X(NM_OPENURL, 260)                    \
    X(NM_DELETEFILE, 261)                 \
    X(NM_STARTDRAG, 262)                  \
    X(NM_GETCURSOR, 263)                  \
    X(NM_GETPATH, 264)                    \
    X(NM_CLIPBOARD_SET, 265)              \
    X(NM_CLIPBOARD_GET, 266)              \
    X(NM_CLIPBOARD_FORMAT, 267)           \
    X(NM_APP_TERMINATE, 268)              \
    X(NM_APP_PARAMS, 269)                 \
    X(NM_GETOSVERSION, 270)               \
    X(NM_GETFILES, 271)                   \
    X(NM_SHELL_EXECUTE, 272)              \
    X(NM_DLL_LOAD, 273)                   \
    X(NM_DLL_FREE, 274)                   \
    X(NM_DLL_EXEC_PROC, 275)              \
    X(NM_DLL_EXEC_FUNC, 276)              \
    X(NM_USER, 1024)                      \
    X(NM_UPDATE_PROGRESS, 1101)           \
    X(NM_UPDATE_DONE, 1102)

// "Type" of INI and registry values; 14 and 15 exist only in the registry store.
#define CORVANE_VALUE_TYPES(X) \
    X(IR_BOOL, 1)              \
    X(IR_DATE, 2)              \
    X(IR_DATETIME, 3)          \
    X(IR_FLOAT, 4)             \
    X(IR_INT64, 5)             \
    X(IR_INTEGER, 6)           \
    X(IR_STRING, 7)            \
    X(IR_TIME, 8)              \
    X(IR_BINARY_STREAM, 9)     \
    X(IR_SECTION, 10)          \
    X(IR_SECTIONS, 11)         \
    X(IR_SECTION_VALUES, 12)   \
    X(IR_SUBSECTIONS, 13)      \
    X(IR_EXPAND_STRING, 14)    \
    X(IR_CURRENCY, 15)

// "PathType" of NM_GETPATH.
#define CORVANE_PATH_TYPES(X) \
    X(NP_APPDATA, 1)          \
    X(NP_APPPATH, 2)          \
    X(NP_DESKTOP, 3)          \
    X(NP_DOCUMENTS, 4)        \
    X(NP_DOWNLOADS, 5)        \
    X(NP_EXE, 6)              \
    X(NP_HOME, 7)             \
    X(NP_MUSIC, 8)            \
    X(NP_USERDATA, 9)         \
    X(NP_PICTURES, 10)        \
    X(NP_TEMP, 11)            \
    X(NP_VIDEOS, 12)

// "Format" of NM_CLIPBOARD_FORMAT.
#define CORVANE_CLIPBOARD_FORMATS(X) \
    X(NC_TEXT, 1)                    \
    X(NC_BITMAP, 2)                  \
    X(NC_METAFILEPICT, 3)            \
    X(NC_PICTURE, 4)                 \
    X(NC_COMPONENT, 5)

// "Platform" and "Architecture" answered by NM_GETOSVERSION; this host
// answers OP_LINUX.
#define CORVANE_SYSTEM_CODES(X) \
    X(OP_WIN, 1)                \
    X(OP_MAC, 2)                \
    X(OP_LINUX, 3)              \
    X(OA_X86, 4)                \
    X(OA_X64, 5)                \
    X(OA_ARM32, 6)              \
    X(OA_ARM64, 7)

// "Access" of NM_REG_KEY_OPEN. KEY_READ and KEY_WRITE forbid something; any
// other code, KEY_ALL_ACCESS among them, allows everything.
#define CORVANE_KEY_ACCESS(X) \
    X(KEY_READ, 131097)       \
    X(KEY_WRITE, 131078)      \
    X(KEY_ALL_ACCESS, 983103)

// A new list must be added here as well, or its names become neither constants nor table rows, and
// it should be undefined at the end like the others. Names must be unique across all the lists,
// because they end up in one namespace. Values need not be: NM_WINDOW_SHOW, IR_BOOL, NP_APPDATA,
// NC_TEXT and OP_WIN are all 1, so a value has a meaning only together with the message field it
// stands in.
#define CORVANE_PROTOCOL_CODES(X) \
    CORVANE_MESSAGE_IDS(X)        \
    CORVANE_VALUE_TYPES(X)        \
    CORVANE_PATH_TYPES(X)         \
    CORVANE_CLIPBOARD_FORMATS(X)  \
    CORVANE_SYSTEM_CODES(X)       \
    CORVANE_KEY_ACCESS(X)

namespace corvane::bridge {

// The semicolon belongs to the macro because the lists put nothing between their entries:
// X(NM_BEEP, 257) becomes a complete declaration of NM_BEEP. As the variables are inline, many
// source files can include the header without clashing at link time.
#define CORVANE_PROTOCOL_CONSTANT(name, value) inline constexpr int name = value;
// A name listed twice stops the build here as a redefinition, but a value used twice within one
// list compiles without a word and has to be checked by eye. The order of message numbers matters
// too: IsConnectorMessage compares against range ends such as NM_OPENDIALOG_OPEN (32) and
// NM_TRAYICON_UPDATE (49), so any number placed between two ends counts as the connector's, and
// moving an end moves the range with it.
CORVANE_PROTOCOL_CODES(CORVANE_PROTOCOL_CONSTANT)
#undef CORVANE_PROTOCOL_CONSTANT

struct TProtocolCode {
    // Views a string literal made from the listed name, so it stays valid for the whole run and
    // owns no memory.
    std::string_view Name;
    // Not a key by itself: several rows hold the same number, so a lookup by value has to take the
    // name's prefix into account.
    int Value;
};

// Every name above with its value, in the order written.
#define CORVANE_PROTOCOL_ENTRY(name, value) TProtocolCode{#name, name},
// The array's length is deduced from the rows, so it grows with the lists and no count has to be
// kept. Each entry ends in a comma, and the one left after the last row is allowed in a braced
// list. X(NM_BEEP, 257) becomes the row {"NM_BEEP", NM_BEEP}: the number is read from the constant
// declared above, so the table shows what the host is compiled with. Rows run from NM_WINDOW_SHOW
// to KEY_ALL_ACCESS.
inline constexpr auto ProtocolCodes = std::to_array<TProtocolCode>({CORVANE_PROTOCOL_CODES(CORVANE_PROTOCOL_ENTRY)});
#undef CORVANE_PROTOCOL_ENTRY

}  // namespace corvane::bridge

#undef CORVANE_PROTOCOL_CODES
#undef CORVANE_KEY_ACCESS
#undef CORVANE_SYSTEM_CODES
#undef CORVANE_CLIPBOARD_FORMATS
#undef CORVANE_PATH_TYPES
#undef CORVANE_VALUE_TYPES
#undef CORVANE_MESSAGE_IDS
