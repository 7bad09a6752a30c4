/** PNG files from a pixel function, for skins, icons and screenshots. */
import { crc32, deflateSync } from "node:zlib";

export type Rgba = readonly [red: number, green: number, blue: number, alpha: number];

const SIGNATURE = Buffer.from("89504e470d0a1a0a", "hex");
const EIGHT_BIT_RGBA = Buffer.from([8, 6, 0, 0, 0]);

/** `declared` makes the header lie about the size, as a decompression bomb's would. */
export function png(
  width: number,
  height: number,
  pixel: (x: number, y: number) => Rgba,
  declared = { width, height },
): Buffer {
  const stride = 1 + width * 4; // Each row opens with its filter, 0 for none.
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) rows.set(pixel(x, y), y * stride + 1 + x * 4);
  }
  return Buffer.concat([
    SIGNATURE,
    chunk("IHDR", uint32(declared.width), uint32(declared.height), EIGHT_BIT_RGBA),
    chunk("IDAT", deflateSync(rows)),
    chunk("IEND"),
  ]);
}

function chunk(type: string, ...data: Buffer[]): Buffer {
  const body = Buffer.concat([Buffer.from(type), ...data]);
  return Buffer.concat([uint32(body.length - type.length), body, uint32(crc32(body))]);
}

function uint32(value: number): Buffer {
  const bytes = Buffer.alloc(4);
  bytes.writeUInt32BE(value);
  return bytes;
}
