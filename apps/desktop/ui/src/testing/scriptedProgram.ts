/** For unit tests: stands at the program's end of the line, so that everything above the line runs for real. */
import { onTestFinished, vi } from "vitest";
import type { CommandAnswer, CommandArguments, CommandName } from "../bridge/commands";
import type { EventName, EventPayloads } from "../bridge/events";
import type { DesktopShell } from "../bridge/shell";

/** What a handler throws is the command's failure. A command without a handler is never answered. */
export type Script = {
  [Name in CommandName]?: (args: CommandArguments<Name>) => CommandAnswer<Name> | Promise<CommandAnswer<Name>>;
};

interface ScriptedProgram {
  script: Script;
  /** The arguments of every call so far. */
  calls<Name extends CommandName>(name: Name): CommandArguments<Name>[];
  emit<Name extends EventName>(event: Name, payload: EventPayloads[Name]): void;
  sendRecord(channel: unknown, record: unknown): void;
}

interface Call {
  id: number;
  command: CommandName;
  args: never;
}

/** Also stops the clock, which `passTime` then moves. Both end with the test. */
export function startScriptedProgram(handlers: Script = {}): ScriptedProgram {
  const script: Script = { "plugin:event|listen": () => null, "plugin:event|unlisten": () => null, ...handlers };
  const received: Call[] = [];
  const send = (message: object) => shell.onmessage?.(JSON.stringify(message));

  const shell: DesktopShell = {
    platform: "linux",
    label: "main",
    onmessage: null,
    post(text) {
      const call = JSON.parse(text) as Call;
      received.push(call);
      const handler = script[call.command];
      if (!handler) return;
      new Promise((resolve) => resolve(handler(call.args))).then(
        (ok) => send({ id: call.id, ok }),
        (error: unknown) => send({ id: call.id, error }),
      );
    },
  };

  window.__VELMOR_SHELL__ = shell;
  vi.useFakeTimers();
  onTestFinished(() => {
    delete window.__VELMOR_SHELL__;
    vi.useRealTimers();
  });

  return {
    script,
    calls: (name) => received.filter(({ command }) => command === name).map(({ args }) => args),
    emit: (event, payload) => send({ event, payload }),
    sendRecord: (channel, record) => send({ channel, record }),
  };
}

/** Moves the stopped clock and lets everything that became due run to its end. */
export async function passTime(milliseconds = 0): Promise<void> {
  await vi.advanceTimersByTimeAsync(milliseconds);
}

export interface Deferred<Value> {
  promise: Promise<Value>;
  /** Resolves the promise and lets its consequences run. */
  answer(value: Value): Promise<void>;
}

/** An answer that the test gives when it chooses. */
export function deferred<Value>(): Deferred<Value> {
  let resolve: (value: Value) => void;
  return {
    promise: new Promise((resolveWith) => (resolve = resolveWith)),
    answer(value) {
      resolve(value);
      return passTime();
    },
  };
}
