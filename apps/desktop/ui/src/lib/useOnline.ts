// Whether the device has a network connection, as the system reports it.
import { useSyncExternalStore } from "react";

function followConnection(onChange: () => void) {
  window.addEventListener("online", onChange);
  window.addEventListener("offline", onChange);
  return () => {
    window.removeEventListener("online", onChange);
    window.removeEventListener("offline", onChange);
  };
}

export function useOnline(): boolean {
  return useSyncExternalStore(followConnection, () => navigator.onLine);
}
