// Reads every row of the benchmark table through message 85 and reports the
// time from sending to having the rows as objects, then ends the application.
(async function () {
  "use strict";
  const config = globalThis.BenchConfig;
  const start = performance.now();
  const connection = await Corvane.db.connect(
    config.Connection || { DriverID: "SQLite", DataBase: config.Database, OpenMode: "ReadOnly" });
  const answer = await Corvane.db.exec(connection, "SELECT * FROM bench");
  const ms = performance.now() - start;
  const text = JSON.stringify({ Rows: answer.Rows.length, Ms: ms });
  const bytes = new TextEncoder().encode(text);
  await fetch("/?localfile=" + encodeURIComponent(config.Report), {
    method: "POST",
    body: JSON.stringify({ Bytes: btoa(String.fromCharCode(...bytes)) }),
  });
  Corvane.send(Corvane.MessageID.NM_APP_TERMINATE, {});
})();
