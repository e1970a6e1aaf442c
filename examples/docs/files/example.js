// Writes a text file into the temporary folder, reads it back and lists the folder.
async function example() {
  const { Path: temp } = await Corvane.shell.path(Corvane.PathType.NP_TEMP);
  const path = `${temp}/corvane-files-example.txt`;

  // Messages are handled in the order they are sent, so the read sees the write.
  Corvane.files.writeText(path, "first line\nsecond line\n");
  const text = await Corvane.files.readText(path);
  const { Files } = await Corvane.files.list(temp);
  Corvane.shell.deleteFile(path);
  return { lines: text.split("\n").filter(Boolean), listed: Files.includes(path) };
}
