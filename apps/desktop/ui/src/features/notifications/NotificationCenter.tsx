// The top bar's inbox: failed installs, installs waiting for files, removed files that wait for the player (the start
// could not put them back, or a finished removal kept them), friend requests, each previewed once as it comes.
import { useEffect, useRef, useState } from "react";
import { failureMessage, invokeCommand } from "../../bridge";
import { ActivityArt } from "../../components/Artwork";
import { Button, IconButton } from "../../components/Button";
import { ContentCrossfade } from "../../components/Crossfade";
import { EmptyState } from "../../components/EmptyState";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { Popover } from "../../components/menus/Popover";
import { notify, notifyError } from "../../lib/notify";
import { emitPageEvent } from "../../lib/pageEvents";
import { useLauncher } from "../../stores";
import { FriendRequestActions } from "../friends/FriendsRoster";
import { PlayerHead } from "../friends/PlayerHead";
import { useHeldBackRemovals } from "./heldBack";
import { noticesOf, updateQueue, type Notice } from "./notices";
import "./notifications.css";

const PREVIEW_TIME = 5500;

type HeldNotice = Extract<Notice, { kind: "held" }>;

/**
 * Undo puts the files back once nothing stands in their way; keeping the removal finishes it like any other, and what
 * no finish can let go (the files cannot be downloaded again) can be moved to the Trash.
 */
function HeldBackRow({ notice }: { notice: HeldNotice }) {
  const { id, kind, batch, filenames, finishable, taken = [] } = notice.removal;
  const [busy, setBusy] = useState(false);
  function run(work: () => Promise<unknown>, failed: string, done?: string) {
    setBusy(true);
    work()
      // Which has the list read again.
      .then(() => {
        emitPageEvent("velmor-mods-changed", id);
        if (done) notify(done, { type: "success" });
      })
      .catch((failure: unknown) => notifyError(failed, failureMessage(failure)))
      .finally(() => setBusy(false));
  }
  const restored = filenames.length === 1 ? `Restored ${filenames[0]}` : `Restored ${filenames.length} items`;
  return (
    <li className="notice-row notice-row-held">
      {/* Files kept by a finish wait for a choice; only those held out of their places by others are a fault. */}
      <ActivityArt badge={taken.length > 0 ? "error" : undefined} />
      <div className="notice-copy">
        <strong>{notice.text}</strong>
        <span className="muted">{notice.detail}</span>
        <div className="notice-actions">
          <Button
            disabled={busy}
            onClick={() =>
              run(() => invokeCommand("undo_content_removal", { id, kind, batch }), "Couldn’t undo removal", restored)
            }
          >
            Undo
          </Button>
          {finishable ? (
            <Button
              variant="text"
              disabled={busy}
              onClick={() => run(() => invokeCommand("finish_mod_removal", { id, batch }), "Couldn’t keep the removal")}
            >
              Keep removed
            </Button>
          ) : (
            <Button
              variant="text"
              disabled={busy}
              onClick={() =>
                run(
                  () => invokeCommand("discard_held_removal", { id, kind, batch }),
                  "Couldn’t move to the Trash",
                  filenames.length === 1
                    ? `Moved ${filenames[0]} to the Trash`
                    : `Moved ${filenames.length} files to the Trash`,
                )
              }
            >
              Move to Trash
            </Button>
          )}
        </div>
      </div>
    </li>
  );
}

function NoticeRow({ notice, onDone }: { notice: Notice; onDone: () => void }) {
  const { setReviewKey, installContent, retry, packs, change } = useLauncher((launcher) => ({
    setReviewKey: launcher.setReviewKey,
    installContent: launcher.installContent,
    retry: launcher.packInstalls.retry,
    packs: launcher.packInstalls.packs,
    change: launcher.social.change,
  }));
  const [responding, setResponding] = useState(false);
  if (notice.kind === "held") return <HeldBackRow notice={notice} />;
  if (notice.kind === "friend") {
    const respond = (type: "accept" | "decline") => {
      setResponding(true);
      change({ type, player: notice.player.id })
        .catch((failure: unknown) => notifyError("Couldn’t respond to friend request", failureMessage(failure)))
        .finally(() => setResponding(false));
    };
    return (
      <li className="notice-row">
        <PlayerHead id={notice.player.id} />
        <div className="notice-copy">
          <strong>{notice.player.name}</strong>
          <span className="muted">Friend request</span>
        </div>
        <FriendRequestActions name={notice.player.name} disabled={responding} onRespond={respond} />
      </li>
    );
  }
  const { job } = notice;
  function act() {
    if (notice.kind === "manual") {
      onDone();
      setReviewKey(job.key);
    } else if (job.content) {
      void installContent(job.content, job.title, job.projectIcon);
    } else {
      const pack = packs.find(({ id }) => `pack:${id}` === job.key);
      if (pack) retry(pack);
    }
  }
  return (
    <li className="notice-row">
      <ActivityArt src={job.projectIcon} badge={notice.kind === "failed" ? "error" : "download"} />
      <div className="notice-copy">
        <strong>{notice.text}</strong>
        {notice.kind === "failed" && job.message && <span className="muted">{job.message}</span>}
      </div>
      <Button onClick={act}>{notice.kind === "manual" ? "Review files" : "Retry"}</Button>
    </li>
  );
}

export function NotificationCenter() {
  const { jobs, incoming, account, pendingPacks, instances } = useLauncher((launcher) => ({
    jobs: launcher.jobs,
    incoming: launcher.social.data?.incoming ?? [],
    account: launcher.social.account,
    pendingPacks: launcher.packInstalls.packs.some(({ state }) => state !== "done"),
    instances: launcher.instances,
  }));
  const held = useHeldBackRemovals();
  const nameOf = (id: string) => instances.find((instance) => instance.id === id)?.name ?? id;
  const notices = noticesOf(jobs, incoming, account, held, nameOf);
  const keys = notices.map(({ key }) => key);
  const [open, setOpen] = useState(false);
  const [queue, setQueue] = useState<string[]>([]);
  const [lastText, setLastText] = useState("");
  const seen = useRef(new Set<string>());
  const keyText = JSON.stringify(keys);

  useEffect(() => {
    const quiet = open || pendingPacks;
    // React may run the update only at the next render, after the set of seen keys below has already changed.
    const seenBefore = seen.current;
    setQueue((previous) => (quiet ? [] : updateQueue(previous, seenBefore, keys)));
    seen.current = new Set(keys);
  }, [keyText, open, pendingPacks]);

  const previewed = notices.find(({ key }) => key === queue[0]);
  useEffect(() => {
    if (!previewed) return;
    setLastText(previewed.text);
    const timer = window.setTimeout(() => setQueue((previous) => previous.slice(1)), PREVIEW_TIME);
    return () => window.clearTimeout(timer);
  }, [previewed?.key]);

  const label = !open && notices.length > 0 ? `Notification center, ${notices.length} pending` : "Notification center";
  return (
    <>
      <Popover
        open={open}
        onOpenChange={setOpen}
        title="Notifications"
        className="notification-popup"
        trigger={
          <IconButton
            className="notification-trigger"
            aria-label={label}
            data-expanded={(!open && previewed) || undefined}
            data-unread={(!open && !previewed && notices.length > 0) || undefined}
          >
            <ActionIcon name="inbox" />
            <span className="notification-preview" aria-hidden>
              <ContentCrossfade value={lastText}>{lastText}</ContentCrossfade>
            </span>
          </IconButton>
        }
      >
        {notices.length === 0 ? (
          <EmptyState icon="inbox" title="No notifications" />
        ) : (
          <ul className="notice-list plain-list" aria-label="Notifications" tabIndex={0}>
            {notices.map((notice) => (
              <NoticeRow key={notice.key} notice={notice} onDone={() => setOpen(false)} />
            ))}
          </ul>
        )}
      </Popover>
      <span className="sr-only" role="status">
        {!open && previewed ? previewed.text : ""}
      </span>
    </>
  );
}
