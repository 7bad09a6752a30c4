/** tar.gz files, honest or hostile. Names are written as given, and must fit the plain header's 100 bytes. */
import { gzipSync } from "node:zlib";

import type { Content } from "./bytes";

export interface TarEntry {
  name: string;
  content?: Content;
  mode?: number;
  /** Makes it a symbolic link. */
  link?: string;
  hardLink?: string;
}

const BLOCK = 512;
/** Offsets within a header. */
const HEADER = { mode: 100, size: 124, checksum: 148, type: 156, link: 157, magic: 257 };

export function tarGz(entries: TarEntry[]): Buffer {
  const blocks = entries.flatMap((entry) => {
    const content = Buffer.from(entry.content ?? "");
    return [header(entry, content.length), content, Buffer.alloc(-content.length & (BLOCK - 1))];
  });
  return gzipSync(Buffer.concat([...blocks, Buffer.alloc(2 * BLOCK)]));
}

function header({ name, mode = 0o644, link, hardLink }: TarEntry, size: number): Buffer {
  const block = Buffer.alloc(BLOCK);
  const octal = (value: number, digits: number) => `${value.toString(8).padStart(digits, "0")}\0`;
  block.write(name);
  block.write(octal(mode, 7), HEADER.mode);
  block.write(octal(size, 11), HEADER.size);
  block.write(link ? "2" : hardLink ? "1" : "0", HEADER.type);
  block.write(link ?? hardLink ?? "", HEADER.link);
  block.write("ustar\x0000", HEADER.magic);
  // The checksum is taken with its own field blank.
  block.write(" ".repeat(8), HEADER.checksum);
  const checksum = block.reduce((sum, byte) => sum + byte);
  block.write(octal(checksum, 6), HEADER.checksum);
  return block;
}
