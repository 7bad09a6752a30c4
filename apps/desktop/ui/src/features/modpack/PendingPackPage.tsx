// An instance whose pack is still being installed or changed: its progress, its controls and its files to fetch.
import { useNavigate } from "@tanstack/react-router";
import { Button } from "../../components/Button";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { MenuItem, MenuPopup, MenuRoot, MenuSeparator, MenuTrigger } from "../../components/menus/Menu";
import { ProviderBadge } from "../../components/icons/ProviderIcon";
import { ActivityArt } from "../../components/Artwork";
import { useLauncher, type PackInstall } from "../../stores";
import type { CSSProperties } from "react";
import { packFiguresText, packMeter, packPercent, packPhaseText } from "../activity/packFigures";
import { PackProgressBar } from "../activity/PackProgressBar";
import { MoveToGroupMenu } from "../library/groups/GroupMenus";
import { ManualDownloadList } from "../notifications/ManualDownloadList";
import "./modpack.css";

function sourceProvider(pack: PackInstall) {
  if ("modrinth" in pack.source) return "modrinth";
  if ("curseforge" in pack.source) return "curseforge";
  return null;
}

/** The pending install of the route's instance, while there is one. */
export function usePendingPack(id: string | undefined): PackInstall | undefined {
  return useLauncher(({ packInstalls }) => packInstalls.packs.find((pack) => pack.id === id && pack.state !== "done"));
}

export function PendingPackPage({ pack }: { pack: PackInstall }) {
  const { pause, retry, dismiss } = useLauncher(({ packInstalls: { pause, retry, dismiss } }) => ({
    pause,
    retry,
    dismiss,
  }));
  const navigate = useNavigate();
  const working = pack.state === "working";
  const meter = packMeter(pack);
  const manual = pack.progress.manual_files ?? [];
  const verified = manual.filter((file) => file.verified).length;
  const cannotPause = !pack.progress.phase || pack.progress.phase === "saving" || pack.pauseRequested;

  async function remove() {
    if ((await dismiss(pack.id)) && !pack.target) void navigate({ to: "/" });
  }

  return (
    <div className="panel page pending-pack">
      <header className="pending-pack-heading">
        <span
          className="pending-pack-art"
          data-paused={!working || undefined}
          style={{ "--progress": `${packPercent(pack).value}%` } as CSSProperties}
          aria-hidden
        >
          <ActivityArt src={pack.icon} fallback="cube" />
        </span>
        <div>
          <h1>{pack.title}</h1>
          <p className="pending-pack-source">
            <ProviderBadge provider={sourceProvider(pack)} />
            {pack.version && <span>· {pack.version}</span>}
          </p>
        </div>
        <div className="pending-pack-actions">
          {working && (
            <Button disabled={cannotPause} onClick={() => void pause(pack.id)}>
              Pause installation
            </Button>
          )}
          {pack.state === "paused" && (
            <Button variant="primary" onClick={() => retry(pack)}>
              Resume installation
            </Button>
          )}
          {pack.state === "failed" && (
            <Button variant="primary" onClick={() => retry(pack)}>
              Retry installation
            </Button>
          )}
          <MenuRoot>
            <MenuTrigger className="instance-more" aria-label="More instance actions">
              <ActionIcon name="more" />
            </MenuTrigger>
            <MenuPopup>
              <MoveToGroupMenu instanceId={pack.id} />
              <MenuSeparator />
              <MenuItem icon="delete" danger disabled={working} afterClose={() => void remove()}>
                {pack.target ? "Cancel version change" : "Remove"}
              </MenuItem>
            </MenuPopup>
          </MenuRoot>
        </div>
      </header>
      <section className="card pending-pack-card" aria-label="Pack installation">
        <p role="status">{packPhaseText(pack)}</p>
        {(working || meter) && <PackProgressBar meter={meter} paused={!working} />}
        <p className="muted">{packFiguresText(pack)}</p>
        {pack.error && <p className="error">{pack.error}</p>}
      </section>
      {working && manual.length > 0 && (
        <section className="card pending-pack-card" aria-label="Manual downloads">
          <h2>
            Manual downloads{" "}
            <span className="muted">
              {verified} / {manual.length}
            </span>
          </h2>
          <ManualDownloadList files={manual} watching onImported={() => undefined} />
        </section>
      )}
    </div>
  );
}
