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

async function useFiles(): Promise<number> {
  const text: string | null = await Corvane.files.readText("notes.txt", { async: true, timeoutMs: 1000 });
  const bytes = await Corvane.files.readBytes("image.png");
  if (text === null || bytes === null) return 0;
  // @ts-expect-error a missing file reads as null
  const length: number = (await Corvane.files.readText("other.txt")).length;
  Corvane.files.writeText("copy.txt", text);
  Corvane.files.writeBytes("copy.png", bytes);
  // @ts-expect-error bytes travel as a Uint8Array
  Corvane.files.writeBytes("copy.png", "iVBORw0KGgo=");
  const listing = await Corvane.files.list("/tmp", { timeoutMs: 1000 });
  Corvane.files.watch("notes.txt");
  Corvane.files.unwatch("notes.txt");
  const stopWatching: Corvane.Unsubscribe = Corvane.files.onChange((event) => console.log(event.Path));
  stopWatching();
  return text.length + bytes.byteLength + listing.Files.length + length;
}

async function useIni(): Promise<string> {
  const on = await Corvane.ini.read("app.ini", "Main", "On", Corvane.ValueType.IR_BOOL, { default: false });
  const flag: boolean = on.Value;
  const when = await Corvane.ini.read("app.ini", "Main", "When", Corvane.ValueType.IR_DATETIME, {
    default: "2024-01-01T00:00:00.000Z",
  });
  const sections = await Corvane.ini.read("app.ini", "", "", Corvane.ValueType.IR_SECTIONS);
  const children: string[] = (await Corvane.ini.read("app.ini", "Top", "", 13, { recurse: true })).Value;
  // @ts-expect-error the default of a Boolean is a Boolean
  Corvane.ini.read("app.ini", "Main", "On", Corvane.ValueType.IR_BOOL, { default: "yes" });
  // @ts-expect-error lists have no default
  Corvane.ini.read("app.ini", "", "", Corvane.ValueType.IR_SECTIONS, { default: [] });
  Corvane.ini.write("app.ini", "Main", "Width", Corvane.ValueType.IR_INTEGER, 640);
  Corvane.ini.write("app.ini", "Main", "Blob", Corvane.ValueType.IR_BINARY_STREAM, "bytes as text");
  // @ts-expect-error an integer is written as a number
  Corvane.ini.write("app.ini", "Main", "Width", Corvane.ValueType.IR_INTEGER, "640");
  // @ts-expect-error lists cannot be written
  Corvane.ini.write("app.ini", "Main", "Keys", Corvane.ValueType.IR_SECTION, ["a"]);
  Corvane.ini.deleteKey("app.ini", "Main", "Width");
  Corvane.ini.eraseSection("app.ini", "Main");
  const exists: boolean = (await Corvane.ini.sectionExists("app.ini", "Main")).Result;
  const valueExists: boolean = (await Corvane.ini.valueExists("app.ini", "Main", "On")).Result;
  return `${flag} ${when.Value} ${sections.Value.join()} ${children.length} ${exists} ${valueExists}`;
}

async function useRegistry(): Promise<number> {
  const handle = Corvane.newGuid();
  const opened = await Corvane.registry.openKey(handle, "Software\\Zyl\\App", {
    access: Corvane.KeyAccess.KEY_READ,
    canCreate: true,
    timeoutMs: 1000,
  });
  if (!opened.Result) return 0;
  const width: number = (await Corvane.registry.read(handle, "Width", Corvane.ValueType.IR_INTEGER)).Value;
  const paid: number = (await Corvane.registry.read(handle, "Paid", Corvane.ValueType.IR_CURRENCY)).Value;
  const blob: number[] = (
    await Corvane.registry.read(handle, "Blob", Corvane.ValueType.IR_BINARY_STREAM, { bufferSize: 16 })
  ).Value;
  // @ts-expect-error bytes are read with a buffer size
  Corvane.registry.read(handle, "Blob", Corvane.ValueType.IR_BINARY_STREAM);
  // @ts-expect-error 64-bit integers are not kept in the registry store
  Corvane.registry.read(handle, "Big", Corvane.ValueType.IR_INT64);
  Corvane.registry.write(handle, "Name", Corvane.ValueType.IR_EXPAND_STRING, "%HOME%");
  Corvane.registry.write(handle, "Blob", Corvane.ValueType.IR_BINARY_STREAM, Uint8Array.of(1, 2, 3), { bufferSize: 2 });
  Corvane.registry.write(handle, "Blob", Corvane.ValueType.IR_BINARY_STREAM, [1, 2, 3]);
  // @ts-expect-error a Boolean is written as a Boolean
  Corvane.registry.write(handle, "On", Corvane.ValueType.IR_BOOL, 1);
  const deleted: boolean = (await Corvane.registry.deleteValue(handle, "Name")).Result;
  const has: boolean = (await Corvane.registry.valueExists(handle, "Name")).Result;
  const closed: string = (await Corvane.registry.closeKey(handle)).GUID;
  Corvane.registry.destroy(handle);
  const created = await Corvane.registry.createKey("Software\\Zyl\\New");
  const removed = await Corvane.registry.deleteKey("Software\\Zyl\\New");
  const known = await Corvane.registry.keyExists("Software\\Zyl\\App");
  const stopRejects = Corvane.registry.onReject((event) => console.log(event.GUID));
  stopRejects();
  return width + paid + blob[0] + Number(deleted && has && created.Result && removed.Result && known.Result) + closed.length;
}

async function useDialogs(): Promise<string> {
  const chosen = await Corvane.dialogs.open({
    Title: "Open",
    FileName: "notes.txt",
    DefaultExt: "txt",
    Filter: "Text|*.txt|All|*",
    FilterIndex: 1,
    Options: ["ofAllowMultiSelect", "ofForceShowHidden"],
  });
  // @ts-expect-error a cancelled dialog has no files
  chosen.Files;
  const saved = await Corvane.dialogs.save({ Options: ["ofOverwritePrompt", "ofNoChangeDir"] }, { timeoutMs: 60000 });
  // @ts-expect-error not a dialog option
  Corvane.dialogs.open({ Options: ["ofMultiSelect"] });
  Corvane.dialogs.error("Failed", "The file could not be read.");
  const answer = await Corvane.dialogs.messageBox({
    Title: "Save changes?",
    Text: "Unsaved changes are lost otherwise.",
    DialogType: "question",
    Buttons: ["Save", "Discard", "Cancel"],
    VerificationText: "Do not ask again",
    VerificationChecked: false,
  });
  // @ts-expect-error not a dialog type
  Corvane.dialogs.messageBox({ DialogType: "Error" });
  const files = chosen.Execute ? chosen.Files.join() + chosen.FileName : "";
  return `${files} ${saved.Execute} ${answer.ModalResult} ${answer.VerificationChecked}`;
}

async function useShell(): Promise<string> {
  Corvane.shell.notify("Done", "The export has finished.", "export");
  Corvane.shell.notify();
  Corvane.shell.beep();
  Corvane.shell.showFile("/tmp/a.txt");
  Corvane.shell.openPath("/tmp/a.txt");
  Corvane.shell.openURL("https://example.org/");
  Corvane.shell.deleteFile("/tmp/a.txt");
  const { X, Y } = await Corvane.shell.cursor();
  const temp: string = (await Corvane.shell.path(Corvane.PathType.NP_TEMP)).Path;
  const output: string = (await Corvane.shell.execute("ls", "/tmp", { timeoutMs: 5000 })).Result;
  const params = await Corvane.shell.params();
  const os = await Corvane.shell.osVersion();
  const linuxOs: boolean = os.Platform === Corvane.Platform.OP_LINUX;
  // @ts-expect-error not an architecture code
  const arm: boolean = os.Architecture === 8;
  // @ts-expect-error the command comes first
  Corvane.shell.execute({ Command: "ls" });
  Corvane.clipboard.setText(output);
  const pasted: string = (await Corvane.clipboard.getText()).Text;
  const image: boolean = (await Corvane.clipboard.hasFormat(Corvane.ClipboardFormat.NC_BITMAP)).HasFormat;
  const terminate: () => void = Corvane.shell.terminate;
  const system = `${os.ToString} ${os.Build} ${linuxOs} ${arm}`;
  return `${X + Y} ${temp} ${params.ParamCount} ${params.ParamStr[0]} ${system} ${pasted} ${image} ${terminate}`;
}

async function useUpdate(): Promise<string> {
  const url = "https://updates.example.org/app/update.ini";
  const newer: boolean = await Corvane.update.check(url, { log: true, timeoutMs: 30000 });
  const stopProgress = Corvane.update.onProgress((p) => console.log(p.FileName, p.Position / (p.Size || 1)));
  const stopRestart = Corvane.update.onRestartNeeded(() => Corvane.update.restart());
  const outcome = await Corvane.update.install(url, { username: "me", password: "pw" });
  stopProgress();
  stopRestart();
  // @ts-expect-error the log switch is a boolean
  Corvane.update.check(url, { log: "yes" });
  return `${newer} ${outcome.Installed + outcome.Failed}`;
}

async function usePlugins(): Promise<string> {
  const loaded: number = (await Corvane.plugins.load("./libdemo.so")).Result;
  await Corvane.plugins.call("./libdemo.so", "Start", JSON.stringify({ interval: 1000 }));
  await Corvane.plugins.call("./libdemo.so", "Stop");
  const result: string = (await Corvane.plugins.callFunction("./libdemo.so", "Sum", "[1,2]")).Result;
  // @ts-expect-error texts go in as text
  Corvane.plugins.callFunction("./libdemo.so", "Sum", [1, 2]);
  const stopEvents = Corvane.plugins.onEvent((event) => console.log(event.ID + 1, event.Data.length));
  stopEvents();
  Corvane.plugins.free("./libdemo.so");
  return `${loaded} ${result}`;
}

function useMenus(): void {
  const items: Corvane.MenuItem[] = [
    { Caption: "View", Items: [{ Caption: "Wrap", AutoCheck: true, onClick: (click) => console.log(click.checked) }] },
    { Caption: "-" },
    { Caption: "Small", RadioItem: true, AutoCheck: true, GroupIndex: 1 },
  ];
  Corvane.menu.setMenuBar(items);
  Corvane.menu.popup(items, { x: 10, y: 20 });
  Corvane.menu.popup(null, { x: 10, y: 20 });
  // @ts-expect-error captions are text
  Corvane.menu.setMenuBar([{ Caption: 5 }]);
  const stop = Corvane.menu.onClick((click) => console.log(click.menu === "popup", click.path[0], click.item?.Caption));
  stop();
  Corvane.files.startDrag("/tmp/report.pdf");
}

function useTrayAndShortcuts(): number {
  Corvane.tray.set({
    icon: "tray.png",
    hint: "Demo",
    items: [{ Caption: "Show", onClick: (click) => console.log(click.index) }, { Caption: "-" }, { Caption: "Quit", Enabled: false }],
  });
  // @ts-expect-error tray items check nothing by themselves
  Corvane.tray.set({ items: [{ Caption: "Wrap", AutoCheck: true }] });
  const stopClicks = Corvane.tray.onClick(() => console.log("icon"));
  const stopMenu = Corvane.tray.onMenuClick((click) => console.log(click.path[0], click.checked, click.item?.Caption));
  stopClicks();
  stopMenu();
  const code = Corvane.shortcuts.add("CmdOrCtrl+Shift+K", (press) => console.log(press.shortcut));
  Corvane.shortcuts.add(Corvane.ShortcutModifier.Alt + 112);
  const stopPresses = Corvane.shortcuts.onPress((press) => console.log(press.shortcut === code));
  stopPresses();
  Corvane.shortcuts.remove(code);
  return Corvane.shortcuts.code("Alt+F1");
}

async function useDb(): Promise<number> {
  const connection = await Corvane.db.connect({ DriverID: "SQLite", DataBase: "app.db", OpenMode: "CreateUTF8" });
  const answer = await Corvane.db.exec(connection, "SELECT id, name FROM people");
  const first = answer.Rows[0]?.name;
  // @ts-expect-error a connection needs its driver
  Corvane.db.connect({ DataBase: "app.db" });
  await Corvane.db.open("people", "SQLite", "SELECT * FROM people", { DataBase: "app.db", DBDriverGUID: connection });
  const rows: Corvane.DbTextRow[] = await Corvane.db.rows("people", ["name"]);
  const ids: Record<string, string> = await Corvane.db.insert("people", { name: "Ann", born: "2001-02-03T00:00:00.000Z" }, "id", { returnAutoInc: true });
  await Corvane.db.modify("people", { name: "Bo" }, "id", ids.id);
  await Corvane.db.remove("people", "id", 3);
  const fields = await Corvane.db.fields("people");
  Corvane.db.close("people");
  Corvane.db.onConnect((event) => console.log(event.GUID))();
  return answer.RowsAffected + rows.length + fields.length + String(first).length;
}

// A module, so that names here do not meet the DOM's globals (stop, ...).
export { linux, user, access, wrong, openFiles, listFiles, guid, noButtons, badState, badWidth, badIcon, badKey, openSecond };
export { useFiles, useIni, useRegistry, useDialogs, useShell, usePlugins, useMenus, useTrayAndShortcuts, useDb, useUpdate };
