/** The removals that a start could not put back in full, this one or an earlier, as the program tells them now. */
import { useCallback, useEffect, useState } from "react";
import { invokeCommand, isDesktopShell } from "../../bridge";
import type { HeldBackRemoval } from "../../bridge/types/content";
import { onPageEvent } from "../../lib/pageEvents";

export function useHeldBackRemovals(): HeldBackRemoval[] {
  const [held, setHeld] = useState<HeldBackRemoval[]>([]);
  const reload = useCallback(() => {
    if (!isDesktopShell()) return;
    invokeCommand("held_back_removals").then(setHeld, (failure: unknown) =>
      console.error("Could not read the removals held back", failure),
    );
  }, []);
  useEffect(() => {
    reload();
    // After any change of content, this centre's own undo and finish among them.
    return onPageEvent("velmor-mods-changed", reload);
  }, [reload]);
  return held;
}
