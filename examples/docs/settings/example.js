// Keeps a window size in an INI file and reads it back, with a default for a missing key.
async function example() {
  const { Path: temp } = await Corvane.shell.path(Corvane.PathType.NP_TEMP);
  const file = `${temp}/corvane-settings-example.ini`;
  const { IR_INTEGER, IR_STRING } = Corvane.ValueType;

  Corvane.ini.write(file, "Window", "Width", IR_INTEGER, 800);
  Corvane.ini.write(file, "Window", "Theme", IR_STRING, "dark");
  const width = await Corvane.ini.read(file, "Window", "Width", IR_INTEGER);
  const height = await Corvane.ini.read(file, "Window", "Height", IR_INTEGER, { default: 600 });
  const theme = await Corvane.ini.read(file, "Window", "Theme", IR_STRING);
  const { Result: hasWindow } = await Corvane.ini.sectionExists(file, "Window");
  Corvane.ini.eraseSection(file, "Window");
  return { width: width.Value, height: height.Value, theme: theme.Value, hasWindow };
}
