// A drop-down list with a search field, for versions and other long lists.
import { Combobox } from "@base-ui/react/combobox";
import { useState, type ReactNode } from "react";
import { classNames } from "../classNames";
import { ContentCrossfade } from "../Crossfade";
import { ActionIcon, CheckMark } from "../icons/ActionIcon";
import { AssetIcon } from "../icons/AssetIcon";
import { SearchField } from "../SearchField";
import { Tooltip, type TooltipSide } from "../Tooltip";
import { SelectField, type SelectOption, type SelectProps } from "./SelectField";

export interface SearchableOption<Value extends string = string> extends SelectOption<Value> {
  /** Shown in place of the label, which is still what is searched. */
  content?: ReactNode;
  /** Marks the option as installed and says how. */
  info?: string;
  warning?: string;
  recommendation?: string;
}

interface SearchableSelectProps<Value extends string> extends SelectProps<Value, SearchableOption<Value>> {
  placeholder?: string;
  required?: boolean;
  transitionValue?: boolean;
}

/** The kit's own filter ignores punctuation, and would find 1.12.2 for "1.2". */
function matches(option: SearchableOption, query: string): boolean {
  return option.label.toLowerCase().includes(query.trim().toLowerCase());
}

interface OptionMarkProps {
  text?: string;
  className: string;
  side: TooltipSide;
  children: ReactNode;
}

function OptionMark({ text, className, side, children }: OptionMarkProps) {
  if (!text) return null;
  return (
    <Tooltip content={text} side={side}>
      <span className={className} role="img" aria-label={text}>
        {children}
      </span>
    </Tooltip>
  );
}

function RecommendationStar({ recommendation }: { recommendation?: string }) {
  return (
    <OptionMark text={recommendation && `${recommendation} version`} className="select-option-star" side="top">
      <AssetIcon asset="star" size={14} />
    </OptionMark>
  );
}

function OptionItem({ option, icon }: { option: SearchableOption; icon: ReactNode }) {
  return (
    <Combobox.Item className="popup-item settings-select-item" value={option} disabled={option.disabled}>
      {icon}
      <span className="settings-select-value truncate">{option.content ?? option.label}</span>
      <OptionMark text={option.info} className="select-option-installed" side="right">
        <CheckMark />
      </OptionMark>
      <OptionMark text={option.warning} className="select-option-warning" side="right">
        <ActionIcon name="warning" size={14} />
      </OptionMark>
      <RecommendationStar recommendation={option.recommendation} />
      <Combobox.ItemIndicator className="settings-select-check">
        <CheckMark />
      </Combobox.ItemIndicator>
    </Combobox.Item>
  );
}

export function SearchableSelect<Value extends string>({
  label,
  value,
  options,
  onChange,
  showLabel,
  popupClassName,
  disabled,
  renderOptionIcon,
  placeholder = "Select…",
  required = false,
  transitionValue = false,
}: SearchableSelectProps<Value>) {
  const [query, setQuery] = useState("");
  const selected = options.find((option) => option.value === value) ?? null;
  const shown = selected ? (selected.content ?? selected.label) : placeholder;
  return (
    <SelectField label={label} showLabel={showLabel} disabled={disabled}>
      <Combobox.Root
        items={options}
        filter={matches}
        value={selected}
        isItemEqualToValue={(a, b) => a.value === b.value}
        onValueChange={(next) => next && onChange(next.value)}
        inputValue={query}
        onOpenChangeComplete={(open) => !open && setQuery("")}
        required={required}
        autoHighlight
      >
        <Combobox.Trigger className="settings-select searchable-select" aria-label={showLabel ? undefined : label}>
          {renderOptionIcon?.(value)}
          <span className="settings-select-value truncate">
            {transitionValue ? <ContentCrossfade value={value}>{shown}</ContentCrossfade> : shown}
          </span>
          <RecommendationStar recommendation={selected?.recommendation} />
          <span className="settings-select-icon">
            <ActionIcon name="chevronDown" size={14} />
          </span>
        </Combobox.Trigger>
        <Combobox.Portal>
          <Combobox.Positioner className="popup-positioner" align="start" sideOffset={4} collisionPadding={8}>
            <Combobox.Popup
              className={classNames("popup settings-select-popup searchable-select-popup", popupClassName)}
              aria-label={label}
            >
              <Combobox.Input
                aria-label={`Search ${label.toLowerCase()}`}
                aria-labelledby={undefined}
                render={<SearchField value={query} onValueChange={setQuery} />}
              />
              <Combobox.Empty className="searchable-select-empty">No matches.</Combobox.Empty>
              <Combobox.List className="searchable-select-list">
                {(option: SearchableOption<Value>) => (
                  <OptionItem key={option.value} option={option} icon={renderOptionIcon?.(option.value)} />
                )}
              </Combobox.List>
            </Combobox.Popup>
          </Combobox.Positioner>
        </Combobox.Portal>
      </Combobox.Root>
    </SelectField>
  );
}
