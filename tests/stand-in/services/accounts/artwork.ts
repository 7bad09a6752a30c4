/** Skins and capes for the invented players, painted from a few colours each. */
import { png, type Rgba } from "../..";

/** Colours are 0xRRGGBB. */
export interface Look {
  skin: number;
  hair: number;
  eyes: number;
  coat: number;
  trim: number;
  trousers: number;
  longHair?: boolean;
}

type Side = "front" | "back" | "side" | "top" | "bottom";
/** The colour at a point of one face of a box. */
type Paint = (side: Side, x: number, y: number) => number;
type Box = { at: [u: number, v: number]; size: [width: number, height: number, depth: number]; paint: Paint };

const BOOTS = 0x3a2c24;
const FACE = ["hhhhhhhh", "hhhhhhhh", "hhh..hhh", "h......h", ".we..ew.", "........", "...mm...", "........"];

export function drawSkin(look: Look, slim: boolean): Buffer {
  const marks: Record<string, number> = { h: look.hair, w: 0xf4f4f0, e: look.eyes, m: 0xa85f55 };
  const head: Paint = (side, x, y) => {
    if (side === "front") return marks[FACE[y]?.[x] ?? "."] ?? look.skin;
    const hairLength = look.longHair || side === "top" ? 8 : side === "back" ? 7 : 4;
    return side !== "bottom" && y < hairLength ? look.hair : look.skin;
  };
  const body: Paint = (side, x, y) => {
    if (side === "back" && look.longHair && y < 3 && x > 0 && x < 7) return look.hair;
    if (y === 10) return BOOTS;
    if (y === 11 || side === "bottom") return look.trousers;
    return side === "front" && (y === 0 || x === 3 || x === 4) ? look.trim : look.coat;
  };
  const arm: Paint = (side, _x, y) => (side === "bottom" || y > 8 ? look.skin : y === 8 ? look.trim : look.coat);
  const leg: Paint = (side, _x, y) => (side === "bottom" || y > 8 ? BOOTS : look.trousers);

  const armWidth = slim ? 3 : 4;
  return drawBoxes(64, [
    { at: [0, 0], size: [8, 8, 8], paint: head },
    { at: [16, 16], size: [8, 12, 4], paint: body },
    { at: [40, 16], size: [armWidth, 12, 4], paint: arm },
    { at: [32, 48], size: [armWidth, 12, 4], paint: arm },
    { at: [0, 16], size: [4, 12, 4], paint: leg },
    { at: [16, 48], size: [4, 12, 4], paint: leg },
  ]);
}

/** A bordered cloth with a diamond on it. */
export function drawCape(cloth: number, trim: number): Buffer {
  const paint: Paint = (side, x, y) => {
    const distance = Math.abs(x - 4.5) + Math.abs(y - 6.5);
    const isTrim = x === 0 || x === 9 || y >= 14 || (side === "front" && (distance === 3 || distance === 1));
    return isTrim ? trim : cloth;
  };
  return drawBoxes(32, [{ at: [0, 0], size: [10, 16, 1], paint }]);
}

function drawBoxes(imageHeight: number, boxes: Box[]): Buffer {
  const pixels = new Map<number, Rgba>();
  for (const box of boxes) {
    for (const [side, left, top, width, height] of facesOf(box)) {
      for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
          pixels.set((top + y) * 64 + left + x, grained(box.paint(side, x, y), left + x, top + y));
        }
      }
    }
  }
  return png(64, imageHeight, (x, y) => pixels.get(y * 64 + x) ?? [0, 0, 0, 0]);
}

function facesOf({ at: [u, v], size: [w, h, d] }: Box): [Side, number, number, number, number][] {
  return [
    ["top", u + d, v, w, d],
    ["bottom", u + d + w, v, w, d],
    ["side", u, v + d, d, h],
    ["front", u + d, v + d, w, h],
    ["side", u + d + w, v + d, d, h],
    ["back", u + 2 * d + w, v + d, w, h],
  ];
}

/** Darkens a colour a little, by its place, so that cloth and hair do not look flat. */
function grained(colour: number, x: number, y: number): Rgba {
  const light = 1 - ((x * 7 + y * 13 + x * y) % 4) * 0.025;
  const channel = (shift: number) => Math.round(((colour >> shift) & 0xff) * light);
  return [channel(16), channel(8), channel(0), 255];
}
