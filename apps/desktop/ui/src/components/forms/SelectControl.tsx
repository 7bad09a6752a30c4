import { Select } from "@base-ui/react/select";
import { classNames } from "../classNames";
import { ActionIcon, CheckMark } from "../icons/ActionIcon";
import { SearchableSelect } from "./SearchableSelect";
import { SelectField, type SelectProps } from "./SelectField";

/** A drop-down list; `searchable` adds a search field for long ones. */
export function SelectControl<Value extends string>({
  searchable = false,
  ...props
}: SelectProps<Value> & { searchable?: boolean }) {
  if (searchable) return <SearchableSelect {...props} />;
  const { label, value, options, onChange, showLabel, popupClassName, disabled, renderOptionIcon } = props;
  return (
    <SelectField label={label} showLabel={showLabel} disabled={disabled}>
      <Select.Root items={options} value={value} onValueChange={(next) => next !== null && onChange(next)}>
        <Select.Trigger className="settings-select" aria-label={showLabel ? undefined : label}>
          {renderOptionIcon?.(value)}
          <Select.Value className="settings-select-value truncate" />
          <span className="settings-select-icon">
            <ActionIcon name="chevronDown" size={14} />
          </span>
        </Select.Trigger>
        <Select.Portal>
          <Select.Positioner
            className="popup-positioner settings-select-positioner"
            align="start"
            sideOffset={4}
            alignItemWithTrigger={false}
          >
            <Select.Popup className={classNames("popup settings-select-popup", popupClassName)}>
              {options.map((option) => (
                <Select.Item
                  key={option.value}
                  className="popup-item settings-select-item"
                  value={option.value}
                  disabled={option.disabled}
                >
                  {renderOptionIcon?.(option.value)}
                  <Select.ItemText className="settings-select-value truncate">{option.label}</Select.ItemText>
                  <Select.ItemIndicator className="settings-select-check">
                    <CheckMark />
                  </Select.ItemIndicator>
                </Select.Item>
              ))}
            </Select.Popup>
          </Select.Positioner>
        </Select.Portal>
      </Select.Root>
    </SelectField>
  );
}
