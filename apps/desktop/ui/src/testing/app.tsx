/** For unit tests: the whole main window on a scripted program. The clock is stopped; every step lets it settle. */
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { onTestFinished, vi } from "vitest";
import { passTime, startScriptedProgram, type Script } from "./scriptedProgram";
import { QUIET_PROGRAM } from "./launcher";
import { App, startApp } from "../app/App";

/** Takes a step, such as an answer of the program, then lets screens load and popups open and close. */
export async function settle(step?: () => unknown): Promise<void> {
  await act(async () => step?.());
  for (let round = 0; round < 3; round++) {
    await act(() => vi.dynamicImportSettled());
    await act(() => passTime(100));
  }
}

/** Observes nothing: the test window lays nothing out. */
export class StillObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}

/** Opens the main window at `route`; `startFirst` starts it before its first render, as the page's entry does. */
export async function openApp(route = "/", script: Script = {}, { startFirst = false } = {}) {
  const program = startScriptedProgram({ ...QUIET_PROGRAM, recent_plays: () => [], ...script });
  vi.stubGlobal("IS_REACT_ACT_ENVIRONMENT", true);
  vi.stubGlobal("scrollTo", () => {});
  vi.stubGlobal("matchMedia", () => Object.assign(new EventTarget(), { matches: false }));
  // The test window lays nothing out, so nothing is ever resized or scrolled into view.
  vi.stubGlobal("ResizeObserver", StillObserver);
  vi.stubGlobal("IntersectionObserver", StillObserver);
  // Nor does it animate anything, which the group board asks about before it measures.
  for (const owner of [Document.prototype, Element.prototype])
    if (!("getAnimations" in owner)) Object.assign(owner, { getAnimations: () => [] });
  onTestFinished(() => {
    cleanup();
    localStorage.clear();
    vi.unstubAllGlobals();
  });

  history.replaceState(null, "", `#${route}`);
  const started = startFirst ? startApp() : undefined;
  if (started) onTestFinished(started.stop);
  // The program's answers come in before the page's first render, as they do in the window.
  if (started) await passTime();
  render(<App started={started} />);
  const firstRender = document.body.cloneNode(true) as HTMLElement;
  await settle();
  return { ...program, firstRender };
}

export async function press(name: string | RegExp, role = "button"): Promise<void> {
  fireEvent.click(screen.getByRole(role, { name }));
  await settle();
}

export async function fill(name: string, value: string): Promise<void> {
  fireEvent.change(screen.getByRole("textbox", { name }), { target: { value } });
  await settle();
}

export async function pressKey(key: string, modifiers: KeyboardEventInit = {}): Promise<void> {
  fireEvent.keyDown(document.activeElement ?? document.body, { key, ...modifiers });
  await settle();
}
