import { AssetIcon } from "../../components/icons/AssetIcon";
import { Tooltip } from "../../components/Tooltip";
import { useOnline } from "../../lib/useOnline";
import { useLauncher } from "../../stores";

export function Footer() {
  const players = useLauncher(({ social }) => social.count);
  const connected = useOnline();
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
