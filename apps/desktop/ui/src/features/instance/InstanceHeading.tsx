import { InstanceIcon } from "../../components/Artwork";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { LoaderIcon } from "../../components/icons/LoaderIcon";
import { MenuItem, MenuPopup, MenuRoot, MenuSeparator, MenuTrigger } from "../../components/menus/Menu";
import { useState } from "react";
import { Tooltip } from "../../components/Tooltip";
import { LOADER_NAMES } from "../../lib/loaderLabel";
import { formatPlayTimeLong, formatPlayTimeShort } from "../../lib/playTime";
import { useLauncher } from "../../stores";
import { copyInstancePath, openInstanceFolder } from "../instance-actions/instanceCommands";
import { LaunchButton } from "../instance-actions/LaunchButton";
import { MoveToGroupMenu } from "../library/groups/GroupMenus";
import { PackLinkDialogs, PackLinkFacts, PackLinkMenuItems, type PackDialog } from "../modpack/PackLinkControls";
import { useInstancePage } from "./useInstanceEditor";

function PlayTime({ id }: { id: string }) {
  const { played, seconds } = useLauncher(({ statuses }) => ({
    played: statuses[id]?.has_played,
    seconds: statuses[id]?.playtime_seconds,
  }));
  if (seconds === undefined) return null;
  return (
    <Tooltip content={played ? formatPlayTimeLong(seconds) : "Never played"}>
      <span className="instance-fact" tabIndex={0}>
        <ActionIcon name="history" size={14} />
        {played ? `${formatPlayTimeShort(seconds)} played` : "Never"}
      </span>
    </Tooltip>
  );
}

function MoreActions({ onDelete, onPack }: { onDelete: () => void; onPack: (dialog: PackDialog) => void }) {
  const { instance, locked, dirty } = useInstancePage();
  const native = useLauncher((launcher) => launcher.native);
  return (
    <MenuRoot>
      <MenuTrigger className="instance-more" aria-label="More instance actions">
        <ActionIcon name="more" />
      </MenuTrigger>
      <MenuPopup>
        {instance.pack && <PackLinkMenuItems link={instance.pack} disabled={locked || dirty} onOpen={onPack} />}
        <MenuItem icon="folder" disabled={!native} onClick={() => openInstanceFolder(instance.id)}>
          Open folder
        </MenuItem>
        <MenuItem icon="copy" onClick={() => copyInstancePath(instance.directory)}>
          Copy path
        </MenuItem>
        <MoveToGroupMenu instanceId={instance.id} />
        <MenuSeparator />
        <MenuItem icon="delete" danger disabled={locked} afterClose={onDelete}>
          Delete instance…
        </MenuItem>
      </MenuPopup>
    </MenuRoot>
  );
}

export function InstanceHeading({ onDelete }: { onDelete: () => void }) {
  const { instance, action, saveIfDirty, locked, dirty } = useInstancePage();
  const { id, name, game_version, loader } = instance;
  const [packDialog, setPackDialog] = useState<PackDialog>();
  return (
    <header className="instance-heading">
      <InstanceIcon id={id} src={instance.icon_url} />
      <div className="instance-title">
        <h1 className="truncate">{name}</h1>
        <div className="instance-facts">
          <span className="instance-fact">
            <LoaderIcon loader={loader.kind} />
            Minecraft {game_version} · {LOADER_NAMES[loader.kind]}
          </span>
          {instance.pack && <PackLinkFacts link={instance.pack} disabled={locked || dirty} onOpen={setPackDialog} />}
          <PlayTime id={id} />
        </div>
      </div>
      <div className="instance-actions">
        <LaunchButton instance={instance} beforeLaunch={saveIfDirty} disabled={action.busy} withMenu />
        <MoreActions onDelete={onDelete} onPack={setPackDialog} />
      </div>
      <PackLinkDialogs
        instance={instance}
        dialog={packDialog}
        onClose={() => setPackDialog(undefined)}
        onFailure={action.setError}
      />
    </header>
  );
}
