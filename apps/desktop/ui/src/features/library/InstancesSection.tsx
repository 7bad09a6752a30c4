// Every instance and every modpack on its way, in groups, with a search.
import { useNavigate } from "@tanstack/react-router";
import { useCallback, useMemo, useState } from "react";
import { Button, IconButton } from "../../components/Button";
import { CollapsibleSection } from "../../components/CollapsibleSection";
import { DesignPreviewDialog } from "../../components/dialogs/DesignPreviewDialog";
import { EmptyState } from "../../components/EmptyState";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { isDesignPreview } from "../../lib/pageMode";
import { SAMPLE_INSTANCES } from "../../lib/previewSamples";
import { useFuzzyFilter } from "../../lib/useFuzzyFilter";
import { useLauncher, withUngrouped } from "../../stores";
import { LazyCreateInstanceDialog } from "../create-instance/LazyCreateInstanceDialog";
import { EmptyLibrary } from "./EmptyLibrary";
import { GroupBoard } from "./groups/GroupBoard";
import { NewGroupRow } from "./groups/NewGroupRow";
import { InstanceTile } from "./InstanceTile";
import { libraryEntries, librarySections, matchingSections, placementOf, type LibraryEntry } from "./libraryEntries";
import { useLibraryQuery } from "./useLibraryQuery";

export function InstancesSection() {
  const navigate = useNavigate();
  const { instances, loading, error } = useLauncher(({ instances, loading, error }) => ({ instances, loading, error }));
  const packs = useLauncher(({ packInstalls }) => packInstalls.packs);
  const { groups, edit, setEdit, move, reorderGroup } = useLauncher(({ instanceGroups }) => instanceGroups);
  const [query, setQuery] = useLibraryQuery();
  const [dialog, setDialog] = useState<"create" | "preview">();

  const entries = useMemo(
    () => libraryEntries(isDesignPreview() ? SAMPLE_INSTANCES : instances, packs),
    [instances, packs],
  );
  const sections = useMemo(() => librarySections(entries, groups), [entries, groups]);
  const instancesById = useMemo(() => new Map(instances.map((instance) => [instance.id, instance])), [instances]);
  const fuzzyFilter = useFuzzyFilter();
  const searching = query.trim() !== "";
  const shown =
    searching && fuzzyFilter
      ? matchingSections(
          sections,
          fuzzyFilter(entries, query, ({ description }) => description),
        )
      : sections;

  const openEntry = useCallback(
    (instanceId: string) => {
      if (isDesignPreview()) setDialog("preview");
      else void navigate({ to: "/instances/$instanceId", params: { instanceId } });
    },
    [navigate],
  );

  function renderEntry(entry: LibraryEntry, handleRef: (element: Element | null) => void) {
    return <InstanceTile {...entry} instance={instancesById.get(entry.id)} onOpen={openEntry} handleRef={handleRef} />;
  }

  function moveGroup(groupId: string, before: string) {
    reorderGroup(
      groupId,
      withUngrouped(groups).findIndex(({ id }) => id === before),
    );
  }

  function moveInstance(instanceId: string, groupId: string, index: number) {
    move(instanceId, groupId, placementOf(instanceId, groupId, index, sections, shown));
  }

  function startGroup() {
    if (edit?.kind === "create") return document.querySelector<HTMLElement>(".new-group-row input")?.focus();
    if (query) setQuery("");
    setEdit({ kind: "create" });
  }

  function content() {
    if (loading && !entries.some(({ progress }) => progress))
      return (
        <p className="muted" role="status">
          Loading your library…
        </p>
      );
    if (sections.length === 0) return !error && <EmptyLibrary onCreate={() => setDialog("create")} />;
    return (
      <div className="library-results">
        {searching && (
          // Holds the height of the whole list, so that the page does not jump while the player types.
          <div className="library-sizer" inert aria-hidden>
            <GroupBoard
              sections={sections}
              renderEntry={() => <div className="instance-tile" />}
              onGroupMove={() => {}}
              onInstanceMove={() => {}}
            />
          </div>
        )}
        {shown.length > 0 ? (
          <GroupBoard
            sections={shown}
            renderEntry={renderEntry}
            onGroupMove={moveGroup}
            onInstanceMove={moveInstance}
          />
        ) : (
          <EmptyState
            icon="search"
            title="No matching instances"
            action={<Button onClick={() => setQuery("")}>Clear search</Button>}
          />
        )}
      </div>
    );
  }

  return (
    <>
      <CollapsibleSection
        title="Instances"
        search={{ value: query, onValueChange: setQuery }}
        reveal={edit?.kind === "create" || searching}
        action={
          <IconButton aria-label="New group" tooltip onClick={startGroup}>
            <ActionIcon name="folderPlus" />
          </IconButton>
        }
      >
        {edit?.kind === "create" && <NewGroupRow edit={edit} />}
        {content()}
      </CollapsibleSection>
      <LazyCreateInstanceDialog open={dialog === "create"} onClose={() => setDialog(undefined)} />
      <DesignPreviewDialog
        open={dialog === "preview"}
        description="Instance management is available for real instances in the desktop app."
        onClose={() => setDialog(undefined)}
      />
    </>
  );
}
