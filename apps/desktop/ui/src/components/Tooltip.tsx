// Tooltips open on hover, and on focus only while the player works by keyboard: a click never leaves one behind.
import { Tooltip as Kit } from "@base-ui/react/tooltip";
import type { ReactElement, ReactNode } from "react";
import { isKeyboardNavigating } from "../lib/motion";
import "./Tooltip.css";

export type TooltipSide = "top" | "right" | "bottom" | "left";

export function TooltipProvider({ children }: { children: ReactNode }) {
  return (
    <Kit.Provider delay={450} closeDelay={80} timeout={400}>
      {children}
    </Kit.Provider>
  );
}

interface TooltipProps {
  content: ReactNode;
  side?: TooltipSide;
  disabled?: boolean;
  children: ReactElement;
}

function ignorePointerFocus(open: boolean, details: Kit.Root.ChangeEventDetails) {
  if (open && details.reason === "trigger-focus" && !isKeyboardNavigating()) details.cancel();
}

function TooltipPopup({ side, children }: { side: TooltipSide; children: ReactNode }) {
  return (
    <Kit.Portal>
      <Kit.Positioner className="popup-positioner tooltip-positioner" side={side} sideOffset={8} collisionPadding={10}>
        <Kit.Popup className="popup tooltip-content">{children}</Kit.Popup>
      </Kit.Positioner>
    </Kit.Portal>
  );
}

export function Tooltip({ content, side = "bottom", disabled, children }: TooltipProps) {
  return (
    <Kit.Root disabled={disabled} onOpenChange={ignorePointerFocus}>
      <Kit.Trigger render={children} />
      <TooltipPopup side={side}>{content}</TooltipPopup>
    </Kit.Root>
  );
}

/**
 * One tooltip for the many triggers of a long list. A tooltip of its own costs each row more to build than the rest of
 * the row, which shows whenever a scrolled list brings rows in; triggers of a shared one are light.
 */
export function createSharedTooltip(side: TooltipSide = "bottom") {
  const handle = Kit.createHandle<ReactNode>();
  function Host() {
    return (
      <Kit.Root handle={handle} onOpenChange={ignorePointerFocus}>
        {({ payload }) => <TooltipPopup side={side}>{payload}</TooltipPopup>}
      </Kit.Root>
    );
  }
  function Trigger({ content, children }: { content: ReactNode; children: ReactElement }) {
    return <Kit.Trigger handle={handle} payload={content} render={children} />;
  }
  return { Host, Trigger };
}
