// A panel that opens from a button, as the indicators of the top bar do.
import { Popover as Kit } from "@base-ui/react/popover";
import type { ReactElement, ReactNode } from "react";
import { classNames } from "../classNames";
import "./menus.css";

interface PopoverProps extends Pick<Kit.Root.Props, "open" | "onOpenChange" | "onOpenChangeComplete"> {
  trigger: ReactElement;
  /** Names the panel for screen readers. */
  title: string;
  className?: string;
  children: ReactNode;
}

export function Popover({ trigger, title, className, children, ...root }: PopoverProps) {
  return (
    <Kit.Root {...root}>
      <Kit.Trigger render={trigger} />
      <Kit.Portal>
        <Kit.Positioner className="popup-positioner" align="end" sideOffset={8} collisionPadding={12}>
          <Kit.Popup className={classNames("popup popover", className)}>
            <Kit.Title className="sr-only">{title}</Kit.Title>
            {children}
          </Kit.Popup>
        </Kit.Positioner>
      </Kit.Portal>
    </Kit.Root>
  );
}
