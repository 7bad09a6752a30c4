// The game's memory: left to the program, or a range in GiB with a slider. The launcher settings and each instance's
// settings use the same control, each with its own recommendation.
import { Field } from "@base-ui/react/field";
import { NumberField } from "@base-ui/react/number-field";
import { Slider } from "@base-ui/react/slider";
import { useRef, useState } from "react";
import type { MemoryAdvice, MemoryMode } from "../../bridge";
import { Button } from "../../components/Button";
import { ChoiceRow } from "../../components/forms/ChoiceControl";
import { SettingRow } from "../../components/forms/SettingRow";
import { Tooltip } from "../../components/Tooltip";
import { useLiveEffect } from "../../lib/useLiveEffect";
import {
  adviceButtonText,
  adviceFor,
  adviceLabel,
  gib,
  isOverBudget,
  memoryWarning,
  reservedGib,
  withMaximum,
} from "./memoryAdvice";
import "./settings.css";

const SLIDER_FLOOR = 256;
const SLIDER_STEP = 256;
const FIELD_FLOOR_GIB = 0.25;
const NO_ADVICE_CEILING_GIB = 256;

type Advice = { state: "loading" } | { state: "failed" } | { state: "ready"; advice: MemoryAdvice };

function useAdvice(recommendation: number | null, modded: boolean): Advice {
  const key = `${recommendation}:${modded}`;
  const [held, setHeld] = useState<{ key: string; advice: Advice }>({ key, advice: { state: "loading" } });
  useLiveEffect(
    (live) => {
      adviceFor(recommendation, modded).then(
        (advice) => live() && setHeld({ key, advice: { state: "ready", advice } }),
        () => live() && setHeld({ key, advice: { state: "failed" } }),
      );
    },
    [key, recommendation, modded],
  );
  return held.key === key ? held.advice : { state: "loading" };
}

interface GibFieldProps {
  label: string;
  megabytes: number;
  min: number;
  max: number;
  disabled?: boolean;
  onChange(megabytes: number): void;
}

function GibField({ label, megabytes, min, max, disabled, onChange }: GibFieldProps) {
  return (
    <Field.Root className="text-field memory-field" disabled={disabled}>
      <Field.Label>{label}</Field.Label>
      <NumberField.Root
        className="memory-number"
        value={gib(megabytes)}
        onValueChange={(value) => value !== null && onChange(Math.round(value * 1024))}
        min={min}
        max={max}
        step={0.25}
        smallStep={0.25}
        largeStep={1}
        format={{ maximumFractionDigits: 3, useGrouping: false }}
      >
        <NumberField.Input />
        <span className="memory-unit" aria-hidden>
          GiB
        </span>
      </NumberField.Root>
    </Field.Root>
  );
}

interface MemoryControlProps {
  minimumMb: number;
  maximumMb: number;
  onRangeChange(minimumMb: number, maximumMb: number): void;
  /** Without a mode the range is always in force. */
  mode?: MemoryMode;
  onModeChange?(mode: MemoryMode): void;
  recommendationMb: number | null;
  modded: boolean;
  disabled?: boolean;
}

function MemorySlider({
  minimumMb,
  maximumMb,
  onRangeChange,
  ceiling,
  disabled,
  summary,
}: {
  minimumMb: number;
  maximumMb: number;
  onRangeChange(minimumMb: number, maximumMb: number): void;
  ceiling: number;
  disabled: boolean;
  summary: string;
}) {
  return (
    <div className="memory-slider">
      <Slider.Root
        value={[minimumMb, maximumMb]}
        min={SLIDER_FLOOR}
        max={ceiling}
        step={SLIDER_STEP}
        largeStep={1024}
        thumbCollisionBehavior="none"
        disabled={disabled}
        onValueChange={(value) => {
          const [low = minimumMb, high = maximumMb] = value as number[];
          onRangeChange(low, high);
        }}
      >
        <Tooltip content={summary} side="top" disabled={disabled}>
          <Slider.Control className="memory-slider-control">
            <Slider.Track className="memory-slider-track">
              <Slider.Indicator className="memory-slider-range" />
              <Slider.Thumb
                index={0}
                className="memory-slider-thumb"
                aria-label="Minimum memory"
                getAriaValueText={(_text, value) => `${gib(value)} GiB minimum`}
              />
              <Slider.Thumb
                index={1}
                className="memory-slider-thumb"
                aria-label="Maximum memory"
                getAriaValueText={(_text, value) => `${gib(value)} GiB maximum`}
              />
            </Slider.Track>
          </Slider.Control>
        </Tooltip>
      </Slider.Root>
    </div>
  );
}

export function MemoryControl(props: MemoryControlProps) {
  const { minimumMb, maximumMb, onRangeChange, mode, onModeChange, recommendationMb, modded, disabled = false } = props;
  const advice = useAdvice(recommendationMb, modded);
  const ready = advice.state === "ready" ? advice.advice : null;
  const startedAuto = useRef(mode === "auto");
  const custom = mode !== "auto";
  const label = ready ? adviceLabel(ready, modded) : "";
  const warning = ready ? memoryWarning(ready, maximumMb) : null;

  function changeMode(next: MemoryMode) {
    if (next === "custom" && startedAuto.current && ready) {
      startedAuto.current = false;
      onRangeChange(ready.minimum, ready.maximum);
    }
    onModeChange?.(next);
  }

  const ceiling = ready ? gib(ready.ceiling) : NO_ADVICE_CEILING_GIB;
  const summary = `Memory allocation ${gib(minimumMb)}–${gib(maximumMb)} GiB. ${warning ?? `${label}: ${ready ? gib(ready.maximum) : "…"} GiB.`}`;
  const sliderDisabled = disabled || !ready || maximumMb > ready.ceiling || minimumMb > ready.ceiling;

  return (
    <div className="memory-control">
      {onModeChange && (
        <ChoiceRow
          title="Memory allocation"
          value={custom ? "custom" : "auto"}
          options={[
            { value: "auto", label: "Auto" },
            { value: "custom", label: "Custom" },
          ]}
          onChange={changeMode}
          disabled={disabled}
        />
      )}
      {!custom && (
        <SettingRow title="Allocation">
          <Tooltip
            content={
              ready
                ? `${label}. Starts at ${gib(ready.minimum)} GiB and reserves ${reservedGib(ready)} GiB for the system.`
                : "Calculated before launch"
            }
          >
            <span className="memory-auto-value" tabIndex={0}>
              {advice.state === "loading" && "…"}
              {advice.state === "failed" && "Unavailable"}
              {ready && `${gib(ready.maximum)} GiB maximum`}
            </span>
          </Tooltip>
        </SettingRow>
      )}
      {custom && (
        <div className="memory-custom">
          <div className="memory-fields" role="group" aria-label="Memory allocation in GiB">
            <GibField
              label="Minimum"
              megabytes={minimumMb}
              min={FIELD_FLOOR_GIB}
              max={Math.min(gib(maximumMb), ceiling)}
              disabled={disabled}
              onChange={(minimum) => onRangeChange(minimum, maximumMb)}
            />
            <GibField
              label="Maximum"
              megabytes={maximumMb}
              min={Math.min(gib(minimumMb), ceiling)}
              max={ceiling}
              disabled={disabled}
              onChange={(maximum) => onRangeChange(...withMaximum(minimumMb, maximum))}
            />
            {ready && ready.maximum !== maximumMb && (
              <Tooltip content={`${label}. Reserves ${reservedGib(ready)} GiB for the system.`}>
                <Button
                  variant="text"
                  disabled={disabled}
                  onClick={() => onRangeChange(...withMaximum(minimumMb, ready.maximum))}
                >
                  {adviceButtonText(ready)}
                </Button>
              </Tooltip>
            )}
          </div>
          <MemorySlider
            minimumMb={minimumMb}
            maximumMb={maximumMb}
            onRangeChange={onRangeChange}
            ceiling={ready?.ceiling ?? SLIDER_FLOOR + SLIDER_STEP}
            disabled={sliderDisabled}
            summary={summary}
          />
          <div className="memory-scale">
            <span>256 MiB</span>
            <span>{ready ? `${gib(ready.total)} GiB installed` : "—"}</span>
          </div>
        </div>
      )}
      {advice.state === "failed" && (
        <p className="field-description">
          {custom
            ? "System memory unavailable. You can still enter an allocation."
            : "Couldn’t detect system memory. Choose Custom to set an allocation."}
        </p>
      )}
      {warning && (custom || (ready && isOverBudget(ready))) && (
        <p className="field-description memory-warning" role="status">
          {warning}
        </p>
      )}
    </div>
  );
}
