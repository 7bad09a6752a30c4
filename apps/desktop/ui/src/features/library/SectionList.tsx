import type { ReactNode } from "react";
import { CollapsibleSection } from "../../components/CollapsibleSection";
import { useLauncher } from "../../stores";
import type { LibraryEntry, LibrarySection } from "./libraryEntries";

interface SectionListProps {
  sections: LibrarySection[];
  renderEntry: (entry: LibraryEntry) => ReactNode;
}

/** The groups of the library, each a grid of tiles under a heading that folds it. */
export function SectionList({ sections, renderEntry }: SectionListProps) {
  const setGroupOpen = useLauncher(({ instanceGroups }) => instanceGroups.setGroupOpen);
  return (
    <div>
      {sections.map(({ group, items }) => (
        <CollapsibleSection
          key={group.id}
          group
          title={group.name}
          open={!group.collapsed}
          onOpenChange={(open) => setGroupOpen(group.id, open)}
        >
          <div className="instance-grid">{items.map(renderEntry)}</div>
        </CollapsibleSection>
      ))}
    </div>
  );
}
