/** The figure's front as a flat picture, 16 × 32 texels, for when there is no 3-D. */
import type { SkinModel } from "../../bridge";
import { readPixels } from "./images";
import { PART_NAMES, partLayout, skinBoxFaces, skinFormat, type PartName, type Point } from "./layout";
import { hasSolidHatArea } from "./texture";

const FIGURE_WIDTH = 16;

function topLeftCorner(name: PartName, width: number): Point {
  const corners: Record<PartName, Point> = {
    head: [4, 0],
    body: [4, 8],
    rightArm: [4 - width, 8],
    leftArm: [12, 8],
    rightLeg: [4, 20],
    leftLeg: [8, 20],
  };
  return corners[name];
}

export function drawSkinFront(canvas: HTMLCanvasElement, image: HTMLImageElement, model: SkinModel) {
  const { scale, legacy } = skinFormat(image.naturalWidth, image.naturalHeight);
  const context = canvas.getContext("2d");
  if (!context) throw new Error("Canvas is unavailable");

  const unit = canvas.width / FIGURE_WIDTH;
  const hatless = legacy && hasSolidHatArea(readPixels(image).data, scale);
  context.clearRect(0, 0, canvas.width, canvas.height);
  context.imageSmoothingEnabled = false;

  for (const name of PART_NAMES) {
    const { size, base, layer, mirrored, layered } = partLayout(name, model === "slim", legacy);
    const [left, top] = topLeftCorner(name, size[0]);
    for (const block of layered && !hatless ? [base, layer] : [base]) {
      const [x, y, width, height] = skinBoxFaces(...block, ...size)[4];
      context.setTransform(mirrored ? -unit : unit, 0, 0, unit, (mirrored ? left + width : left) * unit, top * unit);
      context.drawImage(image, x * scale, y * scale, width * scale, height * scale, 0, 0, width, height);
    }
  }
  context.resetTransform();
}
