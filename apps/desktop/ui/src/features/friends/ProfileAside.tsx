// The column beside the library: friends, the player's own figure with the way to the wardrobe, and news.
import { Link } from "@tanstack/react-router";
import { useOpenSettings } from "../../app/settingsContext";
import { Button } from "../../components/Button";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { AssetIcon } from "../../components/icons/AssetIcon";
import { Tooltip } from "../../components/Tooltip";
import { useLauncher } from "../../stores";
import { AccountMenu } from "../account/AccountMenu";
import { SkinViewer } from "../skin/SkinViewer";
import { FriendsPanel } from "./FriendsPanel";
import "./friends.css";

function PlayerCharacter() {
  const { profile, restoring } = useLauncher(({ auth }) => ({ profile: auth.profile, restoring: auth.restoring }));
  const openSettings = useOpenSettings();
  if (profile?.skin) {
    const cape = profile.capes.find(({ active }) => active);
    return <SkinViewer skin={profile.skin} name={profile.name} capeUrl={cape?.url ?? null} />;
  }
  if (restoring)
    return (
      <p className="aside-note" role="status">
        Loading your profile…
      </p>
    );
  if (profile) return <p className="aside-note">No skin available</p>;
  return (
    <Button variant="primary" aria-haspopup="dialog" onClick={openSettings}>
      Sign in to see your skin
    </Button>
  );
}

function ComingSoon({ label, hint, icon }: { label: string; hint: string; icon: "group-add" | "bar-chart" }) {
  return (
    <Tooltip content={hint}>
      <button type="button" className="icon-button aside-tool" aria-label={label} aria-disabled>
        <AssetIcon asset={icon} size={14} />
      </button>
    </Tooltip>
  );
}

export function ProfileAside() {
  const social = useLauncher(({ social }) => social);
  const { profileId, accountPending } = useLauncher(({ auth }) => ({
    profileId: auth.profile?.uuid,
    accountPending: auth.initialLoading || auth.readiness === "pending",
  }));
  return (
    <aside className="panel profile-aside" aria-label="Friends and profile">
      <FriendsPanel profileId={profileId} social={social} accountPending={accountPending} />
      <section className="aside-character" aria-label="Player skin">
        <div className="aside-nameplate">
          <AccountMenu nameplate />
        </div>
        <div className="aside-figure">
          <PlayerCharacter />
        </div>
        <div className="aside-tools">
          <Tooltip content="Open Wardrobe">
            <Link className="icon-button aside-tool" to="/skin" aria-label="Open Wardrobe">
              <ActionIcon name="edit" />
            </Link>
          </Tooltip>
          <ComingSoon label="Create a party" hint="Parties are coming soon" icon="group-add" />
          <ComingSoon label="Player statistics" hint="Player statistics are coming soon" icon="bar-chart" />
        </div>
      </section>
      <section className="aside-news" aria-label="News">
        <strong>Project Velmor news</strong>
        <p>News will appear here.</p>
      </section>
    </aside>
  );
}
