/** The projects' pictures. Each is painted once for the whole process, when it is first asked for. */
import { seededBytes } from "../../make/bytes";
import { png, type Rgba } from "../../make/png";
import type { Project } from "../project";
import { chance, hsl, type Paint } from "./colour";
import { block, sprite, type SPRITES } from "./emblems";
import { landscape, LANDSCAPE_HEIGHT } from "./landscape";

export type Motif = keyof typeof SPRITES | "block" | "landscape";

const ICON_SIZE = 128;
const PICTURE_WIDTH = 228;

const painted = new Map<string, Buffer>();

const seedOf = (text: string) => seededBytes(text, 2).readUInt16BE() % 1000;
const hueOf = ({ options, slug }: Project) => options.hue ?? seedOf(slug) % 360;

function picture(key: string, grid: { width: number; height: number; scale: number }, paint: Paint): Buffer {
  const known = painted.get(key);
  if (known) return known;
  const { width, height, scale } = grid;
  const cells: Rgba[] = Array.from({ length: width * height }, (_, at) => paint(at % width, Math.floor(at / width)));
  const file = png(
    width * scale,
    height * scale,
    (x, y) => cells[Math.floor(y / scale) * width + Math.floor(x / scale)]!,
  );
  painted.set(key, file);
  return file;
}

export function projectIcon(project: Project): Buffer {
  const [motif, hue] = [project.options.motif, hueOf(project)];
  // Tests add projects by the hundred and never look at their icons.
  if (!motif) return png(8, 8, () => hsl(hue, 0.6, 0.5));
  const seed = seedOf(project.slug);
  const paint =
    motif === "block" ? block(seed, hue) : motif === "landscape" ? landscape(seed, hue, ICON_SIZE) : sprite(motif, hue);
  return picture(`icon ${seed} ${motif} ${hue}`, { width: ICON_SIZE, height: ICON_SIZE, scale: 1 }, paint);
}

export function galleryPicture(project: Project, index: number): Buffer {
  const [seed, hue] = [seedOf(project.slug) + index, (hueOf(project) + index * 95) % 360];
  const grid = { width: PICTURE_WIDTH, height: LANDSCAPE_HEIGHT, scale: 4 };
  return picture(`picture ${seed} ${hue}`, grid, landscape(seed, hue, PICTURE_WIDTH));
}

/** A mirrored pattern, as sites give to members without a picture. */
export function avatar(name: string): Buffer {
  const seed = seedOf(name);
  const isInked = (x: number, y: number) => x > 0 && x < 6 && y > 0 && y < 6 && chance(seed, Math.abs(x - 3), y) > 0.45;
  const paint: Paint = (x, y) => hsl(seed % 360, 0.55, isInked(x, y) ? 0.78 : 0.3);
  return picture(`avatar ${name}`, { width: 7, height: 7, scale: 10 }, paint);
}
