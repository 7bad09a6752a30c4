// Turns a right click, the menu key or a long touch on a card into a request for its menu.
import { useEffect, useRef, type MouseEvent, type PointerEvent } from "react";
import { shellPlatform } from "../../bridge";
import type { MenuRequest } from "./AnchoredMenu";

const LONG_PRESS_MS = 500;
const LONG_PRESS_SLACK_PX = 10;

/** On macOS a Ctrl+click with the mouse is how a one-button mouse asks for the context menu. */
function isSecondaryPress({ button, ctrlKey, pointerType }: PointerEvent): boolean {
  return button !== 0 || (ctrlKey && pointerType === "mouse" && shellPlatform() === "macos");
}

function requestAt(event: MouseEvent<HTMLElement>) {
  const control = (event.target as Element).closest<HTMLElement>("button, a");
  return { element: control ?? event.currentTarget, point: { x: event.clientX, y: event.clientY } };
}

/** Returns the handlers to spread on the card. */
export function useContextMenu(onRequest: (request: MenuRequest) => void) {
  const touch = useRef<{ x: number; y: number; timer: number }>(undefined);

  function cancelLongPress() {
    clearTimeout(touch.current?.timer);
    touch.current = undefined;
  }
  useEffect(() => cancelLongPress, []);

  return {
    onContextMenu(event: MouseEvent<HTMLElement>) {
      event.preventDefault();
      cancelLongPress();
      onRequest(requestAt(event));
    },
    onPointerDown(event: PointerEvent<HTMLElement>) {
      event.currentTarget.toggleAttribute("data-secondary-press", isSecondaryPress(event));
      cancelLongPress();
      if (event.pointerType !== "touch") return;
      const request = requestAt(event);
      touch.current = { ...request.point, timer: window.setTimeout(() => onRequest(request), LONG_PRESS_MS) };
    },
    onPointerMove({ clientX, clientY }: PointerEvent) {
      const start = touch.current;
      if (start && Math.hypot(clientX - start.x, clientY - start.y) > LONG_PRESS_SLACK_PX) cancelLongPress();
    },
    onPointerUp: cancelLongPress,
    onPointerCancel: cancelLongPress,
  };
}

export type ContextMenuHandlers = ReturnType<typeof useContextMenu>;
