/** A private session bus and a real keyring on it. Both end with their sandbox. */
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import type { Sandbox } from "./sandbox";
import { waitFor } from "./wait";

/** No service folders: nothing is activated behind a test's back, so a missing keyring or tray stays missing. */
const configuration = (address: string) => `<busconfig>
  <type>session</type>
  <listen>${address}</listen>
  <policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy>
</busconfig>`;

/** Gives the programs started from now on a session bus. Does nothing the second time. */
export async function startSessionBus(sandbox: Sandbox): Promise<void> {
  const address = `unix:path=${join(sandbox.root, "run/bus")}`;
  if (sandbox.env.DBUS_SESSION_BUS_ADDRESS === address) return;
  const file = join(sandbox.root, "run/bus.conf");
  writeFileSync(file, configuration(address));
  await sandbox.run("dbus-daemon", ["--config-file", file, "--fork"]);
  sandbox.env.DBUS_SESSION_BUS_ADDRESS = address;
}

export function callBus(sandbox: Sandbox, destination: string, path: string, method: string, ...args: string[]) {
  return sandbox.run("dbus-send", ["--session", "--print-reply", `--dest=${destination}`, path, method, ...args]);
}

export async function waitForBusName(sandbox: Sandbox, name: string): Promise<void> {
  const bus = "org.freedesktop.DBus";
  const owned = async () =>
    (await callBus(sandbox, bus, "/", `${bus}.NameHasOwner`, `string:${name}`)).includes("true");
  await waitFor(owned, `${name} to appear on the bus`);
}

const SECRETS = "org.freedesktop.secrets";

export class Keyring {
  private constructor(private readonly sandbox: Sandbox) {}

  /** Starts it unlocked. Its files lie outside the home folder, which therefore holds only what the launcher wrote. */
  static async start(sandbox: Sandbox): Promise<Keyring> {
    await startSessionBus(sandbox);
    const home = join(sandbox.root, "keyring");
    mkdirSync(home);
    const args = ["--foreground", "--unlock", "--components=secrets"];
    const daemon = sandbox.spawn("gnome-keyring-daemon", args, { HOME: home });
    daemon.stdin.end("stand-in password");
    daemon.stderr.resume();
    await waitForBusName(sandbox, SECRETS);
    return new Keyring(sandbox);
  }

  /** The matching items with their secrets, as `secret-tool` prints them. */
  search(attribute: string, value: string): Promise<string> {
    return this.sandbox.run("secret-tool", ["search", "--all", attribute, value]);
  }

  async lock(): Promise<void> {
    const login = "array:objpath:/org/freedesktop/secrets/collection/login";
    await callBus(this.sandbox, SECRETS, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock", login);
  }
}
