import { renderHook } from "@testing-library/react";
import { expect, test } from "vitest";
import { useLiveEffect, type Live } from "./useLiveEffect";

test("a run stays live until it is replaced or its component goes, and its own cleanup still runs", () => {
  const runs: { key: string; live: Live; cleaned: boolean }[] = [];
  const { rerender, unmount } = renderHook(
    ({ key }) =>
      useLiveEffect(
        (live) => {
          const run = { key, live, cleaned: false };
          runs.push(run);
          return () => {
            run.cleaned = true;
            expect(live()).toBe(false);
          };
        },
        [key],
      ),
    { initialProps: { key: "a" } },
  );
  rerender({ key: "a" });
  expect(runs.map(({ key, live }) => [key, live()])).toEqual([["a", true]]);

  rerender({ key: "b" });
  expect(runs.map(({ key, live, cleaned }) => [key, live(), cleaned])).toEqual([
    ["a", false, true],
    ["b", true, false],
  ]);

  unmount();
  expect(runs.map(({ live, cleaned }) => [live(), cleaned])).toEqual([
    [false, true],
    [false, true],
  ]);
});
