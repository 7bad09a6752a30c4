import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, expect, test } from "vitest";
import { useKeyboardNavigation } from "./keyboardNavigation";

function Window() {
  useKeyboardNavigation();
  return (
    <>
      <input aria-label="Name" />
      <input aria-label="Version" role="combobox" />
      <input aria-label="Shown" type="checkbox" />
      <textarea aria-label="Notes" />
    </>
  );
}

afterEach(cleanup);

const flagged = () => document.documentElement.getAttribute("data-keyboard-navigation");

test.each<[string, boolean, string, KeyboardEventInit]>([
  ["Tab in a text field", true, "Name", { key: "Tab" }],
  ["Shift+Tab as this engine reports it", true, "Name", { key: "Unidentified", code: "Tab", shiftKey: true }],
  ["an arrow on the page", true, "", { key: "ArrowDown" }],
  ["an arrow on a checkbox", true, "Shown", { key: "ArrowLeft" }],
  ["an arrow in a combobox", true, "Version", { key: "End" }],
  ["an arrow in a text field", false, "Name", { key: "ArrowLeft" }],
  ["Page Down in a text area", false, "Notes", { key: "PageDown" }],
  ["Ctrl+Tab", false, "", { key: "Tab", ctrlKey: true }],
  ["an arrow while composing", false, "", { key: "ArrowDown", isComposing: true }],
  ["a letter", false, "", { key: "a" }],
])("%s sets the flag: %s", (_, expected, field, key) => {
  const { getByLabelText } = render(<Window />);
  fireEvent.keyDown(field ? getByLabelText(field) : document.body, key);
  expect(flagged()).toBe(expected ? "true" : null);
});

test.each<[string, (window: Window) => void]>([
  ["Escape", () => fireEvent.keyDown(document.body, { key: "Escape" })],
  ["a pointer press", () => fireEvent.pointerDown(document.body)],
  ["the window losing focus", (window) => fireEvent.blur(window)],
])("%s clears the flag", (_, clear) => {
  const { unmount } = render(<Window />);
  fireEvent.keyDown(document.body, { key: "Tab" });
  clear(window);
  expect(flagged()).toBeNull();

  fireEvent.keyDown(document.body, { key: "Tab" });
  unmount();
  expect(flagged()).toBeNull();
});
