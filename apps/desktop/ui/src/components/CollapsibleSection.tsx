// A titled section that folds away. Its content stays mounted, so folding loses no state.
import { Collapsible } from "@base-ui/react/collapsible";
import { useEffect, useEffectEvent, useState, type ReactNode } from "react";
import { classNames } from "./classNames";
import { ActionIcon } from "./icons/ActionIcon";
import { InlineSearch } from "./InlineSearch";
import "./sections.css";

interface CollapsibleSectionProps {
  title: string;
  children: ReactNode;
  search?: { value: string; onValueChange: (value: string) => void };
  action?: ReactNode;
  /** A group is the quieter form, for lists inside a section. */
  group?: boolean;
  /** Opens the section whenever it turns true. */
  reveal?: boolean;
  open?: boolean;
  /** Whether an uncontrolled section starts open. */
  defaultOpen?: boolean;
  onOpenChange?: (open: boolean) => void;
}

export function CollapsibleSection({
  title,
  children,
  search,
  action,
  group = false,
  reveal,
  open: controlledOpen,
  defaultOpen = true,
  onOpenChange,
}: CollapsibleSectionProps) {
  const [ownOpen, setOwnOpen] = useState(defaultOpen);
  const open = controlledOpen ?? ownOpen;

  function setOpen(next: boolean) {
    if (next === open) return;
    setOwnOpen(next);
    onOpenChange?.(next);
  }

  const unfold = useEffectEvent(() => setOpen(true));
  useEffect(() => {
    if (reveal) unfold();
  }, [reveal]);

  const toggle = (
    <Collapsible.Trigger
      className={classNames("bare-button section-toggle", group ? "group-toggle" : "inline-search-title")}
    >
      <ActionIcon name="chevronDown" size={group ? 14 : 16} />
      <span className={classNames("truncate", group && "group-title")}>{title}</span>
      {group && <span className="group-rule" />}
    </Collapsible.Trigger>
  );

  return (
    <Collapsible.Root
      render={<section aria-label={title} />}
      className={group ? "overview-group" : "overview-section"}
      open={open}
      onOpenChange={setOpen}
    >
      <div className="overview-section-heading">
        {search ? (
          <InlineSearch label={`Search ${title.toLowerCase()}`} {...search} onOpen={() => setOpen(true)}>
            {toggle}
          </InlineSearch>
        ) : (
          toggle
        )}
        {action}
      </div>
      <Collapsible.Panel className="folding-panel overview-section-panel" keepMounted inert={!open}>
        <div className="overview-section-content">{children}</div>
      </Collapsible.Panel>
    </Collapsible.Root>
  );
}
