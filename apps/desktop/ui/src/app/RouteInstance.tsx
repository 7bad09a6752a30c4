import { useParams } from "@tanstack/react-router";
import { useEffect, type ReactNode } from "react";
import type { Instance } from "../bridge";
import { useLauncher } from "../stores";
import { NotFound } from "./NotFound";

/** The instance that the address names, once the library holds it. */
export function useRouteInstance(): Instance | undefined {
  const { instanceId } = useParams({ strict: false });
  return useLauncher(({ instances }) => instances.find(({ id }) => id === instanceId));
}

/** Renders a screen of that instance, or says why there is none. An instance that the list lacks may have been made
 * outside this window since the last poll, so a fresh list is asked for before the page says that it is not found. */
export function RouteInstance({ children }: { children: (instance: Instance) => ReactNode }) {
  const { instanceId = "" } = useParams({ strict: false });
  const instance = useRouteInstance();
  const { loading, absent, seek } = useLauncher((launcher) => ({
    loading: launcher.loading,
    absent: launcher.sought[instanceId] === "absent",
    seek: launcher.seek,
  }));
  const missing = !loading && !instance;
  useEffect(() => {
    if (missing) seek(instanceId);
  }, [missing, seek, instanceId]);

  if (instance) return children(instance);
  if (!absent)
    return (
      <div className="panel page page-centered muted" role="status">
        Loading instance…
      </div>
    );
  return <NotFound />;
}
