/**
 * Gives a flat sprite thickness, as the game does with held items: one small box for each pixel, hidden sides left out.
 */
import { BoxGeometry, BufferGeometry, Float32BufferAttribute } from "three";

type Sprite = Pick<ImageData, "data" | "width" | "height">;

const MASKS = {
  whole: () => true,
  leftHalf: (x, _y, width) => x < width / 2,
  rightHalf: (x, _y, width) => x >= width / 2,
  bitten: (x, y) => !((y < 4 && x >= 8) || (y < 8 && x >= 12)),
} satisfies Record<string, (x: number, y: number, width: number) => boolean>;

export type VoxelMode = keyof typeof MASKS;

/** The shape spans `size` to the right of and above the origin. */
export function voxelizeSprite({ data, width, height }: Sprite, size: number, depth: number, mode: VoxelMode) {
  const isSolid = (x: number, y: number) => {
    const inside = x >= 0 && x < width && y >= 0 && y < height;
    return inside && MASKS[mode](x, y, width) && (data[(y * width + x) * 4 + 3] ?? 0) >= 128;
  };
  const unit = size / width;
  const voxel = new BoxGeometry(unit, unit, depth).toNonIndexed();
  const corner = voxel.getAttribute("position");
  const normal = voxel.getAttribute("normal");
  const positions: number[] = [];
  const normals: number[] = [];
  const uvs: number[] = [];

  const addVoxel = (x: number, y: number) => {
    for (let vertex = 0; vertex < corner.count; vertex++) {
      const [right, up, forward] = [normal.getX(vertex), normal.getY(vertex), normal.getZ(vertex)];
      if (forward === 0 && isSolid(x + right, y - up)) continue;
      positions.push(
        corner.getX(vertex) + (x + 0.5) * unit,
        corner.getY(vertex) + (height - y - 0.5) * unit,
        corner.getZ(vertex),
      );
      normals.push(right, up, forward);
      uvs.push((x + 0.5) / width, 1 - (y + 0.5) / height);
    }
  };
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) if (isSolid(x, y)) addVoxel(x, y);
  }

  return new BufferGeometry()
    .setAttribute("position", new Float32BufferAttribute(positions, 3))
    .setAttribute("normal", new Float32BufferAttribute(normals, 3))
    .setAttribute("uv", new Float32BufferAttribute(uvs, 2));
}
