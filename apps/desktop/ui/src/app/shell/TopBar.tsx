// The window has no system frame, so this is its title bar too.
import { IconButton } from "../../components/Button";
import { AssetIcon } from "../../components/icons/AssetIcon";
import { Tooltip } from "../../components/Tooltip";
import { AccountMenu } from "../../features/account/AccountMenu";
import { DownloadsIndicator } from "../../features/notifications/DownloadsIndicator";
import { NotificationCenter } from "../../features/notifications/NotificationCenter";
import { RequiredFilesDialog } from "../../features/notifications/RequiredFilesDialog";
import { UpdateIndicator } from "../../features/updates/UpdateIndicator";
import { Breadcrumb } from "./Breadcrumb";
import { HistoryButtons } from "./HistoryButtons";
import { WindowControls } from "./WindowControls";
import "./TopBar.css";

export function TopBar() {
  return (
    <header className="top-bar" data-drag-region>
      <HistoryButtons />
      <Breadcrumb />
      <div className="top-bar-actions">
        <UpdateIndicator />
        <DownloadsIndicator />
        <NotificationCenter />
        <RequiredFilesDialog />
        <Tooltip content="Coming soon">
          <span className="top-bar-upcoming">
            <IconButton aria-label="Additional launcher action (coming soon)" disabled>
              <AssetIcon asset="asterisk" size={16} />
            </IconButton>
          </span>
        </Tooltip>
        <AccountMenu />
      </div>
      <WindowControls />
    </header>
  );
}
