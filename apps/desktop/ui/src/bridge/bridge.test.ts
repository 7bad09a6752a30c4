import { expect, test, vi } from "vitest";
import { failureText, followEvent, installShellGestures, invokeCommand } from ".";
import { deferred, passTime, startScriptedProgram } from "../testing/scriptedProgram";

test("overlapping calls each get their own answer, and a failure arrives unchanged", async () => {
  const slow = deferred<number>();
  const refusal = { kind: "network", message: "No connection.", retry_after_seconds: null };
  startScriptedProgram({
    content_count: ({ id }) => (id === "slow" ? slow.promise : 0),
    account: () => Promise.reject(refusal),
  });

  const first = invokeCommand("content_count", { id: "slow" });
  expect(await invokeCommand("content_count", { id: "quick" })).toBe(0);
  await slow.answer(7);
  expect(await first).toBe(7);
  await expect(invokeCommand("account")).rejects.toEqual(refusal);
  expect([refusal, "Instance not found", new Error("Oops")].map(failureText)).toEqual([
    "No connection.",
    "Instance not found",
    "Error: Oops",
  ]);
});

test("a subscription stopped before it is confirmed hears nothing and is withdrawn, leaving the others", async () => {
  const confirmation = deferred<null>();
  const program = startScriptedProgram({ "plugin:event|listen": () => confirmation.promise });
  const [stopped, staying] = [vi.fn(), vi.fn()];

  followEvent("download-cache-cleaned", stopped, { onSubscribed: stopped })();
  followEvent("download-cache-cleaned", staying);
  program.emit("download-cache-cleaned", null);
  await confirmation.answer(null);
  program.emit("download-cache-cleaned", null);

  expect(stopped).not.toHaveBeenCalled();
  expect(staying).toHaveBeenCalledTimes(2);
  expect(program.calls("plugin:event|unlisten")).toEqual([{ event: "download-cache-cleaned" }]);
});

test("gestures become commands, except on the controls inside a drag region", async () => {
  const program = startScriptedProgram({ "plugin:window|is_maximized": () => false });
  document.body.innerHTML = `
    <header data-drag-region><h1>Title</h1><button><span>Close</span></button></header>
    <a href="https://example.test/page"><b>Outside</b></a><input>`;
  installShellGestures();
  const isLeftToBrowser = (type: string, selector: string, init: MouseEventInit = {}) =>
    document.querySelector(selector)?.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, ...init }));

  expect(isLeftToBrowser("mousedown", "span")).toBe(true);
  expect(isLeftToBrowser("mousedown", "h1", { button: 2 })).toBe(true);
  expect(isLeftToBrowser("contextmenu", "input")).toBe(true);
  expect(isLeftToBrowser("contextmenu", "h1")).toBe(false);
  expect(isLeftToBrowser("mousedown", "h1", { detail: 1 })).toBe(false);
  expect(isLeftToBrowser("mousedown", "h1", { detail: 2 })).toBe(false);
  expect(isLeftToBrowser("mousedown", "[data-edge=south-west]")).toBe(false);
  expect(isLeftToBrowser("click", "b")).toBe(false);

  expect(program.calls("plugin:window|start_dragging")).toHaveLength(1);
  expect(program.calls("plugin:window|toggle_maximize")).toHaveLength(1);
  expect(program.calls("plugin:window|start_resize_dragging")).toEqual([{ edge: "south-west" }]);
  expect(program.calls("plugin:opener|open_url")).toEqual([{ url: "https://example.test/page" }]);

  program.script["plugin:window|is_maximized"] = () => true;
  window.dispatchEvent(new Event("resize"));
  await passTime();
  expect(document.querySelector(".resize-grips")).toHaveProperty("hidden", true);
});
