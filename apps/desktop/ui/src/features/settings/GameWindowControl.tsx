// The size of the game's window, or full screen. Sizes out of range are marked, not corrected, so a half-typed number
// is never changed under the player's fingers.
import type { WindowConfig } from "../../bridge";
import { ChoiceRow } from "../../components/forms/ChoiceControl";
import { NumberField } from "../../components/forms/NumberField";

const WINDOW_WIDTH = { min: 320, max: 16384 };
const WINDOW_HEIGHT = { min: 240, max: 16384 };
const SIDES = { width: WINDOW_WIDTH, height: WINDOW_HEIGHT } as const;

const within = (value: number, { min, max }: { min: number; max: number }) =>
  Number.isInteger(value) && value >= min && value <= max;

/** The field that stops a submit, or none. In full screen the sizes cannot be edited, so they stop nothing. */
export function invalidWindowField({ width, height, fullscreen }: WindowConfig): string | null {
  if (fullscreen) return null;
  if (!within(width, WINDOW_WIDTH)) return "window-width";
  return within(height, WINDOW_HEIGHT) ? null : "window-height";
}

interface GameWindowControlProps {
  value: WindowConfig;
  onChange(value: WindowConfig): void;
  disabled?: boolean;
}

export function GameWindowControl({ value, onChange, disabled }: GameWindowControlProps) {
  const sizeDisabled = disabled || value.fullscreen;
  const sizeField = (side: keyof typeof SIDES) => (
    <div data-field={`window-${side}`}>
      <NumberField
        label={`Window ${side} (px)`}
        value={value[side]}
        {...SIDES[side]}
        disabled={sizeDisabled}
        onChange={(size) => onChange({ ...value, [side]: size })}
      />
    </div>
  );
  return (
    <>
      <ChoiceRow
        title="Window mode"
        value={value.fullscreen ? "fullscreen" : "windowed"}
        options={[
          { value: "windowed", label: "Windowed" },
          { value: "fullscreen", label: "Fullscreen" },
        ]}
        onChange={(mode) => onChange({ ...value, fullscreen: mode === "fullscreen" })}
        disabled={disabled}
      />
      <div className="window-size-fields">
        {sizeField("width")}
        <span className="window-size-times" aria-hidden>
          <span>&nbsp;</span>×
        </span>
        {sizeField("height")}
      </div>
    </>
  );
}

export function JavaRuntimeChoice({
  custom,
  onChange,
  disabled,
}: {
  custom: boolean;
  onChange(custom: boolean): void;
  disabled?: boolean;
}) {
  return (
    <ChoiceRow
      title="Java runtime"
      value={custom ? "custom" : "automatic"}
      options={[
        { value: "automatic", label: "Automatic" },
        { value: "custom", label: "Custom" },
      ]}
      onChange={(choice) => onChange(choice === "custom")}
      disabled={disabled}
    />
  );
}
