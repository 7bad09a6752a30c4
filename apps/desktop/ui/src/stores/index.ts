/** The state that screens share. The catalogue has an entry of its own, which keeps it out of the first script. */
export type { AuthState } from "./auth";
export { UNGROUPED_ID, withUngrouped } from "./instanceGroups";
export type { GroupEdit, InstanceGroup } from "./instanceGroups";
export { instanceBusyReason } from "./instanceRules";
export type { Job, JobKind } from "./jobs";
export type { Launcher } from "./launcher";
export { LauncherProvider, useLauncher, useLauncherStore } from "./LauncherProvider";
export { useMembership } from "./membership";
export { packStatusText, type PackInstall } from "./packInstall";
export { useDetachedRunStatus } from "./runStatus";
export type { AccountReadiness } from "./signInRules";
export { PRESENCE_LABELS, type SocialState } from "./social";
