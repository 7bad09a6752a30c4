/** Putting pixel art on boxes: sharp textures, and texture coordinates from layout rectangles. */
import { MeshLambertMaterial, NearestFilter, ShaderChunk, SRGBColorSpace, Texture } from "three";
import type { BufferGeometry, MeshLambertMaterialParameters } from "three";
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

/**
 * Antialiasing shades an edge pixel at its centre, which can lie outside the face and so on another rectangle of the
 * texture. Centroid sampling keeps it inside; without it, stray dashes line the figure's edges.
 */
export function boxMaterial(parameters: MeshLambertMaterialParameters): MeshLambertMaterial {
  const withCentroid = (source: string, chunk: "uv_pars_vertex" | "uv_pars_fragment") =>
    source.replace(`#include <${chunk}>`, ShaderChunk[chunk].replace("varying vec2 vMapUv", "centroid $&"));
  const material = new MeshLambertMaterial(parameters);
  material.onBeforeCompile = (shader) => {
    shader.vertexShader = withCentroid(shader.vertexShader, "uv_pars_vertex");
    shader.fragmentShader = withCentroid(shader.fragmentShader, "uv_pars_fragment");
  };
  return material;
}

export function setTexture(material: MeshLambertMaterial, texture: Texture | null) {
  // Gaining or losing a texture needs another shader; swapping one does not.
  if (!material.map !== !texture) material.needsUpdate = true;
  material.map = texture;
}

/** Keeps rounding at a face's very edge from picking the neighbouring texel. */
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
  // A bent joint bares its cut faces. They repeat the back's row beside the cut, or an elbow would show a palm.
  const back = slice(5);
  const [x, y, width, height] = back;
  const top = index === 0 ? faces[TOP_FACE] : ([x, y, width, 1] as const);
  const bottom = index === count - 1 ? faces[BOTTOM_FACE] : ([x, y + height - 1, width, 1] as const);
  return [slice(0), slice(1), top, bottom, slice(4), back];
}
