/** What the desktop program defines before the page's scripts run. A plain browser has none of it. */

export interface DesktopShell {
  platform: string;
  /** The window's label: "main", or "logs-" and an instance id. */
  label: string;
  post(text: string): void;
  onmessage: ((text: string) => void) | null;
}

declare global {
  interface Window {
    __VELMOR_SHELL__?: DesktopShell;
  }
}

export function desktopShell(): DesktopShell | undefined {
  return window.__VELMOR_SHELL__;
}

export function isDesktopShell(): boolean {
  return desktopShell() !== undefined;
}

/** The user agent claims to be Safari, so only the shell can tell. */
export function shellPlatform(): string | undefined {
  return desktopShell()?.platform;
}
