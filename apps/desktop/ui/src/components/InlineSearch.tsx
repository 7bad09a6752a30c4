// A search that rests as a magnifier beside a title and opens in the title's place.
import {
  useEffect,
  useId,
  useRef,
  useState,
  type FocusEvent,
  type KeyboardEvent,
  type MouseEvent,
  type ReactNode,
  type RefObject,
} from "react";
import { IconButton } from "./Button";
import { ActionIcon } from "./icons/ActionIcon";
import "./search.css";

interface InlineSearchProps {
  label: string;
  value: string;
  onValueChange: (value: string) => void;
  onOpen?: () => void;
  /** Decides whether the search is open, in place of its own toggle. */
  active?: boolean;
  onClose?: () => void;
  restoreFocusRef?: RefObject<HTMLElement | null>;
  collapseOnEmptyBlur?: boolean;
  children?: ReactNode;
}

export function InlineSearch({
  label,
  value,
  onValueChange,
  onOpen,
  active,
  onClose,
  restoreFocusRef,
  collapseOnEmptyBlur = true,
  children,
}: InlineSearchProps) {
  const inputId = useId();
  const input = useRef<HTMLInputElement>(null);
  const toggle = useRef<HTMLButtonElement>(null);
  const [expanded, setExpanded] = useState(false);
  const [instant, setInstant] = useState(false);
  const open = active ?? (expanded || value !== "");

  useEffect(() => {
    if (open) input.current?.focus({ preventScroll: true });
  }, [open]);

  function collapse() {
    setExpanded(false);
    if (value !== "") onValueChange("");
    onClose?.();
  }

  function close() {
    collapse();
    if (restoreFocusRef) requestAnimationFrame(() => restoreFocusRef.current?.focus());
    else toggle.current?.focus();
  }

  function handleToggle(event: MouseEvent) {
    setInstant(event.detail === 0);
    if (open) return close();
    setExpanded(true);
    onOpen?.();
  }

  function handleKey(event: KeyboardEvent) {
    if (event.key !== "Escape") return;
    event.stopPropagation();
    setInstant(true);
    close();
  }

  function handleBlur(event: FocusEvent) {
    if (open && value === "" && collapseOnEmptyBlur && !event.currentTarget.contains(event.relatedTarget)) collapse();
  }

  return (
    <div className="inline-search" data-open={open} data-instant={instant || undefined} onBlur={handleBlur}>
      <div className="inline-search-label" inert={open}>
        {children}
      </div>
      <div className="inline-search-field">
        <input
          ref={input}
          id={inputId}
          className="inline-search-input"
          aria-label={label}
          placeholder={`${label}...`}
          autoComplete="off"
          spellCheck={false}
          disabled={!open}
          value={value}
          onFocus={() => setExpanded(true)}
          onChange={(event) => onValueChange(event.target.value)}
          onKeyDown={handleKey}
        />
      </div>
      <IconButton
        ref={toggle}
        className="inline-search-button"
        aria-label={open ? "Close search" : label}
        aria-expanded={open}
        aria-controls={inputId}
        tooltip
        onMouseDown={(event) => event.preventDefault()}
        onClick={handleToggle}
      >
        <span className="inline-search-magnifier">
          <ActionIcon name="search" />
        </span>
        <span className="inline-search-close">
          <ActionIcon name="close" />
        </span>
      </IconButton>
    </div>
  );
}
