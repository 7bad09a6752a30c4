import { readFileSync } from "node:fs";
import { join } from "node:path";

import { createInstance, expect, test, writeFiles, type Drive } from "../rig";
import { modJar, placeContent, release } from "../rig/content";
import { hosts, json, sha512, type StandIn } from "../stand-in";

const LOOKUP = `${hosts.modrinth_api}/v2/version_files`;
const KNOWN_JAR = modJar("known");

/** Modrinth knows one file, as a release of the project "known". */
function serveLookups(standIn: StandIn): void {
  standIn.routes.post(hosts.modrinth_api, "/v2/version_files", (request) => {
    const asked = request.json<{ hashes: string[] }>().hashes.includes(sha512(KNOWN_JAR));
    return json(asked ? { [sha512(KNOWN_JAR)]: release("known", "known.jar", KNOWN_JAR) } : {});
  });
}

const askedHashes = (standIn: StandIn) =>
  standIn.requests(LOOKUP).flatMap((request) => request.json<{ hashes: string[] }>().hashes);
const holds = (drive: Drive, id: string, ...projects: string[]) =>
  drive.call<boolean>("check_project_membership", { id, kind: "mod", projects });
const matches = (drive: Drive, ...projects: string[]) =>
  drive.call<Record<string, boolean>>("indexed_project_matches", { kind: "mod", projects });

test("a hand-added jar is identified, and Modrinth is asked about each file once", async ({ drive, standIn }) => {
  serveLookups(standIn);
  const instance = await createInstance(drive);
  const { id } = instance;
  placeContent(instance, { project: "recorded" });
  writeFiles(instance.directory, { "mods/renamed.jar.disabled": KNOWN_JAR, "mods/private.jar": "unknown" });

  expect(await holds(drive, id, "known")).toBe(true);
  expect(await holds(drive, id, "other", "cf:7")).toBe(false);
  await drive.restart();
  expect(await holds(drive, id, "other", "known")).toBe(true);
  expect(await drive.call("identify_modrinth_projects", { hashes: [sha512(KNOWN_JAR), sha512("unknown")] })).toEqual({
    [sha512(KNOWN_JAR)]: "known",
  });
  expect(askedHashes(standIn).sort()).toEqual([sha512(KNOWN_JAR), sha512("unknown")].sort());
});

test("without Modrinth, only an answer that needs it fails", async ({ drive, standIn }) => {
  standIn.faults.status(LOOKUP, 503);
  const instance = await createInstance(drive);
  const { id } = instance;
  placeContent(instance, { project: "recorded" });
  writeFiles(instance.directory, { "mods/own.jar": KNOWN_JAR });

  expect(await holds(drive, id, "recorded")).toBe(true);
  expect(await holds(drive, id, "cf:7")).toBe(false);
  expect(await drive.failure("check_project_membership", { id, kind: "mod", projects: ["known"] })).toContain("503");
  expect(await matches(drive, "known")).toEqual({});
});

test("a file that was overwritten no longer passes for its project", async ({ drive, standIn }) => {
  serveLookups(standIn);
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
  serveLookups(standIn);
  const [withMod, without] = [await createInstance(drive, "A"), await createInstance(drive, "B")];
  writeFiles(withMod.directory, { "mods/own.jar": KNOWN_JAR });
  expect(await holds(drive, withMod.id, "known")).toBe(true);

  await drive.stop();
  const index = "cache/content-index-v1.sqlite";
  writeFiles(sandbox.dataDir, { [index]: readFileSync(join(sandbox.dataDir, index)).fill("damage", 4096) });
  const question = { kind: "mod", projects: ["known"] };
  const answers = await drive.poll<object>("indexed_project_matches", question, (found) => without.id in found);
  expect(answers).toEqual({ [withMod.id]: true, [without.id]: false });
  expect(readFileSync(join(sandbox.dataDir, index)).includes("damage")).toBe(false);
});
