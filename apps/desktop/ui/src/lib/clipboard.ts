import { failureMessage } from "../bridge";
import { notifyError } from "./notify";

/** Copies a text, or shows a toast with this title. WebKit allows it only during the click itself, before any `await`. */
export async function copyText(text: string, failureTitle: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch (failure) {
    notifyError(failureTitle, failureMessage(failure));
    return false;
  }
}
