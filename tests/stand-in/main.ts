/** Runs a program on the present display as a throw-away user of the stand-in services, for trying it by hand. */
import { spawn } from "node:child_process";
import { once } from "node:events";
import { homedir } from "node:os";
import { join, resolve } from "node:path";

import { Sandbox, type Environment } from "../rig/sandbox";
import { Keyring } from "../rig/session-bus";
import { StandIn } from "./stand-in";
import { trusting } from "./trust";

/** The sandbox has its own home and runtime folders, so what lies in the real ones is named in full. */
function presentDisplay(): Environment {
  const { DISPLAY, XAUTHORITY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR = "" } = process.env;
  return {
    DISPLAY,
    XAUTHORITY: XAUTHORITY ?? join(homedir(), ".Xauthority"),
    WAYLAND_DISPLAY: WAYLAND_DISPLAY && resolve(XDG_RUNTIME_DIR, WAYLAND_DISPLAY),
  };
}

const command = process.argv.slice(2);
if (command.length === 0) {
  console.error("usage: tsx tests/stand-in/main.ts <program> [argument…]");
  process.exit(2);
}

const standIn = await StandIn.start();
const sandbox = new Sandbox({ ...standIn.env, ...presentDisplay() });
try {
  await Keyring.start(sandbox);
  console.error(`The stand-in services are at ${standIn.env.https_proxy}; ${sandbox.home} is removed at exit.`);
  const child = spawn("bwrap", trusting(standIn.env.SSL_CERT_FILE, command), { env: sandbox.env, stdio: "inherit" });
  for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"] as const) process.on(signal, () => child.kill(signal));
  await once(child, "exit");
  process.exitCode = child.exitCode ?? 1;
} finally {
  for (const error of standIn.errors) console.error(error);
  await sandbox.close();
  await standIn.close();
}
