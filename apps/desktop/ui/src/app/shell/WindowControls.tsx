import { useState } from "react";
import { currentWindow, failureText, isDesktopShell } from "../../bridge";
import { IconButton } from "../../components/Button";

const CONTROLS = [
  { label: "Minimize window", operation: currentWindow.minimize, glyph: "M1 6.5h10" },
  { label: "Maximize or restore window", operation: currentWindow.toggleMaximize, glyph: "M1.5 1.5h9v9h-9z" },
  { label: "Close window", operation: currentWindow.close, glyph: "m1.5 1.5 9 9m0-9-9 9" },
];

export function WindowControls() {
  const [error, setError] = useState("");
  if (!isDesktopShell()) return null;

  function run(operation: () => Promise<unknown>) {
    operation().then(
      () => setError(""),
      (failure: unknown) => setError(failureText(failure)),
    );
  }

  return (
    <div className="window-controls">
      {error && (
        <span className="window-error truncate" role="alert">
          {error}
        </span>
      )}
      {CONTROLS.map(({ label, operation, glyph }) => (
        <IconButton key={label} aria-label={label} onClick={() => run(operation)}>
          <svg width="12" height="12" fill="none" stroke="currentColor" aria-hidden>
            <path d={glyph} />
          </svg>
        </IconButton>
      ))}
    </div>
  );
}
