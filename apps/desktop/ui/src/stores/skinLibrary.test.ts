import { expect, test } from "vitest";
import { checkSkinPng, skinPngHeight } from "./skinLibrary";

/** The first 24 bytes of a PNG: its signature and the start of its header with the given size. */
function pngHeader(width: number, height: number, signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]) {
  const bytes = new Uint8Array(24);
  bytes.set(signature);
  const view = new DataView(bytes.buffer);
  view.setUint32(16, width);
  view.setUint32(20, height);
  return bytes;
}

test.each([
  ["64 × 64", pngHeader(64, 64), 64],
  ["64 × 32", pngHeader(64, 32), 32],
  ["64 × 48", pngHeader(64, 48), undefined],
  ["128 × 128", pngHeader(128, 128), undefined],
  ["a JPEG named .png", pngHeader(64, 64, [0xff, 0xd8, 0xff, 0xe0]), undefined],
  ["a cut-off file", pngHeader(64, 64).subarray(0, 23), undefined],
])("the header of %s", (_, bytes, height) => expect(skinPngHeight(bytes)).toBe(height));

test("a file over 1 MiB is refused before it is read", async () => {
  const file = Object.assign(new Blob([new Uint8Array(1024 * 1024 + 1)]), { name: "skin.png" });
  await expect(checkSkinPng(file)).rejects.toThrow("Choose a PNG smaller than 1 MiB.");
});
