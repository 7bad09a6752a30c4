import { useEffect, useState } from "react";
import { isKeyboardNavigating } from "../../lib/motion";
import { externalLinkAt, type ExternalLink } from "./externalLink";

const HOVER_DELAY_MS = 220;

/** Reports the external link on which the pointer rests or the keyboard stands, until the signal aborts. */
function followPointedLink(report: (link: ExternalLink | undefined) => void, signal: AbortSignal) {
  let current: ExternalLink | undefined;
  let shown = false;
  let timer: number | undefined;
  const removal = new MutationObserver(() => {
    if (!current?.element.isConnected) hide();
  });

  function hide() {
    clearTimeout(timer);
    removal.disconnect();
    current = undefined;
    shown = false;
    report(undefined);
  }

  function show() {
    shown = true;
    report(current);
  }

  function pointAt(link: ExternalLink | undefined, atOnce: boolean) {
    if (link?.element === current?.element) return;
    hide();
    if (!link) return;
    current = link;
    removal.observe(document.body, { childList: true, subtree: true });
    if (atOnce) show();
    else timer = window.setTimeout(show, HOVER_DELAY_MS);
  }

  function followPointer(event: PointerEvent) {
    if (event.pointerType === "touch") return;
    pointAt(externalLinkAt(event.type === "pointerout" ? event.relatedTarget : event.target), shown);
  }

  function followFocus(event: FocusEvent) {
    if (isKeyboardNavigating()) pointAt(externalLinkAt(event.type === "focusin" ? event.target : null), true);
  }

  document.addEventListener("pointerover", followPointer, { signal });
  document.addEventListener("pointerout", followPointer, { signal });
  document.addEventListener("focusin", followFocus, { signal });
  document.addEventListener("focusout", followFocus, { signal });
  document.addEventListener("keydown", ({ key }) => key === "Escape" && hide(), { signal, capture: true });
  window.addEventListener("blur", hide, { signal });
  signal.addEventListener("abort", hide);
}

export function usePointedLink(): ExternalLink | undefined {
  const [link, setLink] = useState<ExternalLink>();
  useEffect(() => {
    const following = new AbortController();
    followPointedLink(setLink, following.signal);
    return () => following.abort();
  }, []);
  return link;
}
