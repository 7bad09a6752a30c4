/** The line to the program: one JSON text per message, carrying calls one way and answers, events and records back. */
import { desktopShell } from "./shell";

type Incoming =
  | { id: number; ok: unknown }
  | { id: number; error: unknown }
  | { event: string; payload: unknown }
  | { channel: string; record: unknown };

type Receiver = (value: unknown) => void;

const openCalls = new Map<number, { resolve: Receiver; reject: Receiver }>();
const openChannels = new Map<string, Receiver>();
const eventReceivers = new Map<string, Set<Receiver>>();

// Calls outlive a reload of the page. Counting from the clock keeps their late answers from meeting a new call's id.
let nextId = Date.now();

function receive(text: string): void {
  const message = JSON.parse(text) as Incoming;
  if ("event" in message) {
    eventReceivers.get(message.event)?.forEach((receiver) => receiver(message.payload));
  } else if ("channel" in message) {
    openChannels.get(message.channel)?.(message.record);
  } else {
    const waiting = openCalls.get(message.id);
    openCalls.delete(message.id);
    if ("error" in message) waiting?.reject(message.error);
    else waiting?.resolve(message.ok);
  }
}

/** Rejects with the program's failure value, unchanged. */
export function call(command: string, args: object): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const shell = desktopShell();
    if (!shell) throw new Error("Open the desktop launcher to do this.");
    const id = nextId++;
    openCalls.set(id, { resolve, reject });
    shell.onmessage = receive;
    shell.post(JSON.stringify({ id, command, args }));
  });
}

/** Returns the function that removes the receiver again. */
export function receiveEvent(event: string, receiver: Receiver): () => boolean {
  const receivers = eventReceivers.get(event) ?? new Set();
  eventReceivers.set(event, receivers.add(receiver));
  return () => receivers.delete(receiver);
}

/** A command argument on which the program streams records, in order, until the channel is closed. */
export class Channel<Item> {
  readonly #name = `channel-${nextId++}`;

  constructor(onRecord: (record: Item) => void) {
    openChannels.set(this.#name, (record) => onRecord(record as Item));
  }

  close(): void {
    openChannels.delete(this.#name);
  }

  toJSON(): string {
    return this.#name;
  }
}
