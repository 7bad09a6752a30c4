/**
 * Where each part of a player lies in a skin image. All figures are texels of a 64-wide skin, y downwards;
 * sharper skins keep the same layout at a whole-number scale.
 */

export type Point = readonly [x: number, y: number];
export type Rectangle = readonly [x: number, y: number, width: number, height: number];
type BoxSize = readonly [width: number, height: number, depth: number];

interface PartLayout {
  size: BoxSize;
  base: Point;
  layer: Point;
}

export const SKIN_WIDTH = 64;
const LARGEST_SCALE = 16;

const PARTS = {
  head: { size: [8, 8, 8], base: [0, 0], layer: [32, 0] },
  body: { size: [8, 12, 4], base: [16, 16], layer: [16, 32] },
  rightArm: { size: [4, 12, 4], base: [40, 16], layer: [40, 32] },
  leftArm: { size: [4, 12, 4], base: [32, 48], layer: [48, 48] },
  rightLeg: { size: [4, 12, 4], base: [0, 16], layer: [0, 32] },
  leftLeg: { size: [4, 12, 4], base: [16, 48], layer: [0, 48] },
} satisfies Record<string, PartLayout>;

export type PartName = keyof typeof PARTS;
export const PART_NAMES = Object.keys(PARTS) as PartName[];

/** How one part is cut from a skin. A legacy skin has classic arms, no left limbs and only the hat as second layer. */
export function partLayout(name: PartName, slim = false, legacy = false) {
  const { size, base, layer }: PartLayout = PARTS[name];
  const narrow = slim && !legacy && (name === "rightArm" || name === "leftArm");
  const mirrored = legacy && (name === "leftArm" || name === "leftLeg");
  const twin: PartLayout = name === "leftArm" ? PARTS.rightArm : PARTS.rightLeg;
  return {
    size: (narrow ? [3, size[1], size[2]] : size) satisfies BoxSize,
    base: mirrored ? twin.base : base,
    layer,
    mirrored,
    layered: !legacy || name === "head",
  };
}

export type BoxFaces = readonly [
  left: Rectangle,
  right: Rectangle,
  top: Rectangle,
  bottom: Rectangle,
  front: Rectangle,
  back: Rectangle,
];

/** The faces of a box whose block starts at (u, v), in the order +X, −X, +Y, −Y, +Z, −Z. */
export function skinBoxFaces(u: number, v: number, w: number, h: number, d: number): BoxFaces {
  return [
    [u + d + w, v + d, d, h],
    [u, v + d, d, h],
    [u + d, v, w, d],
    [u + d + w, v, w, d],
    [u + d, v + d, w, h],
    [u + 2 * d + w, v + d, w, h],
  ];
}

export const UNSUPPORTED_DIMENSIONS = "Unsupported skin texture dimensions";

/** The scale and layout that an image's size stands for. Throws for any size that is not a skin's. */
export function skinFormat(width: number, height: number) {
  const scale = width / SKIN_WIDTH;
  const legacy = height === width / 2;
  const scaleFits = Number.isInteger(scale) && scale >= 1 && scale <= LARGEST_SCALE;
  if (!scaleFits || !(legacy || height === width)) throw new Error(UNSUPPORTED_DIMENSIONS);
  return { scale, legacy };
}
