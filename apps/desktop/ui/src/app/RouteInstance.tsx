import { useParams } from "@tanstack/react-router";
import type { ReactNode } from "react";
import type { Instance } from "../bridge";
import { useLauncher } from "../stores";
import { NotFound } from "./NotFound";

/** The instance that the address names, once the library holds it. */
export function useRouteInstance(): Instance | undefined {
  const { instanceId } = useParams({ strict: false });
  return useLauncher(({ instances }) => instances.find(({ id }) => id === instanceId));
}

/** Renders a screen of that instance, or says why there is none. */
export function RouteInstance({ children }: { children: (instance: Instance) => ReactNode }) {
  const instance = useRouteInstance();
  const loading = useLauncher((launcher) => launcher.loading);
  if (loading)
    return (
      <div className="panel page page-centered muted" role="status">
        Loading instance…
      </div>
    );
  return instance ? children(instance) : <NotFound />;
}
