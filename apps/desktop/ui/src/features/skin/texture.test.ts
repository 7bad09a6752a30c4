import { describe, expect, it } from "vitest";
import { normalizeSkinPixels } from "./texture";

const filled = (width: number, height: number, alpha: number) => new Uint8ClampedArray(width * height * 4).fill(alpha);

function alphaReader(source: Uint8ClampedArray, width: number, height: number) {
  const { pixels } = normalizeSkinPixels(source, width, height);
  return (x: number, y: number) => pixels[(y * width + x) * 4 + 3];
}

describe("normalizeSkinPixels", () => {
  it.each([1, 2])("makes only the first layer opaque at scale %i", (scale) => {
    const side = 64 * scale;
    const alpha = alphaReader(filled(side, side, 7), side, side);
    const row = (y: number) => [15, 16, 31, 32, 47, 48].map((x) => alpha(x * scale, y * scale));
    expect(row(15)).toEqual([255, 255, 255, 7, 7, 7]);
    expect(row(31)).toEqual([255, 255, 255, 255, 255, 255]);
    expect(row(32)).toEqual([7, 7, 7, 7, 7, 7]);
    expect(row(48)).toEqual([7, 255, 255, 255, 255, 7]);
  });

  it("drops the hat only of a legacy skin whose whole hat area is solid", () => {
    const withHole = filled(64, 32, 128);
    withHole[(15 * 64 + 63) * 4 + 3] = 127;
    expect(alphaReader(filled(64, 32, 128), 64, 32)(40, 8)).toBe(0);
    expect(alphaReader(withHole, 64, 32)(40, 8)).toBe(128);
    expect(alphaReader(filled(64, 64, 255), 64, 64)(40, 8)).toBe(255);
  });

  it("pads a legacy skin with a transparent lower half", () => {
    expect(alphaReader(filled(64, 32, 255), 64, 32)(20, 52)).toBe(0);
  });

  it.each([
    [1088, 1088, 1088],
    [96, 96, 96],
    [64, 48, 48],
    [0, 0, 0],
    [64, 64, 32],
  ])("refuses %i × %i with %i rows of pixels", (width, height, rows) => {
    const normalize = () => normalizeSkinPixels(filled(width, rows, 0), width, height);
    expect(normalize).toThrow("Unsupported skin texture dimensions");
  });
});
