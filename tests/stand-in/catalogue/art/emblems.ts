/** Icons of one object on a coloured ground. They are painted on a grid of 128 by 128. */
import type { Rgba } from "../../make/png";
import { chance, darker, hsl, mix, type Paint } from "./colour";

/** Ten rows of ten: "#" is light, "+" its shade, "o" the accent. */
export const SPRITES = {
  bolt: ".....ooo.. ....ooo... ...ooo.... ..ooo..... .oooooooo. ..ooooooo. .....ooo.. ....ooo... ...ooo.... ...oo.....",
  book: ".oooooooo. .+ooooooo. .+o####oo. .+ooooooo. .+o###ooo. .+ooooooo. .+ooooooo. .++++++++. .+#######. ..+++++++.",
  cart: ".......... ..oo.oo... .oooooooo. ########## .#######+. .#+#+#+#+. .#######+. ..++++++.. ..oo..oo.. ..oo..oo..",
  chest:
    ".......... .########. ########## ########## ++++oo++++ ####oo#### ########## ########## ++++++++++ ..........",
  compass:
    "...####... .##....##. .#....oo#. #....ooo.# #...ooo..# #..++o...# #.+++....# .#++....#. .##....##. ...####...",
  fish: ".......... ....oo.... ..#####..o .#######oo #+######o. ########o. .++++++.oo ..+++++..o ....o..... ..........",
  flask:
    "...++++... ....##.... ....##.... ...####... ..######.. .#oooooo#. #ooo#oooo# #ooooo#oo# #oooooooo# .########.",
  gear: "....##.... .##.##.##. .########. ..##++##.. ###+oo+### ###+oo+### ..##++##.. .########. .##.##.##. ....##....",
  gem: ".......... ..######.. .#o####o#. #oo####oo# ++++++++++ .oo####oo. ..oo##oo.. ...o##o... ....oo.... ..........",
  house:
    "....oo.... ...oooo.+. ..oooooo+. .oooooooo. oooooooooo .########. .#++##++#. .#++##++#. .#####++#. .#####++#.",
  lantern:
    "....++.... ...+..+... ...####... ..######.. ..#oooo#.. ..#o##o#.. ..#o##o#.. ..#oooo#.. ..######.. ...++++...",
  leaf: "......#### ....###### ..######o# .######o## .#####o##. .####o###. .###o###.. ..#o###... ..o....... oo........",
  mushroom:
    "...oooo... .ooo##ooo. .ooo##ooo. o#oooooo#o oooooooooo .++++++++. ...####... ...####... ...###+... ..######..",
  paw: "..##..##.. ..##..##.. .......... ##......## ##..oo..## ...oooo... ..oooooo.. .oooooooo. .oooooooo. ..oo..oo..",
  pin: "...####... ..######.. .###oo###. .##oooo##. .###oo###. ..######.. ..######.. ...####... ....##.... ..++++++..",
  sword:
    ".......### ......##+# .....##+## ....##+##. .o.##+##.. .oo#+##... ..oo##.... ..+oo..... o+..oo.... oo........",
};

const CELL = 8;
const MARGIN = 24;

function ground(hue: number): Paint {
  const [light, dark] = [hsl(hue - 8, 0.64, 0.55), hsl(hue + (hue < 60 ? -14 : 22), 0.66, 0.28)];
  return (x, y) => mix(light, dark, (Math.floor(x / CELL) + Math.floor(y / CELL)) / 30);
}

export function sprite(name: keyof typeof SPRITES, hue: number): Paint {
  const behind = ground(hue);
  const rows = SPRITES[name].split(" ");
  const isWarm = hue < 70 || hue > 330;
  const inks: Record<string, Rgba> = {
    "#": hsl(hue, 0.6, 0.95),
    "+": hsl(hue, 0.38, 0.72),
    o: hsl(isWarm ? 50 : 42, 1, isWarm ? 0.72 : 0.64),
  };
  const inkAt = (x: number, y: number) =>
    inks[rows[Math.floor((y - MARGIN) / CELL)]?.[Math.floor((x - MARGIN) / CELL)] ?? ""];
  return (x, y) => inkAt(x, y) ?? darker(behind(x, y), inkAt(x - 4, y - 4) ? 0.45 : 0);
}

/** A block seen from above one corner, with a top layer that hangs over its sides. */
export function block(seed: number, hue: number): Paint {
  const behind = ground(hue);
  const half = 40;
  const texel = (u: number, v: number, isTop: boolean): Rgba => {
    const [column, row] = [Math.floor(u * 8), Math.floor(v * 8)];
    const grain = chance(seed, column, row + (isTop ? 8 : 0)) * 0.12;
    const isCovered = isTop || row < 1 + 2 * chance(seed, column);
    return isCovered ? hsl(hue, 0.62, 0.54 + grain) : hsl(hue * 0.1 + 18, 0.32, 0.42 + grain);
  };
  return (x, y) => {
    const across = (x + 0.5 - 64) / half;
    const [u, v] = [((y - 20) / (half / 2) + across) / 2, ((y - 20) / (half / 2) - across) / 2];
    if (u >= 0 && u < 1 && v >= 0 && v < 1) return texel(u, v, true);
    const down = (y - 60 + (Math.abs(across) * half) / 2) / 48;
    if (Math.abs(across) < 1 && down >= 0 && down < 1)
      return darker(texel((across + 1) % 1, down, false), across < 0 ? 0.12 : 0.34);
    return darker(behind(x, y), 0.55);
  };
}
