// Two ways to change content without a jump. Both keep two layers and leave the fading to the style sheet.
import { useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { classNames } from "./classNames";
import "./Crossfade.css";

/** The children of the last render in which `showing` held. */
function useLastShown(children: ReactNode, showing: boolean): ReactNode {
  const lastShown = useRef<ReactNode>(null);
  useLayoutEffect(() => {
    if (showing) lastShown.current = children;
  });
  return showing ? children : lastShown.current;
}

function Layer({ visible, children }: { visible: boolean; children: ReactNode }) {
  return (
    <span data-visible={visible} aria-hidden>
      {useLastShown(children, visible)}
    </span>
  );
}

/** Fades from the old children to the new ones whenever `value` changes. */
export function ContentCrossfade({
  value,
  children,
}: {
  value: string | number | boolean | null | undefined;
  children: ReactNode;
}) {
  const [shown, setShown] = useState({ value, inFirstLayer: true });
  if (!Object.is(shown.value, value)) setShown({ value, inFirstLayer: !shown.inFirstLayer });
  return (
    <span className="content-crossfade">
      <span className="sr-only">{children}</span>
      <Layer visible={shown.inFirstLayer}>{children}</Layer>
      <Layer visible={!shown.inFirstLayer}>{children}</Layer>
    </span>
  );
}

interface LoadingCrossfadeProps {
  loading: boolean;
  placeholder: ReactNode;
  children: ReactNode;
  className?: string;
}

/** Covers its content with a placeholder while loading; the earlier content stays underneath and holds the height. */
export function LoadingCrossfade({ loading, placeholder, children, className }: LoadingCrossfadeProps) {
  const content = useLastShown(children, !loading);
  return (
    <div className={classNames("loading-crossfade", className)} aria-busy={loading}>
      <div className="loading-crossfade-placeholder" data-visible={loading} inert aria-hidden>
        {placeholder}
      </div>
      <div className="loading-crossfade-content" data-visible={!loading} inert={loading} aria-hidden={loading}>
        {content}
      </div>
    </div>
  );
}
