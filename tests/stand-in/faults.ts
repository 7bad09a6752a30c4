/** What goes wrong on a real network, on demand. A fault takes over the sending of the answers that it matches. */
import type { ServerResponse } from "node:http";
import { buffer } from "node:stream/consumers";
import { pipeline } from "node:stream/promises";

import { waitFor } from "../rig/wait";
import { redirect, status, type Headers, type Reply } from "./reply";
import { matcher, type Match, type Request } from "./request";

/** `answer` asks the service; a fault that does not call it leaves the service untouched. */
type Delivery = (response: ServerResponse, answer: () => Promise<Reply>) => Promise<void>;

export interface FaultOptions {
  /** How many requests it strikes. All of them by default. */
  times?: number;
}

export class Fault {
  hits = 0;
  private times: number;
  private readonly matches: (request: Request) => boolean;
  private onRelease = () => {};
  readonly released = new Promise<void>((resolve) => (this.onRelease = resolve));

  constructor(
    match: Match,
    options: FaultOptions,
    readonly deliver: Delivery,
  ) {
    this.matches = matcher(match);
    this.times = options.times ?? Infinity;
  }

  strikes(request: Request): boolean {
    if (this.hits >= this.times || !this.matches(request)) return false;
    this.hits += 1;
    return true;
  }

  /** Waits until it has struck `count` requests. */
  async reached(count = 1): Promise<void> {
    await waitFor(() => this.hits >= count, `${count} requests to reach the fault`);
  }

  /** Ends the fault. Stalled answers go on. */
  release(): void {
    this.times = 0;
    this.onRelease();
  }
}

export class Faults {
  private readonly faults: Fault[] = [];

  /** Holds answers until `release()`: before the headers, or after `afterBytes` of the body. */
  stall(match: Match, options: FaultOptions & { afterBytes?: number } = {}): Fault {
    const fault = this.add(match, options, async (response, answer) => {
      if (options.afterBytes === undefined) {
        await fault.released;
        return send(response, await answer());
      }
      const rest = await sendStart(response, await answer(), options.afterBytes);
      await fault.released;
      response.end(rest);
    });
    return fault;
  }

  /** Announces the whole length and hangs up after half of the body. */
  truncate(match: Match, options: FaultOptions = {}): Fault {
    return this.add(match, options, async (response, answer) => {
      await sendStart(response, await answer());
      response.socket?.end();
    });
  }

  /** Flips one byte and keeps the length. */
  corrupt(match: Match, options: FaultOptions = {}): Fault {
    return this.add(match, options, async (response, answer) => {
      const reply = await answer();
      const body = await copyOfBody(reply);
      const middle = body.length >> 1;
      body[middle] = ~(body[middle] ?? 0);
      await send(response, { ...reply, body });
    });
  }

  reply(match: Match, reply: Reply, options: FaultOptions = {}): Fault {
    return this.add(match, options, (response) => send(response, reply));
  }

  status(match: Match, code: number, options: FaultOptions & { headers?: Headers } = {}): Fault {
    return this.reply(match, status(code, options.headers), options);
  }

  redirect(match: Match, location: string, options: FaultOptions = {}): Fault {
    return this.reply(match, redirect(location), options);
  }

  /** Hangs up without an answer. On a reused connection libcurl silently tries once more, which is a second hit. */
  drop(match: Match, options: FaultOptions = {}): Fault {
    return this.add(match, options, async (response) => void response.destroy());
  }

  releaseAll(): void {
    for (const fault of this.faults.splice(0)) fault.release();
  }

  /** Sends the answer, through the oldest fault that strikes this request if there is one. */
  async deliver(request: Request, response: ServerResponse, answer: () => Promise<Reply>): Promise<void> {
    const fault = this.faults.find((candidate) => candidate.strikes(request));
    await (fault ? fault.deliver(response, answer) : send(response, await answer()));
  }

  private add(match: Match, options: FaultOptions, deliver: Delivery): Fault {
    const fault = new Fault(match, options, deliver);
    this.faults.push(fault);
    return fault;
  }
}

async function send(response: ServerResponse, { status, headers, body }: Reply): Promise<void> {
  if (body instanceof Uint8Array) {
    response.writeHead(status, { "content-length": body.length, ...headers }).end(body);
  } else {
    // A client may hang up on a body that it finds too long; that is its answer, not our failure.
    await pipeline(body, response.writeHead(status, headers)).catch(() => response.destroy());
  }
}

/** Sends the headers and the first `length` bytes (half by default), and returns the others. */
async function sendStart(response: ServerResponse, reply: Reply, length?: number): Promise<Buffer> {
  const body = await copyOfBody(reply);
  const cut = length ?? body.length >> 1;
  response.writeHead(reply.status, { "content-length": body.length, ...reply.headers }).flushHeaders();
  await new Promise((sent) => response.write(body.subarray(0, cut), sent));
  return body.subarray(cut);
}

async function copyOfBody({ body }: Reply): Promise<Buffer> {
  return body instanceof Uint8Array ? Buffer.from(body) : buffer(body);
}
