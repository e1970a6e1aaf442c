// Asks for the operating system, runs a command and reads the command line.
async function example() {
  const os = await Corvane.shell.osVersion();
  // The host waits for the command and answers its standard output.
  const { Result } = await Corvane.shell.execute("echo hello from the shell");
  const { ParamCount } = await Corvane.shell.params();
  return {
    linux: os.Platform === Corvane.Platform.OP_LINUX,
    output: Result,
    arguments: ParamCount,
  };
}
