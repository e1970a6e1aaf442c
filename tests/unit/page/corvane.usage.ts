// Compiled against page/corvane.d.ts only: each line shows what the declarations
// allow, each @ts-expect-error what they must refuse.

const openDialog: 32 = Corvane.MessageID.NM_OPENDIALOG_OPEN;
const user: 1024 = Corvane.MessageID.NM_USER;
const access: 131097 = Corvane.KeyAccess.KEY_READ;
const linux: Corvane.KnownMessageID = Corvane.MessageID.NM_GETOSVERSION;
// @ts-expect-error a name the library does not have
Corvane.MessageID.NM_WINDOW_MINIMIZE;
// @ts-expect-error the tables are read-only
Corvane.PathType.NP_TEMP = 4;
// @ts-expect-error a literal type, not any number
const wrong: 33 = Corvane.MessageID.NM_OPENDIALOG_OPEN;

interface OpenAnswer {
  GUID: string;
  Files: string[];
  Execute: boolean;
}

async function openFiles(): Promise<number> {
  const answer = await Corvane.request<OpenAnswer>(openDialog, { Title: "Open", IsAsync: true }, { timeoutMs: 5000 });
  // @ts-expect-error not part of the answer type
  answer.Missing;
  return answer.Files.length;
}

async function listFiles(): Promise<unknown> {
  const answer = await Corvane.requestAny(Corvane.MessageID.NM_GETFILES, { Directory: "/tmp" });
  return answer.Files;
}

const stop: Corvane.Unsubscribe = Corvane.on<{ Path: string }>(
  Corvane.MessageID.NM_FILEWATCH_CHANGE,
  (data, message) => console.log(data.Path.length, message.MessageID)
);
const stopAll = Corvane.onAny((message: Corvane.Message) => console.log(message.MessageData));
stop();
stopAll();

Corvane.send(Corvane.MessageID.NM_BEEP);
Corvane.send(87, { Printer: "PDF" });
// @ts-expect-error the number comes first
Corvane.send({ Path: "/tmp" });
// @ts-expect-error message data is an object
Corvane.send(Corvane.MessageID.NM_BEEP, "text");

const guid: string = Corvane.newGuid();
ReceiveMessageFromCorvane("");

const second: Corvane.WindowSettings = {
  WindowState: "wsNormal",
  Width: 640,
  Height: 480,
  Position: "poOwnerFormCenter",
  BorderStyle: "bsSizeToolWinBorder",
  BorderIcons: ["biSystemMenu", "biHelp"],
  Caption: "Second",
  FormStyle: "fsStayOnTop",
  FormClass: "TForm2",
  HTML: "second.html",
};
const noButtons: Corvane.WindowSettings = { BorderIcons: [] };
// @ts-expect-error not a window state
const badState: Corvane.WindowSettings = { WindowState: "maximized" };
// @ts-expect-error sizes are numbers
const badWidth: Corvane.WindowSettings = { Width: "640" };
// @ts-expect-error not a title-bar button
const badIcon: Corvane.WindowSettings = { BorderIcons: ["biClose"] };
// @ts-expect-error not a window-settings key
const badKey: Corvane.WindowSettings = { Title: "Second" };

async function openSecond(): Promise<string> {
  const opened = await Corvane.windows.open("TForm2", "Unit2", second, { timeoutMs: 5000 });
  Corvane.windows.show(opened.FormClass);
  await Corvane.windows.openModal("TForm3", "Unit3");
  const me = await Corvane.windows.ready();
  // @ts-expect-error the ready answer has no such key
  me.URL;
  return me.FormClass + me.FormID + me.HTML;
}

Corvane.windows.hide("TForm2");
Corvane.windows.showModal("TForm2");
Corvane.windows.close(Corvane.windows.currentFormClass());
Corvane.windows.loadURL("TForm2", "http://localhost/other.html");
Corvane.windows.update({ Caption: "Main" });
Corvane.windows.update({ Height: 300 }, "TForm2");
// @ts-expect-error settings come first
Corvane.windows.update("TForm2", { Height: 300 });
Corvane.windows.openDevTools();
Corvane.windows.register("editor");
Corvane.windows.register("editor", "TForm2");
Corvane.windows.send("main", "editor");
Corvane.windows.send("main", "editor", "saved");
Corvane.windows.broadcast("main", "saved");
Corvane.windows.unregister("editor");
// @ts-expect-error a message is text
Corvane.windows.broadcast("main", { Saved: true });

const stopEvents: Corvane.Unsubscribe[] = [
  Corvane.windows.onMessage((m) => console.log(m.FormID, m.SenderFormID, m.Message?.length)),
  Corvane.windows.onShown((e) => console.log(e.FormClass)),
  Corvane.windows.onClosed((e) => console.log(e.FormClass)),
  Corvane.windows.onResized((e) => console.log(e.FormClass, e.Height * e.Width)),
  // @ts-expect-error a shown window reports no size
  Corvane.windows.onShown((e) => console.log(e.Height)),
  Corvane.about.onVersionRequest(() => ({ BrowserVersion: navigator.userAgent, TessalVersion: "2.5" })),
  // @ts-expect-error the versions are sent at once, not awaited
  Corvane.about.onVersionRequest(async () => ({ BrowserVersion: "WebKitGTK" })),
];
stopEvents.forEach((stopOne) => stopOne());
Corvane.about.show({ TessalVersion: "2.5" });

// A module, so that names here do not meet the DOM's globals (stop, ...).
export { linux, user, access, wrong, openFiles, listFiles, guid, noButtons, badState, badWidth, badIcon, badKey, openSecond };
