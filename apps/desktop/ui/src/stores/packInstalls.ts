/** The modpack installs that the player started or that the program's journal reports as interrupted. */
import {
  Channel,
  failureText,
  invokeCommand,
  isDesktopShell,
  type Instance,
  type PackInstallOutcome,
  type PackProgressEvent,
} from "../bridge";
import { readStoredText, writeStoredText } from "../lib/localStore";
import { notifyError } from "../lib/notify";
import { emitPageEvent } from "../lib/pageEvents";
import { SECOND } from "../lib/time";
import { readMembership } from "./membership";
import {
  initialProgress,
  restoredInstall,
  resumePoint,
  sourceKey,
  type PackInstall,
  type PackRequest,
} from "./packInstall";
import { createStore, type LiveStore } from "./store";

export interface PackInstallsState {
  packs: PackInstall[];
  /** The install to show first. */
  featuredId: string | null;
  restoring: boolean;
  /** Returns the install's id, which is that of an unfinished install of the same source if there is one. */
  start(request: PackRequest): string;
  /** Resumes a paused install or tries a failed one again. */
  retry(install: Pick<PackInstall, "id">): void;
  pause(id: string): Promise<void>;
  /** Resolves to whether the entry is gone; a working one stays. */
  dismiss(id: string): Promise<boolean>;
}

interface PackCallbacks {
  onInstalled(instance: Instance): void;
  /** An instance that was to be created will never exist. */
  onRemoved(id: string): void;
}

const FEATURED_KEY = "velmor-featured-pack";
const SPEED_LIFETIME = 5 * SECOND;

/** A stalled download sends no records, so the last one's speed is withdrawn after a while. */
async function installPack(
  { id, source, target, title, version, icon }: PackInstall,
  onProgress: (progress: PackProgressEvent) => void,
): Promise<PackInstallOutcome> {
  let stallTimer: ReturnType<typeof setTimeout> | undefined;
  const progress = new Channel<PackProgressEvent>((record) => {
    clearTimeout(stallTimer);
    onProgress(record);
    if (!record.bytes_per_second) return;
    stallTimer = setTimeout(() => onProgress({ ...record, bytes_per_second: null }), SPEED_LIFETIME);
  });
  try {
    const request = { id, source, update: target ? {} : undefined, title, version, icon };
    return await invokeCommand("install_pack", { request, progress });
  } finally {
    clearTimeout(stallTimer);
    progress.close();
  }
}

function chooseFeatured(restored: PackInstall[]): string | null {
  const stored = readStoredText(FEATURED_KEY);
  if (restored.some(({ id }) => id === stored)) return stored;
  const [latest] = restored.toSorted((a, b) => (b.last_requested_ms ?? 0) - (a.last_requested_ms ?? 0));
  return latest?.id ?? null;
}

export function createPackInstallsStore({ onInstalled, onRemoved }: PackCallbacks): LiveStore<PackInstallsState> {
  const store = createStore<PackInstallsState>({
    packs: [],
    featuredId: null,
    restoring: isDesktopShell(),
    start,
    retry,
    pause,
    dismiss,
  });

  const find = (id: string) => store.get().packs.find((pack) => pack.id === id);
  const without = (id: string) => store.get().packs.filter((pack) => pack.id !== id);

  function findUnfinished(request: PackRequest): PackInstall | undefined {
    return store.get().packs.find((pack) => pack.state !== "done" && sourceKey(pack) === sourceKey(request));
  }

  function update(id: string, patch: Partial<PackInstall>): void {
    store.set({ packs: store.get().packs.map((pack) => (pack.id === id ? { ...pack, ...patch } : pack)) });
  }

  function feature(id: string): void {
    store.set({ featuredId: id });
    writeStoredText(FEATURED_KEY, id);
  }

  async function run(install: PackInstall): Promise<void> {
    const { id } = install;
    feature(id);
    update(id, { state: "working", error: undefined, progress: initialProgress(resumePoint(install.progress)) });
    try {
      const outcome = await installPack(install, (progress) => update(id, { progress }));
      if ("paused" in outcome) return update(id, { state: "paused", pauseRequested: false, progress: outcome.paused });
      onInstalled(outcome.installed);
      update(id, { state: "done", pauseRequested: false });
      emitPageEvent("velmor-mods-changed", id);
      void readMembership(id, "mod");
    } catch (failure) {
      update(id, { state: "failed", pauseRequested: false, error: failureText(failure) });
    }
  }

  function start(request: PackRequest): string {
    const unfinished = findUnfinished(request);
    if (unfinished) return unfinished.id;
    const id = request.target ?? crypto.randomUUID();
    const install: PackInstall = { ...request, id, state: "working", progress: initialProgress() };
    store.set({ packs: [...without(id), install] });
    void run(install);
    return id;
  }

  function retry({ id }: Pick<PackInstall, "id">): void {
    const install = find(id);
    if (install?.state === "paused" || install?.state === "failed") void run(install);
  }

  async function pause(id: string): Promise<void> {
    if (find(id)?.state !== "working" || find(id)?.pauseRequested) return;
    feature(id);
    update(id, { pauseRequested: true });
    try {
      if (await invokeCommand("pause_pack_install", { id })) return;
    } catch (failure) {
      notifyError("Couldn’t pause installation", failureText(failure));
    }
    update(id, { pauseRequested: false });
  }

  async function dismiss(id: string): Promise<boolean> {
    const install = find(id);
    if (!install || install.state === "working") return false;
    if (install.state !== "done") {
      try {
        await invokeCommand("dismiss_pack_install", { id });
      } catch (failure) {
        notifyError("Couldn’t dismiss installation", failureText(failure));
        return false;
      }
      if (!install.target) onRemoved(id);
    }
    store.set({ packs: without(id) });
    return true;
  }

  async function restore(signal: AbortSignal): Promise<void> {
    try {
      const pending = (await invokeCommand("pending_pack_installs")).map(restoredInstall);
      if (signal.aborted) return;
      const { packs, featuredId } = store.get();
      store.set({
        packs: [...pending.filter(({ id }) => !find(id)), ...packs],
        featuredId: featuredId ?? chooseFeatured(pending),
      });
    } catch (failure) {
      if (signal.aborted) return;
      notifyError("Couldn’t load interrupted installs", failureText(failure));
    }
    store.set({ restoring: false });
  }

  return {
    ...store,
    start() {
      const lifetime = new AbortController();
      void restore(lifetime.signal);
      return () => lifetime.abort();
    },
  };
}
