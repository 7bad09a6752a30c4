import { useSyncExternalStore } from "react";
import { AssetIcon } from "../../components/icons/AssetIcon";
import { Tooltip } from "../../components/Tooltip";
import { useLauncher } from "../../stores";

function followConnection(onChange: () => void) {
  window.addEventListener("online", onChange);
  window.addEventListener("offline", onChange);
  return () => {
    window.removeEventListener("online", onChange);
    window.removeEventListener("offline", onChange);
  };
}

export function Footer() {
  const players = useLauncher(({ social }) => social.count);
  const connected = useSyncExternalStore(followConnection, () => navigator.onLine);
  return (
    <footer className="app-footer" data-drag-region>
      <Tooltip content="Signed-in players online in Project Velmor" side="top">
        <span className="footer-status">
          <AssetIcon asset="group" size={14} />
          {players?.toLocaleString() ?? "—"} Online
        </span>
      </Tooltip>
      <Tooltip content="Device network connection" side="top">
        <span className="footer-status" data-offline={!connected || undefined}>
          <AssetIcon asset="signal" size={13} />
          {connected ? "Connected" : "Offline"}
        </span>
      </Tooltip>
    </footer>
  );
}
