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
      [
        "openModal from the archive",
        (C) => C.windows.openModal("TForm3", "Unit3"),
        3,
        { FormClass: "TForm3", UnitName: "Unit3" },
      ],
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
      [
        "update of this window",
        (C) => C.windows.update({ Caption: "Main", Width: 800 }),
        12,
        { Caption: "Main", Width: 800 },
      ],
      [
        "update of another window",
        (C) => C.windows.update({ Height: 300 }, "TForm2"),
        12,
        { Height: 300, FormClass: "TForm2" },
      ],
      [
        "update's formClass wins over the settings'",
        (C) => C.windows.update(SETTINGS, "TForm2"),
        12,
        { ...SETTINGS, FormClass: "TForm2" },
      ],
      [
        "update with settings.FormClass alone",
        (C) => C.windows.update({ FormClass: "TForm9" }),
        12,
        { FormClass: "TForm9" },
      ],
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
      [
        "send with an empty text",
        (C) => C.windows.send("main", "editor", ""),
        10,
        { SenderFormID: "main", FormID: "editor", Message: "" },
      ],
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

test("the declarations name every family function", () => {
  const { Corvane } = loadPage();
  for (const family of ["windows", "about", "files", "ini", "registry", "dialogs", "shell", "clipboard", "menu", "tray", "shortcuts", "plugins", "print", "db", "update"]) {
    const block = declarations.match(new RegExp(`namespace ${family} \\{([\\s\\S]*?)\\n  \\}`));
    assert.ok(block, `${family} is declared`);
    // Overloads declare one function more than once.
    const declared = new Set([...block[1].matchAll(/function (\w+)[<(]/g)].map(([, name]) => name));
    assert.deepEqual([...declared].sort(), Object.keys(Corvane[family]).sort(), family);
  }
});

// Copies a value of the page's realm into this one, for deepEqual.
const plain = (value) => JSON.parse(JSON.stringify(value));

// Stands for a fresh version-4 GUID in an expected payload.
const FRESH_GUID = Symbol("fresh GUID");

function assertPosted(text, messageId, data, name) {
  const posted = decodePosted(text);
  const expected = { ...data };
  if (expected.GUID === FRESH_GUID) {
    assert.match(posted.MessageData.GUID, UUID_V4, name);
    expected.GUID = posted.MessageData.GUID;
  }
  assert.deepEqual(posted, { MessageID: messageId, MessageData: expected }, name);
}

// The host's byte payload form: lines of 76 characters, each ended by CR LF.
function hostBase64Lines(bytes) {
  return Buffer.from(bytes)
    .toString("base64")
    .replace(/.{76}/g, "$&\r\n");
}

const BINARY = Uint8Array.from({ length: 300 }, (_, i) => (i * 37) % 256);

test("file, INI, registry, dialog, shell, clipboard and plug-in functions", async (t) => {
  await t.test("each posts its message number and data", () => {
    const ISO = "2024-02-29T23:59:58.123Z";
    const FILE_DIALOG = {
      Title: "Öffnen",
      FileName: "C:\\a.txt",
      DefaultExt: "txt",
      Filter: "Text|*.txt|All|*",
      FilterIndex: 2,
      Options: ["ofAllowMultiSelect", "ofForceShowHidden"],
    };
    const MESSAGE_BOX = {
      Title: "Save?",
      Text: "Unsaved",
      DialogType: "question",
      Buttons: ["Yes", "No", "Cancel"],
      VerificationText: "Always",
      VerificationChecked: true,
    };
    const cases = [
      [
        "files.readText",
        (C) => C.files.readText("C:\\data\\ä.txt"),
        36,
        { GUID: FRESH_GUID, FileName: "C:\\data\\ä.txt", IsString: true, IsAsync: true },
      ],
      [
        "files.readText async false",
        (C) => C.files.readText("/a", { async: false }),
        36,
        { GUID: FRESH_GUID, FileName: "/a", IsString: true, IsAsync: false },
      ],
      [
        "files.readBytes",
        (C) => C.files.readBytes("/a.bin"),
        36,
        { GUID: FRESH_GUID, FileName: "/a.bin", IsString: false, IsAsync: true },
      ],
      ["files.writeText", (C) => C.files.writeText("/a.txt", SAMPLE_TEXT), 37, { FileName: "/a.txt", Text: SAMPLE_TEXT }],
      ["files.writeText empty", (C) => C.files.writeText("/a.txt", ""), 37, { FileName: "/a.txt", Text: "" }],
      [
        "files.writeBytes",
        (C) => C.files.writeBytes("/a.bin", BINARY),
        37,
        { FileName: "/a.bin", Bytes: Buffer.from(BINARY).toString("base64") },
      ],
      [
        "files.writeBytes empty",
        (C) => C.files.writeBytes("/a.bin", new Uint8Array(0)),
        37,
        { FileName: "/a.bin", Bytes: "" },
      ],
      ["files.list", (C) => C.files.list("/tmp/dir"), 271, { Directory: "/tmp/dir" }],
      ["files.watch", (C) => C.files.watch("C:\\x.txt"), 43, { Path: "C:\\x.txt" }],
      ["files.unwatch", (C) => C.files.unwatch("/x.txt"), 44, { Path: "/x.txt" }],

      [
        "ini.read with default",
        (C) => C.ini.read("a.ini", "Main", "On", 1, { default: true }),
        64,
        { GUID: FRESH_GUID, FileName: "a.ini", Section: "Main", NameOrIdent: "On", Type: 1, Default: true },
      ],
      [
        "ini.read with a false default",
        (C) => C.ini.read("a.ini", "S", "N", 6, { default: 0 }),
        64,
        { GUID: FRESH_GUID, FileName: "a.ini", Section: "S", NameOrIdent: "N", Type: 6, Default: 0 },
      ],
      [
        "ini.read of a date",
        (C) => C.ini.read("a.ini", "S", "When", 2, { default: ISO }),
        64,
        { GUID: FRESH_GUID, FileName: "a.ini", Section: "S", NameOrIdent: "When", Type: 2, Default: ISO },
      ],
      [
        "ini.read without default",
        (C) => C.ini.read("a.ini", "S", "N", 7),
        64,
        { GUID: FRESH_GUID, FileName: "a.ini", Section: "S", NameOrIdent: "N", Type: 7 },
      ],
      [
        "ini.read of section names",
        (C) => C.ini.read("a.ini", "", "", 11),
        64,
        { GUID: FRESH_GUID, FileName: "a.ini", Section: "", NameOrIdent: "", Type: 11 },
      ],
      [
        "ini.read of subsections lists children",
        (C) => C.ini.read("a.ini", "Top", "", 13),
        64,
        { GUID: FRESH_GUID, FileName: "a.ini", Section: "Top", NameOrIdent: "", Type: 13, Recurse: false },
      ],
      [
        "ini.read of subsections, recursing",
        (C) => C.ini.read("a.ini", "Top", "", 13, { recurse: true }),
        64,
        { GUID: FRESH_GUID, FileName: "a.ini", Section: "Top", NameOrIdent: "", Type: 13, Recurse: true },
      ],
      [
        "ini.write boolean",
        (C) => C.ini.write("a.ini", "S", "On", 1, false),
        65,
        { FileName: "a.ini", Section: "S", NameOrIdent: "On", Type: 1, Value: false },
      ],
      [
        "ini.write float",
        (C) => C.ini.write("a.ini", "S", "F", 4, 3.5),
        65,
        { FileName: "a.ini", Section: "S", NameOrIdent: "F", Type: 4, Value: 3.5 },
      ],
      [
        "ini.write bytes as text",
        (C) => C.ini.write("a.ini", "S", "B", 9, SAMPLE_TEXT),
        65,
        { FileName: "a.ini", Section: "S", NameOrIdent: "B", Type: 9, Value: SAMPLE_TEXT },
      ],
      [
        "ini.deleteKey",
        (C) => C.ini.deleteKey("a.ini", "S", "N"),
        66,
        { FileName: "a.ini", Section: "S", NameOrIdent: "N" },
      ],
      ["ini.eraseSection", (C) => C.ini.eraseSection("C:\\a.ini", "S"), 67, { FileName: "C:\\a.ini", Section: "S" }],
      [
        "ini.sectionExists",
        (C) => C.ini.sectionExists("a.ini", "S"),
        68,
        { GUID: FRESH_GUID, FileName: "a.ini", Section: "S" },
      ],
      [
        "ini.valueExists",
        (C) => C.ini.valueExists("a.ini", "S", "N"),
        69,
        { GUID: FRESH_GUID, FileName: "a.ini", Section: "S", NameOrIdent: "N" },
      ],

      [
        "registry.openKey",
        (C) => C.registry.openKey("h1", "Software\\Zyl\\App"),
        75,
        { GUID: "h1", Key: "Software\\Zyl\\App", Access: 983103, CanCreate: false },
      ],
      [
        "registry.openKey read-only, creating",
        (C) => C.registry.openKey("h1", "App", { access: C.KeyAccess.KEY_READ, canCreate: true }),
        75,
        { GUID: "h1", Key: "App", Access: 131097, CanCreate: true },
      ],
      [
        "registry.openKey with an empty handle",
        (C) => C.registry.openKey("", "App"),
        75,
        { GUID: "", Key: "App", Access: 983103, CanCreate: false },
      ],
      ["registry.closeKey", (C) => C.registry.closeKey("h1"), 76, { GUID: "h1" }],
      ["registry.destroy", (C) => C.registry.destroy("h1"), 77, { GUID: "h1" }],
      ["registry.read", (C) => C.registry.read("h1", "Width", 6), 70, { GUID: "h1", NameOrIdent: "Width", Type: 6 }],
      [
        "registry.read of bytes",
        (C) => C.registry.read("h1", "Blob", 9, { bufferSize: 4 }),
        70,
        { GUID: "h1", NameOrIdent: "Blob", Type: 9, BufferSize: 4 },
      ],
      [
        "registry.write text",
        (C) => C.registry.write("h1", "Name", 7, SAMPLE_TEXT),
        71,
        { GUID: "h1", NameOrIdent: "Name", Type: 7, Value: SAMPLE_TEXT },
      ],
      [
        "registry.write boolean",
        (C) => C.registry.write("h1", "On", 1, true),
        71,
        { GUID: "h1", NameOrIdent: "On", Type: 1, Value: true },
      ],
      [
        "registry.write currency",
        (C) => C.registry.write("h1", "Paid", 15, ISO),
        71,
        { GUID: "h1", NameOrIdent: "Paid", Type: 15, Value: ISO },
      ],
      [
        "registry.write bytes, all",
        (C) => C.registry.write("h1", "Blob", 9, Uint8Array.of(0, 7, 255)),
        71,
        { GUID: "h1", NameOrIdent: "Blob", Type: 9, Value: [0, 7, 255], BufferSize: 3 },
      ],
      [
        "registry.write bytes, some",
        (C) => C.registry.write("h1", "Blob", 9, [1, 2, 3], { bufferSize: 2 }),
        71,
        { GUID: "h1", NameOrIdent: "Blob", Type: 9, Value: [1, 2, 3], BufferSize: 2 },
      ],
      ["registry.deleteValue", (C) => C.registry.deleteValue("h1", "Name"), 74, { GUID: "h1", NameOrIdent: "Name" }],
      ["registry.valueExists", (C) => C.registry.valueExists("h1", "Name"), 79, { GUID: "h1", NameOrIdent: "Name" }],
      ["registry.createKey", (C) => C.registry.createKey("Software\\App"), 72, { GUID: FRESH_GUID, Key: "Software\\App" }],
      ["registry.deleteKey", (C) => C.registry.deleteKey("Software\\App"), 73, { GUID: FRESH_GUID, Key: "Software\\App" }],
      ["registry.keyExists", (C) => C.registry.keyExists("Software\\App"), 78, { GUID: FRESH_GUID, Key: "Software\\App" }],

      [
        "dialogs.open with defaults",
        (C) => C.dialogs.open(),
        32,
        { GUID: FRESH_GUID, FilterIndex: -1, Options: [], IsAsync: true },
      ],
      [
        "dialogs.open with settings",
        (C) => C.dialogs.open(FILE_DIALOG),
        32,
        { GUID: FRESH_GUID, ...FILE_DIALOG, IsAsync: true },
      ],
      [
        "dialogs.open is always asynchronous",
        (C) => C.dialogs.open({ IsAsync: false }),
        32,
        { GUID: FRESH_GUID, FilterIndex: -1, Options: [], IsAsync: true },
      ],
      [
        "dialogs.save",
        (C) => C.dialogs.save({ Title: "Save", Options: ["ofOverwritePrompt"] }),
        33,
        { GUID: FRESH_GUID, Title: "Save", FilterIndex: -1, Options: ["ofOverwritePrompt"], IsAsync: true },
      ],
      ["dialogs.error", (C) => C.dialogs.error("Failed", SAMPLE_TEXT), 34, { Title: "Failed", Content: SAMPLE_TEXT }],
      [
        "dialogs.messageBox with defaults",
        (C) => C.dialogs.messageBox(),
        35,
        { GUID: FRESH_GUID, DialogType: "none", IsAsync: true },
      ],
      [
        "dialogs.messageBox with settings",
        (C) => C.dialogs.messageBox({ ...MESSAGE_BOX, IsAsync: false }),
        35,
        { GUID: FRESH_GUID, ...MESSAGE_BOX, IsAsync: true },
      ],

      [
        "shell.notify",
        (C) => C.shell.notify("Title", "Body", "id-1"),
        256,
        { Title: "Title", AlertBody: "Body", Name: "id-1" },
      ],
      ["shell.notify with a title only", (C) => C.shell.notify("Title"), 256, { Title: "Title" }],
      ["shell.notify with nothing", (C) => C.shell.notify(), 256, {}],
      ["shell.beep", (C) => C.shell.beep(), 257, {}],
      ["shell.showFile", (C) => C.shell.showFile("/home/a b/x.txt"), 258, { Path: "/home/a b/x.txt" }],
      ["shell.openPath", (C) => C.shell.openPath("/tmp/$(x)`y`.txt"), 259, { Path: "/tmp/$(x)`y`.txt" }],
      ["shell.openURL", (C) => C.shell.openURL("https://example.org/?q=ä"), 260, { Path: "https://example.org/?q=ä" }],
      ["shell.deleteFile", (C) => C.shell.deleteFile("/tmp/x"), 261, { Path: "/tmp/x" }],
      ["shell.cursor", (C) => C.shell.cursor(), 263, {}],
      ["shell.path", (C) => C.shell.path(C.PathType.NP_TEMP), 264, { PathType: 11 }],
      [
        "shell.execute",
        (C) => C.shell.execute("ls -l", "/tmp/a dir"),
        272,
        { GUID: FRESH_GUID, Command: "ls -l", WorkDir: "/tmp/a dir" },
      ],
      ["shell.execute here", (C) => C.shell.execute("echo hi"), 272, { GUID: FRESH_GUID, Command: "echo hi", WorkDir: "" }],
      ["shell.params", (C) => C.shell.params(), 269, {}],
      ["shell.osVersion", (C) => C.shell.osVersion(), 270, {}],
      ["shell.terminate", (C) => C.shell.terminate(), 268, {}],

      ["clipboard.setText", (C) => C.clipboard.setText(SAMPLE_TEXT), 265, { Text: SAMPLE_TEXT }],
      ["clipboard.getText", (C) => C.clipboard.getText(), 266, {}],
      ["clipboard.hasFormat", (C) => C.clipboard.hasFormat(C.ClipboardFormat.NC_BITMAP), 267, { Format: 2 }],

      ["files.startDrag", (C) => C.files.startDrag("/tmp/a dir/été.txt"), 262, { Path: "/tmp/a dir/été.txt" }],

      ["plugins.load", (C) => C.plugins.load("./libdemo.so"), 273, { Name: "./libdemo.so" }],
      ["plugins.free", (C) => C.plugins.free("./libdemo.so"), 274, { Name: "./libdemo.so" }],
      [
        "plugins.call without text",
        (C) => C.plugins.call("libdemo.so", "Start"),
        275,
        { Name: "libdemo.so", Proc: "Start" },
      ],
      [
        "plugins.call with empty text",
        (C) => C.plugins.call("libdemo.so", "Start", ""),
        275,
        { Name: "libdemo.so", Proc: "Start", JSON: "" },
      ],
      [
        "plugins.callFunction",
        (C) => C.plugins.callFunction("libdemo.so", "Sum", "[1,2]"),
        276,
        { Name: "libdemo.so", Func: "Sum", JSON: "[1,2]" },
      ],
      [
        "plugins.callFunction without text",
        (C) => C.plugins.callFunction("libdemo.so", "Now"),
        276,
        { Name: "libdemo.so", Func: "Now" },
      ],
    ];
    for (const [name, call, messageId, data] of cases) {
      const { Corvane, posts } = loadPage();
      call(Corvane);
      assert.equal(posts.length, 1, name);
      assertPosted(posts[0], messageId, data, name);
    }
  });

  await t.test("the caller's settings are left unchanged", () => {
    const { Corvane } = loadPage();
    const settings = { Title: "Open" };
    Corvane.dialogs.open(settings);
    Corvane.dialogs.messageBox(settings);
    assert.deepEqual(settings, { Title: "Open" });
  });

  await t.test("a byte write of more bytes than given is refused", () => {
    const { Corvane, posts } = loadPage();
    assert.throws(() => Corvane.registry.write("h1", "Blob", 9, [1, 2], { bufferSize: 3 }), { name: "RangeError" });
    assert.equal(posts.length, 0);
  });

  await t.test("outside the host answered functions reject and the others throw", async () => {
    const { Corvane } = loadPage({ webkit: undefined });
    await assert.rejects(Corvane.files.readText("/a"), /"ZylCorvane" is missing/);
    await assert.rejects(Corvane.shell.cursor(), /"ZylCorvane" is missing/);
    await assert.rejects(Corvane.registry.read("h1", "N", 7), /"ZylCorvane" is missing/);
    assert.throws(() => Corvane.registry.write("h1", "N", 7, "x"), /"ZylCorvane" is missing/);
    assert.throws(() => Corvane.files.watch("/a"), /"ZylCorvane" is missing/);
  });
});

test("answers matched by GUID", async (t) => {
  // [name, call, answer number, MessageData of the answer without GUID, what the call resolves with]
  const cases = [
    ["readText", (C) => C.files.readText("/a"), 36, { Text: SAMPLE_TEXT }, SAMPLE_TEXT],
    ["readText of an empty file", (C) => C.files.readText("/a"), 36, { Text: "" }, ""],
    ["readText of a missing file", (C) => C.files.readText("/a"), 36, {}, null],
    ["readText async false, missing file", (C) => C.files.readText("/a", { async: false }), 36, {}, null],
    ["readBytes of a missing file", (C) => C.files.readBytes("/a"), 36, {}, null],
    [
      "ini.read",
      (C) => C.ini.read("a.ini", "S", "N", 9),
      64,
      { Type: 9, Result: 3, Value: "abc" }, { Type: 9, Result: 3, Value: "abc" },
    ],
    [
      "ini.read of section names",
      (C) => C.ini.read("a.ini", "", "", 11),
      64,
      { Type: 11, Value: ["A", "B"] }, { Type: 11, Value: ["A", "B"] },
    ],
    ["ini.sectionExists", (C) => C.ini.sectionExists("a.ini", "S"), 68, { Result: true }, { Result: true }],
    ["ini.valueExists", (C) => C.ini.valueExists("a.ini", "S", "N"), 69, { Result: false }, { Result: false }],
    ["registry.createKey", (C) => C.registry.createKey("App"), 72, { Result: true }, { Result: true }],
    ["registry.deleteKey", (C) => C.registry.deleteKey("App"), 73, { Result: false }, { Result: false }],
    ["registry.keyExists", (C) => C.registry.keyExists("App"), 78, { Result: true }, { Result: true }],
    [
      "dialogs.open confirmed",
      (C) => C.dialogs.open(),
      32,
      { Files: ["/a", "/b"], FileName: "/a", Execute: true },
      { Files: ["/a", "/b"], FileName: "/a", Execute: true },
    ],
    ["dialogs.save cancelled", (C) => C.dialogs.save(), 33, { Execute: false }, { Execute: false }],
    [
      "dialogs.messageBox",
      (C) => C.dialogs.messageBox({ Buttons: ["A", "B", "C"] }),
      35,
      { ModalResult: 1002, VerificationChecked: true },
      { ModalResult: 1002, VerificationChecked: true },
    ],
  ];
  for (const [name, call, messageId, answer, expected] of cases) {
    await t.test(name, async () => {
      const { page, Corvane, posts } = loadPage();
      const result = call(Corvane);
      const guid = decodePosted(posts[0]).MessageData.GUID;
      deliver(page, messageId, { ...answer, GUID: "another" });
      deliver(page, messageId === 32 ? 33 : 32, { ...answer, GUID: guid });
      assert.equal(await hasSettled(result), false);
      deliver(page, messageId, { ...answer, GUID: guid });
      const value = await result;
      if (expected !== null && typeof expected === "object") {
        assert.deepEqual(plain(value), { ...expected, GUID: guid });
      } else {
        assert.equal(value, expected);
      }
    });
  }
});

test("byte payloads", async (t) => {
  await t.test("readBytes decodes the host's line-broken Base64", async () => {
    const sizes = [0, 1, 2, 56, 57, 100, 114, 300, 100000];
    for (const size of sizes) {
      const bytes = Uint8Array.from({ length: size }, (_, i) => (i * 131 + 7) % 256);
      const { page, Corvane, posts } = loadPage();
      const read = Corvane.files.readBytes("/a.bin");
      const guid = decodePosted(posts[0]).MessageData.GUID;
      deliver(page, 36, { Bytes: hostBase64Lines(bytes), GUID: guid });
      const result = await read;
      assert.equal(Object.prototype.toString.call(result), "[object Uint8Array]", `${size} bytes`);
      assert.deepEqual(Array.from(result), Array.from(bytes), `${size} bytes`);
    }
  });

  await t.test("line-broken and one-line forms, padded or not, decode alike; stray characters are skipped", async () => {
    const hundred = BINARY.subarray(0, 100);
    const oneLine = Buffer.from(hundred).toString("base64");
    assert.match(hostBase64Lines(hundred), /^.{76}\r\n.{60}$/);
    const ninetyNine = Buffer.from(BINARY.subarray(0, 99)).toString("base64");
    const cases = [
      [hundred, hostBase64Lines(hundred)],
      [hundred, oneLine],
      [hundred, oneLine.replace(/=+$/, "")],
      [hundred, ` ${oneLine.slice(0, 40)}\t-${oneLine.slice(40)}`],
      // One character more than whole groups holds no byte.
      [BINARY.subarray(0, 99), `${ninetyNine}Q==`],
    ];
    for (const [bytes, text] of cases) {
      const { page, Corvane, posts } = loadPage();
      const read = Corvane.files.readBytes("/a.bin");
      deliver(page, 36, { Bytes: text, GUID: decodePosted(posts[0]).MessageData.GUID });
      assert.deepEqual(Array.from(await read), Array.from(bytes), JSON.stringify(text));
    }
  });

  await t.test("writeBytes posts Base64 that decodes to the bytes, also for megabytes", () => {
    const bytes = Uint8Array.from({ length: 3 * 1024 * 1024 }, (_, i) => (i * 7) % 256);
    const { Corvane, posts } = loadPage();
    Corvane.files.writeBytes("/big.bin", bytes);
    const posted = Buffer.from(decodePosted(posts[0]).MessageData.Bytes, "base64");
    assert.ok(posted.equals(Buffer.from(bytes)));
  });
});

test("answers matched by number, first in first out", async (t) => {
  // [name, call, answer number, two answers in the order the host sends them]
  const cases = [
    ["files.list", (C) => C.files.list("/d"), 271, [{ Files: ["/d/a"] }, { Files: [] }]],
    ["shell.cursor", (C) => C.shell.cursor(), 263, [{ X: 1, Y: 2 }, { X: 3, Y: 4 }]],
    ["shell.path", (C) => C.shell.path(7), 264, [{ Path: "/home/u" }, { Path: "" }]],
    ["shell.execute", (C) => C.shell.execute("echo"), 272, [{ Result: "a\n" }, { Result: "" }]],
    [
      "shell.params",
      (C) => C.shell.params(),
      269,
      [{ ParamCount: 0, ParamStr: ["/app"] }, { ParamCount: 1, ParamStr: ["/app", "-x"] }],
    ],
    [
      "shell.osVersion",
      (C) => C.shell.osVersion(),
      270,
      [
        { Name: "Linux", ToString: "Linux (Version 6.1.0)", Platform: 3, Architecture: 5, Build: 0, Major: 6, Minor: 1 },
        { Name: "Other", ToString: "Other (Version 1.0.0)", Architecture: 7, Build: 0, Major: 1, Minor: 0 },
      ],
    ],
    ["clipboard.getText", (C) => C.clipboard.getText(), 266, [{ Text: SAMPLE_TEXT }, { Text: "" }]],
    ["clipboard.hasFormat", (C) => C.clipboard.hasFormat(1), 267, [{ HasFormat: true }, { HasFormat: false }]],
    ["plugins.load", (C) => C.plugins.load("lib.so"), 273, [{ Result: 4096 }, { Result: 0 }]],
    ["plugins.call", (C) => C.plugins.call("lib.so", "P"), 275, [{}, {}]],
    ["plugins.callFunction", (C) => C.plugins.callFunction("lib.so", "F"), 276, [{ Result: "one" }, { Result: "" }]],
  ];
  for (const [name, call, messageId, answers] of cases) {
    await t.test(`${name}: concurrent calls resolve in order, each with its own answer`, async () => {
      const { page, Corvane } = loadPage();
      const first = call(Corvane);
      const second = call(Corvane);
      deliver(page, messageId === 263 ? 264 : 263, { X: 9, Y: 9, Path: "/other" });
      assert.equal(await hasSettled(first), false);
      deliver(page, messageId, answers[0]);
      assert.equal(await hasSettled(second), false);
      deliver(page, messageId, answers[1]);
      assert.deepEqual([plain(await first), plain(await second)], answers);
    });
  }

  await t.test("requestAny queues likewise; a message nobody awaits still reaches listeners", async () => {
    const { page, Corvane } = loadPage();
    const heard = [];
    Corvane.on(264, (data) => heard.push(data.Path));
    const first = Corvane.requestAny(264, { PathType: 1 });
    const second = Corvane.requestAny(264, { PathType: 2 });
    for (const path of ["/one", "/two", "/three"]) deliver(page, 264, { Path: path });
    assert.deepEqual([(await first).Path, (await second).Path], ["/one", "/two"]);
    assert.deepEqual(heard, ["/one", "/two", "/three"]);
  });

  await t.test("a request that timed out leaves the line", async () => {
    const { page, Corvane, timers } = loadPage();
    const lost = Corvane.files.list("/missing", { timeoutMs: 1000 });
    const next = Corvane.files.list("/d");
    assert.equal(timers[0].ms, 1000);
    timers[0].fn();
    await assert.rejects(lost, /no answer to message 271 within 1000 ms/);
    deliver(page, 271, { Files: ["/d/a"] });
    assert.deepEqual(plain(await next), { Files: ["/d/a"] });
  });

  await t.test("a request the host would not answer is refused before it queues", async () => {
    const { page, Corvane, posts } = loadPage();
    const cases = [
      [() => Corvane.shell.path(undefined), /message 264 needs PathType/],
      [() => Corvane.files.list(null), /message 271 needs Directory/],
      [() => Corvane.plugins.call("lib.so"), /message 275 needs Proc/],
      [() => Corvane.shell.execute(undefined, "/tmp"), /message 272 needs Command/],
    ];
    const refused = cases.map(([call]) => call());
    assert.equal(posts.length, 0);
    for (const [i, [, message]] of cases.entries()) await assert.rejects(refused[i], { name: "TypeError", message });
    const path = Corvane.shell.path(11);
    deliver(page, 264, { Path: "/tmp" });
    assert.equal((await path).Path, "/tmp");
  });
});

test("registry handles", async (t) => {
  await t.test("reads, deletions and tests reject on a refusal of their handle, which onReject hears too", async () => {
    const cases = [
      ["read", (C) => C.registry.read("h1", "N", 7), 70],
      ["deleteValue", (C) => C.registry.deleteValue("h1", "N"), 74],
      ["valueExists", (C) => C.registry.valueExists("h1", "N"), 79],
    ];
    for (const [name, call, messageId] of cases) {
      const { page, Corvane } = loadPage();
      const rejected = [];
      Corvane.registry.onReject((event) => rejected.push(event.GUID));
      const result = call(Corvane);
      deliver(page, 80, { GUID: "h2" });
      assert.equal(await hasSettled(result), false, name);
      deliver(page, 80, { GUID: "h1" });
      await assert.rejects(result, new RegExp(`refused message ${messageId} on handle "h1"`), name);
      assert.deepEqual(rejected, ["h2", "h1"], name);
    }
  });

  await t.test("opening and closing are never refused", async () => {
    const { page, Corvane } = loadPage();
    const opened = Corvane.registry.openKey("h1", "App");
    const closed = Corvane.registry.closeKey("h1");
    deliver(page, 80, { GUID: "h1" });
    deliver(page, 75, { GUID: "h1", Result: true });
    deliver(page, 76, { GUID: "h1" });
    assert.deepEqual([plain(await opened), plain(await closed)], [{ GUID: "h1", Result: true }, { GUID: "h1" }]);
  });

  await t.test("concurrent requests on one handle resolve in order", async () => {
    const { page, Corvane } = loadPage();
    const first = Corvane.registry.read("h1", "A", 6);
    const second = Corvane.registry.read("h1", "B", 6);
    deliver(page, 70, { GUID: "h1", Type: 6, Value: 1 });
    deliver(page, 70, { GUID: "h1", Type: 6, Value: 2 });
    assert.deepEqual([(await first).Value, (await second).Value], [1, 2]);
  });

  await t.test("a refused write does not reject the read sent after it", async () => {
    const { page, Corvane } = loadPage();
    const before = Corvane.registry.read("h1", "A", 7);
    Corvane.registry.write("h1", "A", 7, "x");
    Corvane.registry.write("h1", "B", 7, "y");
    const after = Corvane.registry.read("h1", "A", 7);
    deliver(page, 70, { GUID: "h1", Type: 7, Value: "old" });
    deliver(page, 80, { GUID: "h1" });
    deliver(page, 80, { GUID: "h1" });
    assert.equal(await hasSettled(after), false);
    deliver(page, 70, { GUID: "h1", Type: 7, Value: "still old" });
    assert.deepEqual([(await before).Value, (await after).Value], ["old", "still old"]);
  });

  await t.test("a write that was not refused leaves the line once a later request is answered", async () => {
    const { page, Corvane } = loadPage();
    Corvane.registry.write("h1", "A", 7, "x");
    const first = Corvane.registry.read("h1", "A", 7);
    const second = Corvane.registry.read("h1", "A", 7);
    deliver(page, 70, { GUID: "h1", Type: 7, Value: "x" });
    assert.equal((await first).Value, "x");
    deliver(page, 80, { GUID: "h1" });
    assert.equal(await hasSettled(second), true);
    await assert.rejects(second, /refused message 70/);
  });

  await t.test("another handle's writes do not hold a request up", async () => {
    const { page, Corvane } = loadPage();
    Corvane.registry.write("h2", "A", 7, "x");
    const read = Corvane.registry.valueExists("h1", "A");
    deliver(page, 80, { GUID: "h2" });
    deliver(page, 79, { GUID: "h1", Result: true });
    assert.equal((await read).Result, true);
  });
});

test("events", () => {
  const cases = [
    ["files", "onChange", 45, { Path: "C:\\watched.txt" }],
    ["registry", "onReject", 80, { GUID: "h1" }],
    ["plugins", "onEvent", 1024, { ID: 7, Data: "abc" }],
    ["plugins", "onEvent", 1024, { ID: -1, Data: SAMPLE_TEXT }],
  ];
  for (const [family, name, messageId, data] of cases) {
    const { page, Corvane } = loadPage();
    const seen = [];
    const stop = Corvane[family][name]((event) => seen.push(plain(event)));
    for (const other of [45, 80, 1024].filter((id) => id !== messageId)) deliver(page, other, data);
    deliver(page, messageId, data);
    stop();
    deliver(page, messageId, data);
    assert.deepEqual(seen, [data], `${family}.${name}`);
  }
});

test("menus", async (t) => {
  const sample = () => [
    { Caption: "File", Items: [{ Caption: "Open" }, { Caption: "-" }, { Caption: "Quit" }] },
    { Caption: "Wrap", AutoCheck: true },
  ];

  await t.test("a definition goes out with the page's GUID and without the item handlers", () => {
    const { Corvane, posts } = loadPage();
    const items = sample();
    items[1].onClick = () => {};
    Corvane.menu.setMenuBar(items);
    Corvane.menu.setMenuBar([]);
    assertPosted(posts[0], 38, { GUID: FRESH_GUID, Items: plain(sample()) }, "first");
    const guid = decodePosted(posts[0]).MessageData.GUID;
    assert.deepEqual(decodePosted(posts[1]), { MessageID: 38, MessageData: { GUID: guid, Items: [] } });
  });

  await t.test("a context menu opens at a rounded point, or as it was without items", () => {
    const { Corvane, posts } = loadPage();
    Corvane.menu.popup(sample(), { x: 10.4, y: 20.6 });
    Corvane.menu.popup(null, { x: 1, y: 2 });
    Corvane.menu.popup(sample());
    assertPosted(posts[0], 40, { GUID: FRESH_GUID, Items: plain(sample()), X: 10, Y: 21 }, "opened");
    const guid = decodePosted(posts[0]).MessageData.GUID;
    assert.deepEqual(decodePosted(posts[1]).MessageData, { X: 1, Y: 2 });
    assert.deepEqual(decodePosted(posts[2]).MessageData, { GUID: guid, Items: plain(sample()) });
    Corvane.menu.setMenuBar([]);
    assert.notEqual(decodePosted(posts[3]).MessageData.GUID, guid);
  });

  await t.test("a click reaches its item first, then every handler, and clicks of other menus none", () => {
    const { page, Corvane, posts } = loadPage();
    const heard = [];
    const items = sample();
    items[0].Items[2].onClick = (click) => heard.push(["item", click.index]);
    Corvane.menu.setMenuBar(items);
    Corvane.menu.popup(sample(), { x: 0, y: 0 });
    const stop = Corvane.menu.onClick((click) =>
      heard.push([click.menu, plain(click.path), click.index, click.checked, click.item?.Caption])
    );
    const barGuid = decodePosted(posts[0]).MessageData.GUID;
    const popupGuid = decodePosted(posts[1]).MessageData.GUID;
    deliver(page, 39, { MenuItemIndex: "0-2", Checked: false, GUID: barGuid });
    deliver(page, 42, { MenuItemIndex: "1", Checked: true, GUID: popupGuid });
    deliver(page, 39, { MenuItemIndex: "1", Checked: true, GUID: popupGuid });
    deliver(page, 42, { MenuItemIndex: "1", Checked: true, GUID: "someone else" });
    deliver(page, 40, {});
    stop();
    deliver(page, 39, { MenuItemIndex: "1", Checked: true, GUID: barGuid });
    assert.deepEqual(heard, [
      ["item", "0-2"],
      ["menuBar", [0, 2], "0-2", false, "Quit"],
      ["popup", [1], "1", true, "Wrap"],
    ]);
  });
});

test("updates", async (t) => {
  await t.test("settings go as given keys, absent ones are left out", () => {
    const { Corvane, posts } = loadPage();
    Corvane.update.check("https://example.org/u.ini");
    Corvane.update.install("https://example.org/u.ini", { log: true, logFile: "{TMP}/u.log", username: "me", password: "pw" });
    Corvane.update.restart();
    assert.deepEqual(posts.map(decodePosted), [
      { MessageID: 105, MessageData: { URL: "https://example.org/u.ini" } },
      {
        MessageID: 106,
        MessageData: { URL: "https://example.org/u.ini", Enable: true, FileName: "{TMP}/u.log", Username: "me", Password: "pw" },
      },
      { MessageID: 107, MessageData: {} },
    ]);
  });

  await t.test("answers, the restart request and progress reach the page", async () => {
    const { Corvane, page } = loadPage();
    const heard = [];
    Corvane.update.onRestartNeeded((...args) => heard.push(["restart", args.length]));
    Corvane.update.onProgress((progress) => heard.push(["progress", plain(progress)]));
    const checked = Corvane.update.check("u");
    deliver(page, 105, { Result: true });
    assert.equal(await checked, true);
    const installed = Corvane.update.install("u");
    deliver(page, 1101, { FileName: "app.zip", Position: 10, Size: 20 });
    deliver(page, 106, {});
    deliver(page, 1102, { Installed: 1, Failed: 0 });
    assert.deepEqual(plain(await installed), { Installed: 1, Failed: 0 });
    assert.deepEqual(heard, [
      ["progress", { FileName: "app.zip", Position: 10, Size: 20 }],
      ["restart", 0],
    ]);
  });
});

test("tray", async (t) => {
  await t.test("the definition goes out with enabled entries and without the item handlers", () => {
    const { Corvane, posts } = loadPage({ URL, location: { href: "http://127.0.0.1:4711/app/index.html" } });
    Corvane.tray.set({
      icon: "img/tray.png",
      hint: "Demo",
      items: [
        { Caption: "Show", onClick: () => {} },
        { Caption: "-" },
        { Caption: "Size", Items: [{ Caption: "Small", RadioItem: true, GroupIndex: 1 }, { Caption: "Off", Enabled: false }] },
      ],
    });
    Corvane.tray.set({ icon: "file:///usr/share/icons/a.png" });
    assertPosted(posts[0], 49, {
      Hint: "Demo",
      Icon: "http://127.0.0.1:4711/app/img/tray.png",
      PopupMenu: {
        Items: [
          { Caption: "Show", Enabled: true },
          { Caption: "-" },
          {
            Caption: "Size",
            Enabled: true,
            Items: [{ Caption: "Small", RadioItem: true, GroupIndex: 1, Enabled: true }, { Caption: "Off", Enabled: false }],
          },
        ],
      },
    });
    assertPosted(posts[1], 49, { Icon: "file:///usr/share/icons/a.png" });
  });

  await t.test("clicks reach the icon's handlers and chosen entries their item first", () => {
    const { page, Corvane } = loadPage();
    const heard = [];
    Corvane.tray.set({ items: [{ Caption: "A" }, { Caption: "B", Items: [{ Caption: "C", onClick: (c) => heard.push(["item", c.index]) }] }] });
    Corvane.tray.onClick(() => heard.push(["icon"]));
    const stop = Corvane.tray.onMenuClick((c) => heard.push([plain(c.path), c.index, c.checked, c.item?.Caption]));
    deliver(page, 50, {});
    deliver(page, 51, { MenuItemIndex: "1-0", Checked: true });
    deliver(page, 51, { MenuItemIndex: "0", Checked: false });
    stop();
    deliver(page, 51, { MenuItemIndex: "0", Checked: false });
    assert.deepEqual(heard, [["icon"], ["item", "1-0"], [[1, 0], "1-0", true, "C"], [[0], "0", false, "A"]]);
  });
});

test("shortcuts", async (t) => {
  await t.test("texts become the host's numbers", () => {
    const { Corvane } = loadPage();
    const cases = [
      ["CmdOrCtrl+Shift+K", 0x4000 + 0x2000 + 75],
      ["Ctrl+A", 0x4000 + 65],
      ["^Q", 0x4000 + 81],
      ["alt+f1", 0x8000 + 112],
      ["Cmd+Option+F24", 0x1000 + 0x8000 + 135],
      ["Shift+5", 0x2000 + 53],
      ["Ctrl+Num7", 0x4000 + 103],
      ["Ctrl++", 0x4000 + 107],
      ["Ctrl+Left", 0x4000 + 37],
      ["Insert", 45],
      ["Space", 32],
      [16449, 16449],
    ];
    for (const [text, code] of cases) assert.equal(Corvane.shortcuts.code(text), code, String(text));
    for (const text of ["Ctrl+", "Hyper+K", "Ctrl+F25", "Ctrl+KK", ""]) {
      assert.throws(() => Corvane.shortcuts.code(text), { name: "TypeError" }, text);
    }
  });

  await t.test("add and remove send the number; presses reach the shortcut's handlers and every onPress", () => {
    const { page, Corvane, posts } = loadPage();
    const heard = [];
    const k = Corvane.shortcuts.add("CmdOrCtrl+Shift+K", (press) => heard.push(["k", press.shortcut]));
    Corvane.shortcuts.add("Alt+F1");
    const stop = Corvane.shortcuts.onPress((press) => heard.push(["any", press.shortcut]));
    deliver(page, 48, { Shortcut: String(k) });
    deliver(page, 48, { Shortcut: String(0x8000 + 112) });
    Corvane.shortcuts.remove("Ctrl+Shift+K");
    deliver(page, 48, { Shortcut: String(k) });
    stop();
    assertPosted(posts[0], 46, { Shortcut: k });
    assertPosted(posts[1], 46, { Shortcut: 0x8000 + 112 });
    assertPosted(posts[2], 47, { Shortcut: k });
    assert.deepEqual(heard, [["k", k], ["any", k], ["any", 0x8000 + 112], ["any", k]]);
  });
});

test("print functions", async (t) => {
  await t.test("each posts its message number and data", () => {
    const cases = [
      ["begin", (P) => P.begin(), 87, {}],
      ["end", (P) => P.end(), 88, {}],
      ["text", (P) => P.text(10, 20, "<b>Grüße</b>"), 89, { X: 10, Y: 20, Text: "<b>Grüße</b>" }],
      ["line", (P) => P.line(1, 2, 3, 4), 90, { FromX: 1, FromY: 2, ToX: 3, ToY: 4 }],
      ["rect", (P) => P.rect(1, 2, 3, 4), 91, { Left: 1, Top: 2, Width: 3, Height: 4 }],
      ["rect rounded", (P) => P.rect(1, 2, 3, 4, 0), 91, { Left: 1, Top: 2, Width: 3, Height: 4, Rounding: 0 }],
      ["arc", (P) => P.arc(5, 6, 7, 0, 90), 92, { X: 5, Y: 6, Radius: 7, StartAngle: 0, EndAngle: 90 }],
      ["ellipse", (P) => P.ellipse(1, 2, 3, 4), 93, { Left: 1, Top: 2, Width: 3, Height: 4 }],
      ["image", (P) => P.image("iVBO", 1, 2), 94, { Image: "iVBO", X: 1, Y: 2 }],
      [
        "image placed",
        (P) => P.image("iVBO", 1, 2, { Width: 3, Height: 4, SX: 5, SY: 6, SWidth: 7, SHeight: 8 }),
        94,
        { Image: "iVBO", X: 1, Y: 2, Width: 3, Height: 4, SX: 5, SY: 6, SWidth: 7, SHeight: 8 },
      ],
      ["polygon", (P) => P.polygon([{ x: 1, y: 2 }]), 95, { Path: [{ x: 1, y: 2 }] }],
      ["polyline", (P) => P.polyline([{ x: 1, y: 2 }]), 96, { Path: [{ x: 1, y: 2 }] }],
      ["settings", (P) => P.settings({ LineColor: "#abc", LineKind: "dash" }), 97,
        { Settings: { LineColor: "#abc", LineKind: "dash" } }],
      ["newPage", (P) => P.newPage(), 98, {}],
      ["orientation", (P) => P.orientation("landscape"), 99, { Orientation: "landscape" }],
      ["choose", (P) => P.choose("PDF"), 100, { Device: "PDF" }],
      ["printers", (P) => P.printers(), 103, {}],
      ["current", (P) => P.current(), 104, {}],
    ];
    for (const [name, call, messageId, data] of cases) {
      const { Corvane, posts } = loadPage();
      call(Corvane.print);
      assert.equal(posts.length, 1, name);
      assertPosted(posts[0], messageId, data, name);
    }
  });

  await t.test("an Error answer rejects with its text; others resolve", async () => {
    const { page, Corvane } = loadPage();
    const drawn = Corvane.print.text(1, 2, "a");
    const refused = Corvane.print.line(1, 2, 3, 4);
    deliver(page, 89, {});
    deliver(page, 90, { Error: "Printing is not in progress." });
    assert.deepEqual(plain(await drawn), {});
    await assert.rejects(refused, { message: "Printing is not in progress." });
  });

  await t.test("pageSize asks for both sides", async () => {
    const { page, Corvane, posts } = loadPage();
    const size = Corvane.print.pageSize();
    assert.deepEqual(posts.map(decodePosted).map((m) => m.MessageID), [101, 102]);
    deliver(page, 101, { Width: 595 });
    deliver(page, 102, { Height: 842 });
    assert.deepEqual(plain(await size), { Width: 595, Height: 842 });
  });

  await t.test("colours the host would leave unanswered are refused", async () => {
    const { Corvane, posts } = loadPage();
    for (const settings of [{ FillColor: "red" }, { LineColor: "#12" }, { FontColor: 0xff0000 }]) {
      await assert.rejects(Corvane.print.settings(settings), { name: "TypeError" });
    }
    assert.equal(posts.length, 0);
  });
});

test("database", async (t) => {
  const posted = (posts) => posts.map(decodePosted).map(plain);

  await t.test("connect and exec pair answers by connection name and reject with 86's text", async () => {
    const { page, Corvane, posts } = loadPage();
    const connected = Corvane.db.connect({ DBDriverGUID: "c", DriverID: "SQLite", DataBase: "a.db", OpenMode: "ReadWrite" });
    deliver(page, 83, { GUID: "c" });
    deliver(page, 81, { GUID: "c" });
    deliver(page, 52, { Message: "", GUID: "c" });
    assert.equal(await connected, "c");
    const first = Corvane.db.exec("c", "SELECT 1 AS n");
    const second = Corvane.db.exec("c", "DELETE FROM nowhere");
    deliver(page, 85, { GUID: "c", Rows: [{ n: 1 }], RowsAffected: 0 });
    deliver(page, 86, { Error: "no such table: nowhere", GUID: "c" });
    assert.deepEqual(plain(await first), { Rows: [{ n: 1 }], RowsAffected: 0 });
    await assert.rejects(second, { message: "no such table: nowhere" });
    assert.deepEqual(posted(posts), [
      { MessageID: 52, MessageData: { DBDriverGUID: "c", DriverID: "SQLite", DataBase: "a.db", OpenMode: "ReadWrite", GUID: "c" } },
      { MessageID: 85, MessageData: { DBDriverGUID: "c", DriverID: "SQLite", DataBase: "a.db", OpenMode: "ReadWrite", QueryText: "SELECT 1 AS n" } },
      { MessageID: 85, MessageData: { DBDriverGUID: "c", DriverID: "SQLite", DataBase: "a.db", OpenMode: "ReadWrite", QueryText: "DELETE FROM nowhere" } },
    ]);
  });

  await t.test("a failed connect rejects with 61's text", async () => {
    const { page, Corvane } = loadPage();
    const connected = Corvane.db.connect({ DBDriverGUID: "c", DriverID: "Nope", DataBase: "a.db" });
    deliver(page, 61, { Error: "Unknown database driver", GUID: "c" });
    await assert.rejects(connected, { message: "Unknown database driver" });
  });

  await t.test("datasets: open, rows with their binding, fields, and writes confirmed by a bare connect", async () => {
    const { page, Corvane, posts } = loadPage();
    const settings = { DataBase: "a.db", DBDriverGUID: "c" };
    const opened = Corvane.db.open("ds", "SQLite", "SELECT * FROM t", settings);
    deliver(page, 52, { Message: "", GUID: "ds" });
    await opened;
    const rows = Corvane.db.rows("ds", ["name"]);
    deliver(page, 54, { GUID: "ds", Rows: [{ name: "Ann" }] });
    assert.deepEqual(plain(await rows), [{ name: "Ann" }]);
    const fields = Corvane.db.fields("ds");
    deliver(page, 55, { GUID: "ds", Message: '{"Fields":[{"FieldName":"name","FieldType":"24"}]}' });
    assert.deepEqual(plain(await fields), [{ FieldName: "name", FieldType: "24" }]);

    const added = Corvane.db.insert("ds", { name: "Bob" }, "id", { returnAutoInc: true });
    deliver(page, 60, { GUID: "ds", id: "2" });
    assert.deepEqual(plain(await added), { id: "2" });
    const changed = Corvane.db.modify("ds", { name: "Bo" }, "id", 2);
    deliver(page, 52, { Message: "", GUID: "ds" });
    assert.equal(await changed, undefined);
    const removed = Corvane.db.remove("ds", "id", 2);
    deliver(page, 61, { Error: "locked", GUID: "ds" });
    deliver(page, 52, { Message: "", GUID: "ds" });
    await assert.rejects(removed, { message: "locked" });
    Corvane.db.close("ds");

    const binding = { GUID: "ds", DriverID: "SQLite", QueryText: "SELECT * FROM t", Settings: settings };
    assert.deepEqual(posted(posts), [
      { MessageID: 52, MessageData: binding },
      { MessageID: 53, MessageData: { ...binding, Fields: ["name"] } },
      { MessageID: 55, MessageData: { GUID: "ds" } },
      { MessageID: 57, MessageData: { GUID: "ds", Row: { name: "Bob" }, IndexName: "id", ReturnAutoInc: true } },
      { MessageID: 58, MessageData: { Row: { name: "Bo" }, IndexName: "id", IndexValue: "2", GUID: "ds" } },
      { MessageID: 52, MessageData: { GUID: "ds" } },
      { MessageID: 59, MessageData: { IndexName: "id", IndexValue: "2", GUID: "ds" } },
      { MessageID: 52, MessageData: { GUID: "ds" } },
      { MessageID: 62, MessageData: { GUID: "ds", Settings: settings } },
    ]);
  });

  await t.test("connection events", () => {
    const { page, Corvane } = loadPage();
    const log = [];
    Corvane.db.onConnect((event) => log.push("up:" + event.GUID));
    Corvane.db.onDisconnect((event) => log.push("down:" + event.GUID));
    for (const id of [83, 81, 84, 82]) deliver(page, id, { GUID: "c" });
    assert.deepEqual(log, ["up:c", "down:c"]);
  });
});
