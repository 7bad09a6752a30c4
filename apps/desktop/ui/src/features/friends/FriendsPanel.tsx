// The friends of the signed-in player, with a search over them and a lookup of new players by name.
import { Collapsible } from "@base-ui/react/collapsible";
import { useEffect, useRef, useState } from "react";
import { IconButton } from "../../components/Button";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { AssetIcon } from "../../components/icons/AssetIcon";
import { InlineSearch } from "../../components/InlineSearch";
import type { SocialSnapshot } from "../../bridge";
import { isDesignPreview } from "../../lib/pageMode";
import type { SocialState } from "../../stores";
import { FriendsRoster, PlayerSearchResult } from "./FriendsRoster";
import "./friends.css";

type Mode = "online" | "filter" | "add";

/** What the design preview lists: a friend of each kind, so that every row's look can be seen. */
const SAMPLE_FRIENDS: SocialSnapshot = {
  privacy: { visible: true, requests: true },
  availability: "online",
  online: 4,
  incoming: [{ id: "preview-0001", name: "Amethysta" }],
  friends: [
    {
      id: "preview-0002",
      name: "CopperPick",
      online: true,
      busy: false,
      playing: { modpack: { name: "Skyward Isles", icon_url: null } },
      playing_seconds: 2520,
    },
    { id: "preview-0003", name: "Tidewater", online: true, busy: true },
    { id: "preview-0004", name: "Fernwalker", online: false, busy: false },
  ],
  outgoing: [{ id: "preview-0005", name: "Lanternfish" }],
  blocked: [],
};

function previewSocial(social: SocialState): SocialState {
  return { ...social, data: SAMPLE_FRIENDS, signedIn: true, unavailable: false, receivedAt: performance.now() };
}

interface FriendsPanelProps {
  profileId?: string;
  social: SocialState;
  /** The account is still being read for the first time. */
  accountPending: boolean;
}

const placeholder = (
  <div className="friend-rows" aria-hidden>
    {[1, 2, 3].map((row) => (
      <div key={row} className="friend-row friend-row-placeholder" />
    ))}
  </div>
);

export function FriendsPanel({ profileId, social, accountPending }: FriendsPanelProps) {
  const [open, setOpen] = useState(true);
  const [mode, setMode] = useState<Mode>("online");
  const [filter, setFilter] = useState("");
  const [username, setUsername] = useState("");
  const addButton = useRef<HTMLButtonElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const panel = useRef<HTMLDivElement>(null);

  useEffect(() => {
    setMode("online");
    setFilter("");
    setUsername("");
  }, [profileId]);

  // The style sheet animates the list's height, which it learns from here.
  useEffect(() => {
    const observer = new ResizeObserver(([entry]) =>
      panel.current?.style.setProperty("--friends-list-height", `${entry?.contentRect.height ?? 0}px`),
    );
    if (content.current) observer.observe(content.current);
    return () => observer.disconnect();
  }, []);

  const adding = mode === "add";
  const preview = isDesignPreview();
  const loading = !preview && !adding && !social.data && (social.signedIn ? !social.unavailable : accountPending);

  return (
    <Collapsible.Root
      ref={panel}
      render={<section aria-label="Friends" />}
      className="friends-panel"
      open={open}
      onOpenChange={setOpen}
    >
      <div className="friends-toolbar">
        <InlineSearch
          label={adding ? "Minecraft username" : "Search friends"}
          value={adding ? username : filter}
          onValueChange={adding ? setUsername : setFilter}
          active={mode !== "online"}
          collapseOnEmptyBlur={!adding}
          restoreFocusRef={adding ? addButton : undefined}
          onOpen={() => {
            setMode("filter");
            setOpen(true);
          }}
          onClose={() => setMode("online")}
        >
          <Collapsible.Trigger
            className="bare-button section-toggle friends-toggle"
            aria-label={open ? "Hide friends" : "Show friends"}
            tabIndex={mode === "online" ? 0 : -1}
          >
            <ActionIcon name="chevronDown" size={14} />
            <span>Friends</span>
          </Collapsible.Trigger>
        </InlineSearch>
        <IconButton
          ref={addButton}
          aria-label="Add friend"
          tooltip
          aria-disabled={!social.signedIn || undefined}
          onClick={() => {
            if (!social.signedIn) return;
            setFilter("");
            setUsername("");
            setOpen(true);
            setMode("add");
          }}
        >
          <AssetIcon asset="person-add" size={14} />
        </IconButton>
      </div>
      <Collapsible.Panel className="friends-list-area" keepMounted inert={!open}>
        <div
          ref={content}
          key={profileId}
          className="friends-list"
          role="group"
          aria-label={adding ? "Minecraft player search results" : "Friends"}
        >
          {loading ? (
            placeholder
          ) : adding ? (
            <PlayerSearchResult text={username} social={social} ownId={profileId} />
          ) : (
            <FriendsRoster social={preview ? previewSocial(social) : social} search={mode === "filter" ? filter : ""} />
          )}
        </div>
      </Collapsible.Panel>
    </Collapsible.Root>
  );
}
