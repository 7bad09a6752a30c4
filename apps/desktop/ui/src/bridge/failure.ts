/** How a failure becomes text. Nothing is ever parsed out of one. */
import type { AccountErrorRecord } from "./types/accounts";

export function isAccountError(failure: unknown): failure is AccountErrorRecord {
  if (typeof failure !== "object" || failure === null) return false;
  const { kind, message } = failure as Partial<AccountErrorRecord>;
  return typeof kind === "string" && typeof message === "string";
}

/** The program's sentence, or "Error: " and the message for a failure raised in the page. */
export function failureText(failure: unknown): string {
  return isAccountError(failure) ? failure.message : String(failure);
}

/** `failureText` without the "Error: ". */
export function failureMessage(failure: unknown): string {
  return failure instanceof Error ? failure.message : failureText(failure);
}
