// The first section of the library: the worlds and servers played lately, then every instance, each ready to play.
import { useNavigate } from "@tanstack/react-router";
import { useMemo, useState } from "react";
import type { Instance } from "../../bridge";
import { Alert } from "../../components/Alert";
import { Button, IconButton } from "../../components/Button";
import { CollapsibleSection } from "../../components/CollapsibleSection";
import { EmptyState } from "../../components/EmptyState";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { DesignPreviewDialog } from "../../components/dialogs/DesignPreviewDialog";
import { fuzzyFilter } from "../../lib/fuzzyFilter";
import { isDesignPreview } from "../../lib/pageMode";
import { SAMPLE_INSTANCES, SAMPLE_RECENT_PLAYS } from "../../lib/previewSamples";
import { useLauncher } from "../../stores";
import { InstanceActionsMenu } from "../instance-actions/InstanceActionsMenu";
import { LaunchButton } from "../instance-actions/LaunchButton";
import { QuickPlayCard } from "./QuickPlayCard";
import { quickPlayEntries, readView, storeView, type QuickPlayEntry, type QuickPlayView } from "./quickPlayEntries";
import { QuickPlayGrid } from "./QuickPlayGrid";

/** A card with the play button and the actions menu of its instance, launching into its place when it has one. */
export function PlayableCard({
  entry,
  instance,
  onManage,
}: {
  entry: QuickPlayEntry;
  instance: Instance;
  onManage?: () => void;
}) {
  return (
    <InstanceActionsMenu
      instance={instance}
      name={entry.name}
      recentId={entry.recentId}
      triggerClassName="quick-play-more"
      onManage={onManage ?? (() => {})}
    >
      {(trigger, handlers) => (
        <div className="quick-play-slot" {...handlers}>
          <QuickPlayCard
            entry={entry}
            onManage={onManage}
            action={<LaunchButton instance={instance} recentId={entry.recentId} />}
            more={trigger}
          />
        </div>
      )}
    </InstanceActionsMenu>
  );
}

export function QuickPlaySection() {
  const navigate = useNavigate();
  const { instances, loading, error } = useLauncher(({ instances, loading, error }) => ({ instances, loading, error }));
  const recent = useLauncher(({ recent }) => recent);
  const [view, setView] = useState<QuickPlayView>(readView);
  const [search, setSearch] = useState("");
  const [previewing, setPreviewing] = useState(false);
  const preview = isDesignPreview();

  const entries = useMemo(
    () =>
      preview
        ? quickPlayEntries(SAMPLE_RECENT_PLAYS, SAMPLE_INSTANCES, recent.now)
        : quickPlayEntries(recent.entries, instances, recent.now),
    [preview, recent.entries, instances, recent.now],
  );
  const byId = useMemo(() => new Map(instances.map((instance) => [instance.id, instance])), [instances]);
  const filtering = search.trim() !== "";
  const matches = filtering
    ? fuzzyFilter(entries, search, ({ description, address }) => [description, address].filter(Boolean).join(" "))
    : entries;
  const columns = view === "grid" ? 2 : 1;

  function toggleView() {
    const next = view === "grid" ? "list" : "grid";
    setView(next);
    storeView(next);
  }

  const cards = matches.flatMap((entry) => {
    if (preview)
      return [
        <div key={entry.id} className="quick-play-slot">
          <QuickPlayCard
            entry={entry}
            action={
              <Button variant="primary" aria-label={`Play ${entry.name}`} onClick={() => setPreviewing(true)}>
                <ActionIcon name="play" />
                Play
              </Button>
            }
          />
        </div>,
      ];
    const instance = byId.get(entry.instanceId);
    if (!instance) return [];
    const open = () => void navigate({ to: "/instances/$instanceId", params: { instanceId: entry.instanceId } });
    return [<PlayableCard key={entry.id} entry={entry} instance={instance} onManage={open} />];
  });

  const settled = !loading && !recent.loading && !error && !recent.error;
  return (
    <CollapsibleSection
      title="Quick Play"
      search={{ value: search, onValueChange: setSearch }}
      action={
        <IconButton
          aria-label={view === "grid" ? "Switch to list view" : "Switch to grid view"}
          tooltip
          onClick={toggleView}
        >
          <ActionIcon name={view === "grid" ? "rows" : "grid"} />
        </IconButton>
      }
    >
      <Alert>{recent.error && `Couldn’t load recent games. ${recent.error}`}</Alert>
      {entries.length > 0 ? (
        <QuickPlayGrid
          cards={cards}
          entryCount={entries.length}
          columns={columns}
          filtering={filtering}
          noMatch={
            <EmptyState
              icon="search"
              title="No matching Quick Play entries"
              action={<Button onClick={() => setSearch("")}>Clear search</Button>}
            />
          }
        />
      ) : (
        settled && <EmptyState icon="history" title="Nothing to play yet" />
      )}
      <DesignPreviewDialog
        open={previewing}
        description="These Quick Play entries are design samples. Create an instance in the desktop app to play."
        onClose={() => setPreviewing(false)}
      />
    </CollapsibleSection>
  );
}
