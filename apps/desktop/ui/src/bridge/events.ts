/** Events from the program. It counts subscriptions per window and sends an event only while someone listens. */
import { ignoreFailure } from "../lib/promises";
import { invokeCommand } from "./commands";
import { receiveEvent } from "./transport";
import type { RunStatus } from "./types/game";
import type { UpdateStatus } from "./types/updates";

export interface EventPayloads {
  "launcher-status": { id: string; status: RunStatus };
  "launcher-update": UpdateStatus;
  "download-cache-cleaned": unknown;
}

export type EventName = keyof EventPayloads;

/** Resolves, once the program knows of the subscription, to the function that ends it. */
async function listenToEvent<Name extends EventName>(
  event: Name,
  handler: (envelope: { event: Name; payload: EventPayloads[Name] }) => void,
): Promise<() => void> {
  const remove = receiveEvent(event, (payload) => handler({ event, payload: payload as EventPayloads[Name] }));
  try {
    await invokeCommand("plugin:event|listen", { event });
  } catch (failure) {
    remove();
    throw failure;
  }
  return () => {
    if (remove()) invokeCommand("plugin:event|unlisten", { event }).catch(ignoreFailure);
  };
}

interface SubscriptionOutcome {
  onSubscribed?: () => void;
  onFailure?: (failure: unknown) => void;
}

/** `listenToEvent` for effects and stores: it can be stopped at once, and after that nothing is called any more. */
export function followEvent<Name extends EventName>(
  event: Name,
  onPayload: (payload: EventPayloads[Name]) => void,
  { onSubscribed, onFailure }: SubscriptionOutcome = {},
): () => void {
  let stopped = false;
  const subscription = listenToEvent(event, ({ payload }) => stopped || onPayload(payload));
  subscription.then(
    () => stopped || onSubscribed?.(),
    (failure: unknown) => stopped || onFailure?.(failure),
  );
  return () => {
    stopped = true;
    subscription.then((unlisten) => unlisten(), ignoreFailure);
  };
}
