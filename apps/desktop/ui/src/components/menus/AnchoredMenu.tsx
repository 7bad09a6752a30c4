// A menu that exists only while it is shown. A library has hundreds of cards, and a closed menu on each would cost
// more than the cards themselves.
import { useId, useState, type ReactNode } from "react";
import { MenuPopup, MenuRoot, MenuTrigger } from "./Menu";

export interface MenuRequest {
  /** The menu opens below this element, and gives the focus back to it. */
  element: HTMLElement;
  /** Opens the menu at the pointer instead. */
  point?: { x: number; y: number };
}

interface AnchoredMenuProps extends MenuRequest {
  label: string;
  onClosed: () => void;
  children: ReactNode;
}

export function AnchoredMenu({ element, point, label, onClosed, children }: AnchoredMenuProps) {
  const triggerId = useId();
  const [anchor] = useState(() => (point ? { getBoundingClientRect: () => new DOMRect(point.x, point.y) } : element));
  return (
    <MenuRoot defaultOpen defaultTriggerId={triggerId} onOpenChangeComplete={(open) => !open && onClosed()}>
      {/* The kit ties submenus to their menu through its trigger. */}
      <MenuTrigger id={triggerId} hidden />
      <MenuPopup label={label} anchor={anchor} align="start" finalFocus={() => element}>
        {children}
      </MenuPopup>
    </MenuRoot>
  );
}
