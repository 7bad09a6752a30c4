import { expect, test } from "vitest";
import { changedPieces } from "./versionChange";

const marked = (installed: string, target: string) =>
  changedPieces(installed, target)
    .map(({ text, changed }) => (changed ? `[${text}]` : text))
    .join("");

test.each([
  ["1.2.3", "1.3.4", "1.[3].[4]"],
  ["1.2.3", "1.2.3.1", "1.2.3.[1]"],
  ["mc1.20.1-1.2.3", "mc1.20.1-1.2.4", "mc1.20.1-1.2.[4]"],
  ["fabric-1.20.1-2.0", "fabric-1.21-2.0", "fabric-1.[21]-2.0"],
  ["", "2.0.0", "2.0.0"],
  ["2.0.0", "2.0.0", "2.0.0"],
  ["beta 3", "release 1", "release [1]"],
])("from %s to %s reads %s", (installed, target, expected) => {
  expect(marked(installed, target)).toBe(expected);
});
