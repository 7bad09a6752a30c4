/** Long commands that screens start, kept here so that their outcome is seen wherever the player has gone since. */
import {
  failureMessage,
  failureText,
  invokeCommand,
  type ContentInstallRequest,
  type Instance,
  type ManualFile,
} from "../bridge";
import { keepIfEqual } from "../lib/equality";
import { notifyError } from "../lib/notify";
import { emitPageEvent } from "../lib/pageEvents";
import { instanceBusyReason } from "./instanceRules";
import type { InstancesState } from "./instances";
import { packStatusText, type PackInstall, type TaskState } from "./packInstall";
import type { PackInstallsState } from "./packInstalls";
import type { RunStatusState } from "./runStatus";
import { createStore, derive, type Store } from "./store";

export type JobKind = "install" | "launch" | "prepare" | "stop" | "pack" | "update";

export interface Job {
  /** A job whose key is already working is not started again. */
  key: string;
  kind: JobKind;
  title: string;
  instanceId?: string;
  projectIcon?: string | null;
  /** What a content install needs to be started again. */
  content?: ContentInstallRequest;
  state: TaskState;
  message: string;
  manualFiles?: ManualFile[];
  missingFiles?: number;
}

/** A count of installed projects, an instance for the library, or the files that must be downloaded by hand first. */
export type JobResult = number | Instance | ManualFile[];

export interface JobOptions extends Pick<Job, "projectIcon" | "content"> {
  success?: string;
  /** Without it a failure shows in the job list only. */
  failureTitle?: string;
}

export interface JobsState {
  /** In the order they were started, followed by the pack installs. */
  jobs: Job[];
  /** The job whose manual downloads should be shown. */
  reviewKey: string | null;
  setReviewKey(key: string | null): void;
  /** Never rejects: resolves to undefined when the work failed or was already running. */
  runJob<Result extends JobResult>(
    kind: JobKind,
    key: string,
    title: string,
    work: () => Promise<Result>,
    instanceId?: string,
    options?: JobOptions,
  ): Promise<Result | undefined>;
  /** With `review`, an install that needs manual downloads opens them at once. */
  installContent(request: ContentInstallRequest, title: string, icon?: string | null, review?: boolean): Promise<void>;
  markFileImported(key: string, fileId: string): void;
  dismissJob(key: string): void;
}

interface JobSources {
  library: Store<InstancesState>;
  runStatus: Store<RunStatusState>;
  packInstalls: Store<PackInstallsState>;
}

const PACK_KEY_PREFIX = "pack:";

function unverified(files: ManualFile[] = []): ManualFile[] {
  return files.filter((file) => !file.verified);
}

function packJob(pack: PackInstall): Job {
  return {
    key: PACK_KEY_PREFIX + pack.id,
    kind: pack.target ? "update" : "pack",
    title: pack.title,
    instanceId: pack.id,
    projectIcon: pack.icon,
    state: pack.state,
    message: packStatusText(pack),
    missingFiles: unverified(pack.progress.manual_files).length,
  };
}

function successMessage(result: number | Instance): string {
  return typeof result === "number"
    ? `${result} new mods installed, including dependencies.`
    : `Created ${result.name}.`;
}

async function installOrListManualFiles(request: ContentInstallRequest): Promise<number | ManualFile[]> {
  if (request.curseforge) {
    const { id, kind, version } = request;
    const requirements = await (kind === "mod"
      ? invokeCommand("curseforge_requirements", { id, version, path: null, optional: true })
      : invokeCommand("content_requirements", { id, kind, version }));
    const missing = unverified(requirements);
    if (missing.length > 0) return missing;
  }
  return invokeCommand("install_content", request);
}

export function createJobsStore({ library, runStatus, packInstalls }: JobSources): Store<JobsState> {
  const own = createStore<JobsState>({
    jobs: [],
    reviewKey: null,
    setReviewKey: (reviewKey) => own.set({ reviewKey }),
    runJob,
    installContent,
    markFileImported,
    dismissJob,
  });

  // Most progress records change nothing that a job shows, and then the list stays the same object.
  const store = derive<JobsState>([own, packInstalls], (previous) => {
    const jobs = [...own.get().jobs, ...packInstalls.get().packs.map(packJob)];
    return { ...own.get(), jobs: keepIfEqual(previous?.jobs ?? [], jobs) };
  });

  const find = (key: string) => own.get().jobs.find((job) => job.key === key);
  const isWorking = (key: string) => find(key)?.state === "working";
  const without = (key: string) => own.get().jobs.filter((job) => job.key !== key);

  function update(key: string, patch: Partial<Job>): void {
    own.set({ jobs: own.get().jobs.map((job) => (job.key === key ? { ...job, ...patch } : job)) });
  }

  function settle({ key, instanceId }: Job, result: JobResult, success: string | undefined): void {
    if (Array.isArray(result)) {
      const message = "Manual downloads required";
      update(key, { state: "paused", message, manualFiles: result, missingFiles: result.length });
      return;
    }
    if (typeof result !== "number") library.get().upsert(result);
    if (instanceId) emitPageEvent("velmor-mods-changed", instanceId);
    update(key, { state: "done", message: success ?? successMessage(result) });
  }

  async function runJob<Result extends JobResult>(
    kind: JobKind,
    key: string,
    title: string,
    work: () => Promise<Result>,
    instanceId?: string,
    { success, failureTitle, projectIcon, content }: JobOptions = {},
  ): Promise<Result | undefined> {
    if (isWorking(key)) return undefined;
    const message = "Resolving and downloading files…";
    const job: Job = { key, kind, title, instanceId, projectIcon, content, state: "working", message };
    own.set({ jobs: [...without(key), job] });
    try {
      const result = await work();
      settle(job, result, success);
      return result;
    } catch (failure) {
      if (failureTitle) notifyError(failureTitle, failureMessage(failure));
      update(key, { state: "failed", message: failureText(failure) });
      return undefined;
    }
  }

  function installRefusal(instanceId: string, key: string): string | null {
    if (!library.get().instances.some(({ id }) => id === instanceId)) return "The instance was removed.";
    const { statuses, statusError } = runStatus.get();
    const { jobs } = store.get();
    const blocking = jobs.find((job) => job.state === "working" && job.instanceId === instanceId && job.key !== key);
    return instanceBusyReason(statuses[instanceId]?.phase, statusError, blocking?.title);
  }

  async function installContent(request: ContentInstallRequest, title: string, icon?: string | null, review = false) {
    const key = `${request.curseforge ? "curseforge" : "modrinth"}:${request.id}:${request.version}`;
    const refusal = installRefusal(request.id, key);
    if (refusal) {
      if (!isWorking(key)) update(key, { state: "failed", message: refusal, manualFiles: undefined, missingFiles: 0 });
      notifyError("Couldn’t start installation", refusal);
      return;
    }
    const work = () => installOrListManualFiles(request);
    const result = await runJob("install", key, title, work, request.id, { projectIcon: icon, content: request });
    if (review && Array.isArray(result)) own.set({ reviewKey: key });
  }

  function markFileImported(key: string, fileId: string): void {
    const manualFiles = find(key)?.manualFiles?.map((file) =>
      file.id === fileId ? { ...file, verified: true } : file,
    );
    update(key, { manualFiles, missingFiles: unverified(manualFiles).length });
  }

  function dismissJob(key: string): void {
    if (key.startsWith(PACK_KEY_PREFIX)) void packInstalls.get().dismiss(key.slice(PACK_KEY_PREFIX.length));
    else if (!isWorking(key)) own.set({ jobs: without(key) });
  }

  return store;
}
