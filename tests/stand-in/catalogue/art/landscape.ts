/** A blocky valley with a lake, at some time of day. It is painted on a grid that is 128 high and of any width. */
import type { Rgba } from "../../make/png";
import { chance, darker, hsl, mix, rolling, type Paint } from "./colour";

export const LANDSCAPE_HEIGHT = 128;
const SHORE = 98;

interface Light {
  zenith: Rgba;
  horizon: Rgba;
  sun: Rgba;
  land: Rgba;
  starry?: boolean;
}

/** The hue chooses the time of day. */
function lightFor(hue: number): Light {
  if (hue < 60)
    return {
      zenith: hsl(262, 0.42, 0.34),
      horizon: hsl(hue, 0.98, 0.68),
      sun: hsl(48, 1, 0.9),
      land: hsl(285, 0.35, 0.15),
    };
  if (hue < 200)
    return {
      zenith: hsl(210, 0.78, 0.56),
      horizon: hsl(185, 0.7, 0.87),
      sun: hsl(52, 1, 0.94),
      land: hsl(hue * 0.5 + 70, 0.5, 0.21),
    };
  if (hue < 280)
    return {
      zenith: hsl(hue, 0.55, 0.11),
      horizon: hsl(hue - 25, 0.55, 0.47),
      sun: hsl(200, 0.6, 0.94),
      land: hsl(hue, 0.45, 0.1),
      starry: true,
    };
  return {
    zenith: hsl(225, 0.55, 0.6),
    horizon: hsl(hue + 20, 0.9, 0.84),
    sun: hsl(40, 1, 0.94),
    land: hsl(215, 0.36, 0.22),
  };
}

/** From the nearest to the farthest. */
const RIDGES = [
  { base: 99, height: 14, width: 46, step: 3, haze: 0, wooded: true },
  { base: 92, height: 22, width: 38, step: 2, haze: 0.26, wooded: true },
  { base: 84, height: 34, width: 30, step: 2, haze: 0.52, wooded: false },
  { base: 74, height: 44, width: 24, step: 2, haze: 0.74, wooded: false },
];

const snap = (value: number, step: number) => Math.floor(value / step) * step;

export function landscape(seed: number, hue: number, width: number): Paint {
  const light = lightFor(hue);
  const sun = { x: width * (0.25 + 0.5 * chance(seed, 1)), y: 24 + 12 * chance(seed, 2) };

  function sky(x: number, y: number): Rgba {
    if (Math.abs(x - sun.x) < 7 && Math.abs(y - sun.y) < 7) return light.sun;
    if (light.starry && chance(seed, x, y) > 0.993) return mix(light.zenith, light.sun, 0.8);
    const glow = Math.exp(-Math.hypot(x - sun.x, y - sun.y) / 20);
    const clear = mix(mix(light.zenith, light.horizon, y / 72), light.sun, glow * 0.7);
    const row = Math.floor(y / 4);
    const isCloud = y < 44 && rolling(seed + Math.floor(row / 2), Math.floor(x / 6) / 4) > 0.86 - (row % 2) * 0.1;
    return isCloud ? mix(clear, light.sun, light.starry ? 0.1 : 0.35) : clear;
  }

  function groundAt(index: number, x: number): number {
    const { base, height, width: span, step } = RIDGES[index]!;
    return snap(base - height * rolling(seed + index * 7, snap(x, step) / span), step);
  }

  function ridge(index: number, x: number, y: number): Rgba | undefined {
    const { step, haze, wooded } = RIDGES[index]!;
    const ground = groundAt(index, x);
    const plot = Math.floor(x / 9);
    const trunk = plot * 9 + 4;
    const belowTip = y - (groundAt(index, trunk) - 4 * step - Math.floor(5 * chance(seed, plot, 9)));
    const hasTree = wooded && chance(seed + index, plot) > 0.4;
    const isTree = hasTree && belowTip >= 0 && Math.abs(x - trunk) <= Math.floor(belowTip / 4) + (belowTip % 4) / 3;
    if (!isTree && y < ground) return undefined;
    const mist = Math.max(0, y - ground) / 150;
    return mix(light.land, mix(light.horizon, light.zenith, 0.3), haze + mist);
  }

  function aboveWater(x: number, y: number): Rgba {
    for (let index = 0; index < RIDGES.length; index++) {
      const colour = ridge(index, x, y);
      if (colour) return colour;
    }
    return sky(x, y);
  }

  return (x, y) => {
    if (y <= SHORE) return aboveWater(x, y);
    const depth = y - SHORE;
    const ripple = Math.round((chance(seed, y) - 0.5) * depth * 0.25);
    const water = darker(mix(aboveWater(x + ripple, SHORE - depth * 2), light.zenith, 0.35), 0.15);
    const glitters = Math.abs(x - sun.x) < 4 + depth / 3 && chance(seed, Math.floor(x / 5), y) > 0.72;
    return glitters ? mix(water, light.sun, 0.5) : water;
  };
}
