// The library's groups as a board: tiles move between groups and headings change order, by pointer, touch or keyboard.
// Moves between groups wait for the drop, so that a tile never jumps out from under a pointer that is only passing by.
import { CollisionPriority } from "@dnd-kit/abstract";
import { directionBiased, pointerIntersection } from "@dnd-kit/collision";
import { KeyboardSensor, PointerActivationConstraints, PointerSensor } from "@dnd-kit/dom";
import { DragDropProvider, useDroppable, type DragDropEventHandlers } from "@dnd-kit/react";
import { isSortable, useSortable } from "@dnd-kit/react/sortable";
import {
  createContext,
  startTransition,
  use,
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ReactNode,
  type RefObject,
} from "react";
import { IconButton } from "../../../components/Button";
import { CollapsibleSection } from "../../../components/CollapsibleSection";
import { ActionIcon } from "../../../components/icons/ActionIcon";
import { afterStartup, holdStartup } from "../../../lib/afterStartup";
import { UNGROUPED_ID, useLauncher } from "../../../stores";
import type { LibraryEntry, LibrarySection } from "../libraryEntries";
import { GroupActionsMenu } from "./GroupMenus";

/** More tiles than a window of the usual size shows at once. */
const FIRST_SCREENFUL = 32;

/**
 * Whether the tiles take part in drag and drop yet. Making hundreds of tiles draggable costs more than drawing them, so
 * they join once all are shown and the start is over, or at once when a pointer or the focus comes to the board before
 * that.
 */
const DragReady = createContext(false);

const SENSORS = [
  PointerSensor.configure({
    activationConstraints: (event) =>
      event.pointerType === "touch"
        ? [new PointerActivationConstraints.Delay({ value: 250, tolerance: 6 })]
        : [new PointerActivationConstraints.Distance({ value: 6 })],
  }),
  // Enter stays with the tile, which it opens.
  KeyboardSensor.configure({
    keyboardCodes: {
      start: ["Space"],
      cancel: ["Escape"],
      end: ["Space", "Enter", "Tab"],
      up: ["ArrowUp"],
      down: ["ArrowDown"],
      left: ["ArrowLeft"],
      right: ["ArrowRight"],
    },
  }),
];

// Matches the style sheet's --motion-compact and --motion-ease-out.
const TRANSITION = { duration: 180, easing: "cubic-bezier(0.23, 1, 0.32, 1)", idle: true };

type EntryRenderer = (entry: LibraryEntry, handleRef: (element: Element | null) => void) => ReactNode;

interface GroupBoardProps {
  sections: LibrarySection[];
  renderEntry: EntryRenderer;
  /** The group now stands where the shown group `before` stood. */
  onGroupMove: (groupId: string, before: string) => void;
  /** The instance goes to group `groupId`, at `index` among the entries shown there. */
  onInstanceMove: (instanceId: string, groupId: string, index: number) => void;
}

type DropEnd = Parameters<NonNullable<DragDropEventHandlers["onDragEnd"]>>[0];
type DragOver = Parameters<NonNullable<DragDropEventHandlers["onDragOver"]>>[0];

export function GroupBoard({ sections, renderEntry, onGroupMove, onInstanceMove }: GroupBoardProps) {
  // The tiles further down follow in one go once the first screenful has been drawn, so that a large library appears as
  // quickly as a small one. A deferred render would start over with every change of state while the launcher starts.
  const [tileLimit, setTileLimit] = useState(FIRST_SCREENFUL);
  // Asked for as the first screenful commits, so that the rest follows the very next frame rather than one after it.
  useLayoutEffect(() => {
    const frame = requestAnimationFrame(() => setTileLimit(Infinity));
    return () => cancelAnimationFrame(frame);
  }, []);
  const [dragReady, setDragReady] = useState(false);
  const allShown = tileLimit === Infinity;
  // The start is not over until every tile has been drawn.
  useLayoutEffect(() => (allShown ? undefined : holdStartup()), [allShown]);
  useEffect(() => {
    if (allShown) return afterStartup(() => startTransition(() => setDragReady(true)));
  }, [allShown]);
  const prepareDrag = () => setDragReady(true);

  function holdCrossGroupMoves(event: DragOver) {
    const { source, target } = event.operation;
    if (source?.type === "instance" && isSortable(source) && isSortable(target) && target.type === "instance")
      if (source.sortable.group !== target.sortable.group) event.preventDefault();
  }

  function drop(event: DropEnd) {
    const { source, target } = event.operation;
    if (event.canceled || !source || !isSortable(source)) return;
    const { initialIndex, index, initialGroup } = source.sortable;
    if (source.type === "group") {
      const before = sections[index]?.group.id;
      if (index !== initialIndex && before) onGroupMove(String(source.data.groupId), before);
      return;
    }
    const instanceId = String(source.id);
    const startGroup = String(initialGroup);
    if (target?.type === "destination") {
      const groupId = String(target.data.groupId);
      const section = sections.find(({ group }) => group.id === groupId);
      onInstanceMove(instanceId, groupId, section?.items.filter(({ id }) => id !== instanceId).length ?? 0);
    } else if (
      target &&
      isSortable(target) &&
      target.type === "instance" &&
      String(target.sortable.group) !== startGroup
    )
      onInstanceMove(instanceId, String(target.sortable.group), target.sortable.index);
    else if (index !== initialIndex) onInstanceMove(instanceId, startGroup, index);
  }

  return (
    <DragDropProvider sensors={SENSORS} onDragOver={holdCrossGroupMoves} onDragEnd={drop}>
      <div className="group-board" onPointerOver={prepareDrag} onFocus={prepareDrag}>
        <DragReady value={dragReady}>
          {sections.map((section, index) => (
            <GroupSection
              key={section.group.id}
              section={section}
              index={index}
              tileLimit={tileLimit}
              renderEntry={renderEntry}
            />
          ))}
        </DragReady>
      </div>
    </DragDropProvider>
  );
}

interface GroupSectionProps {
  section: LibrarySection;
  index: number;
  tileLimit: number;
  renderEntry: EntryRenderer;
}

function GroupSection({ section: { group, items }, index, tileLimit, renderEntry }: GroupSectionProps) {
  const setGroupOpen = useLauncher(({ instanceGroups }) => instanceGroups.setGroupOpen);
  const handle = useRef<HTMLButtonElement>(null);
  const { ref, isDragSource } = useSortable({
    id: `heading-${group.id}`,
    type: "group",
    accept: "group",
    group: "headings",
    index,
    data: { groupId: group.id },
    handle,
    collisionDetector: directionBiased,
    transition: TRANSITION,
  });
  const drop = useDroppable({
    id: `drop-${group.id}`,
    type: "destination",
    accept: "instance",
    data: { groupId: group.id },
    collisionDetector: pointerIntersection,
    collisionPriority: CollisionPriority.Low,
  });
  const name = group.name;

  return (
    <div ref={ref} className="group-board-section" data-dragging={isDragSource || undefined}>
      <CollapsibleSection
        group
        title={name}
        open={!group.collapsed}
        onOpenChange={(open) => setGroupOpen(group.id, open)}
        action={
          <span className="group-heading-actions">
            <IconButton ref={handle} aria-label={`Reorder ${name}`} tooltip="Drag to reorder" className="group-handle">
              <ActionIcon name="grip" />
            </IconButton>
            {group.id !== UNGROUPED_ID && <GroupActionsMenu group={group} />}
          </span>
        }
      >
        <div ref={drop.ref} className="instance-grid group-drop-area" data-drop-target={drop.isDropTarget || undefined}>
          {items.slice(0, tileLimit).map((entry, entryIndex) => (
            <BoardEntry key={entry.id} entry={entry} groupId={group.id} index={entryIndex} renderEntry={renderEntry} />
          ))}
        </div>
      </CollapsibleSection>
    </div>
  );
}

interface BoardEntryProps {
  entry: LibraryEntry;
  groupId: string;
  index: number;
  renderEntry: EntryRenderer;
}

function BoardEntry({ entry, groupId, index, renderEntry }: BoardEntryProps) {
  const element = useRef<HTMLDivElement>(null);
  const handle = useRef<Element | null>(null);
  const handleRef = useCallback((target: Element | null) => void (handle.current = target), []);
  const [drag, setDrag] = useState<DragLook>(RESTING);
  return (
    <div
      ref={element}
      className="group-board-entry"
      data-insert-before={(drag.isDropTarget && !drag.isDragSource) || undefined}
      data-dragging={drag.isDragSource || undefined}
    >
      {renderEntry(entry, handleRef)}
      {use(DragReady) && (
        <EntrySortable
          id={entry.id}
          groupId={groupId}
          index={index}
          element={element}
          handle={handle}
          onLook={setDrag}
        />
      )}
    </div>
  );
}

interface DragLook {
  isDropTarget: boolean;
  isDragSource: boolean;
}

const RESTING: DragLook = { isDropTarget: false, isDragSource: false };

interface EntrySortableProps {
  id: string;
  groupId: string;
  index: number;
  element: RefObject<Element | null>;
  handle: RefObject<Element | null>;
  onLook: (look: DragLook) => void;
}

/** Makes a tile draggable without drawing anything, so that the tile itself stays as it was when it joins. */
function EntrySortable({ id, groupId, index, element, handle, onLook }: EntrySortableProps) {
  const { isDropTarget, isDragSource } = useSortable({
    id,
    type: "instance",
    accept: "instance",
    group: groupId,
    index,
    element,
    handle,
    collisionDetector: pointerIntersection,
    transition: TRANSITION,
  });
  useEffect(() => {
    onLook(isDropTarget || isDragSource ? { isDropTarget, isDragSource } : RESTING);
  }, [isDropTarget, isDragSource, onLook]);
  return null;
}
