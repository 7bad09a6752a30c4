// The state that the parts of the instance page share: the working copy, and the page's one running operation.
import { createContext, use, useState } from "react";
import { failureMessage, invokeCommand, type Instance } from "../../bridge";
import { useBusyAction, type BusyAction } from "../../components/useBusyAction";
import { sameJson } from "../../lib/equality";
import { emitPageEvent } from "../../lib/pageEvents";
import { instanceBusyReason, useLauncher, useLauncherStore, type Launcher } from "../../stores";
import { draftOf, recordOf, type InstanceDraft } from "./instanceDraft";
import { fitLoaderVersion, isLoaderChoicePending } from "./loaderChoice";
import { useLoaderVersions, type LoaderVersions } from "./useLoaderVersions";

interface InstanceEditor {
  /** As it is saved. */
  instance: Instance;
  draft: InstanceDraft;
  dirty: boolean;
  /** Nothing may be changed: an operation or a job is at work, or the game runs. */
  locked: boolean;
  /** Why the instance is in use, a running game aside. */
  busyReason: string | null;
  /** Why nothing may be changed, told to the player; nothing while only the page's own operation runs. */
  lockReason: string | null;
  /** The page's one operation; its failure is the page's error line. */
  action: BusyAction;
  loaderVersions: LoaderVersions;
  loaderChoicePending: boolean;
  edit(change: Partial<InstanceDraft>): void;
  revert(): void;
  /** Rejects with the failure, for the operation that it is a step of. */
  saveIfDirty(): Promise<void>;
  verify(): void;
}

export const InstanceEditorContext = createContext<InstanceEditor | null>(null);

export function useInstancePage(): InstanceEditor {
  const editor = use(InstanceEditorContext);
  if (!editor) throw new Error("InstanceEditorContext is missing");
  return editor;
}

const RUNNING_REASON = "Stop the game to change these settings.";

function usageOf({ statuses, statusError, jobs }: Launcher, id: string) {
  const phase = statuses[id]?.phase;
  const job = jobs.find(({ state, instanceId }) => state === "working" && instanceId === id);
  return { busyReason: instanceBusyReason(phase, statusError, job?.title), running: phase === "running" };
}

/** Follows the saved record for as long as nothing is edited. */
function useDraft(instance: Instance) {
  const [draft, setDraft] = useState(() => draftOf(instance));
  const [snapshot, setSnapshot] = useState(instance);
  if (snapshot !== instance) {
    setSnapshot(instance);
    if (sameJson(draft, draftOf(snapshot))) setDraft(draftOf(instance));
  }
  return [draft, setDraft] as const;
}

export function useInstanceEditor(instance: Instance, settingsOpened: boolean): InstanceEditor {
  const { id, name } = instance;
  const { native, upsert, setPlan, runJob } = useLauncherStore().get();
  const { busyReason, running } = useLauncher((launcher) => usageOf(launcher, id));
  const action = useBusyAction();
  const [draft, setDraft] = useDraft(instance);
  const dirty = !sameJson(draft, draftOf(instance));

  const loaderVersions = useLoaderVersions(draft, {
    enabled: settingsOpened && native && !instance.pack,
    onChangedPair: (answer) => setDraft((held) => fitLoaderVersion(held, instance, answer)),
    onFailure: action.setError,
  });
  const loaderChoicePending = isLoaderChoicePending(draft, instance, loaderVersions.answer);

  function edit(change: Partial<InstanceDraft>) {
    setDraft((held) => ({ ...held, ...change }));
    setPlan(id, null);
  }

  function revert() {
    setDraft(draftOf(instance));
    action.setError("");
  }

  async function saveIfDirty() {
    if (!dirty) return;
    if (loaderChoicePending) throw new Error("Choose a compatible loader version before saving.");
    const saved = await invokeCommand("save_instance", { instance: recordOf(draft) });
    upsert(saved);
    setDraft(draftOf(saved));
  }

  async function checkFiles() {
    try {
      setPlan(id, await invokeCommand("prepare", { id, launch: false }));
      return 0;
    } catch (failure) {
      // The job list keeps a job's failure to itself.
      action.setError(failureMessage(failure));
      throw failure;
    }
  }

  async function verify() {
    await action.run(async () => {
      await saveIfDirty();
      await runJob("prepare", `prepare:${id}`, name, checkFiles, id, { success: "Instance files verified." });
    });
    emitPageEvent("velmor-account-changed");
  }

  return {
    instance,
    draft,
    dirty,
    locked: action.busy || busyReason !== null || running,
    busyReason,
    lockReason: busyReason ?? (running ? RUNNING_REASON : null),
    action,
    loaderVersions,
    loaderChoicePending,
    edit,
    revert,
    saveIfDirty,
    verify,
  };
}
