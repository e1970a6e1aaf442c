// Asks the host who this window is, retitles it and opens a second window.
async function example() {
  // The second window loads this page too; it only reports what it was given.
  if (Corvane.windows.currentFormClass() === "TNotes") {
    return { notes: (await Corvane.windows.ready()).HTML };
  }
  const me = await Corvane.windows.ready();
  Corvane.windows.update({ Caption: "Windows example", Width: 720 });

  // With settings the window is created hidden; show it once it exists.
  const notes = await Corvane.windows.open("TNotes", "Example", {
    Caption: "Notes",
    Width: 360,
    Height: 240,
    Position: "poMainFormCenter",
    HTML: "shopping list",
  });
  Corvane.windows.show(notes.FormClass);
  return { main: me.FormClass, opened: notes.FormClass };
}
