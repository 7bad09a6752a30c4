// How any screen opens the launcher settings, which the shell owns.
import { createContext, use } from "react";

export const SettingsContext = createContext<(() => void) | null>(null);

export function useOpenSettings(): () => void {
  const openSettings = use(SettingsContext);
  if (!openSettings) throw new Error("SettingsContext is missing");
  return openSettings;
}
