/** The desktop around the page: its window, the file chooser, the browser and the screenshot scheme. */
import { invokeCommand } from "./commands";
import type { FileDialogOptions } from "./types/builtIn";
import type { ScreenshotIdentity } from "./types/launcher";

export const currentWindow = {
  minimize: () => invokeCommand("plugin:window|minimize"),
  toggleMaximize: () => invokeCommand("plugin:window|toggle_maximize"),
  close: () => invokeCommand("plugin:window|close"),
  isMaximized: () => invokeCommand("plugin:window|is_maximized"),
};

/** Opens an https address in the player's browser; any other address is refused. */
export async function openUrl(url: string): Promise<void> {
  await invokeCommand("plugin:opener|open_url", { url });
}

async function choosePaths(options: FileDialogOptions, multiple: boolean): Promise<string[]> {
  const chosen = await invokeCommand("plugin:dialog|open", { ...options, multiple });
  return chosen === null ? [] : [chosen].flat();
}

/** Null when the player cancels. */
export async function chooseFile(options: FileDialogOptions = {}): Promise<string | null> {
  const [path] = await choosePaths(options, false);
  return path ?? null;
}

/** Empty when the player cancels. */
export function chooseFiles(options: FileDialogOptions = {}): Promise<string[]> {
  return choosePaths(options, true);
}

/** Pictures are cached for a day, so the address changes with the file. */
export function screenshotAddress(shot: ScreenshotIdentity, view: "preview" | "full" = "preview"): string {
  const address = `screenshot://localhost/${shot.instanceId}/${shot.key}?v=${shot.modified}-${shot.size}`;
  return `${address}&view=${view === "full" ? "full" : "thumbnail"}`;
}
