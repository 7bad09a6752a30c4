import { useEffectEvent, useRef, useState } from "react";
import { failureMessage, invokeCommand, type Instance } from "../../bridge";
import { useLiveEffect } from "../../lib/useLiveEffect";
import { pairOf, type LoaderAnswer } from "./loaderChoice";

interface LoaderVersionsOptions {
  enabled: boolean;
  /** Called with the answer for a pair that the player changed to, not for the one that was there at first. */
  onChangedPair(answer: LoaderAnswer): void;
  onFailure(text: string): void;
}

export interface LoaderVersions {
  answer: LoaderAnswer | undefined;
  loading: boolean;
}

/** The loader versions for the draft's game version and loader. */
export function useLoaderVersions(draft: Instance, options: LoaderVersionsOptions): LoaderVersions {
  const [settled, setSettled] = useState<LoaderAnswer>();
  const { game_version: game, loader } = draft;
  const pair = pairOf(draft);
  const wanted = options.enabled && loader.kind !== "vanilla";

  const firstPair = useRef<string>(pair);
  const onChangedPair = useEffectEvent(options.onChangedPair);
  const onFailure = useEffectEvent(options.onFailure);

  useLiveEffect(
    (live) => {
      const changed = pair !== firstPair.current;
      if (changed) firstPair.current = "";
      setSettled(undefined);
      if (!wanted) return;

      invokeCommand("loader_versions", { game, kind: loader.kind }).then(
        (versions) => {
          if (!live()) return;
          setSettled({ pair, versions });
          if (changed) onChangedPair({ pair, versions });
        },
        (failure: unknown) => {
          if (!live()) return;
          setSettled({ pair, versions: [] });
          onFailure(failureMessage(failure));
        },
      );
    },
    [wanted, pair, game, loader.kind],
  );

  const answer = settled?.pair === pair ? settled : undefined;
  return { answer, loading: wanted && !answer };
}
