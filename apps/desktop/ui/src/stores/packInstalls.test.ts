import { expect, test } from "vitest";
import type { PackInstallOutcome, PackProgressEvent, PendingPackInstall } from "../bridge";
import { deferred, passTime } from "../testing/scriptedProgram";
import { initialProgress } from "./packInstall";
import { makeInstance, startLauncher } from "../testing/launcher";

const PACK = { source: { modrinth: "v1" }, title: "Skyward" };

const progress = (fields: Partial<PackProgressEvent>) => ({ ...initialProgress(), ...fields });

function pending(id: string, fields: Partial<PendingPackInstall> = {}): PendingPackInstall {
  const source = { modrinth: id };
  return {
    id,
    source,
    title: id,
    update: null,
    version: null,
    icon: null,
    checkpoint: null,
    last_requested_ms: 0,
    ...fields,
  };
}

test("a source installs once at a time, reports its progress and ends in the library", async () => {
  const outcome = deferred<PackInstallOutcome>();
  const { launcher, program } = await startLauncher({ install_pack: () => outcome.promise });
  const { start } = launcher().packInstalls;
  const id = start(PACK);
  expect(start(PACK)).toBe(id);
  expect(program.calls("install_pack")).toHaveLength(1);
  const channel = program.calls("install_pack")[0]?.progress;

  const record = progress({ phase: "archive", bytes: 100, total_bytes: 100, verified_bytes: 40, bytes_per_second: 9 });
  program.sendRecord(channel, record);
  const { jobs } = launcher();
  expect(jobs).toMatchObject([{ key: `pack:${id}`, kind: "pack", message: "Verifying pack archive" }]);
  await passTime(4000);
  program.sendRecord(channel, { ...record, verified_bytes: 50 });
  await passTime(4999);
  expect(launcher().packInstalls.packs[0]?.progress.bytes_per_second).toBe(9);
  await passTime(1);
  expect(launcher().packInstalls.packs[0]?.progress).toMatchObject({ verified_bytes: 50, bytes_per_second: null });
  expect(launcher().jobs).toBe(jobs);

  await outcome.answer({ installed: makeInstance(id) });
  expect(launcher().instances.at(-1)?.id).toBe(id);
  expect(launcher().jobs).toMatchObject([{ state: "done" }]);
  expect(start(PACK)).not.toBe(id);
});

test("a paused install resumes under its id from what was verified", async () => {
  const outcome = deferred<PackInstallOutcome>();
  const { launcher, program } = await startLauncher({
    install_pack: () => outcome.promise,
    pause_pack_install: () => true,
  });
  const { start, pause, retry, dismiss } = launcher().packInstalls;
  const id = start(PACK);
  await pause(id);
  expect(await dismiss(id)).toBe(false);
  expect(launcher().jobs).toMatchObject([{ state: "working", message: "Pausing…" }]);

  await outcome.answer({ paused: progress({ total: 3, total_bytes: 1000, verified_bytes: 500 }) });
  retry({ id });
  expect(launcher().jobs).toMatchObject([{ state: "working", message: "Resuming installation" }]);
  expect(launcher().packInstalls.packs[0]?.progress.resume_checkpoint).toEqual({ bytes: 500, total: 1000 });
  expect(program.calls("install_pack").map(({ request }) => request)).toEqual([
    { id, ...PACK },
    { id, ...PACK },
  ]);
});

test.each([
  ["new", "new"],
  ["finished since", "one"],
])("interrupted installs return paused; with %j stored, %j is featured", async (stored, featuredId) => {
  localStorage.setItem("velmor-featured-pack", stored);
  const { launcher } = await startLauncher({
    pending_pack_installs: () => [pending("new"), pending("one", { update: {}, last_requested_ms: 5 })],
  });
  expect(launcher().packInstalls).toMatchObject({ featuredId, restoring: false });
  expect(launcher().jobs).toMatchObject([
    { kind: "pack", state: "paused" },
    { kind: "update", state: "paused" },
  ]);
});

test("dismissing takes an instance that will never exist out of its group, but not one that was to change", async () => {
  const { launcher, program } = await startLauncher({
    pending_pack_installs: () => [pending("new"), pending("one", { update: {} })],
    dismiss_pack_install: () => Promise.reject("Busy"),
  });
  for (const id of ["new", "one"]) launcher().instanceGroups.move(id);
  const { dismiss } = launcher().packInstalls;
  expect(await dismiss("new")).toBe(false);

  program.script.dismiss_pack_install = () => null;
  expect([await dismiss("new"), await dismiss("one")]).toEqual([true, true]);
  expect(launcher()).toMatchObject({ jobs: [], instanceGroups: { groups: [{ instances: ["one"] }] } });
});
