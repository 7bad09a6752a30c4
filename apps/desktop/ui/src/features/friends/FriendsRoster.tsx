// The rows of the friends panel: the roster of friends and requests, and the result of looking a player up by name.
import { useEffect, useState, type KeyboardEvent } from "react";
import { failureMessage, invokeCommand, type Player } from "../../bridge";
import { Alert } from "../../components/Alert";
import { Button, IconButton } from "../../components/Button";
import { InstanceMark } from "../../components/Artwork";
import { ContentCrossfade } from "../../components/Crossfade";
import { ActionIcon, type ActionIconName } from "../../components/icons/ActionIcon";
import { AnchoredMenu, type MenuRequest } from "../../components/menus/AnchoredMenu";
import { MenuItem } from "../../components/menus/Menu";
import { useContextMenu } from "../../components/menus/useContextMenu";
import { Tooltip } from "../../components/Tooltip";
import { formatPlayTimeShort } from "../../lib/playTime";
import { useLiveEffect } from "../../lib/useLiveEffect";
import type { SocialState } from "../../stores";
import { PlayerHead } from "./PlayerHead";
import {
  ACTION_LABELS,
  lookupStanding,
  MENU_ITEMS,
  PRIMARY_ACTIONS,
  rosterRows,
  untilNextMinute,
  USERNAME,
  type FriendAction,
  type RosterRow,
} from "./roster";

const LOOKUP_DELAY_MS = 350;
const MENU_ICONS: Partial<Record<FriendAction, ActionIconName>> = {
  accept: "check",
  decline: "close",
  remove: "removeFriend",
  block: "lock",
};

const RESPONSES = [
  { response: "accept", verb: "Accept", icon: "check" },
  { response: "decline", verb: "Decline", icon: "close" },
] as const;

export function FriendRequestActions({
  name,
  disabled,
  onRespond,
}: {
  name: string;
  disabled: boolean;
  onRespond: (response: "accept" | "decline") => void;
}) {
  return (
    <span className="friend-request-actions">
      {RESPONSES.map(({ response, verb, icon }) => (
        <IconButton
          key={response}
          aria-label={`${verb} request from ${name}`}
          tooltip={`${verb} request`}
          data-friend-response={response}
          disabled={disabled}
          onClick={() => onRespond(response)}
        >
          <ActionIcon name={icon} />
        </IconButton>
      ))}
    </span>
  );
}

/** The minutes of play go on between snapshots; the row redraws only when the shown minute turns. */
function PlayingFor({ seconds, receivedAt }: { seconds: number; receivedAt: number }) {
  const shown = () => seconds + (performance.now() - receivedAt) / 1000;
  const [, redraw] = useState(0);
  const now = shown();
  useEffect(() => {
    const timer = setTimeout(() => redraw((count) => count + 1), untilNextMinute(now));
    return () => clearTimeout(timer);
  });
  return <span className="friend-playing-time">{formatPlayTimeShort(now)}</span>;
}

interface RowProps {
  row: RosterRow;
  social: SocialState;
  act: (action: FriendAction, player: string) => void;
}

function FriendRow({ row, social, act }: RowProps) {
  const [menu, setMenu] = useState<MenuRequest>();
  // The menu key sends a key press and then a context-menu event: the menu stays where the key put it.
  const handlers = useContextMenu((request) => setMenu((open) => open ?? request));
  const { contact } = row;
  const pack = contact?.playing?.modpack;
  const primary = PRIMARY_ACTIONS[row.relationship];

  function keyMenu(event: KeyboardEvent<HTMLLIElement>) {
    if (event.key !== "ContextMenu" && !(event.shiftKey && event.key === "F10")) return;
    event.preventDefault();
    const box = event.currentTarget.getBoundingClientRect();
    setMenu({ element: event.currentTarget, point: { x: box.x + box.width / 2, y: box.y + box.height / 2 } });
  }

  return (
    <li className="friend-row" aria-label={row.label} tabIndex={0} onKeyDown={keyMenu} {...handlers}>
      <span className="friend-head">
        <PlayerHead id={row.id} />
        {row.presence && <span className="presence-dot" data-presence={row.presence} />}
      </span>
      <span className="friend-text">
        <span className="friend-name truncate">{row.name}</span>
        <span className="friend-status">
          <ContentCrossfade value={row.status}>{row.status}</ContentCrossfade>
          {row.presence === "playing" && contact?.playing_seconds !== undefined && social.receivedAt !== undefined && (
            <PlayingFor seconds={contact.playing_seconds} receivedAt={social.receivedAt} />
          )}
        </span>
      </span>
      {row.presence === "playing" && (
        <Tooltip content={pack?.name ?? "Playing"}>
          <InstanceMark
            className="friend-pack"
            role="img"
            aria-label={pack?.name ?? "Playing"}
            src={pack?.icon_url}
            glyph={<ActionIcon name="cube" size={14} />}
          />
        </Tooltip>
      )}
      {row.relationship === "incoming" && (
        <FriendRequestActions name={row.name} disabled={social.busy} onRespond={(response) => act(response, row.id)} />
      )}
      {primary && (
        <Button
          variant="text"
          aria-label={`${ACTION_LABELS[primary]} · ${row.name}`}
          disabled={social.busy}
          onClick={() => act(primary, row.id)}
        >
          {ACTION_LABELS[primary]}
        </Button>
      )}
      {menu && (
        <AnchoredMenu {...menu} label={`Actions for ${row.name}`} onClosed={() => setMenu(undefined)}>
          {MENU_ITEMS[row.relationship].map((action) => (
            <MenuItem
              key={action}
              icon={MENU_ICONS[action]}
              danger={action === "block"}
              disabled={social.busy}
              onClick={() => act(action, row.id)}
            >
              {ACTION_LABELS[action]}
            </MenuItem>
          ))}
        </AnchoredMenu>
      )}
    </li>
  );
}

/** Sends an action and keeps its failure to show until the next one. */
function useFriendAction(social: SocialState) {
  const [failure, setFailure] = useState("");
  function act(action: FriendAction | "request", target: string) {
    setFailure("");
    const sent = action === "request" ? { type: action, name: target } : { type: action, player: target };
    return social.change(sent).then(
      () => true,
      (error: unknown) => {
        setFailure(failureMessage(error));
        return false;
      },
    );
  }
  return { failure, act };
}

export function FriendsRoster({ social, search }: { social: SocialState; search: string }) {
  const { failure, act } = useFriendAction(social);
  if (!social.data) {
    return (
      <p className="friends-note" role="status">
        {social.signedIn ? "Friends service unavailable." : "Sign in to see friends."}
      </p>
    );
  }
  const rows = rosterRows(social.data, search);
  return (
    <>
      {rows.length === 0 ? (
        <p className="friends-note">{search.trim() ? "No friends found." : "No friends or requests yet."}</p>
      ) : (
        <ul className="plain-list friend-rows">
          {rows.map((row) => (
            <FriendRow key={row.id} row={row} social={social} act={(action, player) => void act(action, player)} />
          ))}
        </ul>
      )}
      {failure && <Alert>{failure}</Alert>}
    </>
  );
}

type Lookup = { state: "searching" } | { state: "failed"; error: string } | { state: "found"; player: Player | null };

export function PlayerSearchResult({ text, social, ownId }: { text: string; social: SocialState; ownId?: string }) {
  const username = text.trim().toLowerCase();
  const valid = USERNAME.test(username);
  const [lookup, setLookup] = useState<Lookup>({ state: "searching" });
  const [attempt, setAttempt] = useState(0);
  const [submitted, setSubmitted] = useState<string>();
  const { failure, act } = useFriendAction(social);

  useLiveEffect(
    (live) => {
      if (!valid) return;
      setLookup({ state: "searching" });
      const timer = setTimeout(() => {
        invokeCommand("lookup_player", { username }).then(
          (player) => live() && setLookup({ state: "found", player }),
          (error: unknown) => live() && setLookup({ state: "failed", error: failureMessage(error) }),
        );
      }, LOOKUP_DELAY_MS);
      return () => clearTimeout(timer);
    },
    [username, valid, attempt],
  );

  if (username === "") return null;
  if (!valid) return <p className="friends-note">Use up to 16 letters, numbers or underscores.</p>;
  if (lookup.state === "searching")
    return (
      <p className="friends-note" role="status">
        Searching…
      </p>
    );
  if (lookup.state === "failed") {
    return (
      <div className="friends-note" role="alert">
        {lookup.error}{" "}
        <Button variant="text" onClick={() => setAttempt((count) => count + 1)}>
          Retry
        </Button>
      </div>
    );
  }
  const { player } = lookup;
  if (!player) return <p className="friends-note">No matching Minecraft player.</p>;

  const standing = lookupStanding(player, social.data, ownId, submitted === player.id);
  return (
    <>
      <div className="friend-row friend-found">
        <span className="friend-head">
          <PlayerHead id={player.id} />
        </span>
        <span className="friend-text">
          <span className="friend-name truncate">{player.name}</span>
        </span>
        {standing === "incoming" ? (
          <FriendRequestActions
            name={player.name}
            disabled={social.busy}
            onRespond={(response) => void act(response, player.id)}
          />
        ) : standing === "add" ? (
          <Button
            variant="primary"
            aria-label={`Send friend request to ${player.name}`}
            disabled={social.busy || !social.data}
            onClick={() =>
              void act("request", player.name).then((sent) => {
                if (sent) setSubmitted(player.id);
              })
            }
          >
            Add
          </Button>
        ) : (
          <span className="friend-standing">{standing}</span>
        )}
      </div>
      {failure && <Alert>{failure}</Alert>}
      {social.unavailable && <p className="friends-note">Friends service unavailable.</p>}
    </>
  );
}
