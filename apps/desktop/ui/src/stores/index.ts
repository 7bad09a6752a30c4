/** The state that screens share. The catalogue has an entry of its own, which keeps it out of the first script. */
export type { AuthState } from "./auth";
export type { GameVersionsState } from "./gameVersions";
export { UNGROUPED_ID, withUngrouped } from "./instanceGroups";
export type { GroupEdit, GroupPlacement, InstanceGroup, InstanceGroupsState } from "./instanceGroups";
export { instanceBusyReason } from "./instanceRules";
export type { Job, JobKind, JobOptions, JobResult } from "./jobs";
export type { Launcher } from "./launcher";
export { LauncherProvider, useLauncher, useLauncherStore } from "./LauncherProvider";
export { peekMembership, readMembership, useMembership, type Membership } from "./membership";
export { packStatusText, type PackInstall, type PackRequest, type TaskState } from "./packInstall";
export type { PackInstallsState } from "./packInstalls";
export type { RecentPlaysState } from "./recentPlays";
export { useDetachedRunStatus, type RunStatuses } from "./runStatus";
export type { AccountReadiness } from "./signInRules";
export { PRESENCE_LABELS, type SocialState } from "./social";
export { createStore, useStore, type Store } from "./store";
export type { UpdatesState } from "./updates";
