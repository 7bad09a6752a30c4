/** The main window's shared state: every store, wired together and read as one object. */
import { isDesktopShell } from "../bridge";
import { createAuthStore, type AuthState } from "./auth";
import { createGameVersionsStore, type GameVersionsState } from "./gameVersions";
import { createInstanceGroupsStore, type InstanceGroupsState } from "./instanceGroups";
import { createInstancesStore, type InstancesState } from "./instances";
import { createJobsStore, type JobsState } from "./jobs";
import { createPackInstallsStore, type PackInstallsState } from "./packInstalls";
import { createRecentPlaysStore, type RecentPlaysState } from "./recentPlays";
import { createRunStatusStore, type RunStatusState } from "./runStatus";
import { createSocialStore, type SocialState } from "./social";
import { derive, stopAll, type LiveStore } from "./store";
import { createUpdatesStore, type UpdatesState } from "./updates";

export interface Launcher extends InstancesState, RunStatusState, JobsState {
  /** False in a plain browser, where every store stays idle. */
  native: boolean;
  auth: AuthState;
  social: SocialState;
  recent: RecentPlaysState;
  catalog: GameVersionsState;
  updates: UpdatesState;
  instanceGroups: InstanceGroupsState;
  packInstalls: PackInstallsState;
}

export function createLauncherStore(): LiveStore<Launcher> {
  const native = isDesktopShell();
  const library = createInstancesStore();
  const runStatus = createRunStatusStore(library);
  const groups = createInstanceGroupsStore();
  const packInstalls = createPackInstallsStore({ onInstalled: library.get().upsert, onRemoved: groups.get().forget });
  const jobs = createJobsStore({ library, runStatus, packInstalls });
  const auth = createAuthStore();
  const social = createSocialStore(auth);
  const updates = createUpdatesStore(auth);
  const recent = createRecentPlaysStore();
  const catalog = createGameVersionsStore();

  // The start-up screen waits for the first four, so they ask first.
  const live = [library, packInstalls, recent, auth, runStatus, social, updates, catalog];

  const store = derive<Launcher>([...live, groups, jobs], () => ({
    ...library.get(),
    ...runStatus.get(),
    ...jobs.get(),
    native,
    loading: library.get().loading || packInstalls.get().restoring,
    auth: auth.get(),
    social: social.get(),
    recent: recent.get(),
    catalog: catalog.get(),
    updates: updates.get(),
    instanceGroups: groups.get(),
    packInstalls: packInstalls.get(),
  }));

  return { ...store, start: () => stopAll(...(native ? live.map((part) => part.start()) : [])) };
}
