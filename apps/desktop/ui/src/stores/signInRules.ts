/** When a failed sign-in is tried again, and how ready an account is. */
import { isAccountError, type AccountErrorRecord, type AccountState } from "../bridge";
import { MINUTE, SECOND } from "../lib/time";

export type AccountReadiness = "pending" | "ready" | "error" | "signed-out";

const PASSING_FAILURES: AccountErrorRecord["kind"][] = ["network", "service", "rate_limited"];
const RETRY_SECONDS = [2, 6, 15, 30];
const LONGEST_WAIT = 5 * MINUTE;

/** Milliseconds to wait after the failed attempt (counted from 0), or undefined when the failure is to be shown. */
export function signInRetryDelay(failure: unknown, attempt: number): number | undefined {
  const seconds = RETRY_SECONDS[attempt];
  if (!seconds || !isAccountError(failure) || !PASSING_FAILURES.includes(failure.kind)) return undefined;
  const delay = Math.max(seconds, failure.retry_after_seconds ?? 0) * SECOND;
  return delay <= LONGEST_WAIT ? delay : undefined;
}

export function accountReadiness(state: AccountState | null, pending: boolean, error: string): AccountReadiness {
  if (pending) return "pending";
  if (state?.account) return "ready";
  return error || state?.profile || state?.notice ? "error" : "signed-out";
}
