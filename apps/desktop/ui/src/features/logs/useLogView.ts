/**
 * The log that the viewer shows: the live log of the present run, paged while the game writes it, or a saved file of
 * the instance's logs folder. Each is a view of its own, keyed so that a new run or another file never mixes with it.
 */
import {
  createContext,
  createElement,
  useContext,
  useEffect,
  useRef,
  useState,
  type ReactNode,
  type RefObject,
} from "react";
import { failureText, invokeCommand, type LogMessage, type LogSource, type RunStatus } from "../../bridge";
import { waitOrAbort } from "../../lib/promises";
import { useLiveEffect } from "../../lib/useLiveEffect";
import {
  appendHeld,
  countBefore,
  emptyList,
  idAt,
  joinFront,
  levelAfter,
  NO_ENTRIES,
  replaceEntries,
  type EntryList,
  type LogLevel,
} from "./logEntries";
import { keepLeft } from "./leftViews";

const CAUGHT_UP_PAUSE = 250;
/**
 * A log opened when it already holds more than this many messages shows its last ones first, at once, and then reads
 * what comes before them behind the view.
 */
const TAIL = 2048;
/** An offset past the end of any log: its page holds no messages, only the length of the log. */
const PAST_THE_END = Number.MAX_SAFE_INTEGER;
/** A view this many messages behind the end of a log that floods in goes to the end, and reads the rest behind it. */
const BEHIND = 16 * 1024;
/**
 * A view goes to the end again only this long after it last did. Each time leaves a stretch of the log to be read
 * behind the view, and each stretch read joins the view with a layout of the whole log; the end still shows the game's
 * latest lines within about this long of their writing.
 */
const JUMP_PAUSE = 1000;
/** How often the messages read before the end join the view while they are being read. */
const FILL_PAUSE = 1000;
/**
 * Beyond this many messages a join comes after longer pauses, in proportion to the log's length: each lays the whole
 * log out again, and the part joined is out of sight above the end.
 */
const FILL_PAUSE_UP_TO = 500_000;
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
  /** While the start of a log opened at its end is still being read. */
  filling: boolean;
}

interface Held {
  key: string;
  entries: EntryList;
  error: string;
  filling?: boolean;
}

/** State that starts afresh whenever its key changes, from the entries that `start` gives for the key. */
function useKeyedState(key: string, start: (key: string) => EntryList = () => NO_ENTRIES) {
  const [held, setHeld] = useState<Held>(() => ({ key, entries: start(key), error: "" }));
  const current = held.key === key ? held : { key, entries: start(key), error: "" };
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

/** A stretch of the log that the view went past: the messages from `filled` to before `to` are still to be read. */
interface Stretch {
  /** Where the stretch began, as the messages from there on to `filled` are read already. */
  from: number;
  filled: number;
  to: number;
}

interface Gap {
  key: string;
  opened: boolean;
  /** Where the view last went on from, at its end. */
  start: number;
  /** The stretches before it still to be read, rising. */
  behind: Stretch[];
}

interface LeftView {
  entries: EntryList;
  gap: Gap;
}

/**
 * The live views last left in a window, by instance, within the budget that `keepLeft` keeps them to. A view of an
 * earlier run gives way to the next run's. Without a keeper, as in a window of a log alone, nothing is kept.
 */
const LeftViewKeeper = createContext<Map<string, LeftView> | null>(null);

export function LeftLogViewKeeper({ children }: { children: ReactNode }) {
  const [keeper] = useState(() => new Map<string, LeftView>());
  return createElement(LeftViewKeeper, { value: keeper }, children);
}

function useLiveLog(id: string, session: number, enabled: boolean, attempt: number, end: EndSight) {
  const key = `${id}:live:${session}`;
  const keeper = useContext(LeftViewKeeper);
  const [lost] = useState(() => new Map<string, LeftView>());
  const kept = keeper ?? lost;
  const left = kept.get(id)?.gap.key === key ? kept.get(id) : undefined;
  const [held, update] = useKeyedState(key, () => left?.entries ?? emptyList());
  const shown = useRef({ key, entries: NO_ENTRIES });
  shown.current = { key, entries: held.entries };
  // Entries are numbered by their offset in the log. A view opened at its end, or gone on to it from far behind a
  // flood, holds the messages of each stretch it went past only up to the stretch's `filled` until they have all been
  // read; a view opened near the start and never behind holds them all from the first.
  const gap = useRef<Gap>({ key: "", opened: false, start: 0, behind: [] });
  if (gap.current.key !== key)
    gap.current = left
      ? { ...left.gap, behind: left.gap.behind.map((stretch) => ({ ...stretch })) }
      : { key, opened: false, start: 0, behind: [] };
  // A view of another run of the instance is let go.
  if (!left) kept.delete(id);

  useEffect(() => {
    if (!enabled) return;
    const stop = new AbortController();
    const { signal } = stop;
    const at = gap.current;
    update(() => ({ error: "" }));

    // A page is put in the view's store as it comes, so that its messages are let go while they are young, which the
    // engine reclaims at little cost. Pages that come in between two frames are shown together in the next one, so
    // that a log that floods in is laid out once a frame however fast its pages come. While the player reads far from
    // the end, where the new lines are out of sight, pages are held a little longer, as each showing lays out and
    // renders the log anew whatever it adds; they are shown in the next frame once the end comes into sight.
    const { store } = shown.current.entries;
    /** The messages held and not yet shown, from the first to before the last. */
    let [waitingFrom, waitingTo] = [0, 0];
    /** Each run of messages shown, which the view left before it showed them keeps all the same. */
    const showings: [number, number][] = [];
    /** The stretches read to their ends, which the view left before they joined it reads again. */
    const finished: Stretch[] = [];
    let frame = 0;
    let held: ReturnType<typeof setTimeout> | undefined;
    const show = () => {
      cancelAnimationFrame(frame);
      clearTimeout(held);
      [frame, held] = [0, undefined];
      const [from, to] = [waitingFrom, waitingTo];
      waitingFrom = to;
      if (to <= from) return;
      const last = showings.at(-1);
      if (last?.[1] === from) last[1] = to;
      else showings.push([from, to]);
      update(({ entries }) => ({ entries: appendHeld(entries, from, to) }));
    };
    const schedule = () => {
      if (waitingTo <= waitingFrom || frame) return;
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

    /** The page at `offset` of the session shown, or null once the loop is to stop; a failure is shown and stops it. */
    async function pageAt(offset: number) {
      while (!signal.aborted) {
        let page;
        try {
          page = await invokeCommand("live_log_page", { id, session, offset });
        } catch (failure) {
          if (signal.aborted) return null;
          show();
          update(() => ({ error: failureText(failure) }));
          stop.abort();
          return null;
        }
        if (signal.aborted) return null;
        if (page.session === session) return page;
        // The status names the new run a little after the game has started it.
        await waitOrAbort(CAUGHT_UP_PAUSE, signal);
      }
      return null;
    }

    /**
     * Reads the stretches that the view went past and puts each in its place among the entries: all together about
     * once a second, and less often for a long log, as each time lays the whole log out again. The view may go past
     * another stretch meanwhile; each stretch is read to its end, and then the one nearest the view's end.
     */
    async function fillIn() {
      // The messages read are held in the view's store at once, and join its list together.
      const { store } = shown.current.entries;
      let joinedAt = performance.now();
      for (let stretch = at.behind.at(-1); stretch; stretch = at.behind.at(-1)) {
        const { filled } = stretch;
        let level: LogLevel = filled > 0 && store.has(filled - 1) ? store.entry(filled - 1).lastLevel : "info";
        let read = 0;
        const join = (reading: Stretch) => {
          const [from, count] = [reading.filled, read];
          [reading.filled, read, joinedAt] = [from + count, 0, performance.now()];
          const index = at.behind.indexOf(reading);
          if (reading.filled >= reading.to && index >= 0) finished.push(...at.behind.splice(index, 1));
          const filling = at.behind.length > 0;
          update(({ entries }) =>
            count === 0 ? { filling } : { entries: joinFront(entries, from, from + count), filling },
          );
        };
        while (stretch.filled + read < stretch.to) {
          const offset = stretch.filled + read;
          const page = await pageAt(offset);
          if (!page) return;
          const messages = page.messages.slice(0, stretch.to - offset);
          if (messages.length === 0) break;
          level = store.put(messages, offset, level);
          read += messages.length;
          const pause = FILL_PAUSE * Math.max(1, (shown.current.entries.length + read) / FILL_PAUSE_UP_TO);
          if (performance.now() - joinedAt >= pause) join(stretch);
        }
        // A stretch that the log no longer reaches, as when its reading began again, is given up.
        if (stretch.filled + read < stretch.to) stretch.to = stretch.filled + read;
        join(stretch);
      }
    }

    async function follow() {
      if (!at.opened) {
        const ending = await pageAt(PAST_THE_END);
        if (!ending) return;
        at.opened = true;
        if (ending.total > TAIL && shown.current.entries.length === 0) {
          at.start = ending.total - TAIL;
          at.behind.push({ from: 0, filled: 0, to: at.start });
        }
      }
      if (at.behind.length > 0) update(() => ({ filling: true }));
      // The end first: what comes before it is read once the first page of the end is in.
      let filling: Promise<void> | undefined;
      let jumpedAt = -Infinity;
      const { entries } = shown.current;
      const last = entries.length > 0 ? idAt(entries, entries.length - 1) : -1;
      let offset = last >= at.start ? last + 1 : at.start;
      [waitingFrom, waitingTo] = [offset, offset];
      while (!signal.aborted) {
        const page = await pageAt(offset);
        if (!page) return;
        if (page.messages.length > 0) {
          store.put(page.messages, offset, levelAfter(store, offset - 1));
          waitingTo = offset + page.messages.length;
        }
        schedule();
        if (!filling && at.behind.length > 0) {
          const started: Promise<void> = fillIn().finally(() => {
            if (filling === started) filling = undefined;
          });
          filling = started;
        }
        offset = page.next;
        if (page.total - offset > BEHIND && performance.now() - jumpedAt >= JUMP_PAUSE) {
          // Far behind a flood: what is shown so far stays, and the view goes on from the end. What it goes past is
          // read behind it, beside any stretch still being read.
          show();
          jumpedAt = performance.now();
          at.start = page.total - TAIL;
          at.behind.push({ from: offset, filled: offset, to: at.start });
          [offset, waitingFrom, waitingTo] = [at.start, at.start, at.start];
          update(() => ({ filling: true }));
          continue;
        }
        if (page.next >= page.total) await waitOrAbort(CAUGHT_UP_PAUSE, signal);
      }
    }
    void follow();
    return () => {
      stop.abort();
      // What the view shows is kept with the part of each stretch that it holds: a join still waiting to be shown is
      // read again, of a stretch read to its end too. The messages shown last may not have reached the view before it was left, as when it went on from
      // the end of a flood just then, nor those still waiting: its store holds them, and the view kept lists them.
      let { entries } = shown.current;
      for (const [from, to] of [...showings, [waitingFrom, waitingTo]]) entries = appendHeld(entries, from!, to!);
      const held = ({ from, filled, to }: Stretch): Stretch => ({
        from,
        filled: Math.min(filled, from + countBefore(entries, to) - countBefore(entries, from)),
        to,
      });
      const behind = [...at.behind, ...finished]
        .map(held)
        .filter(({ filled, to }) => filled < to)
        .sort((a, b) => a.from - b.from);
      if (shown.current.key === key) keepLeft(kept, id, { entries, gap: { ...at, behind } });
    };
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
    view = { ...saved, grouped: false, source, filling: false };
  } else {
    const shown = native ? live : preview;
    const source = shown.error ? null : { live: { session } };
    view = { ...shown, grouped: true, loading: false, truncated: false, source, filling: !!shown.filling };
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
