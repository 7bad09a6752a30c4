// A search input with a leading glyph and a button that clears it.
import { useRef, type ComponentProps } from "react";
import { IconButton } from "./Button";
import { classNames } from "./classNames";
import { ActionIcon } from "./icons/ActionIcon";
import { Tooltip } from "./Tooltip";
import "./search.css";

interface SearchFieldProps extends Omit<ComponentProps<"input">, "size" | "value"> {
  size?: "compact" | "large";
  value: string;
  onValueChange: (value: string) => void;
}

export function SearchField({
  className,
  size = "compact",
  value,
  onValueChange,
  onChange,
  ...input
}: SearchFieldProps) {
  const field = useRef<HTMLDivElement>(null);
  const label = input["aria-label"] ?? "Search";
  const empty = value === "";

  function clear() {
    onValueChange("");
    field.current?.querySelector("input")?.focus();
  }

  return (
    <div ref={field} className={classNames("search-field", className)} data-size={size}>
      <Tooltip content={label}>
        <span className="search-glyph">
          <ActionIcon name="search" size={14} />
        </span>
      </Tooltip>
      <input
        placeholder="Search…"
        autoComplete="off"
        spellCheck={false}
        {...input}
        type="search"
        value={value}
        onChange={(event) => {
          onChange?.(event);
          onValueChange(event.target.value);
        }}
      />
      <IconButton
        className="search-clear"
        aria-label={`Clear ${label.toLowerCase()}`}
        tooltip
        data-empty={empty || undefined}
        disabled={empty || input.readOnly || input.disabled}
        onMouseDown={(event) => event.preventDefault()}
        onClick={clear}
      >
        <ActionIcon name="close" size={14} />
      </IconButton>
    </div>
  );
}
