// The listing of every instance's screenshots, kept fresh by the page's poller. A deletion bumps the generation, so
// that an answer asked for before it cannot bring the deleted shot back. A refresh keeps the shots that did not change,
// so that a large gallery redraws only what came or went.
import { useEffect, useRef, useState } from "react";
import { failureText, invokeCommand, isDesktopShell } from "../../bridge";
import { keepIfEqual } from "../../lib/equality";
import { startPoller } from "../../lib/poller";
import { SECOND } from "../../lib/time";
import { describeShots, type DescribedShots, type Shot } from "./gallery";

const REFRESH_INTERVAL = 15 * SECOND;

interface Screenshots {
  /** Undefined until the first answer. */
  shots?: Shot[];
  unavailable: string[];
  error?: string;
  /** Deletes the shot on the program's side and drops it here. Throws the program's failure. */
  remove(shot: Shot): Promise<void>;
}

interface Listing {
  described: DescribedShots;
  unavailable: string[];
}

const NONE: string[] = [];

export function useScreenshots(): Screenshots {
  const [listing, setListing] = useState<Listing | undefined>(() =>
    isDesktopShell() ? undefined : { described: { day: 0, shots: [] }, unavailable: [] },
  );
  const [error, setError] = useState<string>();
  const generation = useRef(0);

  useEffect(() => {
    if (!isDesktopShell()) return;
    const poller = startPoller(async (isActive) => {
      const asked = generation.current;
      try {
        const answer = await invokeCommand("screenshots");
        if (isActive() && asked === generation.current) {
          // One clock reading per listing keeps "Today" from changing under a single render.
          const now = Date.now();
          setListing((held) => {
            const described = describeShots(answer.shots, now, held?.described);
            const unavailable = keepIfEqual(held?.unavailable ?? [], answer.unavailable);
            return held?.described === described && held.unavailable === unavailable
              ? held
              : { described, unavailable };
          });
          setError(undefined);
        }
        return true;
      } catch (failure) {
        if (isActive()) setError(failureText(failure));
        return false;
      }
    }, REFRESH_INTERVAL);
    return () => poller.stop();
  }, []);

  async function remove(shot: Shot): Promise<void> {
    const { instanceId, key, modified, size } = shot;
    await invokeCommand("delete_screenshot", { instanceId, key, modified, size });
    generation.current += 1;
    setListing(
      (current) =>
        current && {
          ...current,
          described: {
            ...current.described,
            shots: current.described.shots.filter((entry) => !(entry.instanceId === instanceId && entry.key === key)),
          },
        },
    );
  }

  return { shots: listing?.described.shots, unavailable: listing?.unavailable ?? NONE, error, remove };
}
