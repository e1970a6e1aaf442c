/*
 * corvane.js: the page side of the Corvane host bridge.
 *
 * Include it as a classic script before the application's own scripts:
 *     <script src="corvane.js"></script>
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
 * - Corvane.on(id, handler) calls handler(MessageData, message) for every
 *   message of that number; Corvane.onAny(handler) calls handler(message) for
 *   every message. Both return a function that removes the handler.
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

  function encodeTransportText(message) {
    const bytes = encoder.encode(JSON.stringify(message));
    let binary = "";
    for (let i = 0; i < bytes.length; i += CHUNK_SIZE) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + CHUNK_SIZE));
    }
    return btoa(binary);
  }

  function decodeTransportText(text) {
    const binary = atob(text);
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    return JSON.parse(decoder.decode(bytes));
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

  function ReceiveMessageFromCorvane(text) {
    if (!text) return;
    dispatch(decodeTransportText(text));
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

  // Listens before sending so that no answer can slip past. Some answers come
  // under another number than their request (answerId).
  function sendAndWait(messageId, data, accepts, options, answerId = messageId) {
    const timeoutMs = options?.timeoutMs;
    return new Promise((resolve, reject) => {
      let timer;
      const stop = on(answerId, (answer) => {
        if (!accepts(answer)) return;
        finish();
        resolve(answer);
      });
      const finish = () => {
        stop();
        clearTimeout(timer);
      };
      if (timeoutMs !== undefined) {
        timer = setTimeout(() => {
          stop();
          reject(new Error(`Corvane: no answer to message ${messageId} within ${timeoutMs} ms.`));
        }, timeoutMs);
      }
      try {
        send(messageId, data);
      } catch (error) {
        finish();
        reject(error);
      }
    });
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

  root.Corvane = {
    MessageID,
    ValueType,
    PathType,
    ClipboardFormat,
    Platform,
    Architecture,
    KeyAccess,
    send,
    request,
    requestAny,
    on,
    onAny,
    newGuid,
    windows,
    about,
  };

  root.ReceiveMessageFromCorvane = ReceiveMessageFromCorvane;

  // Framework projects are called back through their module table; keep
  // whatever the framework has already put there.
  const pas = root.pas || (root.pas = {});
  const framework = pas["TesLib.Corvane"] || (pas["TesLib.Corvane"] = {});
  const communication = framework.CorvaneCommunication || (framework.CorvaneCommunication = {});
  communication.ReceiveMessageFromCorvane = ReceiveMessageFromCorvane;
})(globalThis);
