import { readFileSync } from "node:fs";
import { join } from "node:path";

import { createInstance, expect, test, writeFiles, type Drive } from "../rig";
import { modJar, placeContent } from "../rig/content";
import { hosts, sha512, type StandIn } from "../stand-in";
import { Catalogue } from "../stand-in/catalogue";

const LOOKUP = `${hosts.modrinth_api}/v2/version_files`;

/** A mod that Modrinth knows. */
const publish = (standIn: StandIn) => standIn.service(Catalogue).add("known").modrinth;
const askedHashes = (standIn: StandIn) =>
  standIn.requests(LOOKUP).flatMap((request) => request.json<{ hashes: string[] }>().hashes);
const holds = (drive: Drive, id: string, ...projects: string[]) =>
  drive.call<boolean>("check_project_membership", { id, kind: "mod", projects });
const matches = (drive: Drive, ...projects: string[]) =>
  drive.call<Record<string, boolean>>("indexed_project_matches", { kind: "mod", projects });

test("a hand-added jar is identified, and Modrinth is asked about each file once", async ({ drive, standIn }) => {
  const known = publish(standIn);
  const instance = await createInstance(drive);
  const { id } = instance;
  placeContent(instance, { project: "recorded" });
  writeFiles(instance.directory, { "mods/renamed.jar.disabled": known.bytes, "mods/private.jar": "unknown" });

  expect(await holds(drive, id, known.projectId)).toBe(true);
  expect(await holds(drive, id, "other", "cf:7")).toBe(false);
  await drive.restart();
  expect(await holds(drive, id, "other", known.projectId)).toBe(true);
  expect(await drive.call("identify_modrinth_projects", { hashes: [known.sha512, sha512("unknown")] })).toEqual({
    [known.sha512]: known.projectId,
  });
  expect(askedHashes(standIn).sort()).toEqual([known.sha512, sha512("unknown")].sort());
});

test("without Modrinth, only an answer that needs it fails", async ({ drive, standIn }) => {
  const known = publish(standIn);
  standIn.faults.status(LOOKUP, 503);
  const instance = await createInstance(drive);
  const { id } = instance;
  placeContent(instance, { project: "recorded" });
  writeFiles(instance.directory, { "mods/own.jar": known.bytes });

  expect(await holds(drive, id, "recorded")).toBe(true);
  expect(await holds(drive, id, "cf:7")).toBe(false);
  expect(await drive.failure("check_project_membership", { id, kind: "mod", projects: [known.projectId] })).toContain(
    "503",
  );
  expect(await matches(drive, known.projectId)).toEqual({});
});

test("a file that was overwritten no longer passes for its project", async ({ drive }) => {
  const instance = await createInstance(drive);
  const scope = { id: instance.id, kind: "mod" };
  const forged = modJar("forged");
  placeContent(instance, { project: "alpha" }, { project: "cf:7", path: "mods/forged.jar", bytes: forged });
  const stamp = await drive.call("content_membership_stamp", scope);
  expect(await drive.call("content_membership", scope)).toEqual({
    projects: ["alpha", "cf:7"],
    hashes: [sha512(forged)],
  });
  expect(await holds(drive, instance.id, "alpha")).toBe(true);
  expect(await drive.call("content_membership_stamp", scope)).toBe(stamp);

  writeFiles(instance.directory, { "mods/alpha.jar": "other bytes" });
  expect(await drive.call("content_membership_stamp", scope)).not.toBe(stamp);
  expect(await drive.call("content_membership", scope)).toEqual({
    projects: ["cf:7"],
    hashes: [sha512(forged), sha512("other bytes")].sort(),
  });
  expect(await holds(drive, instance.id, "alpha")).toBe(false);
});

test("the index follows a removal and its undo", async ({ drive }) => {
  const instance = await createInstance(drive);
  const { id } = instance;
  placeContent(instance, { project: "alpha" });
  const { batch } = await drive.call<{ batch: string }>("remove_content", {
    id,
    kind: "mod",
    filename: "alpha.jar",
    includeDependents: false,
    expectedDependents: [],
    cleanupDependencies: [],
  });
  expect(await matches(drive, "alpha")).toEqual({ [id]: false });
  await drive.call("undo_content_removal", { id, kind: "mod", batch });
  expect(await matches(drive, "alpha")).toEqual({ [id]: true });
});

test("a damaged index is rebuilt in the background", async ({ drive, standIn, sandbox }) => {
  const known = publish(standIn);
  const [withMod, without] = [await createInstance(drive, "A"), await createInstance(drive, "B")];
  writeFiles(withMod.directory, { "mods/own.jar": known.bytes });
  expect(await holds(drive, withMod.id, known.projectId)).toBe(true);

  await drive.stop();
  const index = "cache/content-index-v1.sqlite";
  writeFiles(sandbox.dataDir, { [index]: readFileSync(join(sandbox.dataDir, index)).fill("damage", 4096) });
  const question = { kind: "mod", projects: [known.projectId] };
  // The background pass writes every scope before it asks Modrinth about the files that it does not know.
  const answered = (found: object) => withMod.id in found && without.id in found;
  const answers = await drive.poll<object>("indexed_project_matches", question, answered);
  expect(answers).toEqual({ [withMod.id]: true, [without.id]: false });
  expect(readFileSync(join(sandbox.dataDir, index)).includes("damage")).toBe(false);
});
