// Loads a native plug-in named on the command line and calls its Echo function:
//   examples/docs/run plug-ins build/lib/libcorvane-example-plugin.so
async function example() {
  const [, library] = (await Corvane.shell.params()).ParamStr;
  if (!library) throw new Error("give the plug-in's path as the first argument");

  const { Result: loaded } = await Corvane.plugins.load(library);
  if (loaded === 0) throw new Error(`${library} could not be loaded`);
  // Texts go in and out as they are; by convention they are JSON.
  const { Result } = await Corvane.plugins.callFunction(library, "Echo", JSON.stringify({ hello: "plug-in" }));
  Corvane.plugins.free(library);
  return { echoed: JSON.parse(Result) };
}
