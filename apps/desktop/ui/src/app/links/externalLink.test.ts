import { expect, test } from "vitest";
import { destinationOf } from "./externalLink";

const linkout = "https://www.curseforge.com/linkout?remoteUrl=";

test.each([
  ["https://example.org/a?b#c", "https://example.org/a?b#c", undefined],
  [`${linkout}https%253A%252F%252Fexample.org%252Fa`, "https://example.org/a", "curseforge.com"],
  ["https://curseforge.com/linkout?remoteUrl=https://example.org/", "https://example.org/", "curseforge.com"],
  [
    "https://other.example/linkout?remoteUrl=https://a.example",
    "https://other.example/linkout?remoteUrl=https://a.example",
    undefined,
  ],
])("%s leads to %s", (address, target, via) => {
  const destination = destinationOf(address);
  expect([destination?.url.href, destination?.via]).toEqual([target, via]);
});

test.each([
  "#/discover",
  "http://example.org",
  "https://bank.example@example.org",
  `${linkout}http://example.org`,
  `${linkout}https%253A%25zz`,
])("%s is no external link", (address) => {
  expect(destinationOf(address)).toBeUndefined();
});
