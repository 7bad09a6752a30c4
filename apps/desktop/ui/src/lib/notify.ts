/** Toasts. One that repeats while it is still up pulses and stays longer instead of stacking. */
import { toast, type Action, type ExternalToast, type ToastT } from "sonner";
import { isKeyboardNavigating, motionDuration, motionEasing, prefersReducedMotion } from "./motion";

type NoticeType = "normal" | "success" | "info" | "warning" | "error";

interface NoticeOptions {
  type?: NoticeType;
  description?: string;
  /** A toast with an action is never merged with another. */
  action?: Action;
  duration?: number;
  /** Called when the toast closes by itself or is dismissed. */
  onExpire?: () => void;
}

const PULSE_ID = "project-velmor-toast-repeat";

let toastCount = 0;

function elementOf(shown: ToastT): HTMLElement | null {
  return document.querySelector(`[data-testid="${shown.testId}"]`);
}

function findShown(title: string, type: NoticeType, description: string | undefined): ToastT | undefined {
  return toast
    .getToasts()
    .filter((shown): shown is ToastT => "title" in shown)
    .find(
      (shown) =>
        shown.title === title &&
        (shown.type ?? "normal") === type &&
        shown.description === description &&
        !shown.action &&
        elementOf(shown)?.dataset.removed !== "true",
    );
}

function pulse(element: HTMLElement): void {
  const currentScale = Number.parseFloat(getComputedStyle(element).scale) || 1;
  for (const animation of element.getAnimations()) {
    if (animation.id === PULSE_ID) animation.cancel();
  }
  if (prefersReducedMotion() || isKeyboardNavigating()) return;
  element.animate(
    [
      { scale: currentScale, easing: motionEasing("--motion-ease-blend") },
      { scale: 1.025, offset: 0.3, easing: motionEasing("--motion-ease-settle") },
      { scale: 1 },
    ],
    { id: PULSE_ID, duration: motionDuration("--motion-pulse") },
  );
}

/** Returns the toast's id. */
export function notify(title: string, options: NoticeOptions = {}): string | number {
  const { type = "normal", description, action, duration, onExpire } = options;
  const repeated = action ? undefined : findShown(title, type, description);
  const element = repeated && elementOf(repeated);
  if (element?.dataset.visible === "true") pulse(element);

  const settings: ExternalToast = {
    ...(repeated && { id: repeated.id }),
    testId: repeated?.testId ?? `launcher-toast-${++toastCount}`,
    description,
    action,
    duration,
    onAutoClose: onExpire,
    onDismiss: onExpire,
  };
  return type === "normal" ? toast.message(title, settings) : toast[type](title, settings);
}

/** The usual toast of a failed action: "Couldn’t …" over the failure's text. */
export function notifyError(title: string, description?: string): void {
  notify(title, { type: "error", description });
}
