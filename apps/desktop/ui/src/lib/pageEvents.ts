/** Events that distant corners of the page send each other. They never reach the program. */

interface PageEventDetails {
  /** The installed content of this instance changed. */
  "velmor-mods-changed": [instanceId: string];
  /** A launch or a verification may have refreshed or lost the sign-in. */
  "velmor-account-changed": [];
  "velmor-skin-library-changed": [];
  /** Opens the instance search. */
  "velmor-search": [];
}

type PageEventName = keyof PageEventDetails;

export function emitPageEvent<Name extends PageEventName>(name: Name, ...[detail]: PageEventDetails[Name]): void {
  window.dispatchEvent(new CustomEvent(name, { detail }));
}

/** Returns the function that stops listening, as an effect wants it. */
export function onPageEvent<Name extends PageEventName>(
  name: Name,
  handler: (detail: PageEventDetails[Name][0]) => void,
): () => void {
  const listener = (event: Event) => handler((event as CustomEvent<PageEventDetails[Name][0]>).detail);
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}
