/** Hands the launcher state to the screens. The context holds the store, never its state, so it never changes. */
import { createContext, use, useEffect, useState, type ReactNode } from "react";
import { afterStartup } from "../lib/afterStartup";
import { ignoreFailure } from "../lib/promises";
import { createLauncherStore, type Launcher } from "./launcher";
import { useAccountSkinImport } from "./skinLibrary";
import { useStore, type Store } from "./store";

const LauncherContext = createContext<Store<Launcher> | null>(null);

interface LauncherProviderProps {
  /** A store that its owner has started already; without it the provider starts its own while it is shown. */
  started?: Store<Launcher>;
  children: ReactNode;
}

export function LauncherProvider({ started, children }: LauncherProviderProps) {
  const [own] = useState(() => (started ? undefined : createLauncherStore()));
  const store = started ?? own!;
  useEffect(() => own?.start(), [own]);

  // Fetching ahead for Discover waits until it no longer competes with the library: its answers would hold back the
  // frames of the start.
  const libraryShown = useStore(store, ({ native, loading }) => native && !loading);
  useEffect(() => {
    if (!libraryShown) return;
    return afterStartup(() => void import("./catalogue").then(({ warmCatalogues }) => warmCatalogues(), ignoreFailure));
  }, [libraryShown]);

  useAccountSkinImport(useStore(store, ({ auth }) => auth.accounts));

  return <LauncherContext value={store}>{children}</LauncherContext>;
}

/** For handlers that need the state of the moment, such as after an `await`. It causes no render. */
export function useLauncherStore(): Store<Launcher> {
  const store = use(LauncherContext);
  if (!store) throw new Error("LauncherProvider is missing");
  return store;
}

/**
 * The selected part of the launcher state. Select no more than is shown: `statuses` changes with every log line and
 * `packInstalls` with every progress record, while `statuses[id]?.phase` rarely does. Operations never change.
 */
export function useLauncher<Selection>(select: (launcher: Launcher) => Selection): Selection {
  return useStore(useLauncherStore(), select);
}
