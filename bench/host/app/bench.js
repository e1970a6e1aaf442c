// Runs the one benchmark that bench-config.js (written by bench/host/run for
// each run) names, and reports its result into the file the configuration
// names, through the host's local file route (the floor program serves the
// same route).
(function () {
  "use strict";

  const { NM_WINDOW_READY, NM_WINDOW_SHOW, NM_APP_TERMINATE } = Corvane.MessageID;
  const config = globalThis.BenchConfig;
  const FURTHER_WINDOWS = ["TForm2", "TForm3", "TForm4", "TForm5"];

  function base64OfText(text) {
    const bytes = new TextEncoder().encode(text);
    return btoa(Array.from(bytes, (byte) => String.fromCharCode(byte)).join(""));
  }

  // A further window (of formClass) reports to a file of its own.
  async function report(result, formClass = "") {
    const data = Object.assign({ Mode: config.Mode }, result);
    const path = formClass ? `${config.Report}.${formClass}` : config.Report;
    const answer = await fetch("/?localfile=" + encodeURIComponent(path), {
      method: "POST",
      body: JSON.stringify({ Bytes: base64OfText(JSON.stringify(data)) }),
    });
    if (!answer.ok) throw new Error(`bench: the report was not written (HTTP ${answer.status}).`);
  }

  async function reportRateAndQuit(count, start) {
    const ms = performance.now() - start;
    await report({ Count: count, Ms: ms, PerSecond: (count * 1000) / ms });
    Corvane.send(NM_APP_TERMINATE, {});
  }

  const benchmarks = {
    // One round trip, then the application ends: timed from outside.
    startup() {
      Corvane.on(NM_WINDOW_READY, () => Corvane.send(NM_APP_TERMINATE, {}));
      Corvane.send(NM_WINDOW_READY, {});
    },

    // One round trip, then the page stays idle until the process is measured
    // and killed. The answer goes along so that host and floor answers can be
    // compared.
    memory() {
      const stop = Corvane.on(NM_WINDOW_READY, (answer) => {
        stop();
        report({ Answer: answer });
      });
      Corvane.send(NM_WINDOW_READY, {});
    },

    // Five windows of this page, each after one round trip: the main one opens
    // the other four (the floor opens its own views), and each reports to a
    // file of its own once answered.
    windows() {
      const formClass = Corvane.windows.currentFormClass();
      const stop = Corvane.on(NM_WINDOW_READY, () => {
        stop();
        report({ FormClass: formClass }, formClass);
        if (formClass === "") {
          for (const further of FURTHER_WINDOWS) Corvane.send(NM_WINDOW_SHOW, { FormClass: further, UnitName: "Unit1" });
        }
      });
      Corvane.send(NM_WINDOW_READY, {});
    },

    // Each message is sent once the answer to the previous one has arrived.
    roundtrip() {
      let answered = 0;
      let start = 0;
      Corvane.on(NM_WINDOW_READY, () => {
        if (++answered < config.Count) {
          Corvane.send(NM_WINDOW_READY, {});
        } else {
          reportRateAndQuit(answered, start);
        }
      });
      start = performance.now();
      Corvane.send(NM_WINDOW_READY, {});
    },

    // One file of config.Size bytes read with message 36 into a Uint8Array.
    async readbytes() {
      const start = performance.now();
      const bytes = await Corvane.files.readBytes(config.File);
      const ms = performance.now() - start;
      if (bytes.length !== config.Size) throw new Error(`bench: read ${bytes.length} bytes, not ${config.Size}.`);
      await report({ Bytes: bytes.length, Ms: ms, MBPerSecond: bytes.length / 1e3 / ms });
      Corvane.send(NM_APP_TERMINATE, {});
    },

    // The same file through the host's GET route for local files: its JSON
    // answer, received whole.
    async localfile() {
      const start = performance.now();
      const answer = await fetch("/?localfile=" + encodeURIComponent(config.File));
      const body = await answer.arrayBuffer();
      const ms = performance.now() - start;
      if (!answer.ok || body.byteLength < config.Size) throw new Error(`bench: the route answered ${answer.status}.`);
      await report({ Bytes: config.Size, Ms: ms, MBPerSecond: config.Size / 1e3 / ms });
      Corvane.send(NM_APP_TERMINATE, {});
    },

    // config.Size bytes written with message 37; a round trip sent after it
    // is answered once the file is written.
    async writebytes() {
      const bytes = new Uint8Array(config.Size);
      for (let i = 0; i < bytes.length; i++) bytes[i] = (Math.imul(i, 2654435761) >>> 24) & 0xff;
      const written = new Promise((resolve) => {
        const stop = Corvane.on(NM_WINDOW_READY, () => {
          stop();
          resolve();
        });
      });
      const start = performance.now();
      Corvane.files.writeBytes(config.Output, bytes);
      Corvane.send(NM_WINDOW_READY, {});
      await written;
      const ms = performance.now() - start;
      await report({ Bytes: bytes.length, Ms: ms, MBPerSecond: bytes.length / 1e3 / ms });
      Corvane.send(NM_APP_TERMINATE, {});
    },

    // All messages leave at once; the clock stops at the last answer.
    burst() {
      let answered = 0;
      Corvane.on(NM_WINDOW_READY, () => {
        if (++answered === config.Count) reportRateAndQuit(answered, start);
      });
      const start = performance.now();
      for (let i = 0; i < config.Count; ++i) Corvane.send(NM_WINDOW_READY, {});
    },
  };

  window.addEventListener("load", () => {
    const run = benchmarks[config.Mode];
    if (!run) throw new Error(`bench: unknown mode "${config.Mode}".`);
    run();
  });
})();
