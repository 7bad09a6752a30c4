import { toast } from "sonner";
import { expect, onTestFinished, test, vi } from "vitest";
import type { ContentInstallRequest, ManualFile } from "../bridge";
import { deferred } from "../testing/scriptedProgram";
import { onPageEvent } from "../lib/pageEvents";
import { makeStatus, startLauncher } from "../testing/launcher";

const REQUEST: ContentInstallRequest = { id: "one", kind: "mod", version: "cf:1", curseforge: true };

function manualFile(id: string, verified: boolean): ManualFile {
  return { id, verified, filename: `${id}.jar`, name: id, icon: null, url: "" };
}

test("a job runs once at a time, blocks installs into its instance and cannot be dismissed meanwhile", async () => {
  const { launcher, program } = await startLauncher();
  const launch = deferred<number>();
  const work = vi.fn(() => launch.promise);
  const start = () => launcher().runJob("launch", "launch:one", "Launching", work, "one", { success: "Launched." });

  void start();
  expect(await start()).toBeUndefined();
  launcher().dismissJob("launch:one");
  await launcher().installContent(REQUEST, "Lamp");
  expect(toast.getToasts().at(-1)).toMatchObject({ description: "Task in progress: Launching" });
  expect(program.calls("curseforge_requirements")).toEqual([]);

  await launch.answer(0);
  expect(work).toHaveBeenCalledOnce();
  expect(launcher().jobs).toMatchObject([{ state: "done", message: "Launched." }]);
});

test("an install waits for its manual downloads, and goes through once they are there", async () => {
  const { launcher, program } = await startLauncher({
    curseforge_requirements: () => [manualFile("x", false), manualFile("y", false), manualFile("z", true)],
    install_content: () => 3,
  });
  const changed = vi.fn();
  onTestFinished(onPageEvent("velmor-mods-changed", changed));

  await launcher().installContent(REQUEST, "Lamp", null, true);
  const key = "curseforge:one:cf:1";
  expect(launcher()).toMatchObject({ reviewKey: key, jobs: [{ state: "paused", missingFiles: 2 }] });
  launcher().markFileImported(key, "x");
  expect(launcher().jobs).toMatchObject([{ missingFiles: 1 }]);
  expect(program.calls("install_content")).toEqual([]);

  program.script.curseforge_requirements = () => [];
  await launcher().installContent(REQUEST, "Lamp");
  expect(launcher().jobs).toMatchObject([{ state: "done", message: "3 new mods installed, including dependencies." }]);
  expect(changed.mock.calls).toEqual([["one"]]);
});

test("a failed install keeps its reason, which a refused retry replaces", async () => {
  const { launcher, program } = await startLauncher({ curseforge_requirements: () => Promise.reject("No access") });
  await launcher().installContent(REQUEST, "Lamp");
  expect(launcher().jobs).toMatchObject([{ state: "failed", message: "No access", content: REQUEST }]);

  program.emit("launcher-status", { id: "one", status: makeStatus({ revision: 1, phase: "starting" }) });
  await launcher().installContent(REQUEST, "Lamp");
  expect(launcher().jobs).toMatchObject([{ state: "failed", message: "The launcher is preparing this instance." }]);
});
