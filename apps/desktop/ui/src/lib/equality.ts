/** Keeping an object when nothing in it changed is what spares the screens a render. */

export function sameJson(left: unknown, right: unknown): boolean {
  return JSON.stringify(left) === JSON.stringify(right);
}

/** The held value when the new one says the same. */
export function keepIfEqual<T>(held: T, next: T): T {
  return sameJson(held, next) ? held : next;
}

function isPlain(value: unknown): value is Record<string, unknown> {
  if (typeof value !== "object" || value === null) return false;
  return Array.isArray(value) || Object.getPrototypeOf(value) === Object.prototype;
}

/** Compares plain objects and arrays member by member, and everything else by identity. */
export function shallowEqual(left: unknown, right: unknown): boolean {
  if (Object.is(left, right)) return true;
  if (!isPlain(left) || !isPlain(right)) return false;
  const keys = Object.keys(left);
  return (
    keys.length === Object.keys(right).length && keys.every((key) => key in right && Object.is(left[key], right[key]))
  );
}
