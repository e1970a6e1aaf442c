// Reads every row of the benchmark table through message 85 and reports the
// time from sending to having the rows as objects (or the error), then ends
// the application.
(async function () {
  "use strict";
  const config = globalThis.BenchConfig;
  let result;
  try {
    const start = performance.now();
    const connection = await Corvane.db.connect(
      config.Connection || { DriverID: "SQLite", DataBase: config.Database, OpenMode: "ReadOnly" });
    const answer = await Corvane.db.exec(connection, "SELECT * FROM bench");
    result = { Rows: answer.Rows.length, Ms: performance.now() - start };
  } catch (error) {
    result = { Rows: 0, Ms: 0, Error: String(error && error.message ? error.message : error) };
  }
  const bytes = new TextEncoder().encode(JSON.stringify(result));
  await fetch("/?localfile=" + encodeURIComponent(config.Report), {
    method: "POST",
    body: JSON.stringify({ Bytes: btoa(String.fromCharCode(...bytes)) }),
  });
  Corvane.send(Corvane.MessageID.NM_APP_TERMINATE, {});
})();
