// A panel that scrolls on its own. Its viewport hides the native scrollbar, which in a column of panels stands beside
// the next one; a thin bar of its own shows while the panel is pointed at, focused or scrolled.
import { ScrollArea as Kit } from "@base-ui/react/scroll-area";
import type { ReactNode, Ref } from "react";
import { classNames } from "./classNames";
import "./scrollArea.css";

interface ScrollAreaProps {
  children: ReactNode;
  className?: string;
  /** The element that scrolls, for `scrollTo`. */
  viewportRef?: Ref<HTMLDivElement>;
  /** Holds the wheel at the ends, so that an area inside another does not hand its scrolling on. */
  contained?: boolean;
  /** Fades the content out at an edge that has more beyond it, for an area that shows no bar until pointed at. */
  faded?: boolean;
}

export function ScrollArea({ children, className, viewportRef, contained = false, faded = false }: ScrollAreaProps) {
  return (
    <Kit.Root className={classNames("scroll-area", className)}>
      <Kit.Viewport
        ref={viewportRef}
        className="scroll-area-viewport"
        data-contained={contained || undefined}
        data-faded={faded || undefined}
      >
        <Kit.Content className="scroll-area-content">{children}</Kit.Content>
      </Kit.Viewport>
      <Kit.Scrollbar className="scroll-area-bar">
        <Kit.Thumb className="scroll-area-thumb" />
      </Kit.Scrollbar>
    </Kit.Root>
  );
}
