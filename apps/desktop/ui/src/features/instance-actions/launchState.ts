// What the play button of an instance says and may do, derived from the run status, the jobs and the account.
import type { RunPhase } from "../../bridge";
import type { Launcher } from "../../stores";

interface LaunchState {
  label: "Play" | "Starting…" | "Stop" | "Stopping…" | "Sign in";
  running: boolean;
  /** On its way up or down, or held by another job. */
  busy: boolean;
  /** A world or server cannot be joined while its instance is in use. */
  recentBlocked: boolean;
  needsSignIn: boolean;
}

export function isPreparing(phase: RunPhase | undefined): boolean {
  return phase === "preparing" || phase === "starting";
}

export function launchState({ statuses, jobs, auth }: Launcher, id: string, recentId?: string): LaunchState {
  const phase = statuses[id]?.phase;
  const job = jobs.find(({ state, instanceId }) => state === "working" && instanceId === id);

  const running = phase === "running" || phase === "stopping";
  const starting = !running && (isPreparing(phase) || job?.key === `launch:${id}`);
  const stopping = phase === "stopping" || job?.key === `stop:${id}`;
  const busy = stopping || starting || (!running && job !== undefined);
  const recentBlocked = recentId !== undefined && (running || busy);
  const needsSignIn = !auth.account && !auth.restoring && !auth.switching && !running;

  function label(): LaunchState["label"] {
    if (recentBlocked) return "Play";
    if (running) return stopping ? "Stopping…" : "Stop";
    if (starting) return "Starting…";
    return needsSignIn ? "Sign in" : "Play";
  }

  return { label: label(), running, busy, recentBlocked, needsSignIn };
}
