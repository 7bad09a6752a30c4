// The top bar's view of the pack installs under way: the featured one, and all of them a click away.
import { Link } from "@tanstack/react-router";
import { useState } from "react";
import { ContentCrossfade } from "../../components/Crossfade";
import { Popover } from "../../components/menus/Popover";
import { useLauncher, type PackInstall } from "../../stores";
import { packFiguresText, packMeter, packPercent, packPhaseText, packTransferRate } from "../activity/packFigures";
import { PackControlButton } from "../activity/PackControlButton";
import { PackProgressBar } from "../activity/PackProgressBar";

function featuredInstall(pending: readonly PackInstall[], featuredId: string | null): PackInstall | undefined {
  return pending.find(({ id }) => id === featuredId) ?? pending.find(({ state }) => state === "working") ?? pending[0];
}

function statusWord(pack: PackInstall): string | undefined {
  if (pack.state === "failed") return "Failed";
  if (pack.state === "paused") return "Paused";
  if (pack.progress.waiting_for_files) return "Needs files";
  if (pack.pauseRequested) return "Pausing…";
  return undefined;
}

export function DownloadsIndicator() {
  const { packs, featuredId } = useLauncher(({ packInstalls }) => packInstalls);
  const [open, setOpen] = useState(false);
  const pending = packs.filter(({ state }) => state !== "done");
  const featured = featuredInstall(pending, featuredId);
  if (!featured) return null;
  const percent = packPercent(featured);
  const word = statusWord(featured);
  const detail = [word, `${percent.value}%`].filter(Boolean).join(" · ");

  return (
    <Popover
      open={open}
      onOpenChange={setOpen}
      title="Downloads"
      className="downloads-popup"
      trigger={
        <button
          type="button"
          className="downloads-trigger"
          aria-label={`Downloads, ${pending.length} pending. ${featured.title}, ${detail}`}
        >
          <span className="downloads-title">
            <ContentCrossfade value={featured.title}>{featured.title}</ContentCrossfade>
          </span>
          {pending.length > 1 && <span className="count">+{pending.length - 1}</span>}
          <span className="downloads-detail">
            <ContentCrossfade value={detail}>{detail}</ContentCrossfade>
          </span>
          <PackProgressBar meter={percent} paused={featured.state !== "working"} />
        </button>
      }
    >
      <ul className="downloads-list plain-list">
        {pending.map((pack) => {
          const rate = packTransferRate(pack);
          const meter = packMeter(pack);
          return (
            <li key={pack.id}>
              <div className="downloads-row-heading">
                <Link to="/instances/$instanceId" params={{ instanceId: pack.id }} onClick={() => setOpen(false)}>
                  {pack.title}
                </Link>
                <PackControlButton pack={pack} />
              </div>
              <span className="muted">{packPhaseText(pack)}</span>
              <PackProgressBar meter={meter ?? packPercent(pack)} paused={pack.state !== "working"} />
              <span className="downloads-figures muted">
                <span>{[meter?.label, rate?.speed].filter(Boolean).join(" · ") || packFiguresText(pack)}</span>
                <span>{rate?.eta}</span>
              </span>
            </li>
          );
        })}
      </ul>
      <Link className="downloads-all" to="/activity" onClick={() => setOpen(false)}>
        View all activity
      </Link>
    </Popover>
  );
}
