import { readlinkSync } from "node:fs";
import { join } from "node:path";

import type {
  InstalledModVersions,
  ModUpdateCheck,
  ModUpdateSelection,
  UpdatePreview,
} from "../../apps/desktop/ui/src/bridge/types/content";
import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import {
  createInstance,
  expect,
  listFiles,
  readJson,
  signIn,
  snapshot,
  test,
  waitFor,
  writeFiles,
  type Drive,
} from "../rig";
import { linkToPack, MANIFEST } from "../rig/content";
import { hosts, type StandIn } from "../stand-in";
import { Catalogue } from "../stand-in/catalogue";
import type { Release } from "../stand-in/catalogue/release";

interface Record {
  path: string;
  sha512: string;
  kept: boolean;
  dependency: boolean;
  version: { id: string };
}

const records = (instance: Instance) => readJson<Record[]>(join(instance.directory, MANIFEST));

async function fabricInstance(drive: Drive): Promise<Instance> {
  const instance = await createInstance(drive);
  const loader = { kind: "fabric", version: "0.16.9" };
  return drive.call<Instance>("save_instance", { instance: { ...instance, loader } });
}

type Provider = "modrinth" | "curseforge";

const install = (drive: Drive, id: string, release: Release, provider: Provider = "modrinth") =>
  drive.call(`install_${provider}_mod`, { id, version: release[provider].id });

const selection = (filename: string, from: Release, to: Release, provider: Provider = "modrinth") => ({
  filename,
  from: from[provider].id,
  to: to[provider].id,
});

test("a CurseForge mod with capitals in its name is updated, keeping its flags", async ({ drive, standIn }) => {
  const catalogue = standIn.service(Catalogue);
  const old = catalogue.add("capital-mod", { providers: ["curseforge"], fileName: "CapitalMod-1.0.0.jar" });
  const instance = await fabricInstance(drive);
  const { id } = instance;
  await install(drive, id, old, "curseforge");
  const placed = records(instance);
  writeFiles(instance.directory, { [MANIFEST]: JSON.stringify(placed.map((one) => ({ ...one, kept: true }))) });
  const newer = old.project.addRelease({ version: "2.0.0", fileName: "CapitalMod-2.0.0.jar" });

  const check = await drive.call<ModUpdateCheck>("check_mod_updates", { id });
  const chosen = selection("CapitalMod-1.0.0.jar", old, newer, "curseforge");
  expect(check).toMatchObject({ updates: [chosen], blocked: {}, incomplete: false });
  expect(check.updates[0]?.versions.map((one) => one.id)).toEqual([newer.curseforge.id]);
  expect(await drive.call("preview_mod_updates", { id, selected: [chosen] })).toEqual({ dependencies: [], manual: [] });

  expect(await drive.call("apply_mod_updates", { id, selected: [chosen], dependencies: [] })).toBeNull();
  expect(listFiles(join(instance.directory, "mods"))).toEqual(["CapitalMod-2.0.0.jar"]);
  expect(records(instance)).toMatchObject([
    { path: "mods/CapitalMod-2.0.0.jar", kept: true, dependency: false, version: { id: newer.curseforge.id } },
  ]);
  expect(listFiles(join(drive.sandbox.dataDir, "mod-updates"))).toEqual([]);
  expect(listFiles(instance.directory).filter((name) => name.startsWith(".velmor-mod-update"))).toEqual([]);
  expect(await drive.call("check_mod_updates", { id })).toEqual({ updates: [], blocked: {}, incomplete: false });

  delete drive.sandbox.env.VELMOR_CURSEFORGE_API_KEY;
  await drive.restart();
  expect(await drive.call("check_mod_updates", { id })).toEqual({ updates: [], blocked: {}, incomplete: true });
});

/** Three mods with newer releases, the newer of "beta" requiring a library; a pack mod; a file nobody knows. */
async function instanceWithUpdates(drive: Drive, standIn: StandIn) {
  const catalogue = standIn.service(Catalogue);
  const [alpha, beta, gamma, packed] = ["alpha", "beta", "gamma", "packed"].map((slug) => catalogue.add(slug));
  const library = catalogue.add("library");
  const instance = await fabricInstance(drive);
  for (const release of [alpha!, beta!, gamma!, packed!]) await install(drive, instance.id, release);
  const newer = {
    alpha: alpha!.project.addRelease({ version: "2.0.0" }),
    beta: beta!.project.addRelease({ version: "2.0.0", requires: [library.project] }),
    gamma: gamma!.project.addRelease({ version: "2.0.0" }),
    packed: packed!.project.addRelease({ version: "2.0.0" }),
  };
  writeFiles(instance.directory, { "mods/own.jar": "made by hand", "saves/world/level.dat": "world" });
  const name = (release: Release) => release.modrinth.fileName;
  await linkToPack(drive, instance, [`mods/${name(packed!).toLowerCase()}`]);
  return { instance, old: { alpha: alpha!, beta: beta!, gamma: gamma!, packed: packed! }, newer, library, name };
}

test("a failing listing leaves the other updates, and pack mods stay locked", async ({ drive, standIn }) => {
  const { instance, old, newer, name } = await instanceWithUpdates(drive, standIn);
  standIn.faults.status(`${hosts.modrinth_api}/v2/project/${old.gamma.modrinth.projectId}/version`, 500);

  const check = await drive.call<ModUpdateCheck>("check_mod_updates", { id: instance.id });
  expect(check.incomplete).toBe(true);
  expect(check.updates.map(({ filename, to }) => [filename, to])).toEqual([
    [name(old.alpha), newer.alpha.modrinth.id],
    [name(old.beta), newer.beta.modrinth.id],
  ]);
  expect(check.blocked).toEqual({ "own.jar": "This file could not be matched to a provider." });

  const packed = selection(name(old.packed), old.packed, newer.packed);
  expect(await drive.failure("preview_mod_updates", { id: instance.id, selected: [packed] })).toBe(
    "A selected mod changed or is locked. Check for updates again.",
  );
  expect(await drive.failure("installed_mod_versions", { id: instance.id, filename: "own.jar" })).toBe(
    "This file could not be matched to a provider.",
  );
});

test("only what was previewed is applied", async ({ drive, standIn }) => {
  const { instance, old, newer, library, name } = await instanceWithUpdates(drive, standIn);
  const { id } = instance;
  const chosen = [selection(name(old.alpha), old.alpha, newer.alpha), selection(name(old.beta), old.beta, newer.beta)];
  const preview = await drive.call<UpdatePreview>("preview_mod_updates", { id, selected: chosen });
  const planned = { project_id: library.modrinth.projectId, id: library.modrinth.id, name: library.name };
  expect(preview).toEqual({ dependencies: [planned], manual: [] });
  const asArrays = chosen.map(({ filename, from, to }) => [filename, from, to]);
  expect(await drive.call("preview_mod_updates", { id, selected: asArrays })).toEqual(preview);
  const short = [asArrays[0]!.slice(0, 2)];
  expect(await drive.failure("preview_mod_updates", { id, selected: short })).toContain("struct Selection with 3");

  const versions = await drive.call<InstalledModVersions>("installed_mod_versions", { id, filename: name(old.alpha) });
  expect(versions.installed.id).toBe(old.alpha.modrinth.id);
  expect(versions.versions.map((one) => one.id)).toEqual([newer.alpha.modrinth.id]);
  expect(versions.recommended).toBe(newer.alpha.modrinth.id);

  const before = snapshot(instance.directory);
  const wrongFrom = { ...chosen[0]!, from: newer.alpha.modrinth.id };
  const refusals: [ModUpdateSelection[], string[], string][] = [
    [chosen, [], "Required dependencies changed. Review the updates again."],
    [chosen.slice(0, 1), [library.modrinth.id], "Required dependencies changed. Review the updates again."],
    [[wrongFrom], [], "Installed mods changed. Check for updates again."],
    [[chosen[0]!, chosen[0]!], [], "Installed mods changed. Check for updates again."],
    [[], [], "Select installed mods to update"],
    [[{ ...chosen[0]!, to: newer.gamma.modrinth.id }], [], `Invalid update for ${name(old.alpha)}`],
  ];
  for (const [selected, dependencies, refusal] of refusals) {
    expect(await drive.failure("apply_mod_updates", { id, selected, dependencies })).toBe(refusal);
  }
  // A game that another program started there.
  const game = drive.sandbox.spawn("bash", ["-c", 'cd "$0/saves" && exec sleep 300', instance.directory]);
  const saves = join(instance.directory, "saves");
  await waitFor(() => readlinkSync(`/proc/${game.pid}/cwd`) === saves, "the game to run in its folder");
  expect(await drive.failure("apply_mod_updates", { id, selected: chosen, dependencies: [library.modrinth.id] })).toBe(
    "Stop Minecraft before updating its mods",
  );
  // Until it has ended and been reaped, the folder is still in use.
  const ended = new Promise((resolve) => game.once("exit", resolve));
  game.kill();
  await ended;
  expect(snapshot(instance.directory)).toEqual(before);

  const dependencies = [library.modrinth.id, library.modrinth.id];
  expect(await drive.call("apply_mod_updates", { id, selected: chosen, dependencies })).toBeNull();
  const files = [newer.alpha, newer.beta, library, old.gamma, old.packed].map(name);
  expect(listFiles(join(instance.directory, "mods")).sort()).toEqual([...files, "own.jar"].sort());
  const recorded = Object.fromEntries(records(instance).map((one) => [one.path, one]));
  expect(recorded[`mods/${name(library)}`]).toMatchObject({ dependency: true, kept: false });
  expect(recorded[`mods/${name(newer.alpha)}`]).toMatchObject({
    dependency: false,
    version: { id: newer.alpha.modrinth.id },
  });
  expect(recorded[`mods/${name(old.alpha)}`]).toBeUndefined();
});

test("a game that the launcher started holds its mods back", async ({ drive, standIn }) => {
  const { instance, old, newer, name } = await instanceWithUpdates(drive, standIn);
  const { id } = instance;
  await signIn(drive, standIn);
  await drive.call("prepare", { id, launch: true });
  const before = snapshot(join(instance.directory, "mods"));
  const chosen = [selection(name(old.alpha), old.alpha, newer.alpha)];
  expect(await drive.failure("apply_mod_updates", { id, selected: chosen, dependencies: [] })).toBe(
    "Stop Minecraft before updating its mods",
  );
  expect(snapshot(join(instance.directory, "mods"))).toEqual(before);
  await drive.call("stop", { id });
});

test("an instance without a mod loader has no mod updates", async ({ drive }) => {
  const { id } = await createInstance(drive);
  const calls = [
    ["check_mod_updates", { id }],
    ["installed_mod_versions", { id, filename: "any.jar" }],
    ["preview_mod_updates", { id, selected: [] }],
    ["apply_mod_updates", { id, selected: [], dependencies: [] }],
  ] as const;
  for (const [command, args] of calls) {
    expect(await drive.failure(command, args)).toBe("Select and save a mod loader before installing mods");
  }
});

test("a preview lists the CurseForge files to download by hand", async ({ drive, standIn }) => {
  const catalogue = standIn.service(Catalogue);
  const old = catalogue.add("hand-fed", { providers: ["curseforge"] });
  const library = catalogue.add("hand-library", { providers: ["curseforge"], manualDownload: true });
  const { id } = await fabricInstance(drive);
  await install(drive, id, old, "curseforge");
  const newer = old.project.addRelease({ version: "2.0.0", requires: [library.project] });

  const chosen = selection(old.curseforge.fileName, old, newer, "curseforge");
  const preview = await drive.call<UpdatePreview>("preview_mod_updates", { id, selected: [chosen] });
  expect(preview.dependencies.map((one) => one.id)).toEqual([library.curseforge.id]);
  expect(preview.manual).toMatchObject([{ filename: library.curseforge.fileName, verified: false }]);
});
