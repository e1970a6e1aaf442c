// Puts an icon with a menu into the tray and claims a shortcut for the whole desktop.
async function example() {
  const said = document.createElement("p");
  document.body.append(said);

  Corvane.tray.set({
    icon: "tray.svg",
    hint: "Corvane example",
    items: [
      { Caption: "Say hello", onClick: () => (said.textContent = "hello from the tray") },
      { Caption: "-" },
      { Caption: "Quit", onClick: () => Corvane.shell.terminate() },
    ],
  });
  Corvane.tray.onClick(() => (said.textContent = "the icon was clicked"));

  // Ctrl+Shift+K anywhere on the desktop, as long as no other program holds it.
  const shortcut = Corvane.shortcuts.add("CmdOrCtrl+Shift+K", () => (said.textContent = "Ctrl+Shift+K pressed"));
  return { shortcut, sameAs: Corvane.shortcuts.code("Ctrl+Shift+K") === shortcut };
}
