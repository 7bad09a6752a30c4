/** Colours and repeatable chance, for pictures that are painted pixel by pixel. */
import type { Rgba } from "../../make/png";

export type Paint = (x: number, y: number) => Rgba;

/** Saturation and lightness run from 0 to 1. */
export function hsl(hue: number, saturation: number, lightness: number): Rgba {
  const chroma = saturation * Math.min(lightness, 1 - lightness);
  const channel = (offset: number) => {
    const sector = (offset + (hue + 360) / 30) % 12;
    return 255 * (lightness - chroma * Math.max(-1, Math.min(sector - 3, 9 - sector, 1)));
  };
  return [channel(0), channel(8), channel(4), 255];
}

const between = (from: number, to: number, share: number) => from + (to - from) * share;

export function mix(from: Rgba, to: Rgba, amount: number): Rgba {
  const share = Math.max(0, Math.min(1, amount));
  return [between(from[0], to[0], share), between(from[1], to[1], share), between(from[2], to[2], share), 255];
}

export const darker = (colour: Rgba, amount: number) => mix(colour, [8, 10, 24, 255], amount);

/** From 0 to 1, and the same for the same arguments. */
export function chance(seed: number, x: number, y = 0): number {
  const scrambled = Math.sin(seed * 74.7 + x * 127.1 + y * 311.7) * 43758.5453;
  return scrambled - Math.floor(scrambled);
}

/** Like `chance`, but gliding from one whole `x` to the next. */
export function rolling(seed: number, x: number): number {
  const left = Math.floor(x);
  const eased = (1 - Math.cos((x - left) * Math.PI)) / 2;
  return between(chance(seed, left), chance(seed, left + 1), eased);
}
