// Creates an SQLite database in the temporary folder, adds a row and reads it back.
async function example() {
  const { Path: temp } = await Corvane.shell.path(Corvane.PathType.NP_TEMP);
  const db = await Corvane.db.connect({ DriverID: "SQLite", DataBase: `${temp}/corvane-example.db` });

  await Corvane.db.exec(db, "DROP TABLE IF EXISTS notes");
  await Corvane.db.exec(db, "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT, done BOOLEAN)");
  const { RowsAffected } = await Corvane.db.exec(db, "INSERT INTO notes (text, done) VALUES ('buy milk', 0)");
  // Only a text that begins with "SELECT " answers rows.
  const { Rows } = await Corvane.db.exec(db, "SELECT id, text FROM notes");
  return { inserted: RowsAffected, rows: Rows };
}
