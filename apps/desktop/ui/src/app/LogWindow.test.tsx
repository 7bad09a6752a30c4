import { act, render, screen } from "@testing-library/react";
import { StrictMode } from "react";
import { expect, test, vi } from "vitest";
import page from "../../index.html?raw";
import { passTime, startScriptedProgram } from "../testing/scriptedProgram";
import { makeStatus } from "../testing/launcher";
import { LogWindow } from "./LogWindow";
import { stubLayoutParts } from "../testing/controls";

test("a log window asks only for its instance's status, uncovers itself at once and shows a failure until it passes", async () => {
  const program = startScriptedProgram({
    status: vi.fn().mockRejectedValueOnce("Instance no longer exists").mockResolvedValue(makeStatus()),
  });
  vi.stubGlobal("matchMedia", () => ({ matches: true }));
  stubLayoutParts();
  document.body.innerHTML = new DOMParser().parseFromString(page, "text/html").body.innerHTML;

  render(
    <StrictMode>
      <LogWindow instanceId="one" />
    </StrictMode>,
    { container: document.getElementById("root")! },
  );
  // One frame moves the bar, which under reduced motion ends the start-up at once.
  await act(() => passTime(20));
  expect(screen.getByRole("alert").textContent).toBe("Instance no longer exists");
  expect(document.getElementById("startup-screen")).toBeNull();
  expect(document.getElementById("root")?.getAttributeNames()).toEqual(["id"]);

  await act(() => passTime(1500));
  expect(screen.queryByRole("alert")).toBeNull();
  expect(screen.getByRole("main", { name: "Instance logs" })).toBeDefined();

  const asked = ["instances", "account_state", "account", "recent_plays", "pending_pack_installs", "social_count"];
  expect(asked.filter((command) => program.calls(command as never).length > 0)).toEqual([]);
  expect(program.calls("status").every(({ id }) => id === "one")).toBe(true);
});
