// Asks whether the control file named on the command line announces a newer version:
//   examples/docs/run update http://127.0.0.1:8765/update.ini
async function example() {
  const [, url] = (await Corvane.shell.params()).ParamStr;
  if (!url) throw new Error("give the control file's address as the first argument");

  // The manifest says "Version": "1.0"; update.ini announces 2.0.
  const newer = await Corvane.update.check(url);
  // install(url) would download, verify and install the signed package next.
  return { newer };
}
