/** File contents that need no fixture: the same seed always gives the same bytes. */
import { createHash } from "node:crypto";

export type Content = Uint8Array | string;

/** `size` bytes that do not compress, like most of what the launcher downloads. */
export function seededBytes(seed: string, size: number): Buffer {
  return createHash("shake128", { outputLength: size }).update(seed).digest();
}

const hexDigest = (algorithm: string) => (content: Content) => createHash(algorithm).update(content).digest("hex");

export const md5 = hexDigest("md5");
export const sha1 = hexDigest("sha1");
export const sha256 = hexDigest("sha256");
export const sha512 = hexDigest("sha512");
