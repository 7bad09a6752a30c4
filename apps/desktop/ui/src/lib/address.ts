/** Reading addresses that strangers wrote. */

/** An http or https address without user name, password or a port of its own; otherwise undefined. */
export function parseWebAddress(address: string | null | undefined): URL | undefined {
  if (!address || !URL.canParse(address)) return undefined;
  const url = new URL(address);
  const isWeb = url.protocol === "https:" || url.protocol === "http:";
  return isWeb && !url.username && !url.password && !url.port ? url : undefined;
}

/** An https address without user name or password: the only kind that the player's browser is asked to open. */
export function parseSecureAddress(address: string | null | undefined): URL | undefined {
  if (!address || !URL.canParse(address)) return undefined;
  const url = new URL(address);
  return url.protocol === "https:" && !url.username && !url.password ? url : undefined;
}
