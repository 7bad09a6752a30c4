/** For unit tests: what the test document lacks for the kit's controls, and pressing them as a pointer does. */
import { fireEvent, screen, within } from "@testing-library/react";
import { vi } from "vitest";
import { settle, StillObserver } from "./app";

/** Sizes are never measured here, so every observed element keeps its estimate. */
export function stubLayoutParts(): void {
  vi.stubGlobal("ResizeObserver", StillObserver);
  vi.stubGlobal("PointerEvent", class extends MouseEvent {});
  Element.prototype.scrollIntoView ??= () => {};
}

/** Select items and radios act on the whole press, not on its click alone. */
export async function pointerPress(element: HTMLElement): Promise<void> {
  fireEvent.pointerDown(element);
  fireEvent.mouseDown(element);
  fireEvent.pointerUp(element);
  fireEvent.mouseUp(element);
  fireEvent.click(element);
  await settle();
}

/** Opens the list `label` and chooses `option` from it. */
export async function choose(label: string, option: string): Promise<void> {
  fireEvent.click(screen.getByRole("combobox", { name: label }));
  await settle();
  await pointerPress(screen.getByRole("option", { name: option }));
}

/** Picks `option` of the radio group `label`. */
export async function pick(label: string, option: string): Promise<void> {
  await pointerPress(within(screen.getByRole("radiogroup", { name: label })).getByRole("radio", { name: option }));
}

/** Presses what is named `name` within the region `region`, where the page shows the same control elsewhere too. */
export async function pressWithin(region: string, name: string, role = "button"): Promise<void> {
  fireEvent.click(within(screen.getByRole("region", { name: region })).getByRole(role, { name }));
  await settle();
}
