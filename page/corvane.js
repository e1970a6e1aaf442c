/*
 * corvane.js: the page side of the Corvane host bridge.
 *
 * Include it as a classic script before the application's own scripts:
 *     <script src="corvane.js"></script>
 * or, installed with npm from this folder, import it in a bundled application:
 *     import Corvane from "corvane";
 * It defines the global object `Corvane` and the global function
 * `ReceiveMessageFromCorvane` (also reachable as
 * pas["TesLib.Corvane"].CorvaneCommunication.ReceiveMessageFromCorvane for
 * framework projects), through which the host delivers answers and events.
 *
 * Calling conventions:
 * - A message is {MessageID, MessageData}: a number from Corvane.MessageID and a
 *   plain object whose keys depend on that number.
 * - Corvane.send(id, data) posts and returns; it throws when the page is not
 *   running inside the host.
 * - Corvane.request(id, data, {timeoutMs}) puts a "GUID" into data (a fresh one
 *   unless data already names its own, as registry and database handles do) and
 *   resolves with the MessageData of the answer of the same number carrying that
 *   GUID. Corvane.requestAny(id, data) resolves with the next message of that
 *   number, for answers that carry no GUID. Without timeoutMs they wait forever.
 * - The host handles a page's messages one at a time in the order posted, so
 *   answers come in the order of their requests. Each answer goes to the oldest
 *   waiting request that accepts it: concurrent requestAny calls of one number,
 *   and requests that share a GUID, resolve first in, first out. A request the
 *   host never answers would take the answer of a later one of its number, and
 *   an answer that comes after its request timed out goes to the next one.
 * - Corvane.on(id, handler) calls handler(MessageData, message) for every
 *   message of that number; Corvane.onAny(handler) calls handler(message) for
 *   every message. Both return a function that removes the handler.
 * - The families (Corvane.windows, files, ini, registry, dialogs, shell,
 *   clipboard, menu, tray, shortcuts, plugins, print, about, db) give one function per message. A function whose
 *   message is answered returns a promise of the answer's MessageData (unless
 *   its comment says otherwise) and takes {timeoutMs} last; the others return
 *   nothing and throw as send does. Their on... functions work as on().
 */
(function (root) {
  "use strict";

  const MessageID = Object.freeze({
    NM_WINDOW_SHOW: 1,
    NM_WINDOW_CLOSE: 2,
    NM_WINDOW_SHOWMODAL: 3,
    NM_WINDOW_HIDE: 4,
    NM_WINDOW_LOADURL: 5,
    NM_WINDOW_RESIZE: 6,
    NM_WINDOW_MSGREG: 9,
    NM_WINDOW_MSGSEND: 10,
    NM_WINDOW_MSGGET: 11,
    NM_WINDOW_UPDATE: 12,
    NM_OPENDEVTOOLS: 13,
    NM_VERSION_INFO: 14,
    NM_VERSION_GET: 15,
    NM_WINDOW_READY: 16,
    NM_WINDOW_MSGALL: 17,
    NM_WINDOW_MSGUNREG: 18,
    NM_OPENDIALOG_OPEN: 32,
    NM_SAVEDIALOG_OPEN: 33,
    NM_ERRORDLG: 34,
    NM_MESSAGEBOX_OPEN: 35,
    NM_STRINGLIST_LOAD: 36,
    NM_STRINGLIST_SAVE: 37,
    NM_MAINMENU_UPDATE: 38,
    NM_MAINMENU_ITEMCLICK: 39,
    NM_POPUPMENU_OPEN: 40,
    NM_POPUPMENU_CLOSE: 41,
    NM_POPUPMENU_ITEMCLICK: 42,
    NM_FILEWATCH_ADD: 43,
    NM_FILEWATCH_REMOVE: 44,
    NM_FILEWATCH_CHANGE: 45,
    NM_SHORTCUT_ADD: 46,
    NM_SHORTCUT_REMOVE: 47,
    NM_SHORTCUT_CHANGE: 48,
    NM_TRAYICON_UPDATE: 49,
    NM_TRAYICON_CLICK: 50,
    NM_TRAYICON_MENUCLICK: 51,
    NM_DB_CONNECT: 52,
    NM_DB_GETROWS: 53,
    NM_DB_SETROWS: 54,
    NM_DB_GETFIELDS: 55,
    NM_DB_SETFIELDS: 56,
    NM_DB_INSERT: 57,
    NM_DB_MODIFY: 58,
    NM_DB_DELETE: 59,
    NM_DB_SETAUTOINC: 60,
    NM_DB_ERROR: 61,
    NM_DB_DESTROY: 62,
    NM_DB_STATECHANGE: 63,
    NM_INI_READ: 64,
    NM_INI_WRITE: 65,
    NM_INI_DELETE_KEY: 66,
    NM_INI_ERASE_SECTION: 67,
    NM_INI_SECTION_EXISTS: 68,
    NM_INI_VALUE_EXISTS: 69,
    NM_REG_READ: 70,
    NM_REG_WRITE: 71,
    NM_REG_KEY_CREATE: 72,
    NM_REG_KEY_DELETE: 73,
    NM_REG_VALUE_DELETE: 74,
    NM_REG_KEY_OPEN: 75,
    NM_REG_KEY_CLOSE: 76,
    NM_REG_DESTROY: 77,
    NM_REG_KEY_EXISTS: 78,
    NM_REG_VALUE_EXISTS: 79,
    NM_REG_OP_REJECT: 80,
    NM_DB_DRIVER_AFTER_CONNECT: 81,
    NM_DB_DRIVER_AFTER_DISCONNECT: 82,
    NM_DB_DRIVER_BEFORE_CONNECT: 83,
    NM_DB_DRIVER_BEFORE_DISCONNECT: 84,
    NM_DB_EXECSQL: 85,
    NM_DB_DRIVER_ERROR: 86,
    NM_NOTIFICATION: 256,
    NM_BEEP: 257,
    NM_SHOWFILE: 258,
    NM_OPENPATH: 259,
    NM_OPENURL: 260,
    NM_DELETEFILE: 261,
    NM_STARTDRAG: 262,
    NM_GETCURSOR: 263,
    NM_GETPATH: 264,
    NM_CLIPBOARD_SET: 265,
    NM_CLIPBOARD_GET: 266,
    NM_CLIPBOARD_FORMAT: 267,
    NM_APP_TERMINATE: 268,
    NM_APP_PARAMS: 269,
    NM_GETOSVERSION: 270,
    NM_GETFILES: 271,
    NM_SHELL_EXECUTE: 272,
    NM_DLL_LOAD: 273,
    NM_DLL_FREE: 274,
    NM_DLL_EXEC_PROC: 275,
    NM_DLL_EXEC_FUNC: 276,
    NM_USER: 1024,
  });

  // "Type" of INI and registry values; 14 and 15 exist only in the registry store.
  const ValueType = Object.freeze({
    IR_BOOL: 1,
    IR_DATE: 2,
    IR_DATETIME: 3,
    IR_FLOAT: 4,
    IR_INT64: 5,
    IR_INTEGER: 6,
    IR_STRING: 7,
    IR_TIME: 8,
    IR_BINARY_STREAM: 9,
    IR_SECTION: 10,
    IR_SECTIONS: 11,
    IR_SECTION_VALUES: 12,
    IR_SUBSECTIONS: 13,
    IR_EXPAND_STRING: 14,
    IR_CURRENCY: 15,
  });

  // "PathType" of NM_GETPATH.
  const PathType = Object.freeze({
    NP_APPDATA: 1,
    NP_APPPATH: 2,
    NP_DESKTOP: 3,
    NP_DOCUMENTS: 4,
    NP_DOWNLOADS: 5,
    NP_EXE: 6,
    NP_HOME: 7,
    NP_MUSIC: 8,
    NP_USERDATA: 9,
    NP_PICTURES: 10,
    NP_TEMP: 11,
    NP_VIDEOS: 12,
  });

  // "Format" of NM_CLIPBOARD_FORMAT.
  const ClipboardFormat = Object.freeze({
    NC_TEXT: 1,
    NC_BITMAP: 2,
    NC_METAFILEPICT: 3,
    NC_PICTURE: 4,
    NC_COMPONENT: 5,
  });

  // "Platform" and "Architecture" answered by NM_GETOSVERSION.
  const Platform = Object.freeze({
    OP_WIN: 1,
    OP_MAC: 2,
    OP_LINUX: 3,
  });

  const Architecture = Object.freeze({
    OA_X86: 4,
    OA_X64: 5,
    OA_ARM32: 6,
    OA_ARM64: 7,
  });

  // "Access" of NM_REG_KEY_OPEN.
  const KeyAccess = Object.freeze({
    KEY_READ: 131097,
    KEY_WRITE: 131078,
    KEY_ALL_ACCESS: 983103,
  });

  const HANDLER_NAME = "ZylCorvane";
  // String.fromCharCode.apply takes its bytes as call arguments; large payloads
  // would overflow the call stack in one go.
  const CHUNK_SIZE = 0x8000;
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  // Native Base64 of the engine, where it has it: large messages go at memory
  // speed instead of one character at a time.
  const nativeToBase64 = typeof Uint8Array.prototype.toBase64 === "function";
  const nativeFromBase64 = typeof Uint8Array.fromBase64 === "function";

  // One line, as transport texts are; the host reads byte payloads alike.
  function bytesToBase64(bytes) {
    if (nativeToBase64) return bytes.toBase64();
    let binary = "";
    for (let i = 0; i < bytes.length; i += CHUNK_SIZE) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + CHUNK_SIZE));
    }
    return btoa(binary);
  }

  function binaryToBytes(binary) {
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // Byte payloads come in lines of 76 characters. As on the host, every
  // character outside the alphabet is skipped, and so is a last group too
  // short to hold a byte. Text the engine's decoder takes (the alphabet, white
  // space and proper padding) decodes the same there; anything else is
  // cleaned first.
  function base64ToBytes(text) {
    try {
      return nativeFromBase64 ? Uint8Array.fromBase64(text) : binaryToBytes(atob(text));
    } catch {
      const digits = text.replace(/[^A-Za-z0-9+/]/g, "");
      return binaryToBytes(atob(digits.length % 4 === 1 ? digits.slice(0, -1) : digits));
    }
  }

  function encodeTransportText(message) {
    return bytesToBase64(encoder.encode(JSON.stringify(message)));
  }

  function decodeTransportText(text) {
    return JSON.parse(decoder.decode(base64ToBytes(text)));
  }

  function send(messageId, data) {
    if (!Number.isInteger(messageId)) {
      throw new TypeError(`Corvane: message number must be an integer, got ${String(messageId)}.`);
    }
    const payload = data == null ? {} : data;
    if (typeof payload !== "object" || Array.isArray(payload)) {
      throw new TypeError(`Corvane: data of message ${messageId} must be an object.`);
    }
    const handler = root.webkit?.messageHandlers?.[HANDLER_NAME];
    if (!handler) {
      throw new Error(
        `Corvane: the message handler "${HANDLER_NAME}" is missing; this page is not running inside the Corvane host.`
      );
    }
    handler.postMessage(encodeTransportText({ MessageID: messageId, MessageData: payload }));
  }

  // Insertion order is delivery order.
  const listeners = new Set();

  function addListener(messageId, deliver) {
    const listener = { messageId, deliver };
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  }

  function on(messageId, handler) {
    return addListener(messageId, (message) => handler(message.MessageData, message));
  }

  function onAny(handler) {
    return addListener(null, handler);
  }

  function dispatch(message) {
    // A snapshot, so that handlers added while dispatching wait for the next
    // message; handlers removed while dispatching are skipped.
    for (const listener of Array.from(listeners)) {
      if (!listeners.has(listener)) continue;
      if (listener.messageId !== null && listener.messageId !== message.MessageID) continue;
      try {
        listener.deliver(message);
      } catch (error) {
        console.error(`Corvane: a listener of message ${message.MessageID} failed:`, error);
      }
    }
  }

  // Requests waiting for their answer, oldest first. A waiter settles one
  // request, or, without settle, stands for a run of writes on a registry
  // handle (refusals counts them), which are answered only when refused. line
  // names the registry handle a waiter belongs to.
  const waiting = [];

  function stopWaiting(waiter) {
    const index = waiting.indexOf(waiter);
    if (index >= 0) waiting.splice(index, 1);
  }

  function settleWaiting(message) {
    const index = waiting.findIndex((waiter) => waiter.takes(message));
    if (index < 0) return;
    const waiter = waiting[index];
    if (waiter.settle === undefined) {
      // Nobody awaits a refused write; listeners of its number hear it.
      if (--waiter.refusals === 0) waiting.splice(index, 1);
      return;
    }
    waiting.splice(index, 1);
    if (waiter.line !== undefined) {
      // Writes sent before this request would have been refused by now.
      for (let i = index - 1; i >= 0; i--) {
        if (waiting[i].line === waiter.line && waiting[i].settle === undefined) waiting.splice(i, 1);
      }
    }
    waiter.settle(message);
  }

  function ReceiveMessageFromCorvane(text) {
    if (!text) return;
    const message = decodeTransportText(text);
    settleWaiting(message);
    dispatch(message);
  }

  function newGuid() {
    const crypto = root.crypto;
    // randomUUID exists only in secure contexts.
    if (typeof crypto.randomUUID === "function") return crypto.randomUUID();
    const bytes = crypto.getRandomValues(new Uint8Array(16));
    bytes[6] = (bytes[6] & 0x0f) | 0x40;
    bytes[8] = (bytes[8] & 0x3f) | 0x80;
    const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
    return [hex.slice(0, 8), hex.slice(8, 12), hex.slice(12, 16), hex.slice(16, 20), hex.slice(20)].join("-");
  }

  // Resolves with the first message for which takes(message) holds and no
  // older waiter does. Waits before sending so that no answer can slip past.
  function sendAndTake(messageId, data, takes, options, line) {
    const timeoutMs = options?.timeoutMs;
    return new Promise((resolve, reject) => {
      let timer;
      const waiter = {
        takes,
        line,
        settle: (message) => {
          clearTimeout(timer);
          resolve(message);
        },
      };
      waiting.push(waiter);
      if (timeoutMs !== undefined) {
        timer = setTimeout(() => {
          stopWaiting(waiter);
          reject(new Error(`Corvane: no answer to message ${messageId} within ${timeoutMs} ms.`));
        }, timeoutMs);
      }
      try {
        send(messageId, data);
      } catch (error) {
        stopWaiting(waiter);
        clearTimeout(timer);
        reject(error);
      }
    });
  }

  // Resolves with the MessageData of the first answer numbered answerId for
  // which accepts(MessageData) holds; some answers come under another number
  // than their request.
  function sendAndWait(messageId, data, accepts, options, answerId = messageId) {
    const takes = (message) => message.MessageID === answerId && accepts(message.MessageData);
    return sendAndTake(messageId, data, takes, options).then((message) => message.MessageData);
  }

  function request(messageId, data, options) {
    const payload = Object.assign({}, data);
    if (typeof payload.GUID !== "string") payload.GUID = newGuid();
    const guid = payload.GUID;
    return sendAndWait(messageId, payload, (answer) => answer.GUID === guid, options);
  }

  function requestAny(messageId, data, options) {
    return sendAndWait(messageId, data, () => true, options);
  }

  // Message families: one small documented function per family (windows, files,
  // dialogs, ...) goes here, built on send, request and requestAny.

  // Host windows. Pages address windows by form class ("FormClass") and send
  // each other messages through registered identities ("FormID"). No window
  // message carries a GUID.

  // Leaves out a key whose value is not given; the host reads both alike.
  function withOptional(data, key, value) {
    if (value != null) data[key] = value;
    return data;
  }

  function openWindow(messageId, formClass, unitName, settings, options) {
    const data = { FormClass: formClass, UnitName: unitName };
    if (settings == null) {
      // Opened from its settings file, the window is shown at once.
      return sendAndWait(messageId, data, (shown) => shown.FormClass === formClass, options, MessageID.NM_WINDOW_SHOW);
    }
    data.FormSettings = settings;
    // Opened from the page's settings, it waits hidden and the host says so.
    return sendAndWait(messageId, data, (created) => created.FormClass === formClass, options, MessageID.NM_WINDOW_READY);
  }

  const windows = {
    /**
     * Opens a window of formClass owned by this one. Without settings the host
     * reads them from the archive entry unitName + "." + formClass + ".json" and
     * shows the window; the promise resolves with {FormClass} when it is shown.
     * With settings the window is created hidden (settings.HTML is what its page's
     * ready() reports) and the promise resolves with {FormClass} once it exists;
     * show it with show(formClass).
     * A window of that class that this one already owns is only shown, and a
     * formClass naming this window does nothing; then no answer may come, so
     * options.timeoutMs is worth giving.
     */
    open(formClass, unitName, settings, options) {
      return openWindow(MessageID.NM_WINDOW_SHOW, formClass, unitName, settings, options);
    },

    /** As open, but the window is shown modally. */
    openModal(formClass, unitName, settings, options) {
      return openWindow(MessageID.NM_WINDOW_SHOWMODAL, formClass, unitName, settings, options);
    },

    /** Shows the windows of formClass that this window owns. */
    show(formClass) {
      send(MessageID.NM_WINDOW_SHOW, { FormClass: formClass });
    },

    /** Shows the windows of formClass that this window owns, modally. */
    showModal(formClass) {
      send(MessageID.NM_WINDOW_SHOWMODAL, { FormClass: formClass });
    },

    /** Hides the windows of formClass that this window owns, or this window when formClass is its own. */
    hide(formClass) {
      send(MessageID.NM_WINDOW_HIDE, { FormClass: formClass });
    },

    /** Closes the windows of formClass that this window owns, or this window when formClass is its own. */
    close(formClass) {
      send(MessageID.NM_WINDOW_CLOSE, { FormClass: formClass });
    },

    /** Navigates the windows of formClass that this window owns to url, taken as it is. */
    loadURL(formClass, url) {
      send(MessageID.NM_WINDOW_LOADURL, { FormClass: formClass, URL: url });
    },

    /**
     * Applies window settings to the first window of formClass anywhere, or to this
     * window when formClass is left out or names none. The message has one
     * "FormClass": formClass, when given, takes the place of settings.FormClass.
     * This page's first update takes its loading cover away.
     */
    update(settings, formClass) {
      send(MessageID.NM_WINDOW_UPDATE, withOptional({ ...settings }, "FormClass", formClass));
    },

    /**
     * Asks the host who this window is; resolves with {FormClass, FormID, HTML}:
     * its form class, its registered identity and the "HTML" of the settings it
     * was opened with ("" when there is none).
     */
    ready(options) {
      // A window this page opened with settings is announced by message 16
      // too, with "FormClass" alone.
      return sendAndWait(MessageID.NM_WINDOW_READY, {}, (answer) => "HTML" in answer, options);
    },

    /** Asks for the developer tools; the host has none on this platform. */
    openDevTools() {
      send(MessageID.NM_OPENDEVTOOLS, {});
    },

    /** Gives formID as message identity to every window of formClass, or to this window without formClass. */
    register(formID, formClass) {
      send(MessageID.NM_WINDOW_MSGREG, withOptional({ FormID: formID }, "FormClass", formClass));
    },

    /** Sends message to every window registered as formID; they receive it through onMessage. */
    send(senderFormID, formID, message) {
      send(MessageID.NM_WINDOW_MSGSEND, withOptional({ SenderFormID: senderFormID, FormID: formID }, "Message", message));
    },

    /**
     * Sends message to every registered window except this one and those
     * registered as senderFormID; they receive it through onMessage.
     */
    broadcast(senderFormID, message) {
      send(MessageID.NM_WINDOW_MSGALL, withOptional({ SenderFormID: senderFormID }, "Message", message));
    },

    /** Takes the identity formID away from every window registered under it. */
    unregister(formID) {
      send(MessageID.NM_WINDOW_MSGUNREG, { FormID: formID });
    },

    /** Calls handler({FormID, SenderFormID, Message?}) for every message sent or broadcast to this window. */
    onMessage(handler) {
      return on(MessageID.NM_WINDOW_MSGGET, handler);
    },

    /** Calls handler({FormClass}) whenever a further window is shown. */
    onShown(handler) {
      return on(MessageID.NM_WINDOW_SHOW, handler);
    },

    /** Calls handler({FormClass}) whenever a further window closes, this one included. */
    onClosed(handler) {
      return on(MessageID.NM_WINDOW_CLOSE, handler);
    },

    /** Calls handler({FormClass, Height, Width}) whenever a further window is resized; sizes are outer sizes. */
    onResized(handler) {
      return on(MessageID.NM_WINDOW_RESIZE, handler);
    },

    /** The form class this window was opened as (the "form" of its address); "" in the main window. */
    currentFormClass() {
      return new URLSearchParams(root.location?.search ?? "").get("form") ?? "";
    },
  };

  // The host's About box.
  const about = {
    /**
     * Answers the host's requests for versions, made when the user chooses About:
     * handler() returns {BrowserVersion?, TessalVersion?}, which is sent back with
     * show(). Only the main window's page is asked.
     */
    onVersionRequest(handler) {
      return on(MessageID.NM_VERSION_GET, () => about.show(handler()));
    },

    /** Shows the host's About box with these versions; one left out keeps the text shown last. */
    show(versions) {
      send(MessageID.NM_VERSION_INFO, versions);
    },
  };

  // Answers without a GUID pair with their requests by order alone, so a
  // request the host would leave unanswered for want of a key is refused here
  // rather than left to take a later request's answer.
  function requestInOrder(messageId, data, options) {
    const missing = Object.keys(data).filter((key) => data[key] == null);
    if (missing.length > 0) {
      return Promise.reject(new TypeError(`Corvane: message ${messageId} needs ${missing.join(", ")}.`));
    }
    return requestAny(messageId, data, options);
  }

  // Files and directories. Paths are the host's: relative ones start from its
  // working directory, and backslashes count as slashes.
  const files = {
    /**
     * Reads a whole file as text (a UTF-8 or UTF-16 byte-order mark is honoured,
     * otherwise UTF-8); resolves with the text, or null when no file is there.
     * options.async false leaves the text in the host's answer slot, which pages
     * on this host cannot read: then only a missing file is answered (null), so
     * give options.timeoutMs.
     */
    readText(path, options) {
      const data = { FileName: path, IsString: true, IsAsync: options?.async ?? true };
      return request(MessageID.NM_STRINGLIST_LOAD, data, options).then((answer) => answer.Text ?? null);
    },

    /**
     * Reads a whole file; resolves with its bytes, or null when no file is there.
     * A file that exists but cannot be read gives no bytes.
     */
    readBytes(path, options) {
      const data = { FileName: path, IsString: false, IsAsync: true };
      return request(MessageID.NM_STRINGLIST_LOAD, data, options).then((answer) =>
        answer.Bytes === undefined ? null : base64ToBytes(answer.Bytes)
      );
    },

    /** Creates or replaces a file with text, written as UTF-8 without a byte-order mark. */
    writeText(path, text) {
      send(MessageID.NM_STRINGLIST_SAVE, { FileName: path, Text: text });
    },

    /**
     * Creates or replaces a file with bytes (a Uint8Array). No bytes leave the
     * file as it is; writeText(path, "") empties it.
     */
    writeBytes(path, bytes) {
      send(MessageID.NM_STRINGLIST_SAVE, { FileName: path, Bytes: bytesToBase64(bytes) });
    },

    /**
     * Lists the files of a directory, not its subdirectories, hidden files
     * included; resolves with {Files}: full paths, unsorted. A directory that
     * does not exist is not answered, so give options.timeoutMs.
     */
    list(directory, options) {
      return requestInOrder(MessageID.NM_GETFILES, { Directory: directory }, options);
    },

    /**
     * Watches path, a file that need not exist yet: its creation, deletion and
     * changes of modification time are reported through onChange, checked every
     * 2 seconds. Each call adds one more watch.
     */
    watch(path) {
      send(MessageID.NM_FILEWATCH_ADD, { Path: path });
    },

    /** Removes every watch of path. */
    unwatch(path) {
      send(MessageID.NM_FILEWATCH_REMOVE, { Path: path });
    },

    /** Calls handler({Path}) whenever a watched path changes; Path is as given to watch. */
    onChange(handler) {
      return on(MessageID.NM_FILEWATCH_CHANGE, handler);
    },

    /**
     * Lets the user drag the file or folder at path out of the window into
     * another application. Call it from a "mousedown" handler of the first
     * button and call event.preventDefault() there, so that the page starts no
     * drag of its own; at any other time nothing happens. The page hears
     * nothing of the drop.
     */
    startDrag(path) {
      send(MessageID.NM_STARTDRAG, { Path: path });
    },
  };

  // INI files, named in every call; each call opens the file, does one thing
  // and saves it. Values are typed by a Corvane.ValueType code: dates and times
  // travel as ISO texts ("yyyy-mm-ddThh:nn:ss.zzzZ", local time), bytes
  // (IR_BINARY_STREAM) as text whose UTF-8 bytes are stored.
  const ini = {
    /**
     * Reads the value name of section as type; resolves with {GUID, Type, Value}
     * (and Result, the number of bytes, for IR_BINARY_STREAM). options.default
     * answers a missing or unconvertible value (types IR_BOOL to IR_TIME; the
     * host answers the date and time types only when it is given). Types
     * IR_SECTION to IR_SUBSECTIONS list key names, section names (section not
     * used), key=value lines and subsection names; options.recurse true lists
     * every subsection below section, not only its children.
     */
    read(fileName, section, name, type, options) {
      const data = withOptional(
        { FileName: fileName, Section: section, NameOrIdent: name, Type: type },
        "Default",
        options?.default
      );
      // Without "Recurse" the host lists no subsections at all.
      if (type === ValueType.IR_SUBSECTIONS) data.Recurse = options?.recurse ?? false;
      return request(MessageID.NM_INI_READ, data, options);
    },

    /** Writes value as type (IR_BOOL to IR_BINARY_STREAM) under name in section, creating both as needed. */
    write(fileName, section, name, type, value) {
      send(MessageID.NM_INI_WRITE, { FileName: fileName, Section: section, NameOrIdent: name, Type: type, Value: value });
    },

    /** Removes the value name from section. */
    deleteKey(fileName, section, name) {
      send(MessageID.NM_INI_DELETE_KEY, { FileName: fileName, Section: section, NameOrIdent: name });
    },

    /** Removes section with all its values. */
    eraseSection(fileName, section) {
      send(MessageID.NM_INI_ERASE_SECTION, { FileName: fileName, Section: section });
    },

    /** Resolves with {GUID, Result}: whether the file has section. */
    sectionExists(fileName, section, options) {
      return request(MessageID.NM_INI_SECTION_EXISTS, { FileName: fileName, Section: section }, options);
    },

    /** Resolves with {GUID, Result}: whether section holds the value name. */
    valueExists(fileName, section, name, options) {
      return request(MessageID.NM_INI_VALUE_EXISTS, { FileName: fileName, Section: section, NameOrIdent: name }, options);
    },
  };

  // The registry store. Keys are paths with backslashes between levels, of
  // which only the last counts. A handle is any text the page picks (newGuid()
  // serves); it names one open key from openKey until destroy.

  const refusedBy = (handle) => (message) =>
    message.MessageID === MessageID.NM_REG_OP_REJECT && message.MessageData.GUID === handle;

  // A request on a handle; refusable ones may be answered with 80 instead.
  function requestOnHandle(messageId, handle, data, options, refusable) {
    const refused = refusedBy(handle);
    const takes = (message) =>
      (message.MessageID === messageId && message.MessageData.GUID === handle) || (refusable && refused(message));
    return sendAndTake(messageId, { ...data, GUID: handle }, takes, options, handle).then((message) => {
      if (message.MessageID === MessageID.NM_REG_OP_REJECT) {
        throw new Error(`Corvane: the registry refused message ${messageId} on handle "${handle}".`);
      }
      return message.MessageData;
    });
  }

  // A write is answered only when refused; it waits in its handle's line so
  // that its refusal is not taken for the answer of a later request.
  function awaitRefusal(handle) {
    let newest;
    for (const waiter of waiting) if (waiter.line === handle) newest = waiter;
    if (newest !== undefined && newest.settle === undefined) newest.refusals++;
    else waiting.push({ takes: refusedBy(handle), line: handle, refusals: 1 });
  }

  const registry = {
    /**
     * Opens key under handle; resolves with {GUID, Result}. options.canCreate
     * opens a key that does not exist yet (it is saved with its first value);
     * options.access (Corvane.KeyAccess, default KEY_ALL_ACCESS) limits the
     * handle: KEY_READ refuses writes and deletions, KEY_WRITE reads. A handle
     * already in use answers false; destroy it first.
     */
    openKey(handle, key, options) {
      const data = {
        Key: key,
        Access: options?.access ?? KeyAccess.KEY_ALL_ACCESS,
        CanCreate: options?.canCreate ?? false,
      };
      return requestOnHandle(MessageID.NM_REG_KEY_OPEN, handle, data, options, false);
    },

    /** Saves and closes the handle's key; the handle stays taken until destroy. Resolves with {GUID}. */
    closeKey(handle, options) {
      return requestOnHandle(MessageID.NM_REG_KEY_CLOSE, handle, {}, options, false);
    },

    /** Saves and closes the handle's key and frees the handle. */
    destroy(handle) {
      send(MessageID.NM_REG_DESTROY, { GUID: handle });
    },

    /**
     * Reads the value name as type; resolves with {GUID, Type, Value}, a missing
     * value answering its type's default. IR_BINARY_STREAM needs
     * options.bufferSize and answers [stored size, then bufferSize bytes]. Rejects
     * when the host refuses: no open key under handle, or a KEY_WRITE handle.
     */
    read(handle, name, type, options) {
      const data = withOptional({ NameOrIdent: name, Type: type }, "BufferSize", options?.bufferSize);
      return requestOnHandle(MessageID.NM_REG_READ, handle, data, options, true);
    },

    /**
     * Writes value as type under name; saved when the key is closed. For
     * IR_BINARY_STREAM value holds bytes, of which options.bufferSize (default
     * all) are stored. A refusal reaches onReject only.
     */
    write(handle, name, type, value, options) {
      const data = { GUID: handle, NameOrIdent: name, Type: type, Value: value };
      if (type === ValueType.IR_BINARY_STREAM) {
        data.Value = Array.from(value);
        data.BufferSize = options?.bufferSize ?? data.Value.length;
        // The host would store bytes beyond those given.
        if (data.BufferSize > data.Value.length) {
          throw new RangeError(`Corvane: bufferSize ${data.BufferSize} exceeds the ${data.Value.length} bytes given.`);
        }
      }
      send(MessageID.NM_REG_WRITE, data);
      awaitRefusal(handle);
    },

    /** Deletes the value name; resolves with {GUID, Result}: whether it was there. Rejects as read does, on KEY_READ. */
    deleteValue(handle, name, options) {
      return requestOnHandle(MessageID.NM_REG_VALUE_DELETE, handle, { NameOrIdent: name }, options, true);
    },

    /** Resolves with {GUID, Result}: whether the handle's key holds the value name. Rejects without an open key. */
    valueExists(handle, name, options) {
      return requestOnHandle(MessageID.NM_REG_VALUE_EXISTS, handle, { NameOrIdent: name }, options, true);
    },

    /** Creates key when it does not exist; resolves with {GUID, Result}: whether it exists now. */
    createKey(key, options) {
      return request(MessageID.NM_REG_KEY_CREATE, { Key: key }, options);
    },

    /** Deletes key; resolves with {GUID, Result}: whether it was deleted. Open handles keep their copy. */
    deleteKey(key, options) {
      return request(MessageID.NM_REG_KEY_DELETE, { Key: key }, options);
    },

    /** Resolves with {GUID, Result}: whether key exists. */
    keyExists(key, options) {
      return request(MessageID.NM_REG_KEY_EXISTS, { Key: key }, options);
    },

    /** Calls handler({GUID}) for every refused request, writes included; GUID is its handle. */
    onReject(handler) {
      return on(MessageID.NM_REG_OP_REJECT, handler);
    },
  };

  // Native dialogs. They are modal; their answers come once they close.

  function openFileDialog(messageId, settings, options) {
    return request(messageId, { FilterIndex: -1, Options: [], ...settings, IsAsync: true }, options);
  }

  const dialogs = {
    /**
     * Shows the open-file panel; resolves with {GUID, Execute: true, Files,
     * FileName} when confirmed, {GUID, Execute: false} when cancelled. Filter
     * alternates descriptions and patterns, separated by "|"; FilterIndex counts
     * pairs from 1. Options names flags; given, it replaces the defaults.
     */
    open(settings, options) {
      return openFileDialog(MessageID.NM_OPENDIALOG_OPEN, settings, options);
    },

    /** As open, with the save-file panel. */
    save(settings, options) {
      return openFileDialog(MessageID.NM_SAVEDIALOG_OPEN, settings, options);
    },

    /** Shows an error alert with a headline and a body; nothing is answered. */
    error(title, content) {
      send(MessageID.NM_ERRORDLG, { Title: title, Content: content });
    },

    /**
     * Shows an alert with Buttons (the first is the default; none gives one OK
     * button); resolves with {GUID, ModalResult, VerificationChecked}:
     * ModalResult is 1000 for the first button, 1001 for the second, and so on.
     * VerificationText, even empty, adds a check box, ticked at first when
     * VerificationChecked; VerificationChecked answers whether it was ticked.
     */
    messageBox(settings, options) {
      return request(MessageID.NM_MESSAGEBOX_OPEN, { DialogType: "none", ...settings, IsAsync: true }, options);
    },
  };

  // The system shell and the operating system.
  const shell = {
    /** Shows a notification at once; parts not given are left out. */
    notify(title, body, name) {
      const data = withOptional(withOptional({}, "Title", title), "AlertBody", body);
      send(MessageID.NM_NOTIFICATION, withOptional(data, "Name", name));
    },

    /** Rings the terminal bell, when the host has a terminal. */
    beep() {
      send(MessageID.NM_BEEP, {});
    },

    /** Opens the folder that holds the file at path. */
    showFile(path) {
      send(MessageID.NM_SHOWFILE, { Path: path });
    },

    /** Opens path with its default application. */
    openPath(path) {
      send(MessageID.NM_OPENPATH, { Path: path });
    },

    /** Opens url (or a path) with its default handler. */
    openURL(url) {
      send(MessageID.NM_OPENURL, { Path: url });
    },

    /** Deletes the file at path at once, not to the trash; directories are kept. Nothing is reported. */
    deleteFile(path) {
      send(MessageID.NM_DELETEFILE, { Path: path });
    },

    /** Resolves with {X, Y}: the mouse position on screen, from the top left. */
    cursor(options) {
      return requestInOrder(MessageID.NM_GETCURSOR, {}, options);
    },

    /** Resolves with {Path}: the folder or file of pathType (Corvane.PathType); "" for an unknown type. */
    path(pathType, options) {
      return requestInOrder(MessageID.NM_GETPATH, { PathType: pathType }, options);
    },

    /**
     * Runs command in the system shell, in workDir when given; resolves with
     * {Result}: its standard output, each line ended by a line feed. The host is
     * blocked until the command closes its output.
     */
    execute(command, workDir, options) {
      const data = { GUID: newGuid(), Command: command, WorkDir: workDir ?? "" };
      return requestInOrder(MessageID.NM_SHELL_EXECUTE, data, options);
    },

    /** Resolves with {ParamCount, ParamStr}: the program path followed by its ParamCount arguments. */
    params(options) {
      return requestInOrder(MessageID.NM_APP_PARAMS, {}, options);
    },

    /** Resolves with {Name, ToString, Platform, Architecture, Build, Major, Minor}. */
    osVersion(options) {
      return requestInOrder(MessageID.NM_GETOSVERSION, {}, options);
    },

    /** Ends the application, every window included. */
    terminate() {
      send(MessageID.NM_APP_TERMINATE, {});
    },
  };

  // The system clipboard, as plain text.
  const clipboard = {
    /** Puts text on the clipboard. */
    setText(text) {
      send(MessageID.NM_CLIPBOARD_SET, { Text: text });
    },

    /** Resolves with {Text}: the clipboard's text, "" when it holds none. */
    getText(options) {
      return requestInOrder(MessageID.NM_CLIPBOARD_GET, {}, options);
    },

    /** Resolves with {HasFormat}: whether the clipboard holds format (Corvane.ClipboardFormat). */
    hasFormat(format, options) {
      return requestInOrder(MessageID.NM_CLIPBOARD_FORMAT, { Format: format }, options);
    },
  };

  // Printing without a dialog: a document is begun, drawn and ended, which
  // sends it to the active printer ("Save as PDF" saves it into Documents).
  // Coordinates are points from the top-left corner of the printable area
  // once choose() has run. Drawing functions resolve with {} and reject with
  // the host's "Error" text, for instance when no document is open.
  const PrintMessage = Object.freeze({
    BEGIN: 87, END: 88, TEXT: 89, LINE: 90, RECTANGLE: 91, ARC: 92, ELLIPSE: 93, IMAGE: 94,
    POLYGON: 95, POLYLINE: 96, SETTINGS: 97, NEW_PAGE: 98, ORIENTATION: 99, CHOOSE: 100,
    PAGE_WIDTH: 101, PAGE_HEIGHT: 102, PRINTERS: 103, CURRENT: 104,
  });
  const PRINT_COLOR = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i;
  const PRINT_COLOR_KEYS = ["LineColor", "FillColor", "FillColorTo", "FontColor"];

  function printStep(messageId, data, options) {
    return requestInOrder(messageId, data, options).then((answer) => {
      if (typeof answer.Error === "string") throw new Error(answer.Error);
      return answer;
    });
  }

  const print = {
    /** Opens a document on the active printer. */
    begin(options) {
      return printStep(PrintMessage.BEGIN, {}, options);
    },

    /** Ends the document; resolves once the printer has taken it. */
    end(options) {
      return printStep(PrintMessage.END, {}, options);
    },

    /** Draws text, Pango markup such as <b>, <i>, <span foreground="#c00">, with its top-left corner at (x, y). */
    text(x, y, text, options) {
      return printStep(PrintMessage.TEXT, { X: x, Y: y, Text: text }, options);
    },

    /** Draws a line with the current stroke. */
    line(fromX, fromY, toX, toY, options) {
      return printStep(PrintMessage.LINE, { FromX: fromX, FromY: fromY, ToX: toX, ToY: toY }, options);
    },

    /** Draws a filled and outlined rectangle; rounding, when given, is the corner radius. */
    rect(left, top, width, height, rounding, options) {
      const data = { Left: left, Top: top, Width: width, Height: height };
      if (rounding !== undefined) data.Rounding = rounding;
      return printStep(PrintMessage.RECTANGLE, data, options);
    },

    /** Draws an arc around (x, y) from startAngle sweeping sweepAngle degrees, clockwise from 3 o'clock. */
    arc(x, y, radius, startAngle, sweepAngle, options) {
      const data = { X: x, Y: y, Radius: radius, StartAngle: startAngle, EndAngle: sweepAngle };
      return printStep(PrintMessage.ARC, data, options);
    },

    /** Draws the ellipse inside the rectangle, filled and outlined. */
    ellipse(left, top, width, height, options) {
      return printStep(PrintMessage.ELLIPSE, { Left: left, Top: top, Width: width, Height: height }, options);
    },

    /**
     * Draws an image, given as a data URL or plain Base64 of an image file, at
     * (x, y) in its natural size (one pixel a point). With place.Width and
     * place.Height it is fitted into that rectangle at (x, y); adding place.SX,
     * SY, SWidth and SHeight makes (x, y, Width, Height) the part of the image
     * and the S rectangle its place on the page. Fitting keeps the proportions.
     */
    image(image, x, y, place, options) {
      return printStep(PrintMessage.IMAGE, Object.assign({ Image: image, X: x, Y: y }, place), options);
    },

    /** Draws the closed polygon through points [{x, y}, ...], filled and outlined. */
    polygon(points, options) {
      return printStep(PrintMessage.POLYGON, { Path: Array.from(points) }, options);
    },

    /** Draws the open line through points [{x, y}, ...] with the current stroke. */
    polyline(points, options) {
      return printStep(PrintMessage.POLYLINE, { Path: Array.from(points) }, options);
    },

    /**
     * Sets the stroke, fill and font of the open document: LineColor, LineWidth,
     * LineKind (none, solid, dash, dot, dashdot, dashdotdot), FillColor, FillKind
     * (none, solid, gradient), FillColorTo, FillOrientation (vertical,
     * horizontal), FontSize, FontColor, FontFamily. Colours are "#rrggbb" or
     * "#rgb"; others are refused here, as the host would leave them unanswered.
     * Every document starts with fresh settings.
     */
    settings(settings, options) {
      const wrong = PRINT_COLOR_KEYS.filter((key) => key in settings && !PRINT_COLOR.test(settings[key]));
      if (wrong.length > 0) {
        return Promise.reject(new TypeError(`Corvane: ${wrong.join(", ")} must be colours such as "#1a2b3c".`));
      }
      return printStep(PrintMessage.SETTINGS, { Settings: settings }, options);
    },

    /** Starts a new page of the open document. */
    newPage(options) {
      return printStep(PrintMessage.NEW_PAGE, {}, options);
    },

    /** Sets "portrait" or "landscape" for the documents to come. */
    orientation(orientation, options) {
      return printStep(PrintMessage.ORIENTATION, { Orientation: orientation }, options);
    },

    /** Makes the first printer whose name contains device the active one, and counts in points. */
    choose(device, options) {
      return printStep(PrintMessage.CHOOSE, { Device: device }, options);
    },

    /** Resolves with {Width, Height}: the active printer's printable page, in points after choose(). */
    pageSize(options) {
      return Promise.all([
        printStep(PrintMessage.PAGE_WIDTH, {}, options),
        printStep(PrintMessage.PAGE_HEIGHT, {}, options),
      ]).then(([width, height]) => ({ Width: width.Width, Height: height.Height }));
    },

    /** Resolves with {Devices}: every printer's name, "Save as PDF" last. */
    printers(options) {
      return printStep(PrintMessage.PRINTERS, {}, options);
    },

    /** Resolves with {Device}: the active printer's name. */
    current(options) {
      return printStep(PrintMessage.CURRENT, {}, options);
    },
  };

  // The window's menu bar and context menu, defined by the page. An item is an
  // object with the host's keys: "Caption" ("-" draws a separator), "Hint",
  // "Enabled", "Visible", "Checked", "AutoCheck", "RadioItem", "GroupIndex"
  // (radio group among siblings, 0 to 255) and "Items" (its submenu). An item
  // may also have onClick(click), which stays in the page. Each definition
  // replaces the whole menu; clicks name their item by its position.
  const menuGuids = {};
  const menuItems = {};

  function menuGuid(kind) {
    if (menuGuids[kind] === undefined) menuGuids[kind] = newGuid();
    return menuGuids[kind];
  }

  function defineMenu(kind, items) {
    const list = Array.from(items ?? []);
    menuItems[kind] = list;
    return { GUID: menuGuid(kind), Items: list };
  }

  const menuClickHandlers = new Set();

  function menuClicked(kind, data) {
    // Clicks of menus another copy of this library defined are not ours.
    if (data.GUID !== menuGuids[kind]) return;
    const path = String(data.MenuItemIndex).split("-").map(Number);
    let item;
    let level = menuItems[kind];
    for (const position of path) {
      item = level?.[position];
      level = item?.Items;
    }
    const click = { menu: kind, path, index: data.MenuItemIndex, checked: data.Checked === true, item };
    for (const handler of [item?.onClick, ...menuClickHandlers]) {
      if (typeof handler !== "function") continue;
      try {
        handler(click);
      } catch (error) {
        console.error("Corvane: a menu click handler failed:", error);
      }
    }
  }

  on(MessageID.NM_MAINMENU_ITEMCLICK, (data) => menuClicked("menuBar", data));
  on(MessageID.NM_POPUPMENU_ITEMCLICK, (data) => menuClicked("popup", data));

  const menu = {
    /** Replaces the window's menu bar by items; an empty list leaves it empty. */
    setMenuBar(items) {
      send(MessageID.NM_MAINMENU_UPDATE, defineMenu("menuBar", items));
    },

    /**
     * Opens a context menu of items with its top-left corner at position {x, y}
     * in screen coordinates (event.screenX and screenY of a mouse event). With
     * items null the previous context menu opens as it was; without a position
     * the menu is only defined.
     */
    popup(items, position) {
      const data = items == null ? {} : defineMenu("popup", items);
      if (position?.x != null && position?.y != null) {
        data.X = Math.round(position.x);
        data.Y = Math.round(position.y);
      }
      send(MessageID.NM_POPUPMENU_OPEN, data);
    },

    /**
     * Calls handler({menu, path, index, checked, item}) for every item chosen in
     * the menu bar ("menuBar") or the context menu ("popup"): path holds the
     * positions of the item and its ancestors, outermost first, index is the
     * same joined by "-", checked is the item's mark after the choice and item
     * the object that defined it. An item's own onClick runs first.
     */
    onClick(handler) {
      menuClickHandlers.add(handler);
      return () => {
        menuClickHandlers.delete(handler);
      };
    },
  };

  // The window's tray icon (status item), with a tooltip and a menu of items
  // under the menu keys above. Only a window's first definition counts.
  let trayItems = [];
  const trayMenuClickHandlers = new Set();

  // An entry the host gets without "Enabled" shows disabled; here items are
  // enabled unless they say otherwise, as in the other menus.
  function trayEntries(items) {
    return Array.from(items ?? [], (item) => {
      if (item === null || typeof item !== "object") return item;
      const entry = { ...item };
      delete entry.onClick;
      if (entry.Enabled === undefined && entry.Caption !== "-") entry.Enabled = true;
      if (Array.isArray(item.Items)) entry.Items = trayEntries(item.Items);
      return entry;
    });
  }

  // A relative icon address is read from the page's own server.
  function iconUrl(icon) {
    const base = root.location?.href;
    if (!icon || !base) return icon;
    try {
      return new URL(icon, base).href;
    } catch {
      return icon;
    }
  }

  on(MessageID.NM_TRAYICON_MENUCLICK, (data) => {
    const path = String(data.MenuItemIndex).split("-").map(Number);
    let item;
    let level = trayItems;
    for (const position of path) {
      item = level?.[position];
      level = item?.Items;
    }
    const click = { path, index: data.MenuItemIndex, checked: data.Checked === true, item };
    for (const handler of [item?.onClick, ...trayMenuClickHandlers]) {
      if (typeof handler !== "function") continue;
      try {
        handler(click);
      } catch (error) {
        console.error("Corvane: a tray menu click handler failed:", error);
      }
    }
  });

  const tray = {
    /**
     * Puts the window's icon into the tray (NM_TRAYICON_UPDATE): icon is an
     * image address (relative to the page, or a file: URL), hint the tooltip,
     * items the menu. Only the first call of a window takes effect; the icon
     * goes when the window closes.
     */
    set({ icon, hint, items } = {}) {
      const data = {};
      if (hint != null) data.Hint = String(hint);
      if (icon != null) data.Icon = iconUrl(String(icon));
      if (items != null) {
        trayItems = Array.from(items);
        data.PopupMenu = { Items: trayEntries(trayItems) };
      }
      send(MessageID.NM_TRAYICON_UPDATE, data);
    },

    /** Calls handler() for every click on the icon itself (NM_TRAYICON_CLICK). */
    onClick(handler) {
      return on(MessageID.NM_TRAYICON_CLICK, () => handler());
    },

    /**
     * Calls handler({path, index, checked, item}) for every entry chosen in the
     * tray menu (NM_TRAYICON_MENUCLICK), after the item's own onClick; as in
     * menu.onClick. A radio item takes the mark from its group; other items
     * keep theirs.
     */
    onMenuClick(handler) {
      trayMenuClickHandlers.add(handler);
      return () => {
        trayMenuClickHandlers.delete(handler);
      };
    },
  };

  // System-wide shortcuts, written as "CmdOrCtrl+Shift+K", "Alt+F1", "^Q" or
  // given as the host's number: the key code (Windows numbering) plus the
  // bits of Corvane.ShortcutModifier. "CmdOrCtrl" is Control, as the host expects.
  const ShortcutModifier = Object.freeze({ Command: 0x1000, Shift: 0x2000, Control: 0x4000, Alt: 0x8000 });

  const shortcutModifierNames = {
    cmdorctrl: ShortcutModifier.Control,
    commandorcontrol: ShortcutModifier.Control,
    ctrl: ShortcutModifier.Control,
    control: ShortcutModifier.Control,
    shift: ShortcutModifier.Shift,
    alt: ShortcutModifier.Alt,
    option: ShortcutModifier.Alt,
    cmd: ShortcutModifier.Command,
    command: ShortcutModifier.Command,
    super: ShortcutModifier.Command,
    meta: ShortcutModifier.Command,
  };

  const shortcutKeyCodes = {
    backspace: 8, tab: 9, enter: 13, return: 13, esc: 27, escape: 27, space: 32,
    pageup: 33, pagedown: 34, end: 35, home: 36, left: 37, up: 38, right: 39, down: 40,
    insert: 45, ins: 45, delete: 46, del: 46, help: 47,
    nummult: 106, numadd: 107, numsub: 109, numdec: 110, numdiv: 111,
  };

  function shortcutKeyCode(name) {
    const key = name.toLowerCase();
    if (/^[a-z]$/.test(key)) return key.toUpperCase().charCodeAt(0);
    if (/^[0-9]$/.test(key)) return key.charCodeAt(0);
    if (/^num[0-9]$/.test(key)) return 96 + Number(key[3]);
    const f = /^f([1-9]|1[0-9]|2[0-4])$/.exec(key);
    if (f) return 111 + Number(f[1]);
    return shortcutKeyCodes[key];
  }

  /** The host's number of a shortcut text (or number); throws on a text it cannot read. */
  function shortcutCode(shortcut) {
    if (typeof shortcut === "number" && Number.isInteger(shortcut)) return shortcut;
    let text = String(shortcut).trim();
    let code = 0;
    if (text.startsWith("^") && text.length > 1) {
      code |= ShortcutModifier.Control;
      text = text.slice(1);
    }
    const parts = text.split("+");
    // "Ctrl++" names the plus key.
    if (parts.length > 1 && parts[parts.length - 1] === "" && parts[parts.length - 2] === "") parts.splice(-2, 2, "numadd");
    const keyName = parts.pop();
    for (const part of parts) {
      const modifier = shortcutModifierNames[part.trim().toLowerCase()];
      if (modifier === undefined) throw new TypeError(`Corvane: "${part}" is no modifier in the shortcut "${shortcut}".`);
      code |= modifier;
    }
    const keyCode = keyName === undefined ? undefined : shortcutKeyCode(keyName.trim());
    if (keyCode === undefined) throw new TypeError(`Corvane: the shortcut "${shortcut}" names no key the host knows.`);
    return code | keyCode;
  }

  const shortcutHandlers = new Map();

  on(MessageID.NM_SHORTCUT_CHANGE, (data) => {
    const code = Number(data.Shortcut);
    const handlers = shortcutHandlers.get(code);
    if (handlers === undefined) return;
    for (const handler of [...handlers]) {
      try {
        handler({ shortcut: code });
      } catch (error) {
        console.error("Corvane: a shortcut handler failed:", error);
      }
    }
  });

  const shortcuts = {
    /** The host's number of a shortcut text; throws a TypeError on one it cannot read. */
    code: shortcutCode,

    /**
     * Claims the shortcut for the whole desktop (NM_SHORTCUT_ADD) and calls
     * onPress({shortcut}) for each press; returns its number. Adding it again
     * only adds onPress. Keys without a host code (Insert, F21 to F24) claim
     * nothing; a combination another program holds is not claimed either.
     */
    add(shortcut, onPress) {
      const code = shortcutCode(shortcut);
      if (!shortcutHandlers.has(code)) shortcutHandlers.set(code, new Set());
      if (typeof onPress === "function") shortcutHandlers.get(code).add(onPress);
      send(MessageID.NM_SHORTCUT_ADD, { Shortcut: code });
      return code;
    },

    /** Gives the shortcut up (NM_SHORTCUT_REMOVE) and forgets its onPress handlers. */
    remove(shortcut) {
      const code = shortcutCode(shortcut);
      shortcutHandlers.delete(code);
      send(MessageID.NM_SHORTCUT_REMOVE, { Shortcut: code });
    },

    /** Calls handler({shortcut}) for every press of any shortcut this page added (NM_SHORTCUT_CHANGE). */
    onPress(handler) {
      return on(MessageID.NM_SHORTCUT_CHANGE, (data) => handler({ shortcut: Number(data.Shortcut) }));
    },
  };

  // Native plug-in libraries. Texts go in and out as they are, by convention JSON.
  const plugins = {
    /** Loads the library name (a file name or path); resolves with {Result}: 0 when it failed or is loaded already. */
    load(name, options) {
      return requestInOrder(MessageID.NM_DLL_LOAD, { Name: name }, options);
    },

    /** Unloads the library name. */
    free(name) {
      send(MessageID.NM_DLL_FREE, { Name: name });
    },

    /**
     * Calls the procedure of a loaded library, with text when given; resolves
     * with {} once done, also when there was nothing to call.
     */
    call(library, procedure, text, options) {
      const data = withOptional({ Name: library, Proc: procedure }, "JSON", text);
      return requestInOrder(MessageID.NM_DLL_EXEC_PROC, data, options);
    },

    /** Calls the function name of a loaded library, with text when given; resolves with {Result}: its text. */
    callFunction(library, name, text, options) {
      const data = withOptional({ Name: library, Func: name }, "JSON", text);
      return requestInOrder(MessageID.NM_DLL_EXEC_FUNC, data, options);
    },

    /** Calls handler({ID, Data}) for every event a library raises; they reach the page that loaded one last. */
    onEvent(handler) {
      return on(MessageID.NM_USER, handler);
    },
  };

  // Updates of the application. The page names a control file on a web
  // server; the host checks, downloads, verifies and installs, and restarts on
  // request. These messages carry no GUID.
  const UPDATE_CHECK = 105;
  const UPDATE_INSTALL = 106;
  const UPDATE_RESTART = 107;
  const UPDATE_PROGRESS = 1101;
  const UPDATE_DONE = 1102;

  // The host keeps each setting until a later message changes it.
  function updateSettings(url, options) {
    const data = { URL: url };
    withOptional(data, "Enable", options?.log);
    withOptional(data, "FileName", options?.logFile);
    withOptional(data, "Username", options?.username);
    withOptional(data, "Password", options?.password);
    return data;
  }

  const update = {
    /** Resolves with true when the control file at url announces a newer version. */
    check(url, options) {
      return sendAndWait(UPDATE_CHECK, updateSettings(url, options), () => true, options).then(
        (answer) => answer.Result === true
      );
    },

    /**
     * Checks, then installs what is out of date; resolves with {Installed, Failed}
     * when the run has ended. A run that needs a restart calls the handlers of
     * onRestartNeeded first.
     */
    install(url, options) {
      return sendAndWait(UPDATE_INSTALL, updateSettings(url, options), () => true, options, UPDATE_DONE);
    },

    /** Calls handler() when installed files need a restart; call restart() when it suits the user. */
    onRestartNeeded(handler) {
      return on(UPDATE_INSTALL, () => handler());
    },

    /** Starts the application again and ends this one. */
    restart() {
      send(UPDATE_RESTART, {});
    },

    /** Calls handler({FileName, Position, Size}) while a file downloads, at most ten times a second. */
    onProgress(handler) {
      return on(UPDATE_PROGRESS, handler);
    },
  };

  // SQL databases. A connection and a dataset are named by texts of the page's
  // own choosing. Script projects ("IsTypescriptOrJavascript": true) define
  // connections and run statements (connect, exec); framework projects bind
  // datasets, each with its query text and connection settings (open, rows,
  // fields, insert, modify, remove, close).

  // The settings each connection and dataset was defined with, sent again
  // where the host needs them.
  const dbConnections = new Map();
  const dbDatasets = new Map();

  // Resolves with the MessageData of the answer numbered answerId for guid,
  // rejects with the host's text when an error numbered errorId comes first.
  function dbRequest(messageId, data, guid, answerId, errorId, options) {
    const takes = (message) =>
      (message.MessageID === answerId || message.MessageID === errorId) && message.MessageData.GUID === guid;
    return sendAndTake(messageId, data, takes, options).then((message) => {
      if (message.MessageID === errorId) throw new Error(message.MessageData.Error);
      return message.MessageData;
    });
  }

  // Writes are answered only when they fail. A bare NM_DB_CONNECT for the
  // dataset, answered in order after the write, tells that it went through.
  function dbWrite(messageId, dataset, data, options) {
    try {
      send(messageId, { ...data, GUID: dataset });
    } catch (error) {
      return Promise.reject(error);
    }
    // Answers come on a later turn, so this waits in time for a failure.
    const barrier = { GUID: dataset };
    return dbRequest(MessageID.NM_DB_CONNECT, barrier, dataset, MessageID.NM_DB_CONNECT, MessageID.NM_DB_ERROR, options)
      .then(() => undefined);
  }

  const db = {
    /**
     * Defines the connection settings.DBDriverGUID (a fresh name when absent)
     * with settings.DriverID (for example "SQLite"), settings.DataBase and any
     * engine setting (OpenMode, JournalMode, UserName, Params, ...); resolves
     * with the connection's name once it is connected.
     */
    connect(settings, options) {
      const name = typeof settings.DBDriverGUID === "string" ? settings.DBDriverGUID : newGuid();
      const data = { ...settings, DBDriverGUID: name };
      dbConnections.set(name, data);
      return dbRequest(MessageID.NM_DB_CONNECT, { ...data, GUID: name }, name, MessageID.NM_DB_CONNECT,
        MessageID.NM_DB_ERROR, options).then(() => name);
    },

    /**
     * Runs one SQL statement on a connection; resolves with {Rows, RowsAffected}
     * (Rows only for a text that begins with "SELECT "), rejects with the
     * host's error text.
     */
    exec(connection, sql, options) {
      const data = { ...dbConnections.get(connection), DBDriverGUID: connection, QueryText: sql };
      return dbRequest(MessageID.NM_DB_EXECSQL, data, connection, MessageID.NM_DB_EXECSQL,
        MessageID.NM_DB_DRIVER_ERROR, options).then((answer) => ({ Rows: answer.Rows, RowsAffected: answer.RowsAffected }));
    },

    /**
     * Framework projects: opens the dataset named dataset with queryText on
     * the connection settings.DBDriverGUID, defined by settings (DataBase and
     * engine settings) and driverId. Resolves once it is open.
     */
    open(dataset, driverId, queryText, settings, options) {
      const data = { GUID: dataset, DriverID: driverId, QueryText: queryText, Settings: settings };
      dbDatasets.set(dataset, data);
      return dbRequest(MessageID.NM_DB_CONNECT, data, dataset, MessageID.NM_DB_CONNECT, MessageID.NM_DB_ERROR, options)
        .then(() => undefined);
    },

    /**
     * Reads the dataset's rows again; resolves with an array of row objects
     * whose values are texts, limited to fields when given. A failure is not
     * answered: give options.timeoutMs to hear of it.
     */
    rows(dataset, fields, options) {
      const data = withOptional({ ...dbDatasets.get(dataset), GUID: dataset }, "Fields", fields);
      return sendAndWait(MessageID.NM_DB_GETROWS, data, (answer) => answer.GUID === dataset, options,
        MessageID.NM_DB_SETROWS).then((answer) => answer.Rows);
    },

    /** Resolves with the dataset's columns, [{FieldName, FieldType}], FieldType a code as text. */
    fields(dataset, options) {
      return dbRequest(MessageID.NM_DB_GETFIELDS, { GUID: dataset }, dataset, MessageID.NM_DB_GETFIELDS,
        MessageID.NM_DB_ERROR, options).then((answer) => JSON.parse(answer.Message).Fields);
    },

    /**
     * Inserts row (column name to value) into the dataset's table, before the
     * row whose indexName column holds options.indexValue if given. With
     * options.returnAutoInc resolves with the auto-increment values
     * {column: text}, otherwise with undefined. Rejects with the host's text.
     */
    insert(dataset, row, indexName, options) {
      const data = withOptional({ GUID: dataset, Row: row, IndexName: indexName }, "IndexValue", options?.indexValue);
      if (!options?.returnAutoInc) return dbWrite(MessageID.NM_DB_INSERT, dataset, data, options);
      data.ReturnAutoInc = true;
      return dbRequest(MessageID.NM_DB_INSERT, data, dataset, MessageID.NM_DB_SETAUTOINC, MessageID.NM_DB_ERROR, options)
        .then(({ GUID, ...values }) => values);
    },

    /** Changes the columns in row of the row whose indexName column holds indexValue; no such row changes nothing. */
    modify(dataset, row, indexName, indexValue, options) {
      const data = { Row: row, IndexName: indexName, IndexValue: String(indexValue) };
      return dbWrite(MessageID.NM_DB_MODIFY, dataset, data, options);
    },

    /** Deletes the row whose indexName column holds indexValue, if there is one. */
    remove(dataset, indexName, indexValue, options) {
      return dbWrite(MessageID.NM_DB_DELETE, dataset, { IndexName: indexName, IndexValue: String(indexValue) }, options);
    },

    /** Releases the dataset, and its connection when no other dataset uses it. */
    close(dataset) {
      const data = { GUID: dataset };
      const settings = dbDatasets.get(dataset)?.Settings;
      if (settings !== undefined) data.Settings = settings;
      dbDatasets.delete(dataset);
      send(MessageID.NM_DB_DESTROY, data);
    },

    /** Calls handler({GUID}) whenever a connection has connected; GUID is its name. */
    onConnect(handler) {
      return on(MessageID.NM_DB_DRIVER_AFTER_CONNECT, handler);
    },

    /** Calls handler({GUID}) whenever a connection has disconnected. */
    onDisconnect(handler) {
      return on(MessageID.NM_DB_DRIVER_AFTER_DISCONNECT, handler);
    },
  };

  root.Corvane = {
    MessageID,
    ValueType,
    PathType,
    ClipboardFormat,
    Platform,
    Architecture,
    KeyAccess,
    ShortcutModifier,
    send,
    request,
    requestAny,
    on,
    onAny,
    newGuid,
    windows,
    about,
    files,
    ini,
    registry,
    dialogs,
    shell,
    clipboard,
    menu,
    tray,
    shortcuts,
    plugins,
    print,
    db,
    update,
  };

  root.ReceiveMessageFromCorvane = ReceiveMessageFromCorvane;

  // Framework projects are called back through their module table; keep
  // whatever the framework has already put there.
  const pas = root.pas || (root.pas = {});
  const framework = pas["TesLib.Corvane"] || (pas["TesLib.Corvane"] = {});
  const communication = framework.CorvaneCommunication || (framework.CorvaneCommunication = {});
  communication.ReceiveMessageFromCorvane = ReceiveMessageFromCorvane;

  // Loaded as a CommonJS module (require, bundlers), it also exports the object.
  if (typeof module === "object" && module !== null && module.exports) {
    module.exports = root.Corvane;
  }
})(globalThis);
