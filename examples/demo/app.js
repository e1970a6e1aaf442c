// Corvane Demo: the page asks, the host answers, and the page shows both.
"use strict";

const { MessageID } = Corvane;
const ANSWER_TIMEOUT_MS = 5000;
const SAMPLE_TEXTS = ["Crème brûlée, naïve café", "表計算ソフト · 한국어 · 中文", "😀 🎉 🚀 (outside the basic plane)"];

// The second window: opened from the package entry "Demo.DemoSecondForm.json"
// and addressed by its form class; the pages address each other by form ID.
const SECOND_UNIT = "Demo";
const SECOND_FORM = "DemoSecondForm";
const MAIN_ID = "demo-main";
const SECOND_ID = "demo-second";
const GREETING = "Hello from the second window 👋";

const $ = (id) => document.getElementById(id);

function setBadge(id, text, tone = "") {
  const badge = $(id);
  badge.textContent = text;
  badge.dataset.tone = tone;
}

function formatMs(ms) {
  return ms < 10 ? ms.toFixed(3) : ms.toFixed(1);
}

// Answers to 16 carry no GUID: the next one is taken as the answer, so only
// one task at a time may ask.
let queue = Promise.resolve();
function exclusive(task) {
  const run = queue.then(task);
  queue = run.catch(() => {});
  return run;
}

// Only the bridge tasks lock their buttons; the second window's card stays usable.
function setBusy(busy) {
  for (const button of document.querySelectorAll(".task .button")) button.disabled = busy;
}

function windowReady() {
  return Corvane.requestAny(MessageID.NM_WINDOW_READY, {}, { timeoutMs: ANSWER_TIMEOUT_MS });
}

let ownFormClass = "";

async function showWindowIdentity() {
  const answer = await windowReady();
  ownFormClass = answer.FormClass;
  $("form-class").textContent = answer.FormClass || "(none)";
  $("form-id").textContent = answer.FormID || "(not registered)";
  $("form-html").textContent = answer.HTML || "(none)";
  setBadge("ready-state", "answered", "ok");
}

function tripCount() {
  const count = Number.parseInt($("trip-count").value, 10) || 1;
  return Math.min(Math.max(count, 1), 10000);
}

// The page's clock ticks in whole milliseconds, coarser than one round trip:
// the mean over many trips is what it measures well.
async function runRoundTrips(count) {
  setBadge("trip-state", "running", "busy");
  const progress = $("trip-progress");
  progress.style.width = "0";
  let slowest = 0;
  const start = performance.now();
  for (let i = 0; i < count; i++) {
    const tripStart = performance.now();
    await windowReady();
    slowest = Math.max(slowest, performance.now() - tripStart);
    progress.style.width = `${((i + 1) / count) * 100}%`;
  }
  const total = performance.now() - start;
  $("trip-mean").textContent = formatMs(total / count);
  $("trip-rate").textContent = Math.round((count * 1000) / total).toLocaleString("en");
  $("trip-total").textContent = Math.round(total).toLocaleString("en");
  $("trip-slowest").textContent = Math.round(slowest).toLocaleString("en");
  setBadge("trip-state", `${count} done`, "ok");
}

async function echo(text) {
  Corvane.send(MessageID.NM_WINDOW_UPDATE, { FormClass: text });
  return (await windowReady()).FormClass;
}

function addEchoRow(sent, received) {
  const row = document.createElement("tr");
  const same = sent === received;
  for (const [text, className] of [
    [sent, "text"],
    [received, "text"],
    [same ? "✓ intact" : "✗ changed", same ? "ok" : "bad"],
  ]) {
    const cell = document.createElement("td");
    cell.textContent = text;
    cell.className = className;
    row.appendChild(cell);
  }
  $("echo-rows").appendChild(row);
  return same;
}

async function echoTexts(texts) {
  setBadge("text-state", "running", "busy");
  let intact = 0;
  try {
    for (const text of texts) {
      if (addEchoRow(text, await echo(text))) intact++;
    }
  } finally {
    await echo(ownFormClass);
  }
  setBadge("text-state", `${intact} of ${texts.length} intact`, intact === texts.length ? "ok" : "bad");
}

// Runs one bridge task with the buttons locked and shows a failure on its badge.
function task(badgeId, work) {
  return exclusive(async () => {
    setBusy(true);
    try {
      await work();
    } catch (error) {
      setBadge(badgeId, "failed", "bad");
      console.error(error);
    } finally {
      setBusy(false);
    }
  });
}

// One line of a conversation: "out" (sent), "in" (received) or "note".
function addChatLine(listId, kind, text, who = "") {
  const line = document.createElement("li");
  line.className = kind;
  if (who) {
    const label = document.createElement("span");
    label.className = "who";
    label.textContent = who;
    line.appendChild(label);
  }
  line.append(text);
  const list = $(listId);
  list.appendChild(line);
  list.scrollTop = list.scrollHeight;
}

// A chat form sends its text to `formID` and shows it as sent.
function connectChat(formId, listId, senderFormID, formID, to) {
  const form = $(formId);
  const input = form.querySelector("input");
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    if (!input.value) return;
    Corvane.windows.send(senderFormID, formID, input.value);
    addChatLine(listId, "out", input.value, `to ${to}`);
  });
  return (enabled) => {
    for (const control of form.elements) control.disabled = !enabled;
  };
}

// Updates: a check, an install with its progress, and the restart the page decides on.
function startUpdatesCard() {
  const url = () => $("update-url").value;
  Corvane.update.onProgress((progress) => {
    $("update-progress").max = progress.Size || 1;
    $("update-progress").value = progress.Position;
  });
  Corvane.update.onRestartNeeded(() => {
    $("update-restart").hidden = false;
    setBadge("update-state", "restart to finish", "ok");
  });
  $("update-form").addEventListener("submit", (event) => {
    event.preventDefault();
    task("update-state", async () => {
      const newer = await Corvane.update.check(url(), { log: true });
      setBadge("update-state", newer ? "newer version found" : "up to date", "ok");
      $("update-install").disabled = !newer;
    });
  });
  $("update-install").addEventListener("click", () =>
    task("update-state", async () => {
      const outcome = await Corvane.update.install(url(), { log: true });
      $("update-install").disabled = true;
      if ($("update-restart").hidden) {
        setBadge("update-state", `${outcome.Installed} installed, ${outcome.Failed} failed`, outcome.Failed ? "bad" : "ok");
      }
    })
  );
  $("update-restart").addEventListener("click", () => Corvane.update.restart());
}

function startMainWindow() {
  $("quit").addEventListener("click", () => Corvane.send(MessageID.NM_APP_TERMINATE, {}));
  $("trip-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const count = tripCount();
    task("trip-state", () => runRoundTrips(count));
  });
  $("echo-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const text = $("echo-text").value;
    if (text) task("text-state", () => echoTexts([text]));
  });

  // Registered before the identity is asked for, so that it shows.
  Corvane.windows.register(MAIN_ID);
  task("ready-state", showWindowIdentity);
  task("trip-state", () => runRoundTrips(tripCount()));
  task("text-state", () => echoTexts(SAMPLE_TEXTS));
  startSecondWindowCard();
  startMenusCard();
  startTrayCard();
  startPrintCard();
  startUpdatesCard();
  task("desk-state", startDesktopServicesCard);
  task("book-state", startAddressBookCard);
  // "--open-second-window" on the command line (NM_APP_PARAMS) opens it at start.
  Corvane.shell.params({ timeoutMs: ANSWER_TIMEOUT_MS }).then((params) => {
    if (params.ParamStr.includes("--open-second-window")) $("second-open").click();
  });
}

// A setting kept between starts in an INI file under the user's data folder.
const INI_SECTION = "Demo";
async function startDesktopServicesCard() {
  const { ValueType, PathType } = Corvane;
  const dataFolder = (await Corvane.shell.path(PathType.NP_APPDATA, { timeoutMs: ANSWER_TIMEOUT_MS })).Path;
  const iniFile = `${dataFolder}/corvane-demo.ini`;
  $("ini-path").textContent = iniFile;
  $("drag-path").textContent = iniFile;

  const visits = await Corvane.ini.read(iniFile, INI_SECTION, "Starts", ValueType.IR_INTEGER, { default: 0, timeoutMs: ANSWER_TIMEOUT_MS });
  const starts = visits.Value + 1;
  Corvane.ini.write(iniFile, INI_SECTION, "Starts", ValueType.IR_INTEGER, starts);
  $("visits").textContent = starts === 1 ? "for the first time" : `${starts} times`;
  const note = await Corvane.ini.read(iniFile, INI_SECTION, "Note", ValueType.IR_STRING, { default: "", timeoutMs: ANSWER_TIMEOUT_MS });
  $("note-text").value = note.Value;

  setBadge("desk-state", "ready", "ok");

  $("note-form").addEventListener("submit", (event) => {
    event.preventDefault();
    Corvane.ini.write(iniFile, INI_SECTION, "Note", ValueType.IR_STRING, $("note-text").value);
    setBadge("desk-state", "note saved", "ok");
  });
  $("box-open").addEventListener("click", async () => {
    const buttons = ["Yes", "No", "Not sure"];
    const answer = await Corvane.dialogs.messageBox({
      Title: "Corvane Demo",
      Text: "Do native dialogs feel at home here?",
      DialogType: "question",
      Buttons: buttons,
    });
    const chosen = buttons[answer.ModalResult - 1000] ?? "closed";
    $("box-answer").textContent = `${chosen} (${answer.ModalResult})`;
  });
  $("command-form").addEventListener("submit", (event) => {
    event.preventDefault();
    task("desk-state", async () => {
      const answer = await Corvane.shell.execute($("command-text").value, "", { timeoutMs: 30000 });
      $("command-output").textContent = answer.Result || "(no output)";
      setBadge("desk-state", "command done", "ok");
    });
  });
}

// The demo's logo as a PNG data URL, drawn the way the page header shows it.
function logoPng(size) {
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = size;
  const g = canvas.getContext("2d");
  const gradient = g.createLinearGradient(0, 0, size, size);
  gradient.addColorStop(0, "#3a63f3");
  gradient.addColorStop(1, "#8a5cf6");
  g.fillStyle = gradient;
  g.beginPath();
  g.roundRect(0, 0, size, size, size * 0.27);
  g.fill();
  g.fillStyle = "#fff";
  g.font = `700 ${size / 2}px sans-serif`;
  g.textAlign = "center";
  g.textBaseline = "middle";
  g.fillText("C", size / 2, size / 2);
  return canvas.toDataURL("image/png");
}

// Lists the printers, then prints two pages to the chosen one.
async function startPrintCard() {
  const select = $("print-printer");
  const { Devices } = await Corvane.print.printers({ timeoutMs: ANSWER_TIMEOUT_MS });
  const { Device } = await Corvane.print.current({ timeoutMs: ANSWER_TIMEOUT_MS });
  for (const name of Devices) select.add(new Option(name, name, false, name === Device));

  $("print-form").addEventListener("submit", (event) => {
    event.preventDefault();
    task("print-state", async () => {
      const p = Corvane.print;
      setBadge("print-state", "printing", "busy");
      await p.choose(select.value);
      const { Width, Height } = await p.pageSize();
      await p.begin();
      await p.image(logoPng(96), 40, 40, { Width: 48, Height: 48 });
      await p.settings({ FontFamily: "Sans", FontSize: 22, FontColor: "#1a3c6e" });
      await p.text(100, 48, "<b>Corvane</b> demo print");
      await p.settings({ FontSize: 11, FontColor: "#333", LineColor: "#1a3c6e", LineWidth: 1,
        FillKind: "gradient", FillColor: "#e8edff", FillColorTo: "#ffffff" });
      await p.rect(40, 110, Width - 80, 60, 8);
      await p.text(52, 122, `Printed on ${new Date().toLocaleString()} to <i>${select.value}</i>.`);
      await p.text(52, 142, "Text stays text: search for it in the PDF. Grüße, 東京.");
      await p.settings({ FillKind: "solid", FillColor: "#8a5cf6", LineKind: "dash" });
      await p.ellipse(40, 200, 120, 80);
      await p.arc(260, 240, 40, 0, 270);
      await p.polygon([{ x: 340, y: 280 }, { x: 390, y: 200 }, { x: 440, y: 280 }]);
      await p.settings({ LineKind: "dot", LineWidth: 2 });
      await p.polyline([{ x: 40, y: 320 }, { x: 140, y: 360 }, { x: 240, y: 320 }, { x: 340, y: 360 }]);
      await p.newPage();
      await p.settings({ FontSize: 16 });
      await p.text(40, 40, "<b>Page 2</b>");
      await p.image(logoPng(192), 40, 80);
      await p.line(40, Height - 40, Width - 40, Height - 40);
      await p.end();
      setBadge("print-state", `sent to ${select.value}`, "ok");
    });
  });
}

// An address book in an SQLite file under the user's data folder. A script
// project runs statements on its connection (85); what the user typed goes
// into them only as SQL string literals, and the search filters the rows the
// page already has.
const sqlText = (text) => `'${String(text).replaceAll("'", "''")}'`;  // SQLite knows no other escape

async function startAddressBookCard() {
  const opts = { timeoutMs: ANSWER_TIMEOUT_MS };
  const dataFolder = (await Corvane.shell.path(Corvane.PathType.NP_APPDATA, opts)).Path;
  const connection = await Corvane.db.connect({ DBDriverGUID: "addressbook", DriverID: "SQLite",
    DataBase: `${dataFolder}/corvane-demo-addresses.db` }, opts);
  const exec = (sql) => Corvane.db.exec(connection, sql, opts);
  await exec("CREATE TABLE IF NOT EXISTS people (id INTEGER PRIMARY KEY AUTOINCREMENT, " +
    "name TEXT NOT NULL, phone TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '')");

  const form = $("book-form");
  const fieldNames = ["name", "phone", "email"];
  let people = [];
  let editing = null;  // the id of the row in the form, or null for a new one

  function fill(person) {
    editing = person ? person.id : null;
    for (const key of fieldNames) form.elements[key].value = person ? person[key] : "";
    $("book-save").textContent = person ? "Save" : "Add";
  }

  function render() {
    const wanted = $("book-search").value.trim().toLocaleLowerCase();
    const list = $("book-list");
    list.replaceChildren();
    for (const person of people) {
      const text = fieldNames.map((key) => person[key]).join(" ").toLocaleLowerCase();
      if (wanted && !text.includes(wanted)) continue;
      const row = list.insertRow();
      for (const key of fieldNames) row.insertCell().textContent = person[key];
      const actions = row.insertCell();
      for (const [caption, act] of [["Edit", () => fill(person)], ["Delete", () => remove(person)]]) {
        const button = document.createElement("button");
        button.className = "button small";
        button.textContent = caption;
        button.addEventListener("click", act);
        actions.append(button);
      }
    }
    setBadge("book-state", `${people.length} ${people.length === 1 ? "entry" : "entries"}`, "ok");
  }

  async function reload() {
    people = (await exec("SELECT id, name, phone, email FROM people ORDER BY name COLLATE NOCASE")).Rows;
    render();
  }

  function remove(person) {
    task("book-state", async () => {
      await exec(`DELETE FROM people WHERE id = ${Number(person.id)}`);
      if (editing === person.id) fill(null);
      await reload();
    });
  }

  form.addEventListener("submit", (event) => {
    event.preventDefault();
    const values = fieldNames.map((key) => sqlText(form.elements[key].value.trim()));
    if (!form.elements.name.value.trim()) return;
    task("book-state", async () => {
      if (editing === null) {
        await exec(`INSERT INTO people (name, phone, email) VALUES (${values.join(", ")})`);
      } else {
        const assignments = fieldNames.map((key, i) => `${key} = ${values[i]}`).join(", ");
        await exec(`UPDATE people SET ${assignments} WHERE id = ${Number(editing)}`);
      }
      fill(null);
      await reload();
    });
  });
  $("book-cancel").addEventListener("click", () => fill(null));
  $("book-search").addEventListener("input", render);
  await reload();
}

// The page's own menu bar (with a check item and a radio group), a context
// menu, and the settings file as something to drag out of the window.
function startMenusCard() {
  const choose = (text) => ($("menu-choice").textContent = text);
  const theme = (name) => ({
    Caption: name,
    RadioItem: true,
    AutoCheck: true,
    GroupIndex: 1,
    Checked: name === "Light",
    onClick: () => ($("menu-theme").textContent = name),
  });
  Corvane.menu.setMenuBar([
    { Caption: "File", Items: [
      { Caption: "Open second window", onClick: () => $("second-open").click() },
      { Caption: "-" },
      { Caption: "Quit", onClick: () => Corvane.send(MessageID.NM_APP_TERMINATE, {}) },
    ] },
    { Caption: "View", Items: [
      { Caption: "Compact cards", AutoCheck: true, onClick: (click) => document.body.classList.toggle("compact", click.checked) },
      { Caption: "-" },
      { Caption: "Theme", Items: [theme("Light"), theme("Dark"), theme("High contrast")] },
    ] },
    { Caption: "Help", Items: [
      { Caption: "About Corvane Demo", onClick: () => Corvane.dialogs.messageBox({ Title: "Corvane Demo", Text: "Menus from the page, drawn by GTK.", Buttons: ["OK"] }) },
    ] },
  ]);
  Corvane.menu.onClick((click) => choose(`${click.item?.Caption ?? "?"} (${click.menu} ${click.index}${click.checked ? ", checked" : ""})`));

  $("menu-area").addEventListener("contextmenu", (event) => {
    event.preventDefault();
    Corvane.menu.popup([
      { Caption: "Say hello", onClick: () => setBadge("menu-state", "hello", "ok") },
      { Caption: "Disabled entry", Enabled: false },
      { Caption: "-" },
      { Caption: "More", Items: [{ Caption: "Nested choice" }] },
    ], { x: event.screenX, y: event.screenY });
  });

  // The host drags while the button is held; the page must not start a drag of its own.
  $("drag-file").addEventListener("mousedown", (event) => {
    const path = $("drag-path").textContent;
    if (event.button !== 0 || !path.startsWith("/")) return;
    event.preventDefault();
    Corvane.files.startDrag(path);
  });
}

// An icon in the desktop's tray with a menu, and a shortcut that works in
// every application; both bring the second window to the front.
function startTrayCard() {
  const showEvent = (text) => ($("tray-event").textContent = text);
  const theme = (name) => ({ Caption: name, RadioItem: true, GroupIndex: 1, Checked: name === "Light" });
  Corvane.tray.set({
    icon: "tray.svg",
    hint: "Corvane Demo",
    items: [
      { Caption: "Bring the second window forward", onClick: () => $("second-open").click() },
      { Caption: "-" },
      { Caption: "Theme", Items: [theme("Light"), theme("Dark")] },
      { Caption: "-" },
      { Caption: "Quit", onClick: () => Corvane.send(MessageID.NM_APP_TERMINATE, {}) },
    ],
  });
  Corvane.tray.onClick(() => showEvent("icon clicked (50)"));
  Corvane.tray.onMenuClick((click) =>
    showEvent(`${click.item?.Caption ?? "?"} (51, ${click.index}${click.checked ? ", checked" : ""})`)
  );

  let presses = 0;
  Corvane.shortcuts.add("CmdOrCtrl+Shift+D", () => {
    $("shortcut-presses").textContent = String(++presses);
    $("second-open").click();
  });
  setBadge("tray-state", "in the tray", "ok");
}

// The main window's side of the second window: open it, follow its events, talk to it.
function startSecondWindowCard() {
  let open = false;
  const setChat = connectChat("chat-main-form", "chat-main", MAIN_ID, SECOND_ID, "second window");
  const isSecond = (data) => data.FormClass === SECOND_FORM;
  const showEvent = (text) => ($("second-event").textContent = text);

  $("second-open").addEventListener("click", async () => {
    // A window it already owns is only brought forward, and no answer comes.
    if (open) {
      Corvane.windows.show(SECOND_FORM);
      return;
    }
    setBadge("second-state", "opening", "busy");
    try {
      await Corvane.windows.open(SECOND_FORM, SECOND_UNIT, null, { timeoutMs: ANSWER_TIMEOUT_MS });
    } catch (error) {
      setBadge("second-state", "failed", "bad");
      console.error(error);
    }
  });

  Corvane.windows.onShown((data) => {
    if (!isSecond(data)) return;
    open = true;
    setBadge("second-state", "open", "ok");
    $("second-open").textContent = "Bring it forward";
    showEvent("shown (1)");
  });
  Corvane.windows.onResized((data) => {
    if (!isSecond(data)) return;
    $("second-size").textContent = `${data.Width} × ${data.Height}`;
    showEvent("resized (6)");
  });
  Corvane.windows.onClosed((data) => {
    if (!isSecond(data)) return;
    open = false;
    setChat(false);
    setBadge("second-state", "closed");
    $("second-open").textContent = "Open second window";
    $("second-size").textContent = "–";
    showEvent("closed (2)");
    addChatLine("chat-main", "note", "The second window was closed.");
  });
  // Its greeting says it has registered, so messages to it arrive from now on.
  Corvane.windows.onMessage((data) => {
    addChatLine("chat-main", "in", data.Message ?? "", `from ${data.SenderFormID}`);
    if (data.SenderFormID === SECOND_ID) setChat(true);
  });
}

function startSecondWindow() {
  $("close").addEventListener("click", () => Corvane.windows.close(SECOND_FORM));
  const setChat = connectChat("chat-second-form", "chat-second", SECOND_ID, MAIN_ID, "main window");
  Corvane.windows.onMessage((data) => {
    addChatLine("chat-second", "in", data.Message ?? "", `from ${data.SenderFormID}`);
  });
  Corvane.windows.register(SECOND_ID);
  Corvane.windows.send(SECOND_ID, MAIN_ID, GREETING);
  addChatLine("chat-second", "out", GREETING, "to main window");
  setBadge("chat-state", "registered", "ok");
  setChat(true);
  task("ready-state", showWindowIdentity);
}

function start() {
  const second = Corvane.windows.currentFormClass() === SECOND_FORM;
  for (const part of document.querySelectorAll("[data-view]")) {
    part.hidden = part.dataset.view !== (second ? "second" : "main");
  }
  document.body.classList.toggle("second-window", second);
  $("address").textContent = location.pathname + location.search;
  if (!window.webkit?.messageHandlers?.ZylCorvane) {
    $("outside-host").hidden = false;
    setBadge("ready-state", "no host", "bad");
    for (const button of document.querySelectorAll(".button")) button.disabled = true;
    return;
  }
  if (second) {
    startSecondWindow();
  } else {
    startMainWindow();
  }
}

start();
