/**
 * The update check of an instance's mods. It is costly for the program, so one result is shared across the page for
 * a quarter of an hour and is asked again only when the mods' stamp or the instance's setup changes.
 */
import { useEffect, useState } from "react";
import { invokeCommand, type Instance, type ModUpdateCheck } from "../../bridge";
import { ExpiringCache } from "../../lib/expiringCache";
import { onPageEvent } from "../../lib/pageEvents";
import { startPoller } from "../../lib/poller";
import { MINUTE, SECOND } from "../../lib/time";

const checks = new ExpiringCache<ModUpdateCheck>(({ incomplete }) => (incomplete ? MINUTE : 15 * MINUTE), 24);

function setupOf(instance: Instance): string {
  return JSON.stringify([
    instance.id,
    instance.game_version,
    instance.loader,
    instance.pack?.release_id ?? null,
    Boolean(instance.pack),
  ]);
}

export function useModUpdates(instance: Instance, active: boolean): ModUpdateCheck | undefined {
  const [shown, setShown] = useState<ModUpdateCheck>();
  const setup = setupOf(instance);

  useEffect(() => {
    if (!active) return;
    const id = instance.id;
    let lastKey: string | undefined;
    let generation = 0;
    const poller = startPoller(
      async (isActive) => {
        const mine = generation;
        const stamp = await invokeCommand("content_membership_stamp", { id, kind: "mod" });
        if (!isActive() || mine !== generation) return false;
        const key = `${setup}:${stamp}`;
        if (key !== lastKey) setShown(checks.peek(key));
        lastKey = key;
        const result = await checks.get(key, () => invokeCommand("check_mod_updates", { id }));
        if (!isActive() || mine !== generation) return false;
        setShown(result);
        return !result.incomplete;
      },
      15 * MINUTE,
      60 * SECOND,
    );
    const stopListening = onPageEvent("velmor-mods-changed", (changed) => {
      if (changed !== id) return;
      generation++;
      if (lastKey) checks.delete(lastKey);
      setShown(undefined);
      poller.refresh();
    });
    return () => {
      stopListening();
      poller.stop();
    };
  }, [active, instance.id, setup]);

  return active ? shown : undefined;
}
