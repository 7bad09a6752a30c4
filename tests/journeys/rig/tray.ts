/** A tray for the desktop. It reads the icon's state and works its menu over the bus, as a real panel does. */
import { createInterface } from "node:readline";

import { builtProgram } from "../../rig/paths";
import type { Sandbox } from "../../rig/sandbox";
import { callBus, waitForBusName } from "../../rig/session-bus";
import { waitFor } from "../../rig/wait";
import type { Desktop } from "./desktop";

const MENU = "com.canonical.dbusmenu";

export class Tray {
  /** The bus name and the object path of the item that registered last. */
  private item?: [string, string];

  private constructor(private readonly sandbox: Sandbox) {}

  static async start({ sandbox }: Desktop): Promise<Tray> {
    const tray = new Tray(sandbox);
    const host = sandbox.spawn(builtProgram("velmor-tray-host"));
    createInterface(host.stdout).on("line", (line) => (tray.item = line.split(" ") as [string, string]));
    await waitForBusName(sandbox, "org.kde.StatusNotifierWatcher");
    return tray;
  }

  async showsIcon(): Promise<boolean> {
    return this.item !== undefined && (await this.property("Status")) === "Active";
  }

  /** Waits for the icon, and clicks the entry of its menu that reads `text`. */
  async choose(text: string): Promise<void> {
    await waitFor(() => this.showsIcon(), "the tray icon");
    const menu = await this.property("Menu");
    const id = await waitFor(async () => {
      const layout = await this.call(menu, `${MENU}.GetLayout`, "int32:0", "int32:-1", "array:string:label");
      const entry = layout.split("struct {").find((fields) => fields.includes(`string "${text}"`));
      return entry?.match(/int32 (\d+)/)?.[1];
    }, `the tray entry ${text}`);
    await this.call(menu, `${MENU}.Event`, `int32:${id}`, "string:clicked", "variant:int32:0", "uint32:0");
  }

  private async property(name: string): Promise<string> {
    const args = ["string:org.kde.StatusNotifierItem", `string:${name}`];
    const reply = await this.call(this.item?.[1] ?? "", "org.freedesktop.DBus.Properties.Get", ...args);
    return reply.match(/"(.*)"/)?.[1] ?? "";
  }

  private call(path: string, method: string, ...args: string[]): Promise<string> {
    return callBus(this.sandbox, this.item?.[0] ?? "", path, method, ...args);
  }
}
