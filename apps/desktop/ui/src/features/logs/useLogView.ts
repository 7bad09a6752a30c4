/**
 * The log that the viewer shows: the live log of the present run, paged while the game writes it, or a saved file of
 * the instance's logs folder. Each is a view of its own, keyed so that a new run or another file never mixes with it.
 */
import { useEffect, useRef, useState, type RefObject } from "react";
import { failureText, invokeCommand, type LogMessage, type LogSource, type RunStatus } from "../../bridge";
import { waitOrAbort } from "../../lib/promises";
import { useLiveEffect } from "../../lib/useLiveEffect";
import { appendEntries, buildEntries, cursorAfter, NO_ENTRIES, replaceEntries, type EntryList } from "./logEntries";

const CAUGHT_UP_PAUSE = 250;
/** How long pages wait, while the end of the log is out of sight, to be shown together. */
const HELD_PAUSE = 250;

export interface LogView {
  key: string;
  entries: EntryList;
  /** Saved files have no sources to tell apart. */
  grouped: boolean;
  loading: boolean;
  error: string;
  truncated: boolean;
  /** What `share_log` is to upload, or none while the view has nothing sound to share. */
  source: LogSource | null;
}

interface Held {
  key: string;
  entries: EntryList;
  error: string;
}

/** State that starts afresh whenever its key changes. */
function useKeyedState(key: string) {
  const [held, setHeld] = useState<Held>({ key, entries: NO_ENTRIES, error: "" });
  const current = held.key === key ? held : { key, entries: NO_ENTRIES, error: "" };
  if (current !== held) setHeld(current);
  const update = (change: (held: Held) => Partial<Held>) =>
    setHeld((previous) => (previous.key === key ? { ...previous, ...change(previous) } : previous));
  return [current, update] as const;
}

/** Whether the player can see the end of the log, and what to call when that becomes so. */
interface EndSight {
  shown: RefObject<boolean>;
  onShown: RefObject<() => void>;
}

function useLiveLog(id: string, session: number, enabled: boolean, attempt: number, end: EndSight) {
  const key = `${id}:live:${session}`;
  const [held, update] = useKeyedState(key);
  const shown = useRef({ key, count: 0 });
  shown.current = { key, count: held.entries.length };

  useEffect(() => {
    if (!enabled) return;
    const stop = new AbortController();
    const { signal } = stop;
    update(() => ({ error: "" }));

    // Pages that come in between two frames are shown together in the next one, so that a log that floods in is laid
    // out once a frame however fast its pages come. While the player reads far from the end, where the new lines are
    // out of sight, pages are held a little longer, as each showing lays out and renders the log anew whatever it
    // adds; they are shown in the next frame once the end comes into sight. What is still waiting when the loop stops
    // is asked for again.
    let waiting: LogMessage[] = [];
    let frame = 0;
    let held: ReturnType<typeof setTimeout> | undefined;
    const show = () => {
      cancelAnimationFrame(frame);
      clearTimeout(held);
      [frame, held] = [0, undefined];
      const messages = waiting;
      waiting = [];
      if (messages.length > 0)
        update(({ entries }) => ({ entries: appendEntries(entries, buildEntries(messages, cursorAfter(entries))) }));
    };
    const schedule = () => {
      if (waiting.length === 0 || frame) return;
      if (!end.shown.current) {
        held ??= setTimeout(show, HELD_PAUSE);
        return;
      }
      clearTimeout(held);
      held = undefined;
      frame = requestAnimationFrame(show);
    };
    end.onShown.current = schedule;
    signal.addEventListener("abort", () => {
      cancelAnimationFrame(frame);
      clearTimeout(held);
    });

    async function follow() {
      let offset = shown.current.key === key ? shown.current.count : 0;
      while (!signal.aborted) {
        let page;
        try {
          page = await invokeCommand("live_log_page", { id, session, offset });
        } catch (failure) {
          if (signal.aborted) return;
          show();
          update(() => ({ error: failureText(failure) }));
          return;
        }
        if (signal.aborted) return;
        // The status names the new run a little after the game has started it.
        if (page.session !== session) {
          await waitOrAbort(CAUGHT_UP_PAUSE, signal);
          continue;
        }
        for (const message of page.messages) waiting.push(message);
        schedule();
        offset = page.next;
        if (page.next >= page.total) await waitOrAbort(CAUGHT_UP_PAUSE, signal);
      }
    }
    void follow();
    return () => stop.abort();
    // `update` is bound to the key, which is among these.
  }, [key, enabled, attempt]);

  return held;
}

/** The lines that the status carries, for the browser preview, which cannot page. */
function useStatusLog(id: string, messages: readonly LogMessage[] | undefined) {
  const key = `${id}:status`;
  const [held, update] = useKeyedState(key);
  useEffect(() => {
    update(({ entries }) => ({ entries: replaceEntries(entries, messages ?? []) }));
  }, [key, messages]);
  return held;
}

interface SavedHeld extends Held {
  loading: boolean;
  truncated: boolean;
}

function useSavedLog(id: string, name: string | null, attempt: number) {
  const key = `${id}:${name ?? ""}`;
  const fresh = { key, entries: NO_ENTRIES, error: "", loading: true, truncated: false };
  const [held, setHeld] = useState<SavedHeld>(fresh);
  const current = held.key === key ? held : fresh;
  if (current !== held) setHeld(current);

  useLiveEffect(
    (live) => {
      if (name === null) return;
      setHeld((previous) => ({ ...previous, error: "", loading: previous.entries.length === 0 }));
      invokeCommand("read_log_file", { id, name }).then(
        ({ lines, truncated }) => {
          if (!live()) return;
          const messages = lines.map((text): LogMessage => ({ text, timestamp: null, source: "game" }));
          setHeld((previous) =>
            previous.key === key
              ? { ...previous, entries: replaceEntries(previous.entries, messages), truncated, loading: false }
              : previous,
          );
        },
        (failure: unknown) => {
          if (!live()) return;
          setHeld((previous) =>
            previous.key === key ? { ...previous, error: failureText(failure), loading: false } : previous,
          );
        },
      );
    },
    [id, name, key, attempt],
  );

  return current;
}

function useSavedFiles(id: string, phase: string | undefined, enabled: boolean, attempt: number) {
  const [files, setFiles] = useState<{ id: string; names: string[]; error: string }>({ id, names: [], error: "" });
  useLiveEffect(
    (live) => {
      if (!enabled) return;
      invokeCommand("log_files", { id }).then(
        (listed) => live() && setFiles({ id, names: listed.map(({ name }) => name), error: "" }),
        (failure: unknown) =>
          live() && setFiles((held) => ({ id, names: held.id === id ? held.names : [], error: failureText(failure) })),
      );
    },
    [id, phase, enabled, attempt],
  );
  return files.id === id ? files : { id, names: [] as string[], error: "" };
}

interface LogViewOptions {
  instanceId: string;
  status: RunStatus | undefined;
  /** The live log is paged only while the viewer is shown. */
  active: boolean;
  native: boolean;
}

export function useLogView({ instanceId: id, status, active, native }: LogViewOptions) {
  const [chosen, setChosen] = useState<{ id: string; name: string | null }>({ id, name: null });
  const name = chosen.id === id ? chosen.name : null;
  const [attempt, setAttempt] = useState(0);
  const session = status?.log_session ?? 0;

  const files = useSavedFiles(id, status?.phase, native, attempt);
  const endShown = useRef(true);
  const onEndShown = useRef(() => {});
  const live = useLiveLog(id, session, native && active && name === null, attempt, {
    shown: endShown,
    onShown: onEndShown,
  });
  const preview = useStatusLog(id, native ? undefined : status?.logs);
  const saved = useSavedLog(id, name, attempt);

  let view: LogView;
  if (name !== null) {
    const source = saved.error ? null : { saved: { name } };
    view = { ...saved, grouped: false, source };
  } else {
    const shown = native ? live : preview;
    const source = shown.error ? null : { live: { session } };
    view = { ...shown, grouped: true, loading: false, truncated: false, source };
  }
  const error = (name !== null ? saved.error : "") || (name === null ? live.error : "") || files.error;

  return {
    view,
    chosen: name,
    choose: (next: string | null) => setChosen({ id, name: next }),
    files: name !== null && !files.names.includes(name) ? [...files.names, name] : files.names,
    error,
    retry: () => setAttempt((count) => count + 1),
    /** Told by the region whenever the end of the log comes into sight or leaves it. */
    endInSight(shown: boolean) {
      endShown.current = shown;
      if (shown) onEndShown.current();
    },
  };
}
