// Declarations for corvane.js, the page side of the Corvane host bridge.
// corvane.js is a classic script: everything here is global.

declare namespace Corvane {
  /** Payload of a message: a JSON object whose keys depend on the message number. */
  type MessageData = Record<string, unknown>;

  /** One message in either direction. */
  interface Message<D extends object = MessageData> {
    MessageID: number;
    MessageData: D;
  }

  interface RequestOptions {
    /** Reject when no answer has arrived after this many milliseconds; no limit when left out. */
    timeoutMs?: number;
  }

  /** Removes the handler it was returned for. */
  type Unsubscribe = () => void;

  /** Message numbers by name. */
  const MessageID: {
    readonly NM_WINDOW_SHOW: 1;
    readonly NM_WINDOW_CLOSE: 2;
    readonly NM_WINDOW_SHOWMODAL: 3;
    readonly NM_WINDOW_HIDE: 4;
    readonly NM_WINDOW_LOADURL: 5;
    readonly NM_WINDOW_RESIZE: 6;
    readonly NM_WINDOW_MSGREG: 9;
    readonly NM_WINDOW_MSGSEND: 10;
    readonly NM_WINDOW_MSGGET: 11;
    readonly NM_WINDOW_UPDATE: 12;
    readonly NM_OPENDEVTOOLS: 13;
    readonly NM_VERSION_INFO: 14;
    readonly NM_VERSION_GET: 15;
    readonly NM_WINDOW_READY: 16;
    readonly NM_WINDOW_MSGALL: 17;
    readonly NM_WINDOW_MSGUNREG: 18;
    readonly NM_OPENDIALOG_OPEN: 32;
    readonly NM_SAVEDIALOG_OPEN: 33;
    readonly NM_ERRORDLG: 34;
    readonly NM_MESSAGEBOX_OPEN: 35;
    readonly NM_STRINGLIST_LOAD: 36;
    readonly NM_STRINGLIST_SAVE: 37;
    readonly NM_MAINMENU_UPDATE: 38;
    readonly NM_MAINMENU_ITEMCLICK: 39;
    readonly NM_POPUPMENU_OPEN: 40;
    readonly NM_POPUPMENU_CLOSE: 41;
    readonly NM_POPUPMENU_ITEMCLICK: 42;
    readonly NM_FILEWATCH_ADD: 43;
    readonly NM_FILEWATCH_REMOVE: 44;
    readonly NM_FILEWATCH_CHANGE: 45;
    readonly NM_SHORTCUT_ADD: 46;
    readonly NM_SHORTCUT_REMOVE: 47;
    readonly NM_SHORTCUT_CHANGE: 48;
    readonly NM_TRAYICON_UPDATE: 49;
    readonly NM_TRAYICON_CLICK: 50;
    readonly NM_TRAYICON_MENUCLICK: 51;
    readonly NM_DB_CONNECT: 52;
    readonly NM_DB_GETROWS: 53;
    readonly NM_DB_SETROWS: 54;
    readonly NM_DB_GETFIELDS: 55;
    readonly NM_DB_SETFIELDS: 56;
    readonly NM_DB_INSERT: 57;
    readonly NM_DB_MODIFY: 58;
    readonly NM_DB_DELETE: 59;
    readonly NM_DB_SETAUTOINC: 60;
    readonly NM_DB_ERROR: 61;
    readonly NM_DB_DESTROY: 62;
    readonly NM_DB_STATECHANGE: 63;
    readonly NM_INI_READ: 64;
    readonly NM_INI_WRITE: 65;
    readonly NM_INI_DELETE_KEY: 66;
    readonly NM_INI_ERASE_SECTION: 67;
    readonly NM_INI_SECTION_EXISTS: 68;
    readonly NM_INI_VALUE_EXISTS: 69;
    readonly NM_REG_READ: 70;
    readonly NM_REG_WRITE: 71;
    readonly NM_REG_KEY_CREATE: 72;
    readonly NM_REG_KEY_DELETE: 73;
    readonly NM_REG_VALUE_DELETE: 74;
    readonly NM_REG_KEY_OPEN: 75;
    readonly NM_REG_KEY_CLOSE: 76;
    readonly NM_REG_DESTROY: 77;
    readonly NM_REG_KEY_EXISTS: 78;
    readonly NM_REG_VALUE_EXISTS: 79;
    readonly NM_REG_OP_REJECT: 80;
    readonly NM_DB_DRIVER_AFTER_CONNECT: 81;
    readonly NM_DB_DRIVER_AFTER_DISCONNECT: 82;
    readonly NM_DB_DRIVER_BEFORE_CONNECT: 83;
    readonly NM_DB_DRIVER_BEFORE_DISCONNECT: 84;
    readonly NM_DB_EXECSQL: 85;
    readonly NM_DB_DRIVER_ERROR: 86;
    readonly NM_NOTIFICATION: 256;
    readonly NM_BEEP: 257;
    readonly NM_SHOWFILE: 258;
    readonly NM_OPENPATH: 259;
    readonly NM_OPENURL: 260;
    readonly NM_DELETEFILE: 261;
    readonly NM_STARTDRAG: 262;
    readonly NM_GETCURSOR: 263;
    readonly NM_GETPATH: 264;
    readonly NM_CLIPBOARD_SET: 265;
    readonly NM_CLIPBOARD_GET: 266;
    readonly NM_CLIPBOARD_FORMAT: 267;
    readonly NM_APP_TERMINATE: 268;
    readonly NM_APP_PARAMS: 269;
    readonly NM_GETOSVERSION: 270;
    readonly NM_GETFILES: 271;
    readonly NM_SHELL_EXECUTE: 272;
    readonly NM_DLL_LOAD: 273;
    readonly NM_DLL_FREE: 274;
    readonly NM_DLL_EXEC_PROC: 275;
    readonly NM_DLL_EXEC_FUNC: 276;
    readonly NM_USER: 1024;
  };

  /** "Type" of INI and registry values; 14 and 15 exist only in the registry store. */
  const ValueType: {
    readonly IR_BOOL: 1;
    readonly IR_DATE: 2;
    readonly IR_DATETIME: 3;
    readonly IR_FLOAT: 4;
    readonly IR_INT64: 5;
    readonly IR_INTEGER: 6;
    readonly IR_STRING: 7;
    readonly IR_TIME: 8;
    readonly IR_BINARY_STREAM: 9;
    readonly IR_SECTION: 10;
    readonly IR_SECTIONS: 11;
    readonly IR_SECTION_VALUES: 12;
    readonly IR_SUBSECTIONS: 13;
    readonly IR_EXPAND_STRING: 14;
    readonly IR_CURRENCY: 15;
  };

  /** "PathType" of NM_GETPATH. */
  const PathType: {
    readonly NP_APPDATA: 1;
    readonly NP_APPPATH: 2;
    readonly NP_DESKTOP: 3;
    readonly NP_DOCUMENTS: 4;
    readonly NP_DOWNLOADS: 5;
    readonly NP_EXE: 6;
    readonly NP_HOME: 7;
    readonly NP_MUSIC: 8;
    readonly NP_USERDATA: 9;
    readonly NP_PICTURES: 10;
    readonly NP_TEMP: 11;
    readonly NP_VIDEOS: 12;
  };

  /** "Format" of NM_CLIPBOARD_FORMAT. */
  const ClipboardFormat: {
    readonly NC_TEXT: 1;
    readonly NC_BITMAP: 2;
    readonly NC_METAFILEPICT: 3;
    readonly NC_PICTURE: 4;
    readonly NC_COMPONENT: 5;
  };

  /** "Platform" answered by NM_GETOSVERSION. */
  const Platform: {
    readonly OP_WIN: 1;
    readonly OP_MAC: 2;
    readonly OP_LINUX: 3;
  };

  /** "Architecture" answered by NM_GETOSVERSION. */
  const Architecture: {
    readonly OA_X86: 4;
    readonly OA_X64: 5;
    readonly OA_ARM32: 6;
    readonly OA_ARM64: 7;
  };

  /** "Access" of NM_REG_KEY_OPEN. */
  const KeyAccess: {
    readonly KEY_READ: 131097;
    readonly KEY_WRITE: 131078;
    readonly KEY_ALL_ACCESS: 983103;
  };

  /** The modifier bits of a shortcut's number (shortcuts); the key code, in the Windows numbering, is its low byte. */
  const ShortcutModifier: {
    readonly Command: 0x1000;
    readonly Shift: 0x2000;
    readonly Control: 0x4000;
    readonly Alt: 0x8000;
  };

  type MessageName = keyof typeof MessageID;
  /** A message number that has a name; send and friends also take numbers without one. */
  type KnownMessageID = (typeof MessageID)[MessageName];

  /**
   * Posts {MessageID, MessageData} to the host. data defaults to {}.
   * Throws when messageId is not an integer, data is not an object, or the page
   * is not running inside the host.
   */
  function send(messageId: number, data?: object): void;

  /**
   * Sends data with a "GUID" (its own when data has a string "GUID", else a new one)
   * and resolves with the MessageData of the next message of the same number that
   * carries that GUID; requests sharing a GUID take their answers in order.
   */
  function request<A extends object = MessageData>(
    messageId: number,
    data?: object,
    options?: RequestOptions
  ): Promise<A>;

  /**
   * Sends data as it is and resolves with the MessageData of the next message of that
   * number; concurrent requests of one number take their answers in order. One the
   * host never answers takes a later one's answer: give timeoutMs where it may not answer.
   */
  function requestAny<A extends object = MessageData>(
    messageId: number,
    data?: object,
    options?: RequestOptions
  ): Promise<A>;

  /** Calls handler(MessageData, message) for every message of that number. */
  function on<D extends object = MessageData>(
    messageId: number,
    handler: (data: D, message: Message<D>) => void
  ): Unsubscribe;

  /** Calls handler(message) for every message. */
  function onAny(handler: (message: Message) => void): Unsubscribe;

  /** A new version-4 UUID text. */
  function newGuid(): string;

  // Message families: one declaration per family function of corvane.js goes here.

  /** "WindowState" of a window-settings object. */
  type WindowState = "wsNormal" | "wsMinimized" | "wsMaximized";

  /** "Position" of a window-settings object: the placement rule. */
  type WindowPosition =
    | "poDesigned"
    | "poDefault"
    | "poDefaultPosOnly"
    | "poDefaultSizeOnly"
    | "poScreenCenter"
    | "poDesktopCenter"
    | "poMainFormCenter"
    | "poOwnerFormCenter";

  /** "BorderStyle" of a window-settings object; "bsDialogBorder" looks like "bsSingleBorder". */
  type BorderStyle =
    | "bsNoneBorder"
    | "bsSingleBorder"
    | "bsDialogBorder"
    | "bsSizeableBorder"
    | "bsToolWindowBorder"
    | "bsSizeToolWinBorder";

  /** One title-bar button of "BorderIcons". */
  type BorderIcon = "biSystemMenu" | "biMinimize" | "biMaximize" | "biHelp";

  /** "FormStyle" of a window-settings object. */
  type FormStyle = "fsNormal" | "fsStayOnTop";

  /**
   * Sizes and styles a window. Every key is optional and a key left out keeps
   * that property; the host compares the texts without regard to letter case.
   */
  interface WindowSettings {
    WindowState?: WindowState;
    /** Width in logical pixels. */
    Width?: number;
    /** Height in logical pixels. */
    Height?: number;
    Position?: WindowPosition;
    BorderStyle?: BorderStyle;
    /** Replaces the title-bar buttons; [] leaves none. */
    BorderIcons?: readonly BorderIcon[];
    /** Window title. */
    Caption?: string;
    FormStyle?: FormStyle;
    /** Renames the window's form class. */
    FormClass?: string;
    /** Only when opening a window: the text its page's windows.ready() reports as "HTML". */
    HTML?: string;
  }

  /** A window named by its form class: messages 1 and 2 from the host, and the answer of an open with settings. */
  interface WindowEvent {
    FormClass: string;
  }

  /** A further window was resized; outer sizes. */
  interface WindowResizedEvent extends WindowEvent {
    Height: number;
    Width: number;
  }

  /** The host's answer to windows.ready(). */
  interface WindowIdentity {
    FormClass: string;
    /** The registered message identity; "" when none. */
    FormID: string;
    /** "HTML" of the settings this window was opened with; "" when none. */
    HTML: string;
  }

  /** A window-to-window message delivered to this window. */
  interface WindowMessage {
    /** The identity it was sent to: this window's own. */
    FormID: string;
    SenderFormID: string;
    Message?: string;
  }

  /** Versions shown in the host's About box. */
  interface VersionInfo {
    BrowserVersion?: string;
    TessalVersion?: string;
  }

  /** Host windows: opening and arranging them, their events and the messages between them. */
  namespace windows {
    /**
     * Opens a window of formClass owned by this one (NM_WINDOW_SHOW). Without settings
     * the host reads them from the archive entry unitName + "." + formClass + ".json",
     * shows the window and the promise resolves when it is shown. With settings the
     * window is created hidden and the promise resolves once it exists; show it with
     * show(formClass). A window of that class this one already owns is only shown,
     * and a formClass naming this window does nothing: then no answer may come.
     */
    function open(
      formClass: string,
      unitName: string,
      settings?: WindowSettings,
      options?: RequestOptions
    ): Promise<WindowEvent>;

    /** As open, but the window is shown modally (NM_WINDOW_SHOWMODAL). */
    function openModal(
      formClass: string,
      unitName: string,
      settings?: WindowSettings,
      options?: RequestOptions
    ): Promise<WindowEvent>;

    /** Shows the windows of formClass that this window owns (NM_WINDOW_SHOW). */
    function show(formClass: string): void;

    /** Shows the windows of formClass that this window owns, modally (NM_WINDOW_SHOWMODAL). */
    function showModal(formClass: string): void;

    /** Hides the windows of formClass that this window owns, or this window when formClass is its own (NM_WINDOW_HIDE). */
    function hide(formClass: string): void;

    /** Closes the windows of formClass that this window owns, or this window when formClass is its own (NM_WINDOW_CLOSE). */
    function close(formClass: string): void;

    /** Navigates the windows of formClass that this window owns to url, taken as it is (NM_WINDOW_LOADURL). */
    function loadURL(formClass: string, url: string): void;

    /**
     * Applies settings to the first window of formClass anywhere, or to this window when
     * formClass is left out or names none (NM_WINDOW_UPDATE). formClass, when given, takes
     * the place of settings.FormClass. This page's first update takes its loading cover away.
     */
    function update(settings: WindowSettings, formClass?: string): void;

    /** Asks the host who this window is (NM_WINDOW_READY). */
    function ready(options?: RequestOptions): Promise<WindowIdentity>;

    /** Asks for the developer tools; the host has none on this platform (NM_OPENDEVTOOLS). */
    function openDevTools(): void;

    /** Gives formID as message identity to every window of formClass, or to this window (NM_WINDOW_MSGREG). */
    function register(formID: string, formClass?: string): void;

    /** Sends message to every window registered as formID (NM_WINDOW_MSGSEND). */
    function send(senderFormID: string, formID: string, message?: string): void;

    /** Sends message to every registered window except this one and those registered as senderFormID (NM_WINDOW_MSGALL). */
    function broadcast(senderFormID: string, message?: string): void;

    /** Takes the identity formID away from every window registered under it (NM_WINDOW_MSGUNREG). */
    function unregister(formID: string): void;

    /** Calls handler for every message sent or broadcast to this window (NM_WINDOW_MSGGET). */
    function onMessage(handler: (message: WindowMessage) => void): Unsubscribe;

    /** Calls handler whenever a further window is shown (NM_WINDOW_SHOW). */
    function onShown(handler: (event: WindowEvent) => void): Unsubscribe;

    /** Calls handler whenever a further window closes, this one included (NM_WINDOW_CLOSE). */
    function onClosed(handler: (event: WindowEvent) => void): Unsubscribe;

    /** Calls handler whenever a further window is resized (NM_WINDOW_RESIZE). */
    function onResized(handler: (event: WindowResizedEvent) => void): Unsubscribe;

    /** The form class this window was opened as (the "form" of its address); "" in the main window. */
    function currentFormClass(): string;
  }

  /** The host's About box. */
  namespace about {
    /**
     * Answers the host's requests for versions (NM_VERSION_GET), made when the user
     * chooses About: what handler returns is sent back with show(). Only the main
     * window's page is asked.
     */
    function onVersionRequest(handler: () => VersionInfo): Unsubscribe;

    /** Shows the host's About box with these versions; one left out keeps the text shown last (NM_VERSION_INFO). */
    function show(versions: VersionInfo): void;
  }

  /** A file that a watch noticed (NM_FILEWATCH_CHANGE). */
  interface FileChangeEvent {
    /** The path as it was given to files.watch. */
    Path: string;
  }

  interface ReadTextOptions extends RequestOptions {
    /**
     * false leaves the text in the host's answer slot, which pages on this host
     * cannot read: only a missing file is answered. Default true.
     */
    async?: boolean;
  }

  /** Answer of files.list. */
  interface FileListAnswer {
    /** Full paths of the directory's files, unsorted. */
    Files: string[];
  }

  /** Files and directories; relative paths start from the host's working directory, backslashes count as slashes. */
  namespace files {
    /** Reads a whole file as text (NM_STRINGLIST_LOAD); null when no file is there. */
    function readText(path: string, options?: ReadTextOptions): Promise<string | null>;

    /** Reads a whole file's bytes (NM_STRINGLIST_LOAD); null when no file is there, none when it cannot be read. */
    function readBytes(path: string, options?: RequestOptions): Promise<Uint8Array | null>;

    /** Creates or replaces a file with text as UTF-8 (NM_STRINGLIST_SAVE). */
    function writeText(path: string, text: string): void;

    /** Creates or replaces a file with bytes (NM_STRINGLIST_SAVE); no bytes leave the file as it is. */
    function writeBytes(path: string, bytes: Uint8Array): void;

    /** Lists a directory's files, hidden ones included (NM_GETFILES); a missing directory is not answered. */
    function list(directory: string, options?: RequestOptions): Promise<FileListAnswer>;

    /** Watches path, which need not exist yet, every 2 seconds (NM_FILEWATCH_ADD). */
    function watch(path: string): void;

    /** Removes every watch of path (NM_FILEWATCH_REMOVE). */
    function unwatch(path: string): void;

    /** Calls handler whenever a watched path changes (NM_FILEWATCH_CHANGE). */
    function onChange(handler: (event: FileChangeEvent) => void): Unsubscribe;

    /**
     * Drags the file or folder at path out of the window (NM_STARTDRAG); call it from a
     * "mousedown" handler of the first button, with event.preventDefault(). Nothing reports the drop.
     */
    function startDrag(path: string): void;
  }

  /**
   * Values of INI files by "Type" code (Corvane.ValueType): dates and times are
   * ISO texts "yyyy-mm-ddThh:nn:ss.zzzZ" in local time, IR_BINARY_STREAM is text
   * whose UTF-8 bytes are stored, types 10 to 13 are lists that can only be read.
   */
  interface IniValues {
    1: boolean;
    2: string;
    3: string;
    4: number;
    5: number;
    6: number;
    7: string;
    8: string;
    9: string;
    10: string[];
    11: string[];
    12: string[];
    13: string[];
  }

  type IniType = keyof IniValues;
  /** Types that can be written: IR_BOOL to IR_BINARY_STREAM. */
  type IniWriteType = Exclude<IniType, 10 | 11 | 12 | 13>;

  interface IniReadOptions<T extends IniType> extends RequestOptions {
    /**
     * Answered for a missing or unconvertible value (IR_BOOL to IR_TIME); the date and
     * time types are answered only with one.
     */
    default?: T extends Exclude<IniWriteType, 9> ? IniValues[T] : never;
    /** IR_SUBSECTIONS: every subsection below the section instead of its children; default false. */
    recurse?: boolean;
  }

  interface IniReadAnswer<T extends IniType> {
    GUID: string;
    Type: T;
    /** IR_BINARY_STREAM only: the number of bytes read. */
    Result?: number;
    Value: IniValues[T];
  }

  /** Answer of the INI and registry tests and of registry key operations. */
  interface ResultAnswer {
    GUID: string;
    Result: boolean;
  }

  /** INI files, named in every call; each call opens the file, does one thing and saves it. */
  namespace ini {
    /**
     * Reads the value name of section as type (NM_INI_READ); types 10 to 13 list key
     * names, section names (section unused), key=value lines and subsection names.
     */
    function read<T extends IniType>(
      fileName: string,
      section: string,
      name: string,
      type: T,
      options?: IniReadOptions<T>
    ): Promise<IniReadAnswer<T>>;

    /** Writes value as type under name in section, creating both as needed (NM_INI_WRITE). */
    function write<T extends IniWriteType>(
      fileName: string,
      section: string,
      name: string,
      type: T,
      value: IniValues[T]
    ): void;

    /** Removes the value name from section (NM_INI_DELETE_KEY). */
    function deleteKey(fileName: string, section: string, name: string): void;

    /** Removes section with all its values (NM_INI_ERASE_SECTION). */
    function eraseSection(fileName: string, section: string): void;

    /** Whether the file has section (NM_INI_SECTION_EXISTS). */
    function sectionExists(fileName: string, section: string, options?: RequestOptions): Promise<ResultAnswer>;

    /** Whether section holds the value name (NM_INI_VALUE_EXISTS). */
    function valueExists(fileName: string, section: string, name: string, options?: RequestOptions): Promise<ResultAnswer>;
  }

  /** Values written to the registry store by "Type" code; dates and times as in IniValues, IR_CURRENCY too. */
  interface RegistryWriteValues {
    1: boolean;
    2: string;
    3: string;
    4: number;
    6: number;
    7: string;
    8: string;
    /** Bytes 0 to 255. */
    9: readonly number[] | Uint8Array;
    14: string;
    15: string;
  }

  /** Values read from the registry store by "Type" code. */
  interface RegistryReadValues {
    1: boolean;
    2: string;
    3: string;
    4: number;
    6: number;
    7: string;
    8: string;
    /** The number of bytes stored, then bufferSize bytes, cut or filled up with zeros. */
    9: number[];
    15: number;
  }

  type RegistryWriteType = keyof RegistryWriteValues;
  type RegistryReadType = keyof RegistryReadValues;

  interface RegistryOpenOptions extends RequestOptions {
    /** Corvane.KeyAccess: KEY_READ refuses writes and deletions, KEY_WRITE reads; default KEY_ALL_ACCESS. */
    access?: number;
    /** Open a key that does not exist yet; default false. */
    canCreate?: boolean;
  }

  interface RegistryReadAnswer<T extends RegistryReadType> {
    GUID: string;
    Type: T;
    Value: RegistryReadValues[T];
  }

  /** A handle named by the host: the answer of closeKey and a refusal (NM_REG_OP_REJECT). */
  interface RegistryHandleEvent {
    GUID: string;
  }

  /**
   * The registry store. Key paths have backslashes between levels, of which only the
   * last counts. A handle is any text the page picks; it names one open key from
   * openKey until destroy. Requests the host refuses reject.
   */
  namespace registry {
    /** Opens key under handle (NM_REG_KEY_OPEN); false also when the handle is in use. */
    function openKey(handle: string, key: string, options?: RegistryOpenOptions): Promise<ResultAnswer>;

    /** Saves and closes the handle's key; the handle stays taken (NM_REG_KEY_CLOSE). */
    function closeKey(handle: string, options?: RequestOptions): Promise<RegistryHandleEvent>;

    /** Saves and closes the handle's key and frees the handle (NM_REG_DESTROY). */
    function destroy(handle: string): void;

    /** Reads bytes: the size stored, then bufferSize bytes (NM_REG_READ). */
    function read(
      handle: string,
      name: string,
      type: 9,
      options: RequestOptions & { bufferSize: number }
    ): Promise<RegistryReadAnswer<9>>;
    /** Reads the value name as type; a missing value answers its type's default (NM_REG_READ). */
    function read<T extends Exclude<RegistryReadType, 9>>(
      handle: string,
      name: string,
      type: T,
      options?: RequestOptions
    ): Promise<RegistryReadAnswer<T>>;

    /** Writes value as type under name, saved when the key closes (NM_REG_WRITE); refusals reach onReject. */
    function write<T extends RegistryWriteType>(
      handle: string,
      name: string,
      type: T,
      value: RegistryWriteValues[T],
      /** IR_BINARY_STREAM: how many of the bytes to store; default all. */
      options?: { bufferSize?: number }
    ): void;

    /** Deletes the value name; Result tells whether it was there (NM_REG_VALUE_DELETE). */
    function deleteValue(handle: string, name: string, options?: RequestOptions): Promise<ResultAnswer>;

    /** Whether the handle's key holds the value name (NM_REG_VALUE_EXISTS). */
    function valueExists(handle: string, name: string, options?: RequestOptions): Promise<ResultAnswer>;

    /** Creates key when missing; Result tells whether it exists now (NM_REG_KEY_CREATE). */
    function createKey(key: string, options?: RequestOptions): Promise<ResultAnswer>;

    /** Deletes key; Result tells whether it was deleted (NM_REG_KEY_DELETE). */
    function deleteKey(key: string, options?: RequestOptions): Promise<ResultAnswer>;

    /** Whether key exists (NM_REG_KEY_EXISTS). */
    function keyExists(key: string, options?: RequestOptions): Promise<ResultAnswer>;

    /** Calls handler for every refused request, writes included (NM_REG_OP_REJECT). */
    function onReject(handler: (event: RegistryHandleEvent) => void): Unsubscribe;
  }

  /** An option flag of the file dialogs. */
  type FileDialogOption =
    | "ofReadOnly"
    | "ofOverwritePrompt"
    | "ofHideReadOnly"
    | "ofNoChangeDir"
    | "ofShowHelp"
    | "ofNoValidate"
    | "ofAllowMultiSelect"
    | "ofExtensionDifferent"
    | "ofPathMustExist"
    | "ofFileMustExist"
    | "ofCreatePrompt"
    | "ofShareAware"
    | "ofNoReadOnlyReturn"
    | "ofNoTestFileCreate"
    | "ofNoNetworkButton"
    | "ofNoLongNames"
    | "ofOldStyleDialog"
    | "ofNoDereferenceLinks"
    | "ofEnableIncludeNotify"
    | "ofEnableSizing"
    | "ofDontAddToRecent"
    | "ofForceShowHidden";

  interface FileDialogSettings {
    Title?: string;
    /** Initial file name. */
    FileName?: string;
    DefaultExt?: string;
    /** Descriptions and patterns alternating, separated by "|": "Text|*.txt|All|*". */
    Filter?: string;
    /** The selected filter pair, counting from 1. */
    FilterIndex?: number;
    /** The dialog's flags; default none. */
    Options?: readonly FileDialogOption[];
  }

  type FileDialogAnswer =
    | { GUID: string; Execute: true; Files: string[]; FileName: string }
    | { GUID: string; Execute: false };

  /** "DialogType" of a message box; "none" keeps the default look. */
  type MessageBoxType = "info" | "question" | "error" | "warn" | "none";

  interface MessageBoxSettings {
    /** Headline. */
    Title?: string;
    /** Body. */
    Text?: string;
    DialogType?: MessageBoxType;
    /** One button per caption, the first the default; none gives one OK button. */
    Buttons?: readonly string[];
    /** Adds a check box with this caption, even when empty. */
    VerificationText?: string;
    /** Ticks the check box at first. */
    VerificationChecked?: boolean;
  }

  interface MessageBoxAnswer {
    GUID: string;
    /** 1000 for the first button, 1001 for the second, and so on. */
    ModalResult: number;
    /** Whether the check box was ticked; false without one. */
    VerificationChecked: boolean;
  }

  /** Native modal dialogs; their answers come once they close. */
  namespace dialogs {
    /** Shows the open-file panel (NM_OPENDIALOG_OPEN). */
    function open(settings?: FileDialogSettings, options?: RequestOptions): Promise<FileDialogAnswer>;

    /** Shows the save-file panel (NM_SAVEDIALOG_OPEN). */
    function save(settings?: FileDialogSettings, options?: RequestOptions): Promise<FileDialogAnswer>;

    /** Shows an error alert; nothing is answered (NM_ERRORDLG). */
    function error(title: string, content: string): void;

    /** Shows an alert with buttons and an optional check box (NM_MESSAGEBOX_OPEN). */
    function messageBox(settings?: MessageBoxSettings, options?: RequestOptions): Promise<MessageBoxAnswer>;
  }

  interface CursorAnswer {
    X: number;
    Y: number;
  }

  interface PathAnswer {
    /** "" for an unknown path type. */
    Path: string;
  }

  interface ExecuteAnswer {
    /** Standard output, each line ended by a line feed. */
    Result: string;
  }

  interface ParamsAnswer {
    /** The number of arguments after the program path. */
    ParamCount: number;
    /** The program path, then the arguments. */
    ParamStr: string[];
  }

  interface OSVersionAnswer {
    Name: string;
    /** Name + " (Version major.minor.patch)". */
    ToString: string;
    /** Left out on systems without a code. */
    Platform?: (typeof Platform)[keyof typeof Platform];
    Architecture: (typeof Architecture)[keyof typeof Architecture];
    Build: number;
    Major: number;
    Minor: number;
  }

  /** The system shell and the operating system. */
  namespace shell {
    /** Shows a notification at once; parts not given are left out (NM_NOTIFICATION). */
    function notify(title?: string, body?: string, name?: string): void;

    /** Rings the terminal bell, when the host has a terminal (NM_BEEP). */
    function beep(): void;

    /** Opens the folder holding path (NM_SHOWFILE). */
    function showFile(path: string): void;

    /** Opens path with its default application (NM_OPENPATH). */
    function openPath(path: string): void;

    /** Opens url, or a path, with its default handler (NM_OPENURL). */
    function openURL(url: string): void;

    /** Deletes a file at once, not to the trash (NM_DELETEFILE). */
    function deleteFile(path: string): void;

    /** The mouse position on screen, from the top left (NM_GETCURSOR). */
    function cursor(options?: RequestOptions): Promise<CursorAnswer>;

    /** The folder or file of pathType, a Corvane.PathType (NM_GETPATH). */
    function path(pathType: number, options?: RequestOptions): Promise<PathAnswer>;

    /** Runs command in the system shell, in workDir when given; the host waits for it (NM_SHELL_EXECUTE). */
    function execute(command: string, workDir?: string, options?: RequestOptions): Promise<ExecuteAnswer>;

    /** The command line (NM_APP_PARAMS). */
    function params(options?: RequestOptions): Promise<ParamsAnswer>;

    /** The operating system and its version (NM_GETOSVERSION). */
    function osVersion(options?: RequestOptions): Promise<OSVersionAnswer>;

    /** Ends the application, every window included (NM_APP_TERMINATE). */
    function terminate(): void;
  }

  interface ClipboardTextAnswer {
    /** "" when the clipboard holds no text. */
    Text: string;
  }

  interface ClipboardFormatAnswer {
    HasFormat: boolean;
  }

  /** The system clipboard, as plain text. */
  namespace clipboard {
    /** Puts text on the clipboard (NM_CLIPBOARD_SET). */
    function setText(text: string): void;

    /** The clipboard's text (NM_CLIPBOARD_GET). */
    function getText(options?: RequestOptions): Promise<ClipboardTextAnswer>;

    /** Whether the clipboard holds format, a Corvane.ClipboardFormat (NM_CLIPBOARD_FORMAT). */
    function hasFormat(format: number, options?: RequestOptions): Promise<ClipboardFormatAnswer>;
  }

  /** A point of a polygon or polyline, in lower-case keys as the host reads them. */
  interface PrintPoint {
    x: number;
    y: number;
  }

  /** Where an image goes; see print.image. */
  interface PrintImagePlace {
    Width?: number;
    Height?: number;
    SX?: number;
    SY?: number;
    SWidth?: number;
    SHeight?: number;
  }

  type PrintLineKind = "none" | "solid" | "dash" | "dot" | "dashdot" | "dashdotdot";

  /** Drawing settings; every key is optional and letter case of the kinds does not matter. */
  interface PrintSettings {
    /** "#rrggbb" or "#rgb". */
    LineColor?: string;
    LineWidth?: number;
    LineKind?: PrintLineKind | Uppercase<PrintLineKind>;
    FillColor?: string;
    FillKind?: "none" | "solid" | "gradient" | "NONE" | "SOLID" | "GRADIENT";
    /** The second colour of a gradient. */
    FillColorTo?: string;
    FillOrientation?: "vertical" | "horizontal" | "VERTICAL" | "HORIZONTAL";
    /** Whole points. */
    FontSize?: number;
    FontColor?: string;
    /** Such as "Sans", "Serif", "Monospace" or an installed family. */
    FontFamily?: string;
  }

  interface PrintPageSize {
    Width: number;
    Height: number;
  }

  interface PrintersAnswer {
    /** The printers' names, the built-in "Save as PDF" last. */
    Devices: string[];
  }

  interface CurrentPrinterAnswer {
    Device: string;
  }

  /**
   * Printing without a dialog. A document is begun, drawn on and ended, which
   * sends it to the active printer; "Save as PDF" saves it into the Documents
   * folder. Coordinates are points from the printable area's top-left corner
   * once choose() has run. Drawing functions reject with the host's "Error"
   * text, for instance when no document is open. One document is open at a
   * time for the whole application.
   *
   * @example An invoice-like page:
   * ```ts
   * const p = Corvane.print;
   * await p.choose("Save as PDF");
   * const { Width } = await p.pageSize();
   * await p.begin();
   * await p.settings({ FontFamily: "Sans", FontSize: 20, FontColor: "#1a3c6e", LineWidth: 0.5 });
   * await p.text(40, 40, "<b>Invoice</b> 2024-017");
   * await p.settings({ FontSize: 10, FontColor: "#000", FillColor: "#eef2f8", LineColor: "#1a3c6e" });
   * await p.rect(40, 90, Width - 80, 24, 4);
   * await p.text(48, 96, "<b>Item</b>");
   * await p.text(Width - 120, 96, "<b>Amount</b>");
   * await p.text(48, 124, "Consulting, 8 hours");
   * await p.text(Width - 120, 124, "960.00 EUR");
   * await p.line(40, 150, Width - 40, 150);
   * await p.text(Width - 200, 160, "<b>Total  960.00 EUR</b>");
   * await p.end();
   * ```
   */
  namespace print {
    /** Opens a document on the active printer (87). */
    function begin(options?: RequestOptions): Promise<{}>;

    /** Ends the document; resolves once the printer has taken it (88). */
    function end(options?: RequestOptions): Promise<{}>;

    /** Draws Pango markup text (<b>, <i>, <span foreground="#c00">) with its top-left corner at (x, y) (89). */
    function text(x: number, y: number, text: string, options?: RequestOptions): Promise<{}>;

    /** Draws a line with the current stroke (90). */
    function line(fromX: number, fromY: number, toX: number, toY: number, options?: RequestOptions): Promise<{}>;

    /** Draws a filled and outlined rectangle; rounding is the corner radius (91). */
    function rect(
      left: number,
      top: number,
      width: number,
      height: number,
      rounding?: number,
      options?: RequestOptions
    ): Promise<{}>;

    /** Draws an arc around (x, y) from startAngle sweeping sweepAngle degrees, clockwise from 3 o'clock (92). */
    function arc(
      x: number,
      y: number,
      radius: number,
      startAngle: number,
      sweepAngle: number,
      options?: RequestOptions
    ): Promise<{}>;

    /** Draws the ellipse inside the rectangle, filled and outlined (93). */
    function ellipse(left: number, top: number, width: number, height: number, options?: RequestOptions): Promise<{}>;

    /**
     * Draws an image (a data URL or plain Base64 of an image file) at (x, y) in
     * its natural size, one pixel a point. With place.Width and Height it is
     * fitted into that rectangle at (x, y); with the S keys as well, (x, y,
     * Width, Height) picks the part of the image and the S rectangle places it.
     * Fitting keeps the proportions (94).
     */
    function image(image: string, x: number, y: number, place?: PrintImagePlace, options?: RequestOptions): Promise<{}>;

    /** Draws the closed polygon through the points, filled and outlined (95). */
    function polygon(points: Iterable<PrintPoint>, options?: RequestOptions): Promise<{}>;

    /** Draws the open line through the points (96). */
    function polyline(points: Iterable<PrintPoint>, options?: RequestOptions): Promise<{}>;

    /** Sets stroke, fill and font of the open document; a colour of the wrong form is refused (97). */
    function settings(settings: PrintSettings, options?: RequestOptions): Promise<{}>;

    /** Starts a new page (98). */
    function newPage(options?: RequestOptions): Promise<{}>;

    /** The orientation of the documents to come (99). */
    function orientation(orientation: "portrait" | "landscape", options?: RequestOptions): Promise<{}>;

    /** Makes the first printer whose name contains device active, and counts in points (100). */
    function choose(device: string, options?: RequestOptions): Promise<{}>;

    /** The active printer's printable page, in points after choose() (101, 102). */
    function pageSize(options?: RequestOptions): Promise<PrintPageSize>;

    /** Every printer (103). */
    function printers(options?: RequestOptions): Promise<PrintersAnswer>;

    /** The active printer (104). */
    function current(options?: RequestOptions): Promise<CurrentPrinterAnswer>;
  }

  /** One item of a menu definition, under the host's keys. */
  interface MenuItem {
    /** The shown text; "-" draws a separator. */
    Caption?: string;
    /** Help text, shown as a tooltip. */
    Hint?: string;
    /** Default true; a disabled item cannot be chosen. */
    Enabled?: boolean;
    /** Default true; hidden items take no room. */
    Visible?: boolean;
    Checked?: boolean;
    /** Choosing the item flips its mark (a radio item becomes checked) before the click is reported. */
    AutoCheck?: boolean;
    /** The mark is drawn as a radio mark; checking it clears its siblings of the same GroupIndex. */
    RadioItem?: boolean;
    /** Radio group among its siblings, 0 to 255; default 0. */
    GroupIndex?: number;
    /** The submenu. */
    Items?: MenuItem[];
    /** Runs in the page when the item is chosen; not sent to the host. */
    onClick?: (click: MenuClick) => void;
  }

  /** A choice in the menu bar or the context menu (NM_MAINMENU_ITEMCLICK, NM_POPUPMENU_ITEMCLICK). */
  interface MenuClick {
    menu: "menuBar" | "popup";
    /** Positions of the item and its ancestors, outermost first. */
    path: number[];
    /** path joined by "-", as the host sends it. */
    index: string;
    /** The item's mark after the choice. */
    checked: boolean;
    /** The object that defined the item; undefined when the page no longer holds it. */
    item: MenuItem | undefined;
  }

  /** Where a context menu opens, in screen coordinates. */
  interface ScreenPoint {
    x: number;
    y: number;
  }

  /** The window's menu bar and context menu; each definition replaces the whole menu. */
  namespace menu {
    /** Replaces the window's menu bar by items (NM_MAINMENU_UPDATE). */
    function setMenuBar(items: MenuItem[]): void;

    /**
     * Defines the context menu and opens it at position (NM_POPUPMENU_OPEN); items null
     * opens the previous one as it was, no position only defines it.
     */
    function popup(items: MenuItem[] | null, position?: ScreenPoint): void;

    /** Calls handler for every item chosen in either menu, after the item's own onClick. */
    function onClick(handler: (click: MenuClick) => void): Unsubscribe;
  }

  /** An item of the tray menu: "Enabled" is true unless given. Radio items take the mark when chosen; others keep theirs. */
  interface TrayMenuItem extends Omit<MenuItem, "AutoCheck" | "Items" | "onClick"> {
    /** The submenu. */
    Items?: TrayMenuItem[];
    /** Runs in the page when the item is chosen; not sent to the host. */
    onClick?: (click: TrayMenuClick) => void;
  }

  /** A choice in the tray menu (NM_TRAYICON_MENUCLICK). */
  interface TrayMenuClick {
    /** Positions of the item and its ancestors, outermost first; separators count. */
    path: number[];
    /** path joined by "-", as the host sends it. */
    index: string;
    /** The item's mark after the choice. */
    checked: boolean;
    /** The object that defined the item. */
    item: TrayMenuItem | undefined;
  }

  interface TrayDefinition {
    /** The image's address, relative to the page or a file: URL; an image that cannot be read leaves none. */
    icon?: string;
    /** The tooltip. */
    hint?: string;
    /** The menu. */
    items?: TrayMenuItem[];
  }

  /** The window's tray icon; only a window's first definition counts, and the icon goes with the window. */
  namespace tray {
    /** Puts the icon into the tray (NM_TRAYICON_UPDATE). */
    function set(definition: TrayDefinition): void;

    /** Calls handler for every click on the icon itself (NM_TRAYICON_CLICK). */
    function onClick(handler: () => void): Unsubscribe;

    /** Calls handler for every item chosen in the tray menu, after the item's own onClick. */
    function onMenuClick(handler: (click: TrayMenuClick) => void): Unsubscribe;
  }

  /** A press of a shortcut the page added (NM_SHORTCUT_CHANGE). */
  interface ShortcutPress {
    /** The shortcut's number, as add returned it. */
    shortcut: number;
  }

  /**
   * System-wide shortcuts, written as "CmdOrCtrl+Shift+K", "Alt+F1", "^Q", "Ctrl+Num5"
   * (modifiers CmdOrCtrl, Ctrl, Shift, Alt, Cmd; keys A-Z, 0-9, F1-F24, Num0-Num9,
   * NumAdd, NumSub, NumMult, NumDiv, NumDec, Left, Up, Right, Down, Home, End, PageUp,
   * PageDown, Insert, Delete, Help, Backspace, Tab, Enter, Esc, Space) or as the host's number.
   */
  namespace shortcuts {
    /** The number of a shortcut; throws a TypeError on a text it cannot read. */
    function code(shortcut: string | number): number;

    /**
     * Claims the shortcut for the whole desktop (NM_SHORTCUT_ADD), calls onPress for each
     * press and returns its number. Keys without a host code (Insert, F21-F24) claim nothing.
     */
    function add(shortcut: string | number, onPress?: (press: ShortcutPress) => void): number;

    /** Gives the shortcut up and forgets its onPress handlers (NM_SHORTCUT_REMOVE). */
    function remove(shortcut: string | number): void;

    /** Calls handler for every press of any shortcut the page added. */
    function onPress(handler: (press: ShortcutPress) => void): Unsubscribe;
  }

  interface PluginLoadAnswer {
    /** 0 when the library failed to load or is loaded already. */
    Result: number;
  }

  interface PluginFunctionAnswer {
    /** The function's text; "" when there was nothing to call. */
    Result: string;
  }

  /** An event raised by a loaded library (NM_USER). */
  interface PluginEvent {
    ID: number;
    Data: string;
  }

  /** Native plug-in libraries; texts go in and out as they are, by convention JSON. */
  namespace plugins {
    /** Loads a library by file name or path (NM_DLL_LOAD). */
    function load(name: string, options?: RequestOptions): Promise<PluginLoadAnswer>;

    /** Unloads a library (NM_DLL_FREE). */
    function free(name: string): void;

    /** Calls a procedure of a loaded library, with text when given; resolves once done (NM_DLL_EXEC_PROC). */
    function call(library: string, procedure: string, text?: string, options?: RequestOptions): Promise<{}>;

    /** Calls a function of a loaded library, with text when given (NM_DLL_EXEC_FUNC). */
    function callFunction(
      library: string,
      name: string,
      text?: string,
      options?: RequestOptions
    ): Promise<PluginFunctionAnswer>;

    /** Calls handler for every event a library raises; they reach the page that loaded one last (NM_USER). */
    function onEvent(handler: (event: PluginEvent) => void): Unsubscribe;
  }

  /** Settings of an update check or install; the host keeps each until changed. */
  interface UpdateOptions extends RequestOptions {
    /** Write the update log. */
    log?: boolean;
    /** The log file; placeholders such as {TMP} allowed. Default: appupdate.log in the temporary folder. */
    logFile?: string;
    /** Basic authentication, used only when both are given. */
    username?: string;
    password?: string;
  }

  interface UpdateOutcome {
    /** Packages installed by the run. */
    Installed: number;
    /** Packages that were due but failed to download, verify or install. */
    Failed: number;
  }

  interface UpdateProgress {
    FileName: string;
    Position: number;
    /** 0 while the server has not said. */
    Size: number;
  }

  namespace update {
    /** Resolves with true when the control file at url announces a newer version (105). */
    function check(url: string, options?: UpdateOptions): Promise<boolean>;

    /** Checks, then installs what is out of date; resolves when the run has ended (106, answered by 1102). */
    function install(url: string, options?: UpdateOptions): Promise<UpdateOutcome>;

    /** Calls handler when installed files need a restart (106 from the host). */
    function onRestartNeeded(handler: () => void): Unsubscribe;

    /** Starts the application again and ends this one (107). */
    function restart(): void;

    /** Calls handler while a file downloads, at most ten times a second (1101). */
    function onProgress(handler: (progress: UpdateProgress) => void): Unsubscribe;
  }

  /** A row as NM_DB_EXECSQL gives it: numbers and Booleans typed, dates as "yyyy-mm-ddThh:nn:ss.zzzZ", bytes as Base64. */
  type DbTypedRow = Record<string, string | number | boolean>;
  /** A row as NM_DB_GETROWS gives it: every value as text. */
  type DbTextRow = Record<string, string>;
  /** A value written into a column: text, number or Boolean; dates as "yyyy-mm-ddThh:nn:ss.zzzZ", bytes as Base64. */
  type DbRowValues = Record<string, string | number | boolean | null>;

  /** Connection settings: the engine's settings (OpenMode, JournalMode, Server, Port, ...) pass through as text. */
  interface DbSettings {
    /** The connection's name; connections of the same name are one. */
    DBDriverGUID?: string;
    /** The database: for SQLite the file path. */
    DataBase: string;
    UserName?: string;
    Password?: string;
    LoginPrompt?: boolean;
    Pooled?: boolean;
    PoolCleanupTimeout?: number;
    PoolExpireTimeout?: number;
    PoolMaximumItems?: number;
    MonitorByInitial?: boolean;
    /** Parameter lines "Name=Value", passed on as written. */
    Params?: string[];
    [setting: string]: string | number | boolean | string[] | undefined;
  }

  interface DbConnectSettings extends DbSettings {
    /** The engine: "SQLite", "MySQL", "PG", "FB", "IB", "IBLite" or "MSSQL". */
    DriverID: string;
  }

  interface DbExecAnswer {
    /** The rows of a text that begins with "SELECT " (the word and one space); [] otherwise. */
    Rows: DbTypedRow[];
    RowsAffected: number;
  }

  interface DbField {
    FieldName: string;
    /** The field type code as decimal text, for example "24" (text), "25" (64-bit integer), "14" (auto-increment). */
    FieldType: string;
  }

  interface DbInsertOptions extends RequestOptions {
    /** Inserts before the row whose indexName column holds this value. */
    indexValue?: string | number;
    /** Resolve with the auto-increment values of the new row. */
    returnAutoInc?: boolean;
  }

  /** A connection event: GUID is the connection's name. */
  interface DbConnectionEvent {
    GUID: string;
  }

  /**
   * SQL databases through named connections and datasets. Script projects use
   * connect and exec; framework projects ("IsTypescriptOrJavascript": false in
   * the manifest) bind datasets with open and use rows, fields, insert, modify,
   * remove and close. Failures reject with the host's error text.
   */
  namespace db {
    /** Defines and connects a connection; resolves with its name (NM_DB_CONNECT). */
    function connect(settings: DbConnectSettings, options?: RequestOptions): Promise<string>;

    /** Runs one SQL statement on a connection (NM_DB_EXECSQL). */
    function exec(connection: string, sql: string, options?: RequestOptions): Promise<DbExecAnswer>;

    /** Framework projects: opens a named dataset (NM_DB_CONNECT). */
    function open(
      dataset: string,
      driverId: string,
      queryText: string,
      settings: DbSettings,
      options?: RequestOptions
    ): Promise<void>;

    /** Reads the dataset's rows again, limited to fields when given (NM_DB_GETROWS); a failure is not answered. */
    function rows(dataset: string, fields?: string[], options?: RequestOptions): Promise<DbTextRow[]>;

    /** The dataset's columns (NM_DB_GETFIELDS). */
    function fields(dataset: string, options?: RequestOptions): Promise<DbField[]>;

    /** Inserts a row (NM_DB_INSERT); with returnAutoInc resolves with the auto-increment values as text. */
    function insert(
      dataset: string,
      row: DbRowValues,
      indexName: string,
      options: DbInsertOptions & { returnAutoInc: true }
    ): Promise<Record<string, string>>;
    function insert(dataset: string, row: DbRowValues, indexName: string, options?: DbInsertOptions): Promise<void>;

    /** Changes the row whose indexName column holds indexValue (NM_DB_MODIFY). */
    function modify(
      dataset: string,
      row: DbRowValues,
      indexName: string,
      indexValue: string | number,
      options?: RequestOptions
    ): Promise<void>;

    /** Deletes the row whose indexName column holds indexValue (NM_DB_DELETE). */
    function remove(dataset: string, indexName: string, indexValue: string | number, options?: RequestOptions): Promise<void>;

    /** Releases the dataset, and its connection with its last dataset (NM_DB_DESTROY). */
    function close(dataset: string): void;

    /** A connection connected (NM_DB_DRIVER_AFTER_CONNECT). */
    function onConnect(handler: (event: DbConnectionEvent) => void): Unsubscribe;

    /** A connection disconnected (NM_DB_DRIVER_AFTER_DISCONNECT). */
    function onDisconnect(handler: (event: DbConnectionEvent) => void): Unsubscribe;
  }
}

/**
 * Called by the host with one transport text: the Base64 of a message's UTF-8 JSON.
 * An empty text is ignored.
 */
declare function ReceiveMessageFromCorvane(text: string): void;
