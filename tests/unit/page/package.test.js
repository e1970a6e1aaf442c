// Packs page/ with npm, installs the tarball into a fresh project and loads it
// the ways an application's build does: import, require, and the TypeScript
// compiler resolving its types.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const pageDir = path.join(__dirname, "..", "..", "..", "page");

function run(program, args, cwd, env = {}) {
  return execFileSync(program, args, { cwd, encoding: "utf8", env: { ...process.env, ...env } });
}

test("the page library installs with npm and loads as a module", async (t) => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "corvane-npm-"));
  t.after(() => fs.rmSync(work, { recursive: true, force: true }));
  const npm = { npm_config_cache: path.join(work, "cache"), npm_config_update_notifier: "false" };
  const app = path.join(work, "app");
  fs.mkdirSync(app);
  fs.writeFileSync(path.join(app, "package.json"), JSON.stringify({ name: "app", private: true }));

  const tarball = run("npm", ["pack", "--silent", "--pack-destination", work, pageDir], work, npm).trim();
  run("npm", ["install", "--offline", "--no-audit", "--no-fund", path.join(work, tarball)], app, npm);
  const installed = path.join(app, "node_modules", "corvane");
  assert.deepEqual(fs.readdirSync(installed).sort(),
    ["corvane.d.cts", "corvane.d.mts", "corvane.d.ts", "corvane.js", "corvane.mjs", "package.json"]);

  const probe = `
    import Corvane, { Corvane as named } from "corvane";
    import { createRequire } from "node:module";
    const require = createRequire(import.meta.url);
    console.log(JSON.stringify({
      same: Corvane === named && Corvane === globalThis.Corvane && require("corvane") === Corvane,
      dialog: Corvane.MessageID.NM_OPENDIALOG_OPEN,
      callback: typeof globalThis.ReceiveMessageFromCorvane,
      script: path(require.resolve("corvane/corvane.js")),
    }));
    function path(p) { return p.split("/").slice(-2).join("/"); }`;
  fs.writeFileSync(path.join(app, "probe.mjs"), probe);
  assert.deepEqual(JSON.parse(run(process.execPath, ["probe.mjs"], app)),
    { same: true, dialog: 32, callback: "function", script: "corvane/corvane.js" });

  // The compiler finds the declarations through the package for both module kinds.
  fs.writeFileSync(path.join(app, "typed.mts"), `
    import Corvane from "corvane";
    const dialog: 32 = Corvane.MessageID.NM_OPENDIALOG_OPEN;
    const message: Corvane.Message = { MessageID: dialog, MessageData: {} };
    // @ts-expect-error a name the library does not have
    Corvane.MessageID.NM_NO_SUCH_MESSAGE;
    export { message };`);
  fs.writeFileSync(path.join(app, "typed.cts"), `
    import Corvane = require("corvane");
    export const user: 1024 = Corvane.MessageID.NM_USER;`);
  run("tsc", ["--noEmit", "--strict", "--module", "nodenext", "--moduleResolution", "nodenext",
    "typed.mts", "typed.cts"], app);
});
