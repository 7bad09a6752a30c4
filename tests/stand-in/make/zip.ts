/** Zip and jar files, honest or hostile. Names are written as given, and equal entries give equal bytes. */
import { zipSync, type Zippable } from "fflate";

import type { Content } from "./bytes";

export interface ZipEntry {
  content: Content;
  /** Marks the entry as a symbolic link whose target is `content`. */
  link?: boolean;
  mode?: number;
  /** The unpacked size that the headers claim. */
  declaredSize?: number;
  /** Not compressed. */
  stored?: boolean;
}

/** A name that ends in "/" is a folder. */
export type ZipEntries = Record<string, Content | ZipEntry>;

const UNIX = 3;
const FILE_TYPE = { link: 0o120000, folder: 0o040000, file: 0o100000 };
const MODIFIED = new Date(2024, 0, 1);

export function zip(entries: ZipEntries): Buffer {
  const files: Zippable = {};
  const declaredSizes = new Map<string, number>();
  for (const [name, value] of Object.entries(entries)) {
    const entry: ZipEntry = typeof value === "string" || value instanceof Uint8Array ? { content: value } : value;
    const attrs = (unixMode(name, entry) << 16) >>> 0;
    files[name] = [Buffer.from(entry.content), { os: UNIX, attrs, mtime: MODIFIED, level: entry.stored ? 0 : 1 }];
    if (entry.declaredSize !== undefined) declaredSizes.set(name, entry.declaredSize);
  }
  const archive = Buffer.from(zipSync(files));
  declareSizes(archive, declaredSizes);
  return archive;
}

/** A zip with a manifest of `attributes`, such as `{ "Main-Class": "a.Main" }`. */
export function jar(entries: ZipEntries, attributes: Record<string, string> = {}): Buffer {
  const lines = Object.entries({ "Manifest-Version": "1.0", ...attributes }).map(([key, value]) => `${key}: ${value}`);
  return zip({ "META-INF/MANIFEST.MF": `${lines.join("\r\n")}\r\n\r\n`, ...entries });
}

function unixMode(name: string, entry: ZipEntry): number {
  if (entry.link) return FILE_TYPE.link | 0o777;
  return name.endsWith("/") ? FILE_TYPE.folder | (entry.mode ?? 0o755) : FILE_TYPE.file | (entry.mode ?? 0o644);
}

/** Offsets within the records of the zip format. */
const END = { length: 22, directory: 16 };
const CENTRAL = { length: 46, size: 24, nameLength: 28, extraLength: 30, localHeader: 42 };
const LOCAL = { size: 22 };

function declareSizes(archive: Buffer, sizes: Map<string, number>): void {
  const end = archive.length - END.length;
  for (let record = archive.readUInt32LE(end + END.directory); record < end;) {
    const nameEnd = record + CENTRAL.length + archive.readUInt16LE(record + CENTRAL.nameLength);
    const size = sizes.get(archive.toString("utf8", record + CENTRAL.length, nameEnd));
    if (size !== undefined) {
      archive.writeUInt32LE(size, record + CENTRAL.size);
      archive.writeUInt32LE(size, archive.readUInt32LE(record + CENTRAL.localHeader) + LOCAL.size);
    }
    record = nameEnd + archive.readUInt16LE(record + CENTRAL.extraLength);
  }
}
