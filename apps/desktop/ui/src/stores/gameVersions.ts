/** The Minecraft versions offered when an instance is created or changed. */
import { failureText, invokeCommand, isDesktopShell, type GameVersion } from "../bridge";
import { keepIfEqual } from "../lib/equality";
import { isDesignPreview } from "../lib/pageMode";
import { pollRequest, startPoller } from "../lib/poller";
import { SAMPLE_GAME_VERSIONS } from "../lib/previewSamples";
import { MINUTE } from "../lib/time";
import { createStore, type LiveStore } from "./store";

export interface GameVersionsState {
  versions: GameVersion[];
  loading: boolean;
  error: string;
}

async function readVersions(): Promise<GameVersion[]> {
  const versions = await invokeCommand("game_versions");
  if (!versions.some(({ kind }) => kind === "release")) throw new Error("No Minecraft releases were returned.");
  return versions;
}

export function createGameVersionsStore(): LiveStore<GameVersionsState> {
  const versions = isDesignPreview() ? SAMPLE_GAME_VERSIONS : [];
  const store = createStore<GameVersionsState>({ versions, loading: isDesktopShell(), error: "" });
  const poll = pollRequest(readVersions, {
    onAnswer(versions) {
      store.set({ versions: keepIfEqual(store.get().versions, versions), error: "", loading: false });
    },
    onFailure(failure) {
      const error = `Version catalog unavailable. Retrying automatically. ${failureText(failure)}`;
      store.set({ error, loading: false });
    },
  });
  return { ...store, start: () => startPoller(poll, 5 * MINUTE).stop };
}
