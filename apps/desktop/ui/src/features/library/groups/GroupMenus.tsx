// Moving an instance to a group from its menus, and the actions of a group's heading.
import { useNavigate } from "@tanstack/react-router";
import { IconButton } from "../../../components/Button";
import { ActionIcon } from "../../../components/icons/ActionIcon";
import {
  MenuItem,
  MenuPopup,
  MenuRadioGroup,
  MenuRadioItem,
  MenuRoot,
  MenuSeparator,
  MenuTrigger,
  Submenu,
} from "../../../components/menus/Menu";
import { UNGROUPED_ID, useLauncher, type InstanceGroup } from "../../../stores";

export function MoveToGroupMenu({ instanceId }: { instanceId: string }) {
  const navigate = useNavigate();
  const { groups, move, setEdit } = useLauncher(({ instanceGroups }) => instanceGroups);
  const own = groups.filter(({ id }) => id !== UNGROUPED_ID);
  const current = own.find(({ instances }) => instances.includes(instanceId))?.id ?? UNGROUPED_ID;
  const choices = [...own.map(({ id, name }) => ({ id, name })), { id: UNGROUPED_ID, name: "Ungrouped" }];

  return (
    <Submenu label="Move to group" icon="folderInput">
      <MenuRadioGroup value={current} onValueChange={(groupId: string) => move(instanceId, groupId)}>
        {choices.map(({ id, name }) => (
          <MenuRadioItem key={id} value={id}>
            {name}
          </MenuRadioItem>
        ))}
      </MenuRadioGroup>
      <MenuSeparator />
      <MenuItem
        icon="folderPlus"
        afterClose={() => {
          setEdit({ kind: "create", instanceId });
          void navigate({ to: "/", search: {} });
        }}
      >
        New group…
      </MenuItem>
    </Submenu>
  );
}

export function GroupActionsMenu({ group }: { group: InstanceGroup }) {
  const setEdit = useLauncher(({ instanceGroups }) => instanceGroups.setEdit);
  return (
    <MenuRoot>
      <MenuTrigger render={<IconButton aria-label={`Actions for group ${group.name}`} className="group-actions" />}>
        <ActionIcon name="more" size={14} />
      </MenuTrigger>
      <MenuPopup>
        <MenuItem icon="edit" afterClose={() => setEdit({ kind: "rename", group })}>
          Rename group…
        </MenuItem>
        <MenuItem icon="delete" danger afterClose={() => setEdit({ kind: "delete", group })}>
          Delete group…
        </MenuItem>
      </MenuPopup>
    </MenuRoot>
  );
}
