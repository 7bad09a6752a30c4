import { act, render } from "@testing-library/react";
import { StrictMode } from "react";
import { expect, onTestFinished, test, vi } from "vitest";
import type { Instance } from "../bridge";
import { deferred, passTime, startScriptedProgram } from "../testing/scriptedProgram";
import { LauncherProvider, useLauncher } from ".";
import { makeInstance, makeStatus, QUIET_PROGRAM, startLauncher } from "../testing/launcher";

test("a list that was asked for before a change does not undo it, and is asked for again", async () => {
  const [stale, fresh] = [deferred<Instance[]>(), deferred<Instance[]>()];
  const answers = [stale.promise, fresh.promise];
  const { launcher } = await startLauncher({ instances: () => answers.shift() ?? [] });

  launcher().upsert(makeInstance("new"));
  await stale.answer([makeInstance("old")]);
  expect(launcher().instances).toMatchObject([{ id: "new" }]);
  await fresh.answer([makeInstance("old"), makeInstance("new")]);
  expect(launcher()).toMatchObject({ loading: false, instances: [{ id: "old" }, { id: "new" }] });
});

test("polls that bring no news leave the state as it is", async () => {
  const { launcher, program } = await startLauncher();
  const before = launcher();
  await passTime(31_000);
  expect(program.calls("instances")).toHaveLength(2);
  expect(launcher()).toBe(before);
});

test("revisions order the statuses, while the play time runs on within one", async () => {
  const { launcher, program } = await startLauncher({ status: () => makeStatus({ revision: 9, phase: "running" }) });
  program.emit("launcher-status", { id: "one", status: makeStatus({ revision: 7, playtime_seconds: 99 }) });
  expect(launcher().statuses.one).toMatchObject({ phase: "running", playtime_seconds: 0 });

  program.script.status = () => makeStatus({ revision: 9, playtime_seconds: 60, has_played: true });
  await passTime(1500);
  program.emit("launcher-status", { id: "one", status: makeStatus({ revision: 9, playtime_seconds: 30 }) });
  expect(launcher().statuses.one).toMatchObject({ phase: "running", playtime_seconds: 60, has_played: true });
});

test("one failing status holds back the whole poll until a later one succeeds", async () => {
  const { launcher, program } = await startLauncher({
    instances: () => [makeInstance("one"), makeInstance("two")],
    status: ({ id }) => (id === "two" ? Promise.reject("No status") : makeStatus()),
  });
  expect([launcher().statuses, launcher().statusError]).toEqual([{}, "No status"]);
  program.script.status = () => makeStatus();
  await passTime(1500);
  expect(launcher()).toMatchObject({ statuses: { one: {}, two: {} }, statusError: "" });
});

test("a version list without a release is a failure that keeps the previous list", async () => {
  const version = (kind: string) => [{ id: kind, kind, url: "", sha1: "" }];
  const { launcher, program } = await startLauncher({ game_versions: () => version("release") });
  program.script.game_versions = () => version("snapshot");
  await passTime(300_000);
  expect(launcher().catalog).toMatchObject({
    versions: [{ id: "release" }],
    error: "Version catalog unavailable. Retrying automatically. Error: No Minecraft releases were returned.",
  });
});

test("a component renders again only for what it selected", async () => {
  const program = startScriptedProgram(QUIET_PROGRAM);
  const rendered = vi.fn();
  function Tile() {
    const { name, phase } = useLauncher((l) => ({ name: l.instances[0]?.name, phase: l.statuses.one?.phase }));
    rendered();
    return `${name} is ${phase}`;
  }
  const { container, unmount } = render(
    <StrictMode>
      <LauncherProvider>
        <Tile />
      </LauncherProvider>
    </StrictMode>,
  );
  onTestFinished(unmount);
  const report = (revision: number) =>
    act(() => program.emit("launcher-status", { id: "one", status: makeStatus({ revision, phase: "running" }) }));

  await act(() => passTime());
  report(1);
  expect(container.textContent).toBe("Instance one is running");
  rendered.mockClear();
  for (let revision = 2; revision < 10; revision++) report(revision);
  expect(rendered).not.toHaveBeenCalled();
  await vi.dynamicImportSettled();
});
