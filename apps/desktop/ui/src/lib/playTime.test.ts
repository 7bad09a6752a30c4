import { expect, test } from "vitest";
import { formatPlayTimeLong, formatPlayTimeShort } from "./playTime";

test.each([
  [Number.NaN, "<1m", "0 seconds"],
  [-5, "<1m", "0 seconds"],
  [59.9, "<1m", "59 seconds"],
  [60, "1m", "1 minute"],
  [3600, "1h", "1 hour"],
  [3725, "1h 2m", "1 hour, 2 minutes, 5 seconds"],
])("%d seconds read %s and %s", (seconds, short, long) => {
  expect([formatPlayTimeShort(seconds), formatPlayTimeLong(seconds)]).toEqual([short, long]);
});
