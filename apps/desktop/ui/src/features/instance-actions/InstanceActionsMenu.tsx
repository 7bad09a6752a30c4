// The menu of an instance's card, opened from its "more" button or as its context menu. While it is closed it follows
// no state, so a library of hundreds of cards stays cheap.
import { useState, type ReactNode } from "react";
import type { Instance } from "../../bridge";
import { IconButton } from "../../components/Button";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { AnchoredMenu, type MenuRequest } from "../../components/menus/AnchoredMenu";
import { MenuItem, MenuSeparator } from "../../components/menus/Menu";
import { useContextMenu, type ContextMenuHandlers } from "../../components/menus/useContextMenu";
import { useLauncher, useLauncherStore } from "../../stores";
import { MoveToGroupMenu } from "../library/groups/GroupMenus";
import { DeleteInstanceDialog } from "./DeleteInstanceDialog";
import { copyInstancePath, openInstanceFolder } from "./instanceCommands";
import { launchState } from "./launchState";
import { useLaunch } from "./useLaunch";

interface Subject {
  /** Missing for a modpack that is still being installed. */
  instance?: Instance;
  recentId?: string;
  onManage: () => void;
}

interface InstanceActionsMenuProps extends Subject {
  name: string;
  triggerClassName?: string;
  /** Renders the card, which places the trigger and spreads the handlers on itself. */
  children: (trigger: ReactNode, handlers: ContextMenuHandlers) => ReactNode;
}

function useLocked(instance: Instance | undefined): boolean {
  return useLauncher((launcher) => {
    if (!instance) return false;
    const { running, busy } = launchState(launcher, instance.id);
    return running || busy;
  });
}

function Items({ instance, recentId, onManage, onDelete }: Subject & { onDelete: () => void }) {
  const unavailable = useLauncher(({ native }) => !native || !instance);
  const locked = useLocked(instance);
  const { launch } = useLaunch();
  return (
    <>
      <MenuItem icon="play" disabled={unavailable || locked} onClick={() => instance && launch(instance, { recentId })}>
        Play
      </MenuItem>
      <MenuItem icon="settings" afterClose={onManage}>
        Manage Instance
      </MenuItem>
      <MenuItem icon="folder" disabled={unavailable} onClick={() => instance && openInstanceFolder(instance.id)}>
        Open Folder
      </MenuItem>
      <MenuItem icon="copy" disabled={!instance} onClick={() => instance && copyInstancePath(instance.directory)}>
        Copy Path
      </MenuItem>
      {instance && <MoveToGroupMenu instanceId={instance.id} />}
      <MenuSeparator />
      <MenuItem icon="delete" danger disabled={unavailable || locked} afterClose={onDelete}>
        Delete
      </MenuItem>
    </>
  );
}

function Deletion({ instance, onFinished }: { instance: Instance; onFinished: () => void }) {
  const [open, setOpen] = useState(true);
  const { refresh } = useLauncherStore().get();
  return (
    <DeleteInstanceDialog
      instance={instance}
      open={open}
      locked={useLocked(instance)}
      onClose={() => setOpen(false)}
      onClosed={onFinished}
      onDeleted={refresh}
    />
  );
}

export function InstanceActionsMenu({ name, triggerClassName, children, ...subject }: InstanceActionsMenuProps) {
  const [request, setRequest] = useState<MenuRequest>();
  const [deleting, setDeleting] = useState(false);
  const handlers = useContextMenu(setRequest);
  const label = `More actions for ${name}`;

  const trigger = (
    <IconButton
      className={triggerClassName}
      aria-label={label}
      aria-haspopup="menu"
      aria-expanded={request !== undefined}
      onClick={(event) => setRequest({ element: event.currentTarget })}
    >
      <ActionIcon name="more" />
    </IconButton>
  );

  return (
    <>
      {children(trigger, handlers)}
      {request && (
        <AnchoredMenu {...request} label={label} onClosed={() => setRequest(undefined)}>
          <Items {...subject} onDelete={() => setDeleting(true)} />
        </AnchoredMenu>
      )}
      {deleting && subject.instance && <Deletion instance={subject.instance} onFinished={() => setDeleting(false)} />}
    </>
  );
}
