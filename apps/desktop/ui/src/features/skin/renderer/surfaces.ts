/** Putting pixel art on boxes: sharp textures, and texture coordinates from layout rectangles. */
import { NearestFilter, SRGBColorSpace, Texture, type BufferGeometry, type MeshLambertMaterial } from "three";
import { SKIN_WIDTH, type BoxFaces } from "../layout";

const TOP_FACE = 2;
const BOTTOM_FACE = 3;

export function pixelTexture(image: HTMLImageElement | HTMLCanvasElement): Texture {
  const texture = new Texture(image);
  texture.colorSpace = SRGBColorSpace;
  texture.magFilter = texture.minFilter = NearestFilter;
  texture.generateMipmaps = false;
  texture.needsUpdate = true;
  return texture;
}

export function setTexture(material: MeshLambertMaterial, texture: Texture | null) {
  // Gaining or losing a texture needs another shader; swapping one does not.
  if (!material.map !== !texture) material.needsUpdate = true;
  material.map = texture;
}

// Antialiasing samples a little beyond a face's edge, where the neighbouring rectangle would show as a seam.
const INSET = 1 / 64;

export function mapBox(box: BufferGeometry, faces: BoxFaces, layoutHeight = SKIN_WIDTH) {
  const uv = box.getAttribute("uv");
  faces.forEach(([x, y, width, height], face) => {
    const left = (x + INSET) / SKIN_WIDTH;
    const right = (x + width - INSET) / SKIN_WIDTH;
    const top = 1 - (y + INSET) / layoutHeight;
    const bottom = 1 - (y + height - INSET) / layoutHeight;
    const [first, second] = face === BOTTOM_FACE ? [bottom, top] : [top, bottom];
    uv.setXY(face * 4, left, first);
    uv.setXY(face * 4 + 1, right, first);
    uv.setXY(face * 4 + 2, left, second);
    uv.setXY(face * 4 + 3, right, second);
  });
  uv.needsUpdate = true;
}

/** The faces of one of `count` boxes stacked from the top down, which together look like one. */
export function sliceFaces(faces: BoxFaces, index: number, count: number): BoxFaces {
  const slice = (face: 0 | 1 | 4 | 5) => {
    const [x, y, width, height] = faces[face];
    return [x, y + (index * height) / count, width, height / count] as const;
  };
  return [slice(0), slice(1), faces[TOP_FACE], faces[BOTTOM_FACE], slice(4), slice(5)];
}
