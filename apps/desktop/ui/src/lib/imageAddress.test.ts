import { expect, test } from "vitest";
import { allowedImageAddress } from "./imageAddress";

test.each([
  ["https://CDN.modrinth.com:443/a.png", "https://cdn.modrinth.com/a.png"],
  ["https://media.forgecdn.net/a.png", "https://media.forgecdn.net/a.png"],
  ["https://cdn.modrinth.com:8443/a.png", undefined],
  ["http://cdn.modrinth.com/a.png", undefined],
  ["https://user@cdn.modrinth.com/a.png", undefined],
  ["https://cdn.modrinth.com.example.test/a.png", undefined],
  ["not an address", undefined],
])("%s is loaded as %s", (address, allowed) => {
  expect(allowedImageAddress(address)).toBe(allowed);
});
