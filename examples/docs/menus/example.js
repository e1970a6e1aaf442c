// Gives the window a menu bar and a context menu; choices arrive as clicks.
async function example() {
  const chosen = document.createElement("p");
  document.body.append(chosen);
  const show = (click) => (chosen.textContent = `chose ${click.index} in the ${click.menu}`);

  Corvane.menu.setMenuBar([
    { Caption: "File", Items: [
      { Caption: "New", onClick: show },
      { Caption: "-" },
      { Caption: "Quit", onClick: () => Corvane.shell.terminate() },
    ] },
    { Caption: "View", Items: [
      { Caption: "Word wrap", AutoCheck: true, Checked: true, onClick: show },
      { Caption: "Small", RadioItem: true, AutoCheck: true, GroupIndex: 1, Checked: true, onClick: show },
      { Caption: "Large", RadioItem: true, AutoCheck: true, GroupIndex: 1, onClick: show },
    ] },
  ]);

  // Without a position popup() only defines the menu; a right click opens it.
  Corvane.menu.popup([{ Caption: "Copy", onClick: show }, { Caption: "Paste", onClick: show }]);
  document.addEventListener("contextmenu", (event) => {
    event.preventDefault();
    Corvane.menu.popup(null, { x: event.screenX, y: event.screenY });
  });
  return { menuBar: ["File", "View"] };
}
