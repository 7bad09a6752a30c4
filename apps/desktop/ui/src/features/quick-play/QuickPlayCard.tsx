// One place to jump back into: a world, a server or an instance, with its play button.
import { useLayoutEffect, useRef, useState, type ReactNode } from "react";
import type { ServerStatus } from "../../bridge";
import { InstanceIcon } from "../../components/Artwork";
import { classNames } from "../../components/classNames";
import { ContentCrossfade } from "../../components/Crossfade";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { Tooltip } from "../../components/Tooltip";
import { parseMotd } from "./motd";
import type { QuickPlayEntry } from "./quickPlayEntries";
import { useServerStatus } from "./serverStatus";
import "./quickPlay.css";

const REMEMBERED_ICONS = 64;
/** Icons that have loaded once show at once the next time, without fading in again. */
const loadedIcons = new Set<string>();

function rememberIcon(address: string): void {
  loadedIcons.delete(address);
  loadedIcons.add(address);
  if (loadedIcons.size > REMEMBERED_ICONS) loadedIcons.delete(loadedIcons.values().next().value!);
}

function QuickPlayIcon({ address, world }: { address: string | null | undefined; world: boolean }) {
  const [ready, setReady] = useState(() => !!address && loadedIcons.has(address));
  const [failed, setFailed] = useState<string>();
  const instant = !!address && loadedIcons.has(address);
  const placeholder = (
    <span className="quick-play-placeholder" data-world={world || undefined}>
      <ActionIcon name={world ? "globe" : "server"} size={18} />
    </span>
  );
  if (!address || failed === address) return <span className="quick-play-icon">{placeholder}</span>;
  return (
    <span className="quick-play-icon">
      {!ready && placeholder}
      <img
        src={address}
        alt=""
        draggable={false}
        data-ready={ready || undefined}
        data-instant={instant || undefined}
        onLoad={() => {
          rememberIcon(address);
          setReady(true);
        }}
        onError={() => {
          loadedIcons.delete(address);
          setFailed(address);
        }}
      />
    </span>
  );
}

const numberFormat = new Intl.NumberFormat();

function playerCountText(status: ServerStatus | undefined, count: number | null | undefined, loading: boolean) {
  if (status?.available === false) return { text: "Unavailable", tooltip: "Server status unavailable" };
  if (typeof count === "number") {
    const tooltip = status?.maximum != null ? `${count} of ${status.maximum} players` : undefined;
    return { text: `${numberFormat.format(count)} online`, count, tooltip };
  }
  if (status?.available) return { text: "Online" };
  return { text: loading ? "" : "Multiplayer" };
}

function PlayerCountTag({
  status,
  fallbackCount,
  loading,
}: {
  status: ServerStatus | undefined;
  fallbackCount?: number | null;
  loading: boolean;
}) {
  const count = status ? status.players : fallbackCount;
  const ready = !!status || fallbackCount != null || !loading;
  const { text, tooltip } = playerCountText(status, count, loading);
  const tag = (
    <span className="quick-play-tag player-count" data-ready={ready || undefined} tabIndex={tooltip ? 0 : undefined}>
      <ActionIcon name="group" size={12} />
      <ContentCrossfade value={text}>{text}</ContentCrossfade>
    </span>
  );
  return tooltip ? <Tooltip content={tooltip}>{tag}</Tooltip> : tag;
}

/** The message is shown as text only: whatever a server sends, nothing of it becomes markup. */
function MotdView({ description }: { description: unknown }) {
  const spans = parseMotd(description);
  const block = useRef<HTMLParagraphElement>(null);
  const [fits, setFits] = useState(true);

  useLayoutEffect(() => {
    const element = block.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const measure = () => {
      const container = element.parentElement;
      const width = element.scrollWidth;
      const height = element.scrollHeight;
      setFits(width > 0 && width <= element.clientWidth && height > 0 && height <= (container?.clientHeight ?? height));
    };
    const watching = new ResizeObserver(measure);
    watching.observe(element);
    return () => watching.disconnect();
  }, []);

  return (
    <p
      ref={block}
      className="quick-play-motd"
      title={spans.map(({ text }) => text).join("")}
      data-ready={spans.length > 0 || undefined}
      data-fits={String(fits)}
    >
      {spans.map((span, index) => (
        <span
          key={index}
          style={{
            color: span.color,
            fontWeight: span.bold ? 700 : 400,
            fontStyle: span.italic ? "italic" : "normal",
            textDecorationLine:
              [span.underlined && "underline", span.strikethrough && "line-through"].filter(Boolean).join(" ") ||
              "none",
          }}
        >
          {span.text}
        </span>
      ))}
    </p>
  );
}

const longDate = new Intl.DateTimeFormat(undefined, { dateStyle: "long", timeStyle: "medium" });

interface QuickPlayCardProps {
  entry: QuickPlayEntry;
  action: ReactNode;
  onManage?: () => void;
  more?: ReactNode;
}

export function QuickPlayCard({ entry, action, onManage, more }: QuickPlayCardProps) {
  const card = useRef<HTMLElement>(null);
  const status = useServerStatus(entry.recentServerId, card);
  const server = entry.badge === "server";
  const played = entry.lastPlayed ? Date.parse(entry.lastPlayed) : NaN;
  const title = (
    <strong className="quick-play-name truncate" tabIndex={server ? 0 : undefined}>
      {entry.name}
    </strong>
  );

  return (
    <article ref={card} className={classNames("quick-play-card", server && "server")} aria-label={entry.name}>
      {onManage && (
        <button type="button" className="quick-play-manage" aria-label={`Open ${entry.name}`} onClick={onManage} />
      )}
      <span className="quick-play-art">
        {entry.badge ? (
          <QuickPlayIcon address={status?.icon ?? entry.icon} world={!server} />
        ) : (
          <InstanceIcon id={entry.instanceId} src={entry.icon} />
        )}
      </span>
      <div className="quick-play-copy">
        <div className="quick-play-title">
          {server ? <Tooltip content={`${entry.name} · ${entry.address}`}>{title}</Tooltip> : title}
          {entry.badge === "singleplayer" && (
            <span className="quick-play-tag">
              <ActionIcon name="person" size={12} />
              <span className="truncate">Singleplayer</span>
            </span>
          )}
          {server && <PlayerCountTag status={status} loading={!!entry.recentServerId && !status} />}
        </div>
        <p className="quick-play-description">
          <Tooltip content={entry.description}>
            <span className="truncate">{entry.description}</span>
          </Tooltip>
          {!Number.isNaN(played) && entry.lastPlayedLabel && (
            <>
              {entry.description && <span aria-hidden> · </span>}
              <Tooltip content={longDate.format(played)}>
                <time dateTime={entry.lastPlayed} tabIndex={0} onClick={onManage}>
                  {entry.lastPlayedLabel}
                </time>
              </Tooltip>
            </>
          )}
        </p>
        {server && status?.description != null && <MotdView description={status.description} />}
      </div>
      <div className="quick-play-actions">
        {action}
        {more}
      </div>
    </article>
  );
}
