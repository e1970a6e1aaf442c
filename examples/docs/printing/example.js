// Prints a small page on the built-in "Save as PDF" printer, which saves it into Documents.
async function example() {
  const print = Corvane.print;
  await print.choose("Save as PDF");
  const { Width } = await print.pageSize();

  await print.begin();
  await print.settings({ FontFamily: "Sans", FontSize: 18, FontColor: "#1a3c6e", LineColor: "#1a3c6e" });
  await print.text(40, 40, "<b>Packing list</b>");
  await print.settings({ FontSize: 11, FontColor: "#000000", FillColor: "#eef2f8" });
  await print.rect(40, 80, Width - 80, 24, 4);
  await print.text(48, 86, "3 × notebook, 1 × pen");
  await print.line(40, 120, Width - 40, 120);
  await print.end();

  const { Device } = await print.current();
  return { printer: Device };
}
