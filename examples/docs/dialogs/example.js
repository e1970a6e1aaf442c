// Asks a question in a native message box and tells which button was pressed.
async function example() {
  const buttons = ["Save", "Discard", "Cancel"];
  const answer = await Corvane.dialogs.messageBox({
    Title: "Save the changes?",
    Text: "The document has changed since it was opened.",
    DialogType: "question",
    Buttons: buttons,
  });
  // The first button answers 1000, the second 1001, and so on.
  return { pressed: buttons[answer.ModalResult - 1000] };
}
