import { expect, it } from "vitest";
import { voxelizeSprite } from "./voxels";

const square = { width: 16, height: 16, data: new Uint8ClampedArray(16 * 16 * 4).fill(128) };

it.each([
  { mode: "whole", pixels: 256, outline: 64, span: [0, 16] },
  { mode: "leftHalf", pixels: 128, outline: 48, span: [0, 8] },
  { mode: "rightHalf", pixels: 128, outline: 48, span: [8, 16] },
  { mode: "bitten", pixels: 208, outline: 64, span: [0, 16] },
] as const)("closes the $mode shape along its outline and nowhere inside", ({ mode, pixels, outline, span }) => {
  const shape = voxelizeSprite(square, 16, 1, mode);
  shape.computeBoundingBox();
  expect(shape.getAttribute("position").count / 6).toBe(2 * pixels + outline);
  expect([shape.boundingBox?.min.x, shape.boundingBox?.max.x]).toEqual(span);
});
