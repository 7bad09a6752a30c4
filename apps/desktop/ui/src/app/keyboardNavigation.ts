// Whether the player is moving around by keyboard. The flag lives on the document element, where the style sheet reads
// it too: it shows focus and turns transitions off.
import { useEffect } from "react";

const flag = "data-keyboard-navigation";
const movementKeys = ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown"];
const inputsWithoutText = ["checkbox", "radio", "range", "button", "submit", "reset"];

function isTextEntry(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement) || target.getAttribute("role") === "combobox") return false;
  if (target instanceof HTMLInputElement) return !inputsWithoutText.includes(target.type);
  return target instanceof HTMLTextAreaElement || target.isContentEditable;
}

function clearFlag() {
  document.documentElement.removeAttribute(flag);
}

function followKey(event: KeyboardEvent) {
  if (event.altKey || event.ctrlKey || event.metaKey || event.isComposing) return;
  // WebKitGTK reports the key of Shift+Tab as "Unidentified".
  const isTab = event.key === "Tab" || event.code === "Tab";
  if (event.key === "Escape") {
    clearFlag();
  } else if (isTab || (movementKeys.includes(event.key) && !isTextEntry(event.target))) {
    document.documentElement.setAttribute(flag, "true");
  }
}

/** Keeps the flag up to date; used once, by the root of a window. */
export function useKeyboardNavigation() {
  useEffect(() => {
    clearFlag();
    window.addEventListener("keydown", followKey, true);
    window.addEventListener("pointerdown", clearFlag, true);
    window.addEventListener("blur", clearFlag);
    return () => {
      window.removeEventListener("keydown", followKey, true);
      window.removeEventListener("pointerdown", clearFlag, true);
      window.removeEventListener("blur", clearFlag);
      clearFlag();
    };
  }, []);
}
