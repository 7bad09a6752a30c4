/** The library's groups. The program knows nothing of them: they live in local storage, which is written first. */
import { readStoredJson, writeStoredJson } from "../lib/localStore";
import { notifyError } from "../lib/notify";
import { isDesignPreview } from "../lib/pageMode";
import { createStore, type Store, type WritableStore } from "./store";

export interface InstanceGroup {
  id: string;
  name: string;
  /** In display order; may name instances that no longer exist. */
  instances: string[];
  collapsed?: boolean;
}

export type GroupEdit = { kind: "create"; instanceId?: string } | { kind: "rename" | "delete"; group: InstanceGroup };

export interface GroupPlacement {
  /** The target group's instances as the screen shows them. */
  members: string[];
  index: number;
}

/** The operations return false when the groups could not be saved. */
export interface InstanceGroupsState {
  groups: InstanceGroup[];
  /** What the open group dialog is about. */
  edit: GroupEdit | null;
  setEdit(edit: GroupEdit | null): void;
  finishEdit(edit: GroupEdit, name?: string): boolean;
  move(instanceId: string, groupId?: string, placement?: GroupPlacement): boolean;
  forget(instanceId: string): boolean;
  reorderGroup(groupId: string, index: number): boolean;
  setGroupOpen(groupId: string, open: boolean): boolean;
}

export const UNGROUPED_ID = "ungrouped";

const SAMPLE_GROUP: InstanceGroup = {
  id: "preview-group",
  name: "Favourites",
  instances: ["preview-1", "preview-2", "preview-3"],
};

function isGroup(value: unknown): value is InstanceGroup {
  const { id, name, instances } = (value ?? {}) as Record<string, unknown>;
  const hasMembers = Array.isArray(instances) && instances.every((member) => typeof member === "string");
  return typeof id === "string" && typeof name === "string" && hasMembers;
}

/** The group of all other instances is implicit until the first operation that has to store something about it. */
export function withUngrouped(groups: InstanceGroup[]): InstanceGroup[] {
  if (groups.some(({ id }) => id === UNGROUPED_ID)) return groups;
  return [...groups, { id: UNGROUPED_ID, name: "Ungrouped", instances: [] }];
}

function withoutInstance(groups: InstanceGroup[], instanceId: string | undefined): InstanceGroup[] {
  return groups.map((group) => ({ ...group, instances: group.instances.filter((id) => id !== instanceId) }));
}

function withPatch(groups: InstanceGroup[], groupId: string, patch: Partial<InstanceGroup>): InstanceGroup[] {
  return groups.map((group) => (group.id === groupId ? { ...group, ...patch } : group));
}

function withEdit(groups: InstanceGroup[], edit: GroupEdit, name: string): InstanceGroup[] {
  switch (edit.kind) {
    case "delete":
      return groups.filter(({ id }) => id !== edit.group.id);
    case "rename":
      return withPatch(groups, edit.group.id, { name });
    case "create": {
      const created = { id: crypto.randomUUID(), name, instances: edit.instanceId ? [edit.instanceId] : [] };
      return [created, ...withoutInstance(groups, edit.instanceId)];
    }
  }
}

export function createInstanceGroupsStore(): Store<InstanceGroupsState> {
  const preview = isDesignPreview();
  const storageKey = preview ? "velmor-preview-instance-groups" : "velmor-instance-groups";

  function load(): InstanceGroup[] {
    const stored = readStoredJson(storageKey);
    if (Array.isArray(stored)) return stored.filter(isGroup);
    return preview ? [SAMPLE_GROUP] : [];
  }

  function save(groups: InstanceGroup[]): boolean {
    const saved = writeStoredJson(storageKey, groups);
    if (saved) store.set({ groups });
    else notifyError("Couldn’t save instance groups");
    return saved;
  }

  function move(instanceId: string, groupId = UNGROUPED_ID, placement?: GroupPlacement): boolean {
    const groups = withoutInstance(withUngrouped(store.get().groups), instanceId);
    const target = groups.find(({ id }) => id === groupId);
    if (!target) return true;
    const others = placement?.members.filter((id) => id !== instanceId) ?? target.instances;
    const instances = others.toSpliced(placement?.index ?? others.length, 0, instanceId);
    return save(withPatch(groups, groupId, { instances }));
  }

  function forget(instanceId: string): boolean {
    const { groups } = store.get();
    const isMember = groups.some(({ instances }) => instances.includes(instanceId));
    return !isMember || save(withoutInstance(groups, instanceId));
  }

  function reorderGroup(groupId: string, index: number): boolean {
    const groups = withUngrouped(store.get().groups);
    const moved = groups.find(({ id }) => id === groupId);
    if (!moved || groups[index] === moved) return true;
    return save(groups.filter((group) => group !== moved).toSpliced(index, 0, moved));
  }

  const store: WritableStore<InstanceGroupsState> = createStore<InstanceGroupsState>({
    groups: load(),
    edit: null,
    setEdit: (edit) => store.set({ edit }),
    finishEdit: (edit, name = "") => save(withEdit(store.get().groups, edit, name.trim())),
    move,
    forget,
    reorderGroup,
    setGroupOpen: (groupId, open) => save(withPatch(withUngrouped(store.get().groups), groupId, { collapsed: !open })),
  });
  return store;
}
