/**
 * Turns a skin image into the square texture that the figure wears, following the game's own rules for transparency.
 */
import { createCanvas, drawingContext, readPixels } from "./images";
import { SKIN_WIDTH, UNSUPPORTED_DIMENSIONS, skinFormat, type Rectangle } from "./layout";

const HAT: Rectangle = [32, 0, 32, 16];
const HEAD: Rectangle = [0, 0, 32, 16];
const BODY_AND_RIGHT_LIMBS: Rectangle = [0, 16, 64, 16];
const LEFT_LIMBS: Rectangle = [16, 48, 32, 16];

function* alphaOffsets([left, top, width, height]: Rectangle, scale: number) {
  for (let y = top * scale; y < (top + height) * scale; y++) {
    for (let x = left * scale; x < (left + width) * scale; x++) yield (y * SKIN_WIDTH * scale + x) * 4 + 3;
  }
}

/** Many legacy skins were saved on a solid background, which would otherwise show as a box around the head. */
export function hasSolidHatArea(pixels: Uint8ClampedArray, scale: number): boolean {
  return [...alphaOffsets(HAT, scale)].every((offset) => (pixels[offset] ?? 0) >= 128);
}

export function normalizeSkinPixels(source: Uint8ClampedArray, width: number, height: number) {
  const { scale, legacy } = skinFormat(width, height);
  if (source.length !== width * height * 4) throw new Error(UNSUPPORTED_DIMENSIONS);

  const pixels = new Uint8ClampedArray(width * width * 4);
  pixels.set(source);
  const setAlpha = (area: Rectangle, alpha: number) => {
    for (const offset of alphaOffsets(area, scale)) pixels[offset] = alpha;
  };

  if (legacy && hasSolidHatArea(pixels, scale)) setAlpha(HAT, 0);
  setAlpha(HEAD, 255);
  setAlpha(BODY_AND_RIGHT_LIMBS, 255);
  if (!legacy) setAlpha(LEFT_LIMBS, 255);
  return { pixels, legacy };
}

export function prepareSkinTexture(image: HTMLImageElement) {
  const { naturalWidth: width, naturalHeight: height } = image;
  const { legacy } = skinFormat(width, height);
  const { pixels } = normalizeSkinPixels(readPixels(image).data, width, height);
  const texture = createCanvas(width, width);
  drawingContext(texture).putImageData(new ImageData(pixels, width), 0, 0);
  return { texture, legacy };
}
