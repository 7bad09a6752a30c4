/** For unit tests: the whole launcher state on a scripted program that holds one idle instance. */
import { onTestFinished } from "vitest";
import type { AccountState, ContentFile, Instance, Project, RunStatus } from "../bridge";
import { passTime, startScriptedProgram, type Script } from "./scriptedProgram";
import { createLauncherStore } from "../stores/launcher";

export function makeInstance(id: string): Instance {
  return {
    id,
    name: `Instance ${id}`,
    game_version: "1.21.1",
    loader: { kind: "vanilla" },
    directory: `/games/${id}`,
    java: { mode: "auto" },
    memory_mode: "auto",
    memory_min_mb: 512,
    memory_max_mb: 2048,
    preset_jvm_args: [],
    user_jvm_args: [],
    java_overrides: {},
  };
}

/** A file of a content listing; one named "….disabled" is disabled. */
export function makeContentFile(filename: string, fields: Partial<ContentFile> = {}): ContentFile {
  return {
    filename,
    enabled: !filename.endsWith(".disabled"),
    size: 1,
    is_directory: false,
    bundled: false,
    dependency: false,
    kept: false,
    required_by: [],
    project_id: null,
    sha512: null,
    ...fields,
  };
}

/** A catalogue search hit. */
export function makeProject(project_id: string, fields: Partial<Project> = {}): Project {
  return {
    project_id,
    slug: project_id,
    title: project_id,
    author: "someone",
    description: "",
    downloads: 1200,
    follows: 3,
    icon_url: null,
    categories: ["fabric"],
    display_categories: [],
    date_modified: "2026-01-01T00:00:00Z",
    date_created: "2025-01-01T00:00:00Z",
    client_side: "required",
    server_side: "optional",
    ...fields,
  };
}

export function makeStatus(fields: Partial<RunStatus> = {}): RunStatus {
  return {
    revision: 0,
    log_session: 0,
    playtime_seconds: 0,
    has_played: false,
    phase: "idle",
    message: "",
    pid: null,
    exit_code: null,
    logs: [],
    progress: null,
    ...fields,
  };
}

/** The accounts "a" to "d", of which the given one is active. */
export function makeSession(active?: string): AccountState {
  const profiles = ["a", "b", "c", "d"].map((uuid) => ({ uuid, name: uuid, skin: null, capes: [] }));
  const account = profiles.find(({ uuid }) => uuid === active) ?? null;
  return {
    recent_skins: [],
    accounts: profiles.map((profile) => ({ profile, remembered: true, needs_sign_in: false })),
    account,
    profile: account,
    remembered: true,
    remember_enabled: true,
    notice: null,
  };
}

export const QUIET_PROGRAM: Script = {
  instances: () => [makeInstance("one")],
  status: () => makeStatus(),
  pending_pack_installs: () => [],
  account_state: () => makeSession("a"),
  account: () => makeSession("a"),
};

export async function startLauncher(script: Script = {}) {
  const program = startScriptedProgram({ ...QUIET_PROGRAM, ...script });
  const store = createLauncherStore();
  onTestFinished(store.start());
  onTestFinished(() => localStorage.clear());
  await passTime();
  return { program, launcher: store.get };
}
