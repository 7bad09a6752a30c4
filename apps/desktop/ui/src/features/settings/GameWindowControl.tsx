// The size of the game's window, or full screen. Sizes out of range are marked, not corrected, so a half-typed number
// is never changed under the player's fingers.
import type { WindowConfig } from "../../bridge";
import { ChoiceControl } from "../../components/forms/ChoiceControl";
import { NumberField } from "../../components/forms/NumberField";
import { SettingRow } from "../../components/forms/SettingRow";

const WINDOW_WIDTH = { min: 320, max: 16384 };
const WINDOW_HEIGHT = { min: 240, max: 16384 };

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
  return (
    <>
      <SettingRow title="Window mode">
        <ChoiceControl
          label="Window mode"
          value={value.fullscreen ? "fullscreen" : "windowed"}
          options={[
            { value: "windowed", label: "Windowed" },
            { value: "fullscreen", label: "Fullscreen" },
          ]}
          onChange={(mode) => onChange({ ...value, fullscreen: mode === "fullscreen" })}
          disabled={disabled}
        />
      </SettingRow>
      <div className="window-size-fields">
        <div data-field="window-width">
          <NumberField
            label="Window width (px)"
            value={value.width}
            {...WINDOW_WIDTH}
            disabled={sizeDisabled}
            onChange={(width) => onChange({ ...value, width })}
          />
        </div>
        <span className="window-size-times" aria-hidden>
          ×
        </span>
        <div data-field="window-height">
          <NumberField
            label="Window height (px)"
            value={value.height}
            {...WINDOW_HEIGHT}
            disabled={sizeDisabled}
            onChange={(height) => onChange({ ...value, height })}
          />
        </div>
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
    <SettingRow title="Java runtime">
      <ChoiceControl
        label="Java runtime"
        value={custom ? "custom" : "automatic"}
        options={[
          { value: "automatic", label: "Automatic" },
          { value: "custom", label: "Custom" },
        ]}
        onChange={(choice) => onChange(choice === "custom")}
        disabled={disabled}
      />
    </SettingRow>
  );
}
