// The parts that all menus are made of. `MenuRoot` and `MenuTrigger` open a `MenuPopup` of items.
import { Menu as Kit } from "@base-ui/react/menu";
import { createContext, use, useRef, type ReactNode } from "react";
import { classNames } from "../classNames";
import { ActionIcon, CheckMark, type ActionIconName } from "../icons/ActionIcon";
import "./menus.css";

export const MenuTrigger = Kit.Trigger;
export const MenuRadioGroup = Kit.RadioGroup;

const AfterCloseContext = createContext<(action: () => void) => void>((action) => action());

export function MenuRoot({ onOpenChangeComplete, ...props }: Kit.Root.Props) {
  const pending = useRef<(() => void) | null>(null);

  function finishChange(open: boolean) {
    const action = pending.current;
    pending.current = null;
    if (!open) action?.();
    onOpenChangeComplete?.(open);
  }

  return (
    <AfterCloseContext value={(action) => (pending.current = action)}>
      <Kit.Root {...props} onOpenChangeComplete={finishChange} />
    </AfterCloseContext>
  );
}

interface MenuPopupProps extends Pick<
  Kit.Positioner.Props,
  "anchor" | "side" | "align" | "sideOffset" | "alignOffset"
> {
  label?: string;
  className?: string;
  finalFocus?: Kit.Popup.Props["finalFocus"];
  children: ReactNode;
}

export function MenuPopup({ label, className, finalFocus, children, ...position }: MenuPopupProps) {
  const name = label && { "aria-label": label, "aria-labelledby": undefined };
  return (
    <Kit.Portal>
      <Kit.Positioner className="popup-positioner" align="end" sideOffset={4} collisionPadding={12} {...position}>
        <Kit.Popup className={classNames("popup menu", className)} finalFocus={finalFocus} {...name}>
          {children}
        </Kit.Popup>
      </Kit.Positioner>
    </Kit.Portal>
  );
}

interface ItemLook {
  icon?: ActionIconName;
  /** Runs once the menu has closed and given the focus back: the moment to open a dialog. */
  afterClose?: () => void;
  className?: string;
}

export function MenuItem({
  icon,
  danger,
  afterClose,
  className,
  onClick,
  children,
  ...props
}: ItemLook & { danger?: boolean } & Kit.Item.Props) {
  const runAfterClose = use(AfterCloseContext);
  return (
    <Kit.Item
      {...props}
      className={classNames("popup-item", danger && "menu-danger", className)}
      onClick={(event) => {
        onClick?.(event);
        if (afterClose) runAfterClose(afterClose);
      }}
    >
      {icon && <ActionIcon name={icon} />}
      {children}
    </Kit.Item>
  );
}

/** One choice of a `MenuRadioGroup`. */
export function MenuRadioItem({
  afterClose,
  children,
  ...props
}: Pick<ItemLook, "afterClose"> & Omit<Kit.RadioItem.Props, "className" | "onClick">) {
  const runAfterClose = use(AfterCloseContext);
  return (
    <Kit.RadioItem
      className="popup-item"
      closeOnClick
      {...props}
      onClick={() => afterClose && runAfterClose(afterClose)}
    >
      {children}
      <Kit.RadioItemIndicator className="menu-check">
        <CheckMark />
      </Kit.RadioItemIndicator>
    </Kit.RadioItem>
  );
}

export function MenuSeparator() {
  return <Kit.Separator className="menu-separator" />;
}

interface SubmenuProps extends Pick<ItemLook, "icon"> {
  label: string;
  /** What the item that opens the submenu shows in place of its icon and label. */
  trigger?: ReactNode;
  children: ReactNode;
}

export function Submenu({ label, icon, trigger, children }: SubmenuProps) {
  return (
    <Kit.SubmenuRoot>
      <Kit.SubmenuTrigger className="popup-item submenu-trigger">
        {trigger ?? (
          <>
            {icon && <ActionIcon name={icon} />}
            {label}
          </>
        )}
        <ActionIcon name="chevronRight" size={14} />
      </Kit.SubmenuTrigger>
      <MenuPopup label={label} align="start" alignOffset={-5}>
        {children}
      </MenuPopup>
    </Kit.SubmenuRoot>
  );
}
