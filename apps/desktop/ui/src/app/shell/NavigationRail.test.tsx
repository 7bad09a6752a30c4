import { act, cleanup, render } from "@testing-library/react";
import { afterEach, expect, test, vi } from "vitest";
import { TooltipProvider } from "../../components/Tooltip";
import { NavigationRail } from "./NavigationRail";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

test("the activity dot waits 200 ms for a job and leaves as soon as the last one ends", async () => {
  vi.useFakeTimers();
  vi.stubGlobal("IS_REACT_ACT_ENVIRONMENT", true);
  const rail = (workingJobs: number) => (
    <TooltipProvider>
      <NavigationRail home={null} footer={null} onCreate={() => {}} workingJobs={workingJobs}>
        {null}
      </NavigationRail>
    </TooltipProvider>
  );
  const passTime = (milliseconds: number) => act(() => vi.advanceTimersByTimeAsync(milliseconds));
  const dotShown = () => document.querySelector(".rail-activity-dot") !== null;

  const { rerender } = render(rail(1));
  await passTime(150);
  rerender(rail(0));
  await passTime(500);
  expect(dotShown()).toBe(false);

  rerender(rail(1));
  await passTime(150);
  rerender(rail(2));
  await passTime(60);
  expect(dotShown()).toBe(true);
  rerender(rail(0));
  expect(dotShown()).toBe(false);
});
