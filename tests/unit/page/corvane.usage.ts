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

// A module, so that names here do not meet the DOM's globals (stop, ...).
export { linux, user, access, wrong, openFiles, listFiles, guid };
