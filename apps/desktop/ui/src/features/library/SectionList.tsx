import { useDeferredValue, type ReactNode } from "react";
import { CollapsibleSection } from "../../components/CollapsibleSection";
import { UNGROUPED_ID, useLauncher } from "../../stores";
import { GroupActionsMenu } from "./groups/GroupMenus";
import type { LibraryEntry, LibrarySection } from "./libraryEntries";

/** More tiles than a window of the usual size shows at once. */
const FIRST_SCREENFUL = 32;

interface SectionListProps {
  sections: LibrarySection[];
  renderEntry: (entry: LibraryEntry) => ReactNode;
}

/** The groups of the library, each a grid of tiles under a heading that folds it. */
export function SectionList({ sections, renderEntry }: SectionListProps) {
  const setGroupOpen = useLauncher(({ instanceGroups }) => instanceGroups.setGroupOpen);
  // The tiles further down follow in the background, so that a large library appears as quickly as a small one.
  const tileLimit = useDeferredValue(Infinity, FIRST_SCREENFUL);
  return (
    <div>
      {sections.map(({ group, items }) => (
        <CollapsibleSection
          key={group.id}
          group
          title={group.name}
          open={!group.collapsed}
          onOpenChange={(open) => setGroupOpen(group.id, open)}
          action={group.id !== UNGROUPED_ID && <GroupActionsMenu group={group} />}
        >
          <div className="instance-grid">{items.slice(0, tileLimit).map(renderEntry)}</div>
        </CollapsibleSection>
      ))}
    </div>
  );
}
