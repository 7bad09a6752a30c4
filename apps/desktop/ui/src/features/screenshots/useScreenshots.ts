// The listing of every instance's screenshots, kept fresh by the page's poller. A deletion bumps the generation, so
// that an answer asked for before it cannot bring the deleted shot back.
import { useEffect, useMemo, useRef, useState } from "react";
import { failureText, invokeCommand, isDesktopShell, type ScreenshotList } from "../../bridge";
import { startPoller } from "../../lib/poller";
import { SECOND } from "../../lib/time";
import { describeShot, type Shot } from "./gallery";

const REFRESH_INTERVAL = 15 * SECOND;

interface Screenshots {
  /** Undefined until the first answer. */
  shots?: Shot[];
  unavailable: string[];
  error?: string;
  /** Deletes the shot on the program's side and drops it here. Throws the program's failure. */
  remove(shot: Shot): Promise<void>;
}

export function useScreenshots(): Screenshots {
  const [listing, setListing] = useState<ScreenshotList | undefined>(() =>
    isDesktopShell() ? undefined : { shots: [], unavailable: [] },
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
          setListing(answer);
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

  // One clock reading per listing keeps "Today" from changing under a single render.
  const shots = useMemo(() => {
    const now = Date.now();
    return listing?.shots.map((entry) => describeShot(entry, now));
  }, [listing]);

  async function remove(shot: Shot): Promise<void> {
    const { instanceId, key, modified, size } = shot;
    await invokeCommand("delete_screenshot", { instanceId, key, modified, size });
    generation.current += 1;
    setListing(
      (current) =>
        current && {
          ...current,
          shots: current.shots.filter((entry) => !(entry.instanceId === instanceId && entry.key === key)),
        },
    );
  }

  return { shots, unavailable: listing?.unavailable ?? [], error, remove };
}
