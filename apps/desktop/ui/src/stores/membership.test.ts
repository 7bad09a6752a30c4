import { act, renderHook } from "@testing-library/react";
import { expect, onTestFinished, test } from "vitest";
import { passTime, startScriptedProgram } from "../testing/scriptedProgram";
import { emitPageEvent } from "../lib/pageEvents";
import { readMembership, useMembership } from "./membership";

function startProgram() {
  return startScriptedProgram({
    content_membership_stamp: () => "first",
    content_membership: () => ({ projects: ["known"], hashes: ["abc"] }),
    identify_modrinth_projects: () => ({ abc: "identified" }),
  });
}

test("only what may have changed is asked again, and a failure keeps the last set", async () => {
  const program = startProgram();
  const steps = ["content_membership_stamp", "content_membership", "identify_modrinth_projects"] as const;
  const requests = () => steps.map((name) => program.calls(name).length);
  const read = () => readMembership("one", "mod");

  await Promise.all([read(), read()]);
  await read();
  expect(requests()).toEqual([2, 1, 1]);

  await passTime(300_000);
  program.script.identify_modrinth_projects = () => Promise.reject("Offline");
  expect(await read()).toEqual({
    projects: new Set(["known", "identified"]),
    error: "Some installed content could not be identified.",
  });
  expect(requests()).toEqual([3, 1, 2]);

  program.script.content_membership_stamp = () => "second";
  program.script.content_membership = () => ({ projects: ["other"], hashes: [] });
  expect(await read()).toEqual({ projects: new Set(["other"]), error: "" });
  expect(requests()).toEqual([4, 2, 2]);
});

test("a screen follows the changes of its instance", async () => {
  const program = startProgram();
  const { result, unmount } = renderHook(() => useMembership("two", true));
  onTestFinished(unmount);
  expect(result.current.loading).toBe(true);
  await act(() => passTime());
  expect(result.current).toMatchObject({ projects: new Set(["known", "identified"]), loading: false });

  program.script.content_membership = () => ({ projects: ["added"], hashes: [] });
  act(() => emitPageEvent("velmor-mods-changed", "two"));
  expect(result.current.loading).toBe(true);
  await act(() => passTime());
  expect(result.current).toMatchObject({ projects: new Set(["added"]), loading: false });
});
