// Runs page/corvane.js in a fresh script context with a fake host bridge.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");
const { webcrypto } = require("node:crypto");

const pageDir = path.join(__dirname, "..", "..", "..", "page");
const librarySource = fs.readFileSync(path.join(pageDir, "corvane.js"), "utf8");
const declarations = fs.readFileSync(path.join(pageDir, "corvane.d.ts"), "utf8");

const SAMPLE_TEXT = "Ærøskøbing café — 東京の天気 — 𝄞 clef, 😀";

// The host's side of the transport: ASCII JSON with \u escapes (two for a
// character outside the basic plane), then Base64 on one line.
function hostTransportText(message) {
  const ascii = JSON.stringify(message).replace(
    /[^\x20-\x7e]/g,
    (c) => "\\u" + c.charCodeAt(0).toString(16).padStart(4, "0")
  );
  return Buffer.from(ascii, "ascii").toString("base64");
}

function decodePosted(text) {
  return JSON.parse(Buffer.from(text, "base64").toString("utf8"));
}

// globals: extra or replacing globals of the page; a value of undefined removes one.
function loadPage(globals = {}) {
  const posts = [];
  const errors = [];
  const timers = [];
  const page = {
    TextEncoder,
    TextDecoder,
    atob,
    btoa,
    URLSearchParams,
    crypto: webcrypto,
    console: { error: (...args) => errors.push(args) },
    setTimeout: (fn, ms) => timers.push({ fn, ms, cleared: false }),
    clearTimeout: (id) => {
      if (id !== undefined) timers[id - 1].cleared = true;
    },
    webkit: { messageHandlers: { ZylCorvane: { postMessage: (text) => posts.push(text) } } },
    ...globals,
  };
  for (const key of Object.keys(page)) if (page[key] === undefined) delete page[key];
  page.window = page;
  vm.createContext(page);
  vm.runInContext(librarySource, page, { filename: "corvane.js" });
  return { page, Corvane: page.Corvane, posts, errors, timers };
}

function deliver(page, messageId, data) {
  page.ReceiveMessageFromCorvane(hostTransportText({ MessageID: messageId, MessageData: data }));
}

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

test("sending", async (t) => {
  await t.test("posts one line of Base64 whose UTF-8 JSON is the message", () => {
    const { Corvane, posts } = loadPage();
    const data = { Title: SAMPLE_TEXT, IsAsync: true, Nested: { List: [1, "二", null] } };
    Corvane.send(Corvane.MessageID.NM_OPENDIALOG_OPEN, data);
    assert.equal(posts.length, 1);
    assert.match(posts[0], /^[A-Za-z0-9+/]+={0,2}$/);
    assert.deepEqual(decodePosted(posts[0]), { MessageID: 32, MessageData: data });
  });

  await t.test("data defaults to an empty object", () => {
    const { Corvane, posts } = loadPage();
    Corvane.send(Corvane.MessageID.NM_GETCURSOR);
    assert.deepEqual(decodePosted(posts[0]), { MessageID: 263, MessageData: {} });
  });

  await t.test("a payload of megabytes is encoded without overflowing the stack", () => {
    const { Corvane, posts } = loadPage();
    const text = "ä東😀".repeat(150000);
    Corvane.send(Corvane.MessageID.NM_STRINGLIST_SAVE, { FileName: "/tmp/x", Text: text });
    assert.equal(decodePosted(posts[0]).MessageData.Text, text);
  });

  await t.test("refuses what the host would drop", () => {
    const { Corvane, posts } = loadPage();
    for (const [id, data] of [[undefined, {}], [36.5, {}], ["36", {}], [36, [1]], [36, "text"]]) {
      assert.throws(() => Corvane.send(id, data), { name: "TypeError" }, `send(${id}, ${JSON.stringify(data)})`);
    }
    assert.equal(posts.length, 0);
  });

  await t.test("outside the host it throws a clear error", () => {
    for (const webkit of [undefined, {}, { messageHandlers: {} }]) {
      const { Corvane } = loadPage({ webkit });
      assert.throws(() => Corvane.send(1, {}), /"ZylCorvane" is missing/);
    }
  });
});

test("receiving", async (t) => {
  await t.test("accented, CJK and astral characters arrive intact, as \\u escapes or as UTF-8", () => {
    const message = { MessageID: 36, MessageData: { Text: SAMPLE_TEXT } };
    const escaped = hostTransportText(message);
    assert.ok(Buffer.from(escaped, "base64").toString("latin1").includes("\\ud834\\udd1e"));
    const utf8 = Buffer.from(JSON.stringify(message), "utf8").toString("base64");
    for (const text of [escaped, utf8]) {
      const { page, Corvane } = loadPage();
      const seen = [];
      Corvane.on(Corvane.MessageID.NM_STRINGLIST_LOAD, (data, received) => seen.push([data, received]));
      page.ReceiveMessageFromCorvane(text);
      assert.equal(seen.length, 1);
      assert.equal(seen[0][0].Text, SAMPLE_TEXT);
      assert.equal(seen[0][1].MessageID, 36);
      assert.equal(seen[0][1].MessageData, seen[0][0]);
    }
  });

  await t.test("an empty text is ignored", () => {
    const { page, Corvane, errors } = loadPage();
    let calls = 0;
    Corvane.onAny(() => calls++);
    page.ReceiveMessageFromCorvane("");
    page.ReceiveMessageFromCorvane(undefined);
    assert.equal(calls, 0);
    assert.equal(errors.length, 0);
  });

  await t.test("listeners by number, any number, and unsubscribe", () => {
    const { page, Corvane } = loadPage();
    const log = [];
    const stopShow = Corvane.on(1, (data) => log.push("show:" + data.FormClass));
    Corvane.on(2, (data) => log.push("close:" + data.FormClass));
    const stopAny = Corvane.onAny((message) => log.push("any:" + message.MessageID));
    deliver(page, 1, { FormClass: "A" });
    deliver(page, 2, { FormClass: "A" });
    stopShow();
    stopAny();
    stopAny();
    deliver(page, 1, { FormClass: "B" });
    deliver(page, 2, { FormClass: "B" });
    assert.deepEqual(log, ["show:A", "any:1", "close:A", "any:2", "close:B"]);
  });

  await t.test("a throwing listener is reported and the others still run", () => {
    const { page, Corvane, errors } = loadPage();
    const log = [];
    Corvane.on(45, () => log.push("first"));
    Corvane.on(45, () => {
      throw new Error("listener broke");
    });
    Corvane.onAny(() => log.push("any"));
    deliver(page, 45, { Path: "/tmp/a" });
    assert.deepEqual(log, ["first", "any"]);
    assert.equal(errors.length, 1);
    assert.equal(errors[0][1].message, "listener broke");
  });

  await t.test("a listener removed during dispatch is skipped; one added waits for the next message", () => {
    const { page, Corvane } = loadPage();
    const log = [];
    let stopSecond;
    Corvane.on(48, () => {
      log.push("first");
      stopSecond();
      Corvane.on(48, () => log.push("added"));
    });
    stopSecond = Corvane.on(48, () => log.push("second"));
    deliver(page, 48, { Shortcut: "16449" });
    assert.deepEqual(log, ["first"]);
    deliver(page, 48, { Shortcut: "16449" });
    assert.deepEqual(log, ["first", "first", "added"]);
  });

  await t.test("the framework module form reaches the same receiver", () => {
    const { page, Corvane } = loadPage();
    const communication = page.pas["TesLib.Corvane"].CorvaneCommunication;
    assert.equal(communication.ReceiveMessageFromCorvane, page.ReceiveMessageFromCorvane);
    const seen = [];
    Corvane.on(264, (data) => seen.push(data.Path));
    vm.runInContext(
      `pas["TesLib.Corvane"].CorvaneCommunication.ReceiveMessageFromCorvane('${hostTransportText({
        MessageID: 264,
        MessageData: { Path: "/home/ü" },
      })}');`,
      page
    );
    assert.deepEqual(seen, ["/home/ü"]);
  });

  await t.test("an existing framework module table is kept", () => {
    const other = { Main: {} };
    const existing = { Other: 1 };
    const { page } = loadPage({ pas: { "Other.Module": other, "TesLib.Corvane": { CorvaneCommunication: existing } } });
    assert.equal(page.pas["Other.Module"], other);
    assert.equal(page.pas["TesLib.Corvane"].CorvaneCommunication, existing);
    assert.equal(existing.Other, 1);
    assert.equal(existing.ReceiveMessageFromCorvane, page.ReceiveMessageFromCorvane);
  });
});

test("matching answers", async (t) => {
  await t.test("request resolves with the answer carrying its GUID", async () => {
    const { page, Corvane, posts } = loadPage();
    const caller = { Title: "Open" };
    const answer = Corvane.request(Corvane.MessageID.NM_OPENDIALOG_OPEN, caller);
    const sent = decodePosted(posts[0]);
    assert.equal(sent.MessageID, 32);
    assert.match(sent.MessageData.GUID, UUID_V4);
    assert.equal(sent.MessageData.Title, "Open");
    assert.equal(caller.GUID, undefined, "the caller's object is not changed");

    let settled = false;
    answer.then(() => (settled = true));
    deliver(page, 32, { GUID: "someone-else", FileName: "/wrong" });
    deliver(page, 33, { GUID: sent.MessageData.GUID, FileName: "/wrong number" });
    await new Promise(setImmediate);
    assert.equal(settled, false);

    deliver(page, 32, { GUID: sent.MessageData.GUID, FileName: "/right", Execute: true });
    assert.deepEqual({ ...(await answer) }, { GUID: sent.MessageData.GUID, FileName: "/right", Execute: true });
  });

  await t.test("a GUID given by the caller is kept", async () => {
    const { page, Corvane, posts } = loadPage();
    const answer = Corvane.request(Corvane.MessageID.NM_REG_KEY_OPEN, { GUID: "reg-1", Key: "Soft\\App" });
    assert.equal(decodePosted(posts[0]).MessageData.GUID, "reg-1");
    deliver(page, 75, { GUID: "reg-1", Result: true });
    assert.equal((await answer).Result, true);
  });

  await t.test("concurrent requests of one number each get their own answer", async () => {
    const { page, Corvane, posts } = loadPage();
    const first = Corvane.request(36, { FileName: "/a" });
    const second = Corvane.request(36, { FileName: "/b" });
    const [guidA, guidB] = posts.map((text) => decodePosted(text).MessageData.GUID);
    assert.notEqual(guidA, guidB);
    deliver(page, 36, { GUID: guidB, Text: "b" });
    deliver(page, 36, { GUID: guidA, Text: "a" });
    assert.deepEqual([(await first).Text, (await second).Text], ["a", "b"]);
  });

  await t.test("requestAny resolves with the next message of the number", async () => {
    const { page, Corvane, posts } = loadPage();
    const answer = Corvane.requestAny(Corvane.MessageID.NM_GETFILES, { Directory: "/tmp" });
    assert.deepEqual(decodePosted(posts[0]), { MessageID: 271, MessageData: { Directory: "/tmp" } });
    deliver(page, 270, { Name: "Linux" });
    deliver(page, 271, { Files: ["/tmp/a"] });
    deliver(page, 271, { Files: ["/tmp/later"] });
    assert.deepEqual([...(await answer).Files], ["/tmp/a"]);
  });

  await t.test("a timeout rejects; an answer in time clears the timer", async () => {
    const { page, Corvane, timers } = loadPage();
    const late = Corvane.requestAny(263, {}, { timeoutMs: 250 });
    assert.equal(timers[0].ms, 250);
    timers[0].fn();
    await assert.rejects(late, /no answer to message 263 within 250 ms/);

    const inTime = Corvane.requestAny(263, {}, { timeoutMs: 250 });
    deliver(page, 263, { X: 1, Y: 2 });
    assert.equal((await inTime).X, 1);
    assert.equal(timers[1].cleared, true);
  });

  await t.test("without timeoutMs no timer is set", () => {
    const { Corvane, timers } = loadPage();
    Corvane.request(36, {});
    assert.equal(timers.length, 0);
  });

  await t.test("a request that cannot be sent rejects", async () => {
    const { Corvane } = loadPage({ webkit: undefined });
    await assert.rejects(Corvane.request(36, {}), /"ZylCorvane" is missing/);
  });
});

test("newGuid gives version-4 UUIDs with and without crypto.randomUUID", () => {
  const fallback = { getRandomValues: (array) => webcrypto.getRandomValues(array) };
  for (const crypto of [webcrypto, fallback]) {
    const { Corvane } = loadPage({ crypto });
    const guids = new Set(Array.from({ length: 200 }, () => Corvane.newGuid()));
    assert.equal(guids.size, 200);
    for (const guid of guids) assert.match(guid, UUID_V4);
  }
});

test("constants", async (t) => {
  const { Corvane } = loadPage();
  const groups = ["MessageID", "ValueType", "PathType", "ClipboardFormat", "Platform", "Architecture", "KeyAccess"];

  await t.test("each message number has one name", () => {
    const byNumber = new Map();
    for (const [name, number] of Object.entries(Corvane.MessageID)) {
      assert.match(name, /^NM_/);
      assert.ok(Number.isInteger(number), name);
      assert.ok(!byNumber.has(number), `${name} and ${byNumber.get(number)} share ${number}`);
      byNumber.set(number, name);
    }
  });

  await t.test("names carry their numbers", () => {
    const expected = [
      ["MessageID", "NM_WINDOW_SHOW", 1],
      ["MessageID", "NM_WINDOW_LOADURL", 5],
      ["MessageID", "NM_WINDOW_RESIZE", 6],
      ["MessageID", "NM_WINDOW_MSGREG", 9],
      ["MessageID", "NM_VERSION_GET", 15],
      ["MessageID", "NM_WINDOW_MSGUNREG", 18],
      ["MessageID", "NM_OPENDIALOG_OPEN", 32],
      ["MessageID", "NM_STRINGLIST_LOAD", 36],
      ["MessageID", "NM_TRAYICON_MENUCLICK", 51],
      ["MessageID", "NM_DB_SETFIELDS", 56],
      ["MessageID", "NM_INI_READ", 64],
      ["MessageID", "NM_REG_OP_REJECT", 80],
      ["MessageID", "NM_DB_DRIVER_AFTER_CONNECT", 81],
      ["MessageID", "NM_DB_DRIVER_ERROR", 86],
      ["MessageID", "NM_NOTIFICATION", 256],
      ["MessageID", "NM_APP_TERMINATE", 268],
      ["MessageID", "NM_GETFILES", 271],
      ["MessageID", "NM_DLL_EXEC_FUNC", 276],
      ["MessageID", "NM_USER", 1024],
      ["ValueType", "IR_BOOL", 1],
      ["ValueType", "IR_BINARY_STREAM", 9],
      ["ValueType", "IR_SUBSECTIONS", 13],
      ["ValueType", "IR_CURRENCY", 15],
      ["PathType", "NP_APPDATA", 1],
      ["PathType", "NP_TEMP", 11],
      ["PathType", "NP_VIDEOS", 12],
      ["ClipboardFormat", "NC_TEXT", 1],
      ["ClipboardFormat", "NC_COMPONENT", 5],
      ["Platform", "OP_LINUX", 3],
      ["Architecture", "OA_X86", 4],
      ["Architecture", "OA_ARM64", 7],
      ["KeyAccess", "KEY_READ", 0x20019],
      ["KeyAccess", "KEY_WRITE", 0x20006],
      ["KeyAccess", "KEY_ALL_ACCESS", 983103],
    ];
    for (const [group, name, number] of expected) assert.equal(Corvane[group][name], number, name);
  });

  await t.test("tables cannot be changed by a page", () => {
    for (const group of groups) assert.ok(Object.isFrozen(Corvane[group]), group);
  });

  await t.test("the declarations list the same names and numbers", () => {
    for (const group of groups) {
      const block = declarations.match(new RegExp(`const ${group}: \\{([^}]*)\\}`));
      assert.ok(block, `${group} is declared`);
      const declared = Object.fromEntries(
        [...block[1].matchAll(/readonly (\w+): (\d+);/g)].map(([, name, number]) => [name, Number(number)])
      );
      assert.deepEqual(declared, { ...Corvane[group] }, group);
    }
  });
});

// Resolves to whether promise has settled once pending callbacks have run.
async function hasSettled(promise) {
  let settled = false;
  promise.then(
    () => (settled = true),
    () => (settled = true)
  );
  await new Promise(setImmediate);
  return settled;
}

test("window functions", async (t) => {
  const SETTINGS = {
    WindowState: "wsMaximized",
    Width: 640,
    Height: 480,
    Position: "poOwnerFormCenter",
    BorderStyle: "bsDialogBorder",
    BorderIcons: ["biSystemMenu", "biMinimize"],
    Caption: "Zweites Fenster — 二",
    FormStyle: "fsStayOnTop",
    FormClass: "TIgnored",
    HTML: "second.html",
  };

  await t.test("each posts its message number and data", () => {
    const cases = [
      ["open from the archive", (C) => C.windows.open("TForm2", "Unit2"), 1, { FormClass: "TForm2", UnitName: "Unit2" }],
      [
        "open with settings",
        (C) => C.windows.open("TForm2", "Unit2", SETTINGS),
        1,
        { FormClass: "TForm2", UnitName: "Unit2", FormSettings: SETTINGS },
      ],
      ["openModal from the archive", (C) => C.windows.openModal("TForm3", "Unit3"), 3, { FormClass: "TForm3", UnitName: "Unit3" }],
      [
        "openModal with settings",
        (C) => C.windows.openModal("TForm3", "Unit3", { Caption: "Modal" }),
        3,
        { FormClass: "TForm3", UnitName: "Unit3", FormSettings: { Caption: "Modal" } },
      ],
      ["show", (C) => C.windows.show("TForm2"), 1, { FormClass: "TForm2" }],
      ["showModal", (C) => C.windows.showModal("TForm2"), 3, { FormClass: "TForm2" }],
      ["hide", (C) => C.windows.hide("TForm2"), 4, { FormClass: "TForm2" }],
      ["close", (C) => C.windows.close("TForm2"), 2, { FormClass: "TForm2" }],
      [
        "loadURL keeps the address as it is",
        (C) => C.windows.loadURL("TForm2", "http://localhost:8080/a b?x=ä"),
        5,
        { FormClass: "TForm2", URL: "http://localhost:8080/a b?x=ä" },
      ],
      ["update of this window", (C) => C.windows.update({ Caption: "Main", Width: 800 }), 12, { Caption: "Main", Width: 800 }],
      [
        "update of another window",
        (C) => C.windows.update({ Height: 300 }, "TForm2"),
        12,
        { Height: 300, FormClass: "TForm2" },
      ],
      ["update's formClass wins over the settings'", (C) => C.windows.update(SETTINGS, "TForm2"), 12, { ...SETTINGS, FormClass: "TForm2" }],
      ["update with settings.FormClass alone", (C) => C.windows.update({ FormClass: "TForm9" }), 12, { FormClass: "TForm9" }],
      ["ready", (C) => C.windows.ready(), 16, {}],
      ["openDevTools", (C) => C.windows.openDevTools(), 13, {}],
      ["register this window", (C) => C.windows.register("editor"), 9, { FormID: "editor" }],
      ["register a form class", (C) => C.windows.register("editor", "TForm2"), 9, { FormID: "editor", FormClass: "TForm2" }],
      ["send without text", (C) => C.windows.send("main", "editor"), 10, { SenderFormID: "main", FormID: "editor" }],
      [
        "send with text",
        (C) => C.windows.send("main", "editor", SAMPLE_TEXT),
        10,
        { SenderFormID: "main", FormID: "editor", Message: SAMPLE_TEXT },
      ],
      ["send with an empty text", (C) => C.windows.send("main", "editor", ""), 10, { SenderFormID: "main", FormID: "editor", Message: "" }],
      ["broadcast without text", (C) => C.windows.broadcast("main"), 17, { SenderFormID: "main" }],
      ["broadcast with text", (C) => C.windows.broadcast("main", "saved"), 17, { SenderFormID: "main", Message: "saved" }],
      ["unregister", (C) => C.windows.unregister("editor"), 18, { FormID: "editor" }],
      [
        "about.show",
        (C) => C.about.show({ BrowserVersion: "WebKitGTK 2.44", TessalVersion: "2.5" }),
        14,
        { BrowserVersion: "WebKitGTK 2.44", TessalVersion: "2.5" },
      ],
    ];
    for (const [name, call, messageId, data] of cases) {
      const { Corvane, posts } = loadPage();
      call(Corvane);
      assert.equal(posts.length, 1, name);
      assert.deepEqual(decodePosted(posts[0]), { MessageID: messageId, MessageData: data }, name);
    }
  });

  await t.test("update leaves the caller's settings unchanged", () => {
    const { Corvane } = loadPage();
    const settings = { Caption: "Main" };
    Corvane.windows.update(settings, "TForm2");
    assert.deepEqual(settings, { Caption: "Main" });
  });

  // With settings the host answers 16 once the hidden window exists; without,
  // the window is shown and every page hears message 1.
  for (const name of ["open", "openModal"]) {
    await t.test(`${name} with settings resolves on message 16 for its form class only`, async () => {
      const { page, Corvane } = loadPage();
      const opened = Corvane.windows[name]("TForm2", "Unit2", { Caption: "Second" });
      deliver(page, 16, { FormClass: "TForm3" });
      deliver(page, 1, { FormClass: "TForm2" });
      assert.equal(await hasSettled(opened), false);
      deliver(page, 16, { FormClass: "TForm2" });
      assert.deepEqual({ ...(await opened) }, { FormClass: "TForm2" });
    });

    await t.test(`${name} from the archive resolves when its window is shown`, async () => {
      const { page, Corvane } = loadPage();
      const opened = Corvane.windows[name]("TForm2", "Unit2");
      deliver(page, 1, { FormClass: "TForm3" });
      deliver(page, 16, { FormClass: "TForm2" });
      assert.equal(await hasSettled(opened), false);
      deliver(page, 1, { FormClass: "TForm2" });
      assert.deepEqual({ ...(await opened) }, { FormClass: "TForm2" });
    });
  }

  await t.test("open gives up after options.timeoutMs", async () => {
    const { Corvane, timers } = loadPage();
    const opened = Corvane.windows.open("TForm2", "Unit2", { Caption: "Second" }, { timeoutMs: 500 });
    assert.equal(timers[0].ms, 500);
    timers[0].fn();
    await assert.rejects(opened, /no answer to message 1 within 500 ms/);
  });

  await t.test("open outside the host rejects", async () => {
    const { Corvane } = loadPage({ webkit: undefined });
    await assert.rejects(Corvane.windows.open("TForm2", "Unit2"), /"ZylCorvane" is missing/);
  });

  await t.test("ready resolves with this window's identities, not with a notice of an opened window", async () => {
    const { page, Corvane } = loadPage();
    const opened = Corvane.windows.open("TForm2", "Unit2", { Caption: "Second" });
    const ready = Corvane.windows.ready();
    deliver(page, 16, { FormClass: "TForm2" });
    assert.deepEqual({ ...(await opened) }, { FormClass: "TForm2" });
    assert.equal(await hasSettled(ready), false);
    deliver(page, 16, { FormClass: "TForm1", FormID: "", HTML: "" });
    assert.deepEqual({ ...(await ready) }, { FormClass: "TForm1", FormID: "", HTML: "" });
  });

  await t.test("event helpers hear their own number until unsubscribed", () => {
    const cases = [
      ["onShown", 1, { FormClass: "TForm2" }],
      ["onClosed", 2, { FormClass: "TForm2" }],
      ["onResized", 6, { FormClass: "TForm2", Height: 480, Width: 640 }],
      ["onMessage", 11, { FormID: "editor", SenderFormID: "main", Message: SAMPLE_TEXT }],
      ["onMessage", 11, { FormID: "editor", SenderFormID: "main" }],
    ];
    for (const [name, messageId, data] of cases) {
      const { page, Corvane } = loadPage();
      const seen = [];
      const stop = Corvane.windows[name]((event) => seen.push({ ...event }));
      for (const other of [1, 2, 6, 11, 16].filter((id) => id !== messageId)) deliver(page, other, data);
      deliver(page, messageId, data);
      stop();
      deliver(page, messageId, data);
      assert.deepEqual(seen, [data], `${name} ${messageId}`);
    }
  });

  await t.test("currentFormClass reads the form of the page's address", () => {
    const cases = [
      [undefined, ""],
      [{ search: "" }, ""],
      [{ search: "?form=TForm2" }, "TForm2"],
      [{ search: "?lang=de&form=TEditor" }, "TEditor"],
      [{ search: "?form=My%20Form" }, "My Form"],
    ];
    for (const [location, formClass] of cases) {
      const { Corvane } = loadPage({ location });
      assert.equal(Corvane.windows.currentFormClass(), formClass, JSON.stringify(location));
    }
  });
});

test("about", async (t) => {
  await t.test("each version request is answered with what the handler returns", () => {
    const { page, Corvane, posts } = loadPage();
    let asked = 0;
    const stop = Corvane.about.onVersionRequest(() => ({ BrowserVersion: `WebKitGTK ${++asked}`, TessalVersion: "2.5" }));
    deliver(page, 14, {});
    deliver(page, 15, {});
    deliver(page, 15, {});
    stop();
    deliver(page, 15, {});
    assert.deepEqual(posts.map(decodePosted), [
      { MessageID: 14, MessageData: { BrowserVersion: "WebKitGTK 1", TessalVersion: "2.5" } },
      { MessageID: 14, MessageData: { BrowserVersion: "WebKitGTK 2", TessalVersion: "2.5" } },
    ]);
  });

  await t.test("a handler without versions still opens the About box; one that throws sends nothing", () => {
    const { page, Corvane, posts, errors } = loadPage();
    const stop = Corvane.about.onVersionRequest(() => undefined);
    deliver(page, 15, {});
    stop();
    Corvane.about.onVersionRequest(() => {
      throw new Error("no version");
    });
    deliver(page, 15, {});
    assert.deepEqual(posts.map(decodePosted), [{ MessageID: 14, MessageData: {} }]);
    assert.equal(errors.length, 1);
  });
});

test("the declarations name every window and About function", () => {
  const { Corvane } = loadPage();
  for (const family of ["windows", "about"]) {
    const block = declarations.match(new RegExp(`namespace ${family} \\{([\\s\\S]*?)\\n  \\}`));
    assert.ok(block, `${family} is declared`);
    const declared = [...block[1].matchAll(/function (\w+)\(/g)].map(([, name]) => name);
    assert.deepEqual(declared.sort(), Object.keys(Corvane[family]).sort(), family);
  }
});
