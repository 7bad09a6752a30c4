/** The main window has no frame and cannot navigate, so the page turns the matching gestures into commands. */
import { notifyError } from "../lib/notify";
import { ignoreFailure } from "../lib/promises";
import { invokeCommand } from "./commands";
import { currentWindow, openUrl } from "./desktop";
import { failureMessage } from "./failure";
import { desktopShell } from "./shell";
import type { WindowEdge } from "./types/builtIn";
import "./gestures.css";

const PRIMARY_BUTTON = 0;
const MIDDLE_BUTTON = 1;

const TEXT_FIELDS = 'input, textarea, [contenteditable="true"]';
const CONTROLS = `${TEXT_FIELDS}, a, button, select, label, summary, [tabindex]`;

// The corners come last, so that they lie on top of the sides.
const EDGE_CURSORS: [WindowEdge, string][] = [
  ["north", "ns-resize"],
  ["south", "ns-resize"],
  ["east", "ew-resize"],
  ["west", "ew-resize"],
  ["north-east", "nesw-resize"],
  ["south-west", "nesw-resize"],
  ["north-west", "nwse-resize"],
  ["south-east", "nwse-resize"],
];

function closestTo(event: Event, selector: string): Element | null {
  return event.target instanceof Element ? event.target.closest(selector) : null;
}

/** Everything inside a `data-drag-region` element moves the window, except its controls. */
function dragWindow(event: MouseEvent): void {
  const nearest = closestTo(event, `[data-drag-region], ${CONTROLS}`);
  if (event.button !== PRIMARY_BUTTON || !nearest?.hasAttribute("data-drag-region")) return;
  event.preventDefault();
  const command = event.detail === 2 ? "plugin:window|toggle_maximize" : "plugin:window|start_dragging";
  invokeCommand(command).catch(ignoreFailure);
}

function createResizeGrip([edge, cursor]: [WindowEdge, string]): HTMLElement {
  const grip = document.createElement("div");
  grip.dataset.edge = edge;
  grip.style.cursor = cursor;
  grip.addEventListener("mousedown", (event) => {
    if (event.button !== PRIMARY_BUTTON) return;
    event.preventDefault();
    invokeCommand("plugin:window|start_resize_dragging", { edge }).catch(ignoreFailure);
  });
  return grip;
}

function addResizeGrips(): void {
  const grips = document.createElement("div");
  grips.className = "resize-grips";
  grips.append(...EDGE_CURSORS.map(createResizeGrip));
  document.body.append(grips);

  const hideWhileMaximized = () => {
    currentWindow.isMaximized().then((maximized) => (grips.hidden = maximized), ignoreFailure);
  };
  window.addEventListener("resize", hideWhileMaximized);
  hideWhileMaximized();
}

function openOutsideLink(event: MouseEvent): void {
  if (event.defaultPrevented || event.button > MIDDLE_BUTTON) return;
  const link = closestTo(event, "a[href]");
  if (!(link instanceof HTMLAnchorElement) || link.protocol === location.protocol) return;
  event.preventDefault();
  openUrl(link.href).catch((failure: unknown) => {
    notifyError("Couldn’t open link", failureMessage(failure));
  });
}

function blockBrowserMenu(event: MouseEvent): void {
  if (!closestTo(event, TEXT_FIELDS)) event.preventDefault();
}

/** Call once when the page starts. Does nothing in a plain browser. */
export function installShellGestures(): void {
  const shell = desktopShell();
  if (!shell) return;
  document.addEventListener("contextmenu", blockBrowserMenu);

  // Log windows have a frame of their own and may not use the window commands or the opener.
  if (shell.label !== "main") return;
  document.addEventListener("mousedown", dragWindow);
  document.addEventListener("click", openOutsideLink);
  document.addEventListener("auxclick", openOutsideLink);
  addResizeGrips();
}
