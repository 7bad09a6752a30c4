import { expect, it } from "vitest";
import { DEFAULT_YAW, yawAfterKey, yawDegrees } from "./rotation";

it.each([
  [["ArrowLeft"], 345],
  [["ArrowRight", "ArrowUp"], 30],
  [["End", "ArrowDown"], 165],
  [["End", "Home"], 0],
  [Array<string>(24).fill("ArrowLeft"), 0],
])("turns by %j to %i degrees", (keys, degrees) => {
  const yaw = keys.reduce((from, key) => yawAfterKey(key, from) ?? NaN, DEFAULT_YAW);
  expect(yawDegrees(yaw)).toBe(degrees);
});
