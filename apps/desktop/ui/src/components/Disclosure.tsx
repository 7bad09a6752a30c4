// A small folding panel for details that most players skip; closed at first.
import { Collapsible } from "@base-ui/react/collapsible";
import { useState, type ReactNode } from "react";
import { classNames } from "./classNames";
import { ActionIcon } from "./icons/ActionIcon";
import "./sections.css";

interface DisclosureProps {
  title: ReactNode;
  icon?: ReactNode;
  className?: string;
  keepMounted?: boolean;
  children: ReactNode;
}

export function Disclosure({ title, icon, className, keepMounted = true, children }: DisclosureProps) {
  const [open, setOpen] = useState(false);
  return (
    <Collapsible.Root className={classNames("disclosure", className)} open={open} onOpenChange={setOpen}>
      <Collapsible.Trigger className="bare-button disclosure-trigger">
        {icon}
        {title}
        <ActionIcon name="chevronDown" size={14} />
      </Collapsible.Trigger>
      <Collapsible.Panel className="folding-panel" keepMounted={keepMounted} inert={!open}>
        <div className="disclosure-content">{children}</div>
      </Collapsible.Panel>
    </Collapsible.Root>
  );
}
