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
  startUpdatesCard();
  task("desk-state", startDesktopServicesCard);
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
