import { useParams } from "@tanstack/react-router";
import { useEffect, type ReactNode } from "react";
import type { Instance } from "../bridge";
import { Button } from "../components/Button";
import { EmptyState } from "../components/EmptyState";
import { useLauncher } from "../stores";
import { NotFound } from "./NotFound";

/** The instance that the address names, once the library holds it. */
export function useRouteInstance(): Instance | undefined {
  const { instanceId } = useParams({ strict: false });
  return useLauncher(({ instances }) => instances.find(({ id }) => id === instanceId));
}

/** Renders a screen of that instance, or says why there is none. An instance that the list lacks may have been made
 * outside this window since the last poll, so each visit asks for a fresh list before the page says that it is not
 * found. When that list fails, the page says why rather than that the instance is gone. */
export function RouteInstance({ children }: { children: (instance: Instance) => ReactNode }) {
  const { instanceId = "" } = useParams({ strict: false });
  const instance = useRouteInstance();
  const { loading, sought, error, seek } = useLauncher((launcher) => ({
    loading: launcher.loading,
    sought: launcher.sought[instanceId],
    error: launcher.error,
    seek: launcher.seek,
  }));
  const missing = !loading && !instance;
  useEffect(() => {
    if (missing) seek(instanceId);
  }, [missing, seek, instanceId]);

  if (instance) return children(instance);
  if (sought === "failed")
    return (
      <div className="panel page page-centered">
        <EmptyState
          icon="warning"
          title="Couldn’t load your instances"
          description={error}
          action={<Button onClick={() => seek(instanceId)}>Try again</Button>}
        />
      </div>
    );
  if (sought !== "absent")
    return (
      <div className="panel page page-centered muted" role="status">
        Loading instance…
      </div>
    );
  return <NotFound />;
}
