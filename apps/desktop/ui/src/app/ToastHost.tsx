import type { CSSProperties } from "react";
import { Toaster } from "sonner";
import { ActionIcon } from "../components/icons/ActionIcon";

const style = {
  "--normal-bg": "var(--surface-control)",
  "--normal-text": "#e8edf2",
  "--normal-border": "var(--line-strong)",
  "--border-radius": "12px",
  fontFamily: "var(--font-ui)",
} as CSSProperties;

const icons = {
  close: <ActionIcon name="close" size={14} />,
  error: (
    <svg viewBox="0 0 20 20" aria-hidden>
      <circle cx="10" cy="10" r="8.5" fill="currentColor" />
      <path d="m7 7 6 6m0-6-6 6" stroke="var(--surface-control)" strokeWidth="1.6" strokeLinecap="round" />
    </svg>
  ),
};

/** Shows the toasts of `notify`. */
export function ToastHost() {
  return <Toaster theme="dark" position="bottom-right" closeButton duration={8000} icons={icons} style={style} />;
}
