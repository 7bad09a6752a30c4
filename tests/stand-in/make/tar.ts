/** tar.gz files, honest or hostile. Names are written as given; one longer than the plain header's 100 bytes goes
 * before its entry in an extended header of its own. */
import { gzipSync } from "node:zlib";

import type { Content } from "./bytes";

export interface TarEntry {
  name: string;
  content?: Content;
  mode?: number;
  /** Makes it a symbolic link. */
  link?: string;
  hardLink?: string;
  folder?: boolean;
}

const BLOCK = 512;
/** Offsets within a header. */
const HEADER = { mode: 100, size: 124, checksum: 148, type: 156, link: 157, magic: 257 };

export function tarGz(entries: TarEntry[]): Buffer {
  const blocks = entries.flatMap((entry) => {
    const content = Buffer.from(entry.content ?? "");
    const long = Buffer.byteLength(entry.name) > 100 ? extended(entry.name) : [];
    return [...long, header(entry, content.length), content, Buffer.alloc(-content.length & (BLOCK - 1))];
  });
  return gzipSync(Buffer.concat([...blocks, Buffer.alloc(2 * BLOCK)]));
}

/** The blocks that give the entry after them the path `name`. */
function extended(name: string): Buffer[] {
  // A record counts the digits of its own length.
  const record = (digits: number) => `${digits} path=${name}\n`;
  let length = Buffer.byteLength(record(0));
  while (Buffer.byteLength(record(length)) !== length) length = Buffer.byteLength(record(length));
  const content = Buffer.from(record(length));
  const block = header({ name: "PaxHeader" }, content.length, "x");
  return [block, content, Buffer.alloc(-content.length & (BLOCK - 1))];
}

function header({ name, mode = 0o644, link, hardLink, folder }: TarEntry, size: number, type?: string): Buffer {
  const block = Buffer.alloc(BLOCK);
  const octal = (value: number, digits: number) => `${value.toString(8).padStart(digits, "0")}\0`;
  block.write(name.slice(0, 100));
  block.write(octal(mode, 7), HEADER.mode);
  block.write(octal(size, 11), HEADER.size);
  block.write(type ?? (folder ? "5" : link ? "2" : hardLink ? "1" : "0"), HEADER.type);
  block.write(link ?? hardLink ?? "", HEADER.link);
  block.write("ustar\x0000", HEADER.magic);
  // The checksum is taken with its own field blank.
  block.write(" ".repeat(8), HEADER.checksum);
  const checksum = block.reduce((sum, byte) => sum + byte);
  block.write(octal(checksum, 6), HEADER.checksum);
  return block;
}
