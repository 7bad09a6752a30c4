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

// Long lists draw the same few icons on every row they build, so each drawing is parsed once and copied from then on.
const fillers = new Map<ActionIconName, (svg: SVGSVGElement | null) => void>();
function fillerOf(name: ActionIconName): (svg: SVGSVGElement | null) => void {
  let fill = fillers.get(name);
  if (!fill) {
    // The root element puts the shapes in the SVG namespace.
    const template = document.createElement("template");
    template.innerHTML = `<svg>${shapesOf(drawings[name])}</svg>`;
    const shapes = document.createDocumentFragment();
    shapes.append(...(template.content.firstElementChild?.childNodes ?? []));
    fill = (svg) => svg?.replaceChildren(shapes.cloneNode(true));
    fillers.set(name, fill);
  }
  return fill;
}

export function ActionIcon({ name, size = 16 }: { name: ActionIconName; size?: number }) {
  return (
    <svg
      ref={fillerOf(name)}
      className="action-icon"
      data-icon={name}
      data-filled={name in brandDrawings || undefined}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      aria-hidden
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
