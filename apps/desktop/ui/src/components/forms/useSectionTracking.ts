/** Which section of a long form is being read, and scrolling to one. */
import { useEffect, useState, type RefObject } from "react";
import { prefersReducedMotion } from "../../lib/motion";

interface TrackingOptions {
  /** A section counts as current once its top is this close to the top of the scroll area. */
  margin: number;
  /** How far below the top a chosen section comes to rest. */
  offset: number;
  /** A last section too short to reach the top is current once the end is reached. */
  lastAtEnd: boolean;
}

const END_SLACK = 2;

function sectionTops(scroller: HTMLElement): [string, number][] {
  const top = scroller.getBoundingClientRect().top;
  return [...scroller.querySelectorAll<HTMLElement>("[data-section]")].map((section) => [
    section.dataset.section ?? "",
    section.getBoundingClientRect().top - top,
  ]);
}

function currentSection(tops: [string, number][], margin: number): string | undefined {
  return tops.filter(([, top]) => top <= margin).at(-1)?.[0] ?? tops[0]?.[0];
}

export function useSectionTracking(
  scroller: RefObject<HTMLElement | null>,
  ids: readonly string[],
  { margin, offset, lastAtEnd }: TrackingOptions,
): [string, (id: string) => void] {
  const [current, setCurrent] = useState(ids[0] ?? "");

  // Listened for on the document, since the scroll area of a dialog appears only after the dialog has opened.
  useEffect(() => {
    function track({ target }: Event) {
      const element = scroller.current;
      if (!element || target !== element) return;
      const atEnd = element.scrollHeight - element.scrollTop - element.clientHeight <= END_SLACK;
      const tops = sectionTops(element);
      const found = lastAtEnd && atEnd && element.scrollTop > 0 ? tops.at(-1)?.[0] : currentSection(tops, margin);
      if (found) setCurrent(found);
    }
    document.addEventListener("scroll", track, { capture: true, passive: true });
    return () => document.removeEventListener("scroll", track, { capture: true });
  }, [scroller, margin, lastAtEnd]);

  function show(id: string) {
    const element = scroller.current;
    if (!element) return;
    const top = sectionTops(element).find(([section]) => section === id)?.[1];
    if (top === undefined) return;
    setCurrent(id);
    const behavior = prefersReducedMotion() ? "auto" : "smooth";
    element.scrollTo({ top: element.scrollTop + top - offset, behavior });
  }

  return [current, show];
}
