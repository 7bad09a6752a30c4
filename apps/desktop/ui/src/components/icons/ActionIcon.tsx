// The line icons of buttons and menu items.
import { brandDrawings, lineDrawings } from "./actionDrawings";
import "./icons.css";

const drawings = { ...lineDrawings, ...brandDrawings };

export type ActionIconName = keyof typeof drawings;

/** The shapes of a drawing, without the root element that fixes its size and without text that would join a label. */
function shapesOf(drawing: string): string {
  return drawing
    .replace(/^.*<svg[^>]*>|<title>.*<\/title>|<\/svg>/gs, "")
    .replace(/>\s+</g, "><")
    .trim();
}

// Long lists draw the same few icons on every row they build.
const shapes = new Map<ActionIconName, { __html: string }>();
function markupOf(name: ActionIconName): { __html: string } {
  let markup = shapes.get(name);
  if (!markup) shapes.set(name, (markup = { __html: shapesOf(drawings[name]) }));
  return markup;
}

export function ActionIcon({ name, size = 16 }: { name: ActionIconName; size?: number }) {
  return (
    <svg
      className="action-icon"
      data-icon={name}
      data-filled={name in brandDrawings || undefined}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      aria-hidden
      dangerouslySetInnerHTML={markupOf(name)}
    />
  );
}

export function CheckMark({ size = 12 }: { size?: number }) {
  return (
    <svg className="action-icon check-mark" width={size} height={size} viewBox="0 0 16 16" aria-hidden>
      <path d="m3 8.5 3.5 3.5L13 4.5" />
    </svg>
  );
}
