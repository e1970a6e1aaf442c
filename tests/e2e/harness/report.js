/*
 * report.js: how an end-to-end test page hands its findings to the test.
 *
 * report(name, value) records a value; reportDone() marks the page's work as
 * finished. Each call writes everything recorded so far, as JSON
 * {"done", "results", "errors"}, through the host's local-file route to the
 * path the test put into config.js (CorvaneTestConfig.resultPath). Both
 * return a promise that settles once that write is through. Uncaught errors
 * and rejected promises of the page are recorded under "errors".
 *
 * A page opened as a further window (its address ends in "?form=" + its form
 * class X) writes to a file of its own, resultPath with ".json" replaced by
 * "." + X + ".json", so that the pages of one application do not overwrite
 * each other's findings. Include corvane.js before this script.
 */
(function (root) {
  "use strict";

  const config = root.CorvaneTestConfig;
  const formClass = root.Corvane.windows.currentFormClass();
  const resultPath = formClass ? config.resultPath.replace(/\.json$/, `.${formClass}.json`) : config.resultPath;
  const state = { done: false, results: {}, errors: [] };
  // Writes go out one after the other, so the file always ends with the latest state.
  let writing = Promise.resolve();

  function base64OfText(text) {
    const bytes = new TextEncoder().encode(text);
    let binary = "";
    for (const byte of bytes) binary += String.fromCharCode(byte);
    return btoa(binary);
  }

  async function post(text) {
    const response = await fetch("/?localfile=" + encodeURIComponent(resultPath), {
      method: "POST",
      body: JSON.stringify({ Bytes: base64OfText(text) }),
    });
    if (!response.ok) throw new Error(`report.js: writing the results answered ${response.status}.`);
  }

  function write() {
    const text = JSON.stringify(state);
    writing = writing.then(() => post(text)).catch((error) => console.error(error));
    return writing;
  }

  function describe(error) {
    return error instanceof Error ? `${error.name}: ${error.message}` : String(error);
  }

  root.report = function (name, value) {
    state.results[name] = value === undefined ? null : value;
    return write();
  };

  root.reportDone = function () {
    state.done = true;
    return write();
  };

  root.addEventListener("error", (event) => {
    state.errors.push(describe(event.error ?? event.message));
    write();
  });
  root.addEventListener("unhandledrejection", (event) => {
    state.errors.push(describe(event.reason));
    write();
  });
})(globalThis);
