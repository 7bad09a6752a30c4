/** One log window for each instance, brought back rather than opened twice. */
import { expect, test, waitFor, type Desktop } from "./rig";

async function isMinimized(desktop: Desktop, id: string): Promise<boolean> {
  return (await desktop.sandbox.run("xprop", ["-id", id, "_NET_WM_STATE"])).includes("_NET_WM_STATE_HIDDEN");
}

test("a log window opens once for its instance, under its name, and comes back when asked again", async ({
  page,
  desktop,
}) => {
  const { ok: instance } = await page.command("create_instance", { name: "Ünïcødé ✦ 世界", gameVersion: "1.21.1" });
  const { id } = instance as { id: string };
  const title = "Ünïcødé ✦ 世界 — Logs · Project Velmor";
  const titled = async () => (await desktop.windows()).filter((window) => window.title === title);

  expect(await page.command("open_log_window", { id })).toEqual({ ok: null });
  const window = await desktop.waitForWindow(title);
  await desktop.xdotool("windowminimize", "--sync", window.id);
  await waitFor(() => isMinimized(desktop, window.id), "the log window to be minimized");

  expect(await page.command("open_log_window", { id })).toEqual({ ok: null });
  await waitFor(async () => !(await isMinimized(desktop, window.id)), "the log window to come back");
  // The same window, not a second one; the window manager may place it anew when it comes back.
  expect((await titled()).map(({ id }) => id)).toEqual([window.id]);

  await page.command("delete_instance", { id });
  expect(await page.command("open_log_window", { id })).toEqual({ error: "Instance no longer exists" });
  expect(await titled()).toHaveLength(1);
});
