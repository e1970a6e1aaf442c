// Corvane Demo: the page asks, the host answers, and the page shows both.
"use strict";

const { MessageID } = Corvane;
const ANSWER_TIMEOUT_MS = 5000;
const SAMPLE_TEXTS = ["Crème brûlée, naïve café", "表計算ソフト · 한국어 · 中文", "😀 🎉 🚀 (outside the basic plane)"];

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

function setBusy(busy) {
  for (const button of document.querySelectorAll("main .button")) button.disabled = busy;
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
  $("form-html").textContent = answer.HTML || "(none: this is the main window)";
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

function start() {
  $("origin").textContent = location.origin;
  if (!window.webkit?.messageHandlers?.ZylCorvane) {
    $("outside-host").hidden = false;
    setBadge("ready-state", "no host", "bad");
    for (const button of document.querySelectorAll(".button")) button.disabled = true;
    return;
  }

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

  task("ready-state", showWindowIdentity);
  task("trip-state", () => runRoundTrips(tripCount()));
  task("text-state", () => echoTexts(SAMPLE_TEXTS));
}

start();
