/** Remembers loaded values for a while, and shares one running load among all who ask for its key. */
import { MINUTE } from "./time";

interface Entry<Value> {
  promise: Promise<Value>;
  /** Absent while the load runs; such an entry neither expires nor is evicted. */
  loaded?: { value: Value; expiry: number };
}

type TimeToLive<Value> = number | ((value: Value) => number);

export class ExpiringCache<Value> {
  readonly #entries = new Map<string, Entry<Value>>();
  readonly #ttl: TimeToLive<Value>;
  readonly #capacity: number;

  constructor(ttl: TimeToLive<Value> = 5 * MINUTE, capacity = 40) {
    this.#ttl = ttl;
    this.#capacity = capacity;
  }

  /** A failed load is not remembered. */
  get(key: string, load: () => Value | Promise<Value>): Promise<Value> {
    const held = this.#liveEntry(key);
    if (held) return held.promise;

    const entry: Entry<Value> = {
      promise: Promise.resolve()
        .then(load)
        .then(
          (value) => {
            const ttl = typeof this.#ttl === "number" ? this.#ttl : this.#ttl(value);
            entry.loaded = { value, expiry: Date.now() + ttl };
            this.#trim(key);
            return value;
          },
          (failure: unknown) => {
            if (this.#entries.get(key) === entry) this.#entries.delete(key);
            throw failure;
          },
        ),
    };
    this.#entries.delete(key);
    this.#entries.set(key, entry);
    return entry.promise;
  }

  peek(key: string): Value | undefined {
    return this.#liveEntry(key)?.loaded?.value;
  }

  /** Whether `get` would answer without starting a load. */
  has(key: string): boolean {
    return this.#liveEntry(key) !== undefined;
  }

  delete(key: string): void {
    this.#entries.delete(key);
  }

  clear(): void {
    this.#entries.clear();
  }

  #liveEntry(key: string): Entry<Value> | undefined {
    const entry = this.#entries.get(key);
    return entry?.loaded && entry.loaded.expiry <= Date.now() ? undefined : entry;
  }

  #trim(keep: string): void {
    for (const [key, entry] of this.#entries) {
      if (this.#entries.size <= this.#capacity) return;
      if (entry.loaded && key !== keep) this.#entries.delete(key);
    }
  }
}
